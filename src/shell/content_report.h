// Telling the user about content files that could not be used. Failures found while a
// screen loads are gathered and shown together in one message box once the event loop
// runs again, so a missing folder gives one message, not one per file. The files wait in
// the shell of the screen that met them.
#pragma once

#include <QString>
#include <QStringList>

namespace zumirel {

class Shell;

// Queues `path` (with the reason) in `shell` for the next message about unusable content.
void reportContentFailure(Shell& shell, const QString& path, const QString& why);

// Shows the message queued in `shell` now, if any (also runs by itself from the event loop).
void flushContentReport(Shell& shell);

// The text of the message for the given files and reasons.
QString contentFailureText(const QStringList& lines);

}  // namespace zumirel
