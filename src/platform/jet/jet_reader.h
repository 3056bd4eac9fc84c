// Reading tables of a Microsoft Jet database (Access .mdb, Jet 3 and Jet 4) into memory,
// with mdbtools. The file is opened read-only, its password is checked first, and each
// asked table is read whole, rows in stored order, columns in stored order with their
// stored names.
//
// Values keep their kind:
//   - null, and empty text, read as Null (an empty column reads as null);
//   - byte, integer and long integer read as Integer;
//   - yes/no (boolean) reads as Integer 0 for no and -1 for yes, as Access gives it;
//   - double, single, currency and decimal (numeric) read as Decimal, taken from the
//     stored bytes where they are fixed-size (never through a text form);
//   - date/time reads as Decimal: the stored number of days since 30 December 1899, the
//     fraction being the time of day (no time zone, no locale);
//   - text, memo and replication ids (as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}") read
//     as Text;
//   - binary and OLE objects are not read (Null).
// Jet 3 text is decoded from the code page written in the file, or from Windows-1256
// (Arabic) when the file names none; the choice is made for this file alone.
//
// A pure function of its arguments: nothing is kept between calls.
#pragma once

#include "platform/table.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zumirel::platform {

enum class JetError {
  None,
  Missing,        // no such file
  NotJet,         // not a Jet 3 or Jet 4 database (wrong signature or version)
  WrongPassword,  // the given password is not the file's
  Damaged,        // a Jet file that cannot be read (truncated, inconsistent, too big)
  NoSuchTable,    // an asked table is not in the file
};

struct JetResult {
  JetError error = JetError::None;
  // What went wrong, in words for a developer's log (names the table where one is at
  // fault); empty on success.
  QString detail;
  // The asked tables in the order asked; empty unless error is None.
  std::vector<Table> tables;
};

// Loads the tables named `tableNames` (found without regard to letter case) from the Jet
// database at `path`, after checking `password` against the one stored in the file (an
// exact comparison; a file without a password takes the empty password).
JetResult loadJetTables(const QString& path, const QString& password, const QStringList& tableNames);

// What a database holds beside its values: enough for a program that writes a database
// back to know whether it can keep everything.
enum class JetColumnKind {
  Boolean,
  Byte,
  Integer,      // 16 bits
  LongInteger,  // 32 bits
  Currency,
  Single,
  Double,
  DateTime,
  Binary,
  Text,
  Ole,
  Memo,
  ReplicationId,
  Numeric,
  Other,
};

struct JetColumnInfo {
  QString name;
  JetColumnKind kind = JetColumnKind::Other;
  int size = 0;  // the stored size in bytes (a text column's: twice its characters in Jet 4)
};

struct JetTableInfo {
  QString name;
  std::vector<JetColumnInfo> columns;  // in stored order
  int indexes = 0;                     // the indexes the table keeps
};

struct JetDatabaseInfo {
  JetError error = JetError::None;
  QString detail;
  int jetVersion = 0;       // 3 or 4
  double creationDate = 0;  // Jet 4: as stored on the first page; Jet 3: 0
  // The user tables (not "MSys…") in catalog order.
  std::vector<JetTableInfo> tables;
  // Objects other than tables that the catalog names (queries, links to other databases,
  // relationships, forms, reports, macros, modules; not those of the system's own "MSys…"
  // tables), as "kind name".
  QStringList otherObjects;
};

// Describes the Jet database at `path` after checking `password` as loadJetTables does.
JetDatabaseInfo describeJetDatabase(const QString& path, const QString& password);

// The kind's name as Access shows it ("Long Integer", "Text", …).
QString jetColumnKindName(JetColumnKind kind);

}  // namespace zumirel::platform
