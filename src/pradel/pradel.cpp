#include "pradel/pradel.h"

#include "platform/paths.h"
#include "platform/process_start.h"
#include "pradel/install_folder.h"

namespace zumirel {

QString ProgramToStart(const QString& reportedOwnFolder, bool installed) {
  return platform::WithTrailingSeparator(reportedOwnFolder) +
         QLatin1String(installed ? kMainProgram : kInstallerFront);
}

PradelOutcome RunPradel(const QString& reportedOwnFolder) {
  const bool installed = FileCanBeOpened(InstallFolder() + QLatin1String(kInstallMarker));
  PradelOutcome outcome;
  outcome.program = ProgramToStart(reportedOwnFolder, installed);
  outcome.started = platform::StartProgramDetached(outcome.program, &outcome.error);
  return outcome;
}

QString StartFailureText(const QString& program, const QString& systemReport) {
  return QStringLiteral("تعذّر تشغيل البرنامج\n%1\n%2").arg(program, systemReport);
}

}  // namespace zumirel
