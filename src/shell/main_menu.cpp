/*
 * Dresses the menu in its skin, routes clicks on skin buttons and, once per menu, gives the shell
 * a turn after the first painting. Minimizing and exiting are handled here; other buttons are
 * looked up among the entries plugged into the shell, so one without an entry does nothing.
 */
#include "shell/main_menu.h"

#include "shell/navigation.h"
#include "shell/shell.h"
#include "shell/skin.h"
#include "shell/skins.h"

#include <QTimer>

namespace zumirel {

MainMenu::MainMenu(Shell& shell, const Folders& folders) : Screen(shell, folders, QSize(800, 600), Qt::black) {
  // Set before the skin is loaded, because the skin folder's path is built from it.
  skinName = QLatin1String(skins::kMainMenu.folder);
  loadScreenSkin(*this);
}

void MainMenu::paintEvent(QPaintEvent* event) {
  Screen::paintEvent(event);
  if (waitingWorkAsked_) return;
  waitingWorkAsked_ = true;
  // After the painting has reached the window: the menu comes first.
  QTimer::singleShot(0, this, [this] {
    // The menu may have been closed since the painting; it has then already left openScreens.
    if (shell().whileMainMenuWaits && shell().openScreens.count(this)) shell().whileMainMenuWaits(*this);
  });
}

void MainMenu::onSkinButton(int index) {
  using skins::MainMenuButton;
  const auto button = static_cast<MainMenuButton>(index);
  switch (button) {
    case MainMenuButton::MinimizeAndExit:
    case MainMenuButton::Exit:
      minimizeAndExit(this);
      return;
    case MainMenuButton::Minimize:
      minimizeScreen(this);
      return;
    default:  // an activity's button: what the shell has plugged in
      if (const MainMenuEntry* entry = shell().findMainMenuEntry(button)) (*entry)(*this);
      return;
  }
}

}  // namespace zumirel
