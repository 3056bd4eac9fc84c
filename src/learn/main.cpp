// learn: the lessons, the Quran reader and the games. It reads no command line.
#include "games/games_menu.h"
#include "lessons/letters/letters_lesson.h"
#include "lessons/numbers/numbers_lesson.h"
#include "platform/paths.h"
#include "reader/quran_reader.h"
#include "shell/main_menu.h"
#include "shell/globals.h"
#include "shell/intro.h"
#include "shell/navigation.h"

#include <QApplication>

namespace {

// Qt warns, harmlessly, about every font engine of Noto Naskh Arabic, whose bearing
// tables it does not read; everything else goes on as Qt prints it.
QtMessageHandler qtDefault = nullptr;
void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("Failed to compute left/right minimum bearings"))) return;
  if (qtDefault) qtDefault(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  qtDefault = qInstallMessageHandler(filterMessages);
  // The Flash player's web engine, loaded when a Flash game first opens, shares contexts.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zumirel"));
  QApplication::setApplicationDisplayName(zumirel::kProductTitle);
  QApplication::setQuitOnLastWindowClosed(false);

  zumirel::setMainMenuEntry(2, [](zumirel::MainMenu& menu) { zumirel::openActivity(&menu, new zumirel::LettersLesson()); });
  zumirel::setMainMenuEntry(3, [](zumirel::MainMenu& menu) { zumirel::openActivity(&menu, new zumirel::NumbersLesson()); });
  zumirel::setMainMenuEntry(4, [](zumirel::MainMenu& menu) { zumirel::QuranReader::openFrom(menu); });
  zumirel::setMainMenuEntry(5, [](zumirel::MainMenu& menu) { zumirel::GamesMenu::showOver(menu); });

  // Everything happens while the intro loads: the folders first, then the window.
  zumirel::initFolders(zumirel::platform::programFolder());
  zumirel::showWindowScreen(new zumirel::Intro());
  return app.exec();
}
