#include "shell/main_menu.h"

#include "shell/navigation.h"
#include "shell/skin.h"
#include "shell/skins.h"

namespace zumirel {

MainMenu::MainMenu(const Folders& folders) : Screen(folders, QSize(800, 600), Qt::black) {
  skinName = QLatin1String(skins::kMainMenu.folder);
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
