// learn: the lessons, the Quran reader and the games. It reads no command line.
//
// One setting for the package's test and for a person checking an installation:
// ZUMIREL_REPORT_MAIN_MENU=FILE makes learn, once the main menu has been drawn for the
// first time, save the menu's picture to FILE (PNG), print "main menu drawn: FILE" on the
// standard output and end (with 1 when the picture could not be saved).
#include "learn/activity_screens.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "shell/application.h"
#include "shell/folders.h"
#include "shell/intro.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/shell.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {

// Qt warns, harmlessly, about every font engine of Noto Naskh Arabic, whose bearing
// tables it does not read; everything else goes on as Qt prints it.
QtMessageHandler qtDefault = nullptr;
void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("Failed to compute left/right minimum bearings")))
    return;
  if (qtDefault) qtDefault(type, context, message);
}

// Watches for the main menu's first paint (ZUMIREL_REPORT_MAIN_MENU).
class MainMenuReport : public QObject {
 public:
  explicit MainMenuReport(QString file) : file_(std::move(file)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* menu = qobject_cast<zumirel::MainMenu*>(o);
    if (e->type() != QEvent::Paint || menu == nullptr || done_) return false;
    done_ = true;
    // After this paint has ended: the picture is then what the screen shows.
    QTimer::singleShot(0, menu, [this, menu] {
      const bool saved = menu->grab().save(file_, "PNG");
      if (saved) {
        std::printf("main menu drawn: %s\n", file_.toLocal8Bit().constData());
      } else {
        std::fprintf(stderr, "main menu drawn, but its picture could not be saved to %s\n",
                     file_.toLocal8Bit().constData());
      }
      std::fflush(stdout);
      QCoreApplication::exit(saved ? 0 : 1);
    });
    return false;
  }

 private:
  QString file_;
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  zumirel::platform::useOneMemoryPool();
  qtDefault = qInstallMessageHandler(filterMessages);
  // No OpenGL here: learn's screens draw without it, and the Flash games' web engine runs
  // in the player program (zumirel-flash). A shared context would load the system's whole
  // OpenGL stack at start.
  zumirel::platform::forgetTempPathThatNamesNoFolder();
  // The shell outlives the application, whose end may still close screens.
  zumirel::Shell shell;
  QApplication app(argc, argv);
  zumirel::setUpLearnApplication();
  MainMenuReport report(qEnvironmentVariable("ZUMIREL_REPORT_MAIN_MENU"));
  if (qEnvironmentVariableIsSet("ZUMIREL_REPORT_MAIN_MENU")) app.installEventFilter(&report);

  // Everything happens while the intro loads: the folders first, then the window.
  const zumirel::Folders folders = zumirel::Folders::ofProgram(zumirel::platform::programFolder());
  zumirel::GamesState games;
  zumirel::plugActivitiesIn(shell, games);
  zumirel::showWindowScreen(new zumirel::Intro(shell, folders));
  return app.exec();
}
