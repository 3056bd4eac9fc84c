// learn: the lessons, the Quran reader and the games. It reads no command line.
#include "lessons/letters/frm_learn_l.h"
#include "lessons/numbers/frm_learn_n.h"
#include "platform/paths.h"
#include "shell/main_menu.h"
#include "shell/globals.h"
#include "shell/intro.h"
#include "shell/navigation.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zumirel"));
  QApplication::setApplicationDisplayName(zumirel::kProductTitle);
  QApplication::setQuitOnLastWindowClosed(false);

  zumirel::SetMainMenuEntry(2, [](zumirel::frm_main& menu) { zumirel::OpenActivity(&menu, new zumirel::frm_learn_l()); });
  zumirel::SetMainMenuEntry(3, [](zumirel::frm_main& menu) { zumirel::OpenActivity(&menu, new zumirel::frm_learn_n()); });

  // Everything happens while the intro loads: the folders first, then the window.
  zumirel::InitFolders(platform::ProgramFolder());
  zumirel::ShowWindowScreen(new zumirel::frm_intro());
  return app.exec();
}
