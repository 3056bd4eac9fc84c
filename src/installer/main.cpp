// The installation package (the CD's "setup/setup.dat"). Options, for a person at a
// terminal and for tests:
//   --no-packages  skip the package step (also when ZUMIREL_INSTALLER_SKIP_PACKAGES=1)
//   --no-dialog    report on the standard output only (also when there is no display)
// and, for its own use, --as-administrator for the step it runs through pkexec or sudo.
#include "installer/installer.h"
#include "platform/msgbox.h"
#include "platform/process_start.h"

#include <QApplication>

#include <cstdio>

namespace {

bool HasVisibleDisplay() {
  const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
  if (qpa.startsWith("offscreen") || qpa.startsWith("minimal")) return false;
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  zumirel::installer::Options options;
  options.installPackages = !args.contains(QStringLiteral("--no-packages")) &&
                            qgetenv("ZUMIREL_INSTALLER_SKIP_PACKAGES") != "1";
  options.asAdministrator = args.contains(QStringLiteral("--as-administrator"));

  const zumirel::installer::Outcome outcome =
      zumirel::installer::Install(options, platform::RunningProgramFile());
  std::printf("%s\n", outcome.text.toLocal8Bit().constData());
  std::fflush(stdout);
  if (options.asAdministrator) return outcome.ok ? 0 : 1;

  if (!args.contains(QStringLiteral("--no-dialog")) && HasVisibleDisplay()) {
    int appArgc = 1;
    char* appArgv[] = {argv[0], nullptr};
    QApplication app(appArgc, appArgv);
    platform::MsgBox(outcome.text, QStringLiteral("تثبيت زميرل"), platform::MsgButtons::Ok,
                     outcome.ok ? platform::MsgIcon::Information : platform::MsgIcon::Error);
  }
  zumirel::installer::CloseInstallerFront();
  return outcome.ok ? 0 : 1;
}
