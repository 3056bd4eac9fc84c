#include "shell/shell.h"

namespace zumirel {

void Shell::setMainMenuEntry(skins::MainMenuButton button, MainMenuEntry entry) {
  mainMenuEntries_[button] = std::move(entry);
}

const MainMenuEntry* Shell::findMainMenuEntry(skins::MainMenuButton button) const {
  auto it = mainMenuEntries_.find(button);
  return it == mainMenuEntries_.end() || !it->second ? nullptr : &it->second;
}

}  // namespace zumirel
