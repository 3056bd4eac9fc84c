// Helpers of the Jet tests: where the Access-made files are, running the mdbtools
// programs (directly, no shell), reading mdb-export's CSV and comparing a loaded table
// with it.
#pragma once

#include "platform/table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace jet_testing {

// The shared folder of public Access-made files, ending in '/'.
QString fixtureDir();
QByteArray readFile(const QString& path);

struct ToolRun {
  bool ran = false;  // started and finished with exit code 0
  QString out;       // standard output as UTF-8
  QString err;
};
// Runs an mdbtools program with LC_ALL=C plus `environment` ("NAME=value" entries).
ToolRun runTool(const QString& program, const QStringList& args, const QStringList& environment = {});

struct CsvField {
  QString text;
  bool quoted = false;
};
using CsvRow = std::vector<CsvField>;
// Rows of CSV as mdb-export writes it: "," between fields, a line feed after each row,
// text-like fields in double quotes with quotes doubled (quoted fields may hold line
// feeds).
std::vector<CsvRow> parseCsv(const QString& text);

// mdb-export's output for a table (header row first), dates as "%Y-%m-%d %H:%M:%S".
std::vector<CsvRow> exportTable(const QString& file, const QString& table, const QStringList& environment = {});

// The user tables of a file, as mdb-tables lists them.
QStringList userTables(const QString& file);

// An Access date (days since 30 December 1899) as mdbtools prints it with the format
// above.
QString dateText(double days);

// Where a loaded table and mdb-export's rows of it disagree (empty when they agree). The
// rule, value by value:
//   - Null: an empty field without quotes;
//   - Text: a quoted field with the same text;
//   - Integer: an unquoted field with the same number; a yes/no column prints yes as 1,
//     which the reader gives as -1;
//   - Decimal: a quoted field is a date, dateText of the value; an unquoted field is the
//     value as mdbtools prints a double (%.16g) or a single (%.8g), or a number equal to
//     it (currency prints four decimals).
QString compareWithExport(const zumirel::platform::Table& table, const std::vector<CsvRow>& csv);

}  // namespace jet_testing
