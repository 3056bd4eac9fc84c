#include "shell/main_menu.h"

#include "shell/navigation.h"
#include "shell/skin.h"

namespace zumirel {

MainMenu::MainMenu() : Screen(QSize(800, 600), Qt::black) {
  Tag = QStringLiteral("main");
  loadScreenSkin(*this);
}

void MainMenu::onSkinButton(int index) {
  switch (index) {
    case 0:
    case 6:
      minimizeScreen(this);
      exitProgram();
      return;
    case 1:
      minimizeScreen(this);
      return;
    case 2:
    case 3:
    case 4:
    case 5:
      if (const MainMenuEntry* entry = findMainMenuEntry(index)) (*entry)(*this);
      return;
    default:
      return;
  }
}

}  // namespace zumirel
