// learn: the lessons, the Quran reader and the games. It reads no command line.
#include "games/games_menu.h"
#include "lessons/letters/letters_lesson.h"
#include "lessons/numbers/numbers_lesson.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "reader/quran_reader.h"
#include "shell/folders.h"
#include "shell/intro.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"

#include <QApplication>

namespace {

// Qt warns, harmlessly, about every font engine of Noto Naskh Arabic, whose bearing
// tables it does not read; everything else goes on as Qt prints it.
QtMessageHandler qtDefault = nullptr;
void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("Failed to compute left/right minimum bearings")))
    return;
  if (qtDefault) qtDefault(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  qtDefault = qInstallMessageHandler(filterMessages);
  // No OpenGL here: learn's screens draw without it, and the Flash games' web engine runs
  // in the player program (zumirel-flash). A shared context would load the system's whole
  // OpenGL stack at start.
  zumirel::platform::forgetTempPathThatNamesNoFolder();
  QApplication app(argc, argv);
  // The message boxes' buttons in Arabic; in English when Qt's translations are missing.
  zumirel::platform::loadArabicStandardButtons();
  QApplication::setApplicationName(QStringLiteral("zumirel"));
  QApplication::setApplicationDisplayName(zumirel::kProductTitle);
  QApplication::setQuitOnLastWindowClosed(false);

  // Everything happens while the intro loads: the folders first, then the window.
  const zumirel::Folders folders = zumirel::Folders::ofProgram(zumirel::platform::programFolder());
  zumirel::GamesState games;
  using zumirel::MainMenu;
  using zumirel::skins::MainMenuButton;
  zumirel::setMainMenuEntry(MainMenuButton::Letters, [](MainMenu& menu) {
    zumirel::openActivity(&menu, new zumirel::LettersLesson(menu.folders()));
  });
  zumirel::setMainMenuEntry(MainMenuButton::Numbers, [](MainMenu& menu) {
    zumirel::openActivity(&menu, new zumirel::NumbersLesson(menu.folders()));
  });
  zumirel::setMainMenuEntry(MainMenuButton::Reader, [](MainMenu& menu) { zumirel::QuranReader::openFrom(menu); });
  zumirel::setMainMenuEntry(MainMenuButton::Games,
                            [&games](MainMenu& menu) { zumirel::GamesMenu::showOver(menu, games); });
  zumirel::showWindowScreen(new zumirel::Intro(folders));
  return app.exec();
}
