/*
 * Chooses a program by probing the install marker, starts it detached and returns the choice
 * together with the result, so that the caller can word a failure from both.
 */
#include "pradel/pradel.h"

#include "platform/paths.h"
#include "platform/process_start.h"
#include "pradel/install_folder.h"

namespace zumirel {

QString programToStart(const QString& reportedOwnFolder, bool installed) {
  return platform::withTrailingSeparator(reportedOwnFolder) + QLatin1String(installed ? kMainProgram : kInstallerFront);
}

PradelOutcome runPradel(const QString& reportedOwnFolder) {
  const bool installed = fileCanBeOpened(installFolder() + QLatin1String(kInstallMarker));
  PradelOutcome outcome;
  outcome.program = programToStart(reportedOwnFolder, installed);
  outcome.started = platform::startProgramDetached(outcome.program, &outcome.error);
  return outcome;
}

QString startFailureText(const QString& program, const QString& systemReport) {
  // Both texts go in with one call, so a "%2" inside the program path stays as it is.
  return QStringLiteral("تعذّر تشغيل البرنامج\n%1\n%2").arg(program, systemReport);
}

}  // namespace zumirel
