// Loading Jet tables in a process of their own. mdbtools is C and follows the offsets
// a file gives it: a damaged database can make it crash or loop. A helper program
// (started directly, never through a shell) loads the tables with LoadJetTables and
// writes them back on a socket in the format of jet_wire.h; the caller waits at most a
// time limit and reads at most a bounded answer. A helper that crashes, runs past the
// limit or answers out of format stands for a damaged file: the caller gets
// JetError::Damaged and lives on.
#pragma once

#include "platform/jet/jet_reader.h"

#include <QString>
#include <QStringList>

namespace platform {

// Ten times what the sample database takes with the sanitizers on; a good file never
// comes near it.
inline constexpr int kJetHelperTimeLimitMs = 10000;
// Far above the largest answer the loader's own limits allow (2 000 000 values, 64 MiB
// of text).
inline constexpr qint64 kJetHelperAnswerLimit = qint64(256) << 20;

// LoadJetTables run in the helper program `helperProgram` (an absolute path). A helper
// that cannot be started gives JetError::HelperFailed; a missing file gives
// JetError::Missing without starting it.
JetResult LoadJetTablesApart(const QString& helperProgram, const QString& path, const QString& password,
                             const QStringList& tableNames, int timeLimitMs = kJetHelperTimeLimitMs);

// The helper's side: reads one request from `in` up to its end, loads, writes the answer
// to `out`. Returns the helper's exit code (0 when an answer was written).
int RunJetHelper(int in, int out);

}  // namespace platform
