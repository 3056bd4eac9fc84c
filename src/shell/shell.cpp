/*
 * Keeps the entries plugged into the main menu and at most one hidden screen made ahead. Dropping
 * that screen goes through deleteUnshownScreen, which also accepts null, so it may be done when
 * nothing is held.
 */
#include "shell/shell.h"

#include "shell/navigation.h"
#include "shell/screen.h"

#include <QCoreApplication>

namespace zumirel {

Shell::Shell() = default;

// Widgets go before the application does: one kept ahead is deleted on its way out.
Shell::~Shell() {
  if (QCoreApplication::instance()) dropScreenAhead();
}

void Shell::setMainMenuEntry(skins::MainMenuButton button, MainMenuEntry entry) {
  mainMenuEntries_[button] = std::move(entry);
}

const MainMenuEntry* Shell::findMainMenuEntry(skins::MainMenuButton button) const {
  auto it = mainMenuEntries_.find(button);
  // An entry holding an empty function counts as none, so a non-null result can be called.
  return it == mainMenuEntries_.end() || !it->second ? nullptr : &it->second;
}

void Shell::keepScreenAhead(Screen* screen) {
  // Keeping the held screen again must not delete it.
  if (screen == screenAhead_) return;
  dropScreenAhead();
  screenAhead_ = screen;
  QCoreApplication* app = QCoreApplication::instance();
  // One connection is enough: it drops whatever is held at quitting.
  if (app && !droppedOnQuit_) {
    QObject::connect(app, &QCoreApplication::aboutToQuit, &context_, [this] { dropScreenAhead(); });
    droppedOnQuit_ = true;
  }
}

void Shell::dropScreenAhead() {
  auto* screen = qobject_cast<Screen*>(screenAhead_.data());
  screenAhead_ = nullptr;
  deleteUnshownScreen(screen);
}

}  // namespace zumirel
