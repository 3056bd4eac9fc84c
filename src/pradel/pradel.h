// pradel, the CD start program: it shows nothing, tells from the install marker whether
// the product is installed, starts the main program (installed) or the installer front
// (not installed) from its own folder, and ends.
#pragma once

#include <QString>

namespace zumirel {

// The program files that pradel starts, in its own folder.
inline constexpr char kMainProgram[] = "learn";
inline constexpr char kInstallerFront[] = "setup";

// The program to start: the own folder as the system reports it, with one '/' appended
// when it has none at its end, followed by "learn" when `installed`, else by "setup".
QString programToStart(const QString& reportedOwnFolder, bool installed);

struct PradelOutcome {
  QString program;  // the program that was chosen
  bool started = false;
  QString error;  // the system's report when it could not be started
};

// The whole run: probes installFolder() + "user.mdb", chooses, starts the choice as a
// process of its own and does not wait for it. A program that cannot be started is not
// replaced by the other one.
PradelOutcome runPradel(const QString& reportedOwnFolder);

// The report shown when the chosen program cannot be started.
QString startFailureText(const QString& program, const QString& systemReport);

}  // namespace zumirel
