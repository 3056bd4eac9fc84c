#include "shell/main_menu.h"

#include "shell/navigation.h"
#include "shell/skin.h"

namespace zumirel {

frm_main::frm_main() : Screen(QSize(800, 600), Qt::black) {
  Tag = QStringLiteral("main");
  LoadScreenSkin(*this);
}

void frm_main::image1_Click(int index) {
  switch (index) {
    case 0:
    case 6:
      MinimizeScreen(this);
      ExitProgram();
      return;
    case 1:
      MinimizeScreen(this);
      return;
    case 2:
    case 3:
    case 4:
    case 5:
      if (const MainMenuEntry* entry = FindMainMenuEntry(index)) (*entry)(*this);
      return;
    default:
      return;
  }
}

}  // namespace zumirel
