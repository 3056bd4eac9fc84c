// pradel: the CD start program. It reads no command line and shows no window of its own;
// only a program that cannot be started is reported (a message box where there is a
// display, and always on the error output).
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/process_start.h"
#include "pradel/pradel.h"
#include "pradel/visible_display.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

int report(char* programName, const QString& text) {
  std::fprintf(stderr, "pradel: %s\n", text.toLocal8Bit().constData());
  if (zumirel::hasVisibleDisplay()) {
    // Only the program's name is handed on: the command line is not read.
    int argc = 1;
    char* argv[] = {programName, nullptr};
    zumirel::platform::forgetTempPathThatNamesNoFolder();
    QApplication app(argc, argv);
    zumirel::platform::loadArabicStandardButtons();  // in English when they are missing
    zumirel::platform::msgBox(text, QStringLiteral("Zumirel"), zumirel::platform::MsgButtons::Ok,
                              zumirel::platform::MsgIcon::Error);
  }
  return 1;
}

}  // namespace

int main(int, char** argv) {
  const QString self = zumirel::platform::runningProgramFile();
  if (self.isEmpty()) return report(argv[0], QStringLiteral("the system does not report the program file of pradel"));
  const zumirel::PradelOutcome outcome = zumirel::runPradel(QFileInfo(self).absolutePath());
  if (outcome.started) return 0;
  return report(argv[0], zumirel::startFailureText(outcome.program, outcome.error));
}
