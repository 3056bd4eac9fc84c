// Opening the reader's content database file.
#pragma once

#include "reader/quran_db.h"

namespace zumirel::reader {

// Loads tables qrn and ayas of the Jet file at `path` (letter case aside) with `password`.
// On failure both tables are null and `why` says what is wrong, in plain words. The tables
// of a file that holds the very bytes it held when last read are those read then.
QuranTables openQuranTables(const QString& path, const QString& password, QString* why);

}  // namespace zumirel::reader
