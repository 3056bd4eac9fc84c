// The installation package (the CD's "setup/setup.dat"). Options, for a person at a
// terminal and for tests:
//   --no-packages  skip the package step (also when ZUMIREL_INSTALLER_SKIP_PACKAGES=1)
//   --no-dialog    report on the standard output only (also when there is no display)
// and, for its own use, --as-administrator for the step it runs through pkexec or sudo.
#include "installer/installer.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/process_start.h"
#include "pradel/visible_display.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  zumirel::installer::Options options;
  options.installPackages =
      !args.contains(QStringLiteral("--no-packages")) && qgetenv("ZUMIREL_INSTALLER_SKIP_PACKAGES") != "1";
  options.asAdministrator = args.contains(QStringLiteral("--as-administrator"));

  const zumirel::installer::Outcome outcome =
      zumirel::installer::install(options, zumirel::platform::runningProgramFile());
  std::printf("%s\n", outcome.text.toLocal8Bit().constData());
  std::fflush(stdout);
  if (options.asAdministrator) return outcome.ok ? 0 : 1;

  if (!args.contains(QStringLiteral("--no-dialog")) && zumirel::hasVisibleDisplay()) {
    int appArgc = 1;
    char* appArgv[] = {argv[0], nullptr};
    zumirel::platform::forgetTempPathThatNamesNoFolder();
    QApplication app(appArgc, appArgv);
    zumirel::platform::loadArabicStandardButtons();  // in English when they are missing
    zumirel::platform::msgBox(outcome.text, QStringLiteral("تثبيت زميرل"), zumirel::platform::MsgButtons::Ok,
                              outcome.ok ? zumirel::platform::MsgIcon::Information : zumirel::platform::MsgIcon::Error);
  }
  zumirel::installer::closeInstallerFront();
  return outcome.ok ? 0 : 1;
}
