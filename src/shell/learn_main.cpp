// learn: the lessons, the Quran reader and the games. It reads no command line.
#include "platform/paths.h"
#include "shell/globals.h"
#include "shell/intro.h"
#include "shell/navigation.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zumirel"));
  QApplication::setApplicationDisplayName(zumirel::kProductTitle);
  QApplication::setQuitOnLastWindowClosed(false);

  // Everything happens while the intro loads: the folders first, then the window.
  zumirel::InitFolders(platform::ProgramFolder());
  zumirel::ShowWindowScreen(new zumirel::frm_intro());
  return app.exec();
}
