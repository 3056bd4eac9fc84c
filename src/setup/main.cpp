// setup: the installer front. It reads no command line.
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/process_start.h"
#include "setup/setup_lock.h"
#include "setup/setup_window.h"

#include <QApplication>

int main(int, char** argv) {
  // A copy of setup that is already running keeps the lock: this one ends at once,
  // before it shows or starts anything.
  zumirel::platform::SingleInstanceLock lock(QString::fromLatin1(zumirel::kSetupLockName));
  if (lock.state() == zumirel::platform::SingleInstanceLock::State::HeldByAnother) return 0;

  // Only the program's name is handed on: the command line is not read.
  int argc = 1;
  char* args[] = {argv[0], nullptr};
  zumirel::platform::forgetTempPathThatNamesNoFolder();
  QApplication app(argc, args);
  // The message boxes' buttons in Arabic; in English when Qt's translations are missing.
  zumirel::platform::loadArabicStandardButtons();
  QApplication::setQuitOnLastWindowClosed(false);
  if (!zumirel::startSetup(QCoreApplication::applicationDirPath())) return 1;
  return app.exec();
}
