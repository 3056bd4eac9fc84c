// learn: the lessons, the Quran reader and the games. It reads no command line.
#include "games/frm_sub.h"
#include "lessons/letters/frm_learn_l.h"
#include "lessons/numbers/frm_learn_n.h"
#include "platform/paths.h"
#include "reader/frm_quran.h"
#include "shell/main_menu.h"
#include "shell/globals.h"
#include "shell/intro.h"
#include "shell/navigation.h"

#include <QApplication>

namespace {

// Qt warns, harmlessly, about every font engine of Noto Naskh Arabic, whose bearing
// tables it does not read; everything else goes on as Qt prints it.
QtMessageHandler qtDefault = nullptr;
void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("Failed to compute left/right minimum bearings"))) return;
  if (qtDefault) qtDefault(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  qtDefault = qInstallMessageHandler(FilterMessages);
  // The Flash player's web engine, loaded when a Flash game first opens, shares contexts.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zumirel"));
  QApplication::setApplicationDisplayName(zumirel::kProductTitle);
  QApplication::setQuitOnLastWindowClosed(false);

  zumirel::SetMainMenuEntry(2, [](zumirel::frm_main& menu) { zumirel::OpenActivity(&menu, new zumirel::frm_learn_l()); });
  zumirel::SetMainMenuEntry(3, [](zumirel::frm_main& menu) { zumirel::OpenActivity(&menu, new zumirel::frm_learn_n()); });
  zumirel::SetMainMenuEntry(4, [](zumirel::frm_main& menu) { zumirel::frm_quran::OpenFrom(menu); });
  zumirel::SetMainMenuEntry(5, [](zumirel::frm_main& menu) { zumirel::FRM_SUB::ShowOver(menu); });

  // Everything happens while the intro loads: the folders first, then the window.
  zumirel::InitFolders(platform::ProgramFolder());
  zumirel::ShowWindowScreen(new zumirel::frm_intro());
  return app.exec();
}
