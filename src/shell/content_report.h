// Telling the user about content files that could not be used. Failures found while a
// screen loads are gathered and shown together in one message box once the event loop
// runs again, so a missing folder gives one message, not one per file.
#pragma once

#include <QString>
#include <QStringList>

namespace zumirel {

// Queues `path` (with the reason) for the next message about unusable content.
void reportContentFailure(const QString& path, const QString& why);

// Shows the queued message now, if any (also runs by itself from the event loop).
void flushContentReport();

// The text of the message for the given files and reasons.
QString contentFailureText(const QStringList& lines);

}  // namespace zumirel
