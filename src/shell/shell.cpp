#include "shell/shell.h"

namespace zumirel {

namespace {
Shell* programShell = nullptr;
}  // namespace

Shell::Shell() : previous_(programShell) { programShell = this; }

Shell::~Shell() {
  if (programShell == this) programShell = previous_;
}

Shell& Shell::instance() {
  if (programShell) return *programShell;
  static Shell made;
  return made;
}

void Shell::setMainMenuEntry(skins::MainMenuButton button, MainMenuEntry entry) {
  mainMenuEntries_[button] = std::move(entry);
}

const MainMenuEntry* Shell::findMainMenuEntry(skins::MainMenuButton button) const {
  auto it = mainMenuEntries_.find(button);
  return it == mainMenuEntries_.end() || !it->second ? nullptr : &it->second;
}

}  // namespace zumirel
