// A minimal writer of Jet 4 databases (the Access 2000 .mdb format), for the sample
// content database and for test files: tables of whole numbers, decimals and short texts
// in the order given, without indexes, with a database password. Readers of Access files
// (mdbtools, platform::loadJetTables) read them as Access-made files.
//
// What a table may hold:
//   - Long: a whole number from -2^31 to 2^31-1; Int: from -32768 to 32767;
//   - Double: any finite or infinite double (a whole number is taken as its double when
//     it is exactly one);
//   - Text: up to 255 characters of the Basic Multilingual Plane, without U+0000, not
//     starting with U+FEFF (readers take FF FE for the mark of a compressed text). A text
//     whose characters are all at most U+00FF is stored compressed (FF FE, then one byte
//     per character), any other in UCS-2LE. An empty text is stored as present and
//     empty; readers that read empty columns as null (ours does) give it back as null;
//   - null (std::monostate) in any column.
// Names of tables and columns: 1 to 64 characters, no control characters, none of
// . ! ` [ ], not starting with a space, unique without regard to letter case; table names
// do not start with "MSys". A table has 1 to 255 columns; a row takes at most one page
// (4080 bytes: 4 bytes a long, 2 an int, 8 a double, up to 2 per character of a text,
// plus 2 per text column and a few bytes of bookkeeping).
// The password has at most 20 characters (Basic Multilingual Plane, no U+0000); the
// creation date is a date as Access keeps it: days since 30 December 1899, less than 2^31
// of them before or after that day.
//
// The same input gives the same bytes on every run.
#pragma once

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

namespace zumirel::jet {

enum class Kind { Long, Int, Double, Text };

struct Column {
  QString name;
  Kind kind;
  // A Text column's declared size, 1 to 255 characters (0: 255); its texts are at most
  // that long. Other kinds ignore it.
  int textChars = 0;
};

// A value of a cell: null, a whole number, a decimal or a text.
using Cell = std::variant<std::monostate, qint64, double, QString>;

struct TableData {
  QString name;
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;  // each as many cells as there are columns
};

// The bytes of a Jet 4 database holding `tables` in the order given, or empty bytes (and
// the reason in `why`) when something cannot be stored.
QByteArray writeJet4(const std::vector<TableData>& tables, const QString& password, double creationDate,
                     QString* why = nullptr);

// Writes the same bytes to `path`, replacing the file whole or leaving it as it was.
bool writeJet4File(const QString& path, const std::vector<TableData>& tables, const QString& password,
                   double creationDate, QString* why = nullptr);

}  // namespace zumirel::jet
