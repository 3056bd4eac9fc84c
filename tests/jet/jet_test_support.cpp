/*
 * Runs the mdbtools programs on a database file and turns what they print into values that a table
 * loaded by the reader can be checked against. exportTable and userTables both go through runTool
 * and pass a failed run on as an empty result. The text of mdb-export goes through parseCsv, which
 * keeps for each field whether it was quoted, because compareWithExport needs that flag to tell
 * null from text and a date from a number. No state is kept between calls.
 */
#include "jet_test_support.h"

#include "test_support.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>

#include <cmath>

namespace jet_testing {

QString fixtureDir() {
  QString source = testing_support::sourceDir();
  if (source.isEmpty()) source = QStringLiteral(ZUMIREL_JET_SOURCE_DIR);
  // cleanPath resolves the ".." and drops a trailing slash, so the slash that callers rely on is
  // added afterwards.
  return QDir::cleanPath(source + QStringLiteral("/../shared/fixtures/jet")) + QLatin1Char('/');
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ToolRun runTool(const QString& program, const QStringList& args, const QStringList& environment) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Inherited character set settings could change the text mdbtools prints. They are removed
  // before `environment` is applied, so a caller can still set them.
  env.remove(QStringLiteral("MDB_JET3_CHARSET"));
  env.remove(QStringLiteral("MDBICONV"));
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  for (const QString& e : environment) env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
  p.setProcessEnvironment(env);
  p.start(program, args);
  ToolRun run;
  // A program that does not start in 10 s or finish in 60 s leaves `ran` false and both texts
  // empty. A non-zero exit still fills them, so a test can show `err`.
  if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) return run;
  run.ran = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  run.out = QString::fromUtf8(p.readAllStandardOutput());
  run.err = QString::fromUtf8(p.readAllStandardError());
  return run;
}

std::vector<CsvRow> parseCsv(const QString& text) {
  std::vector<CsvRow> rows;
  CsvRow row;
  CsvField field;
  bool inQuotes = false, any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inQuotes) {
      if (c == QLatin1Char('"')) {
        // A doubled quote stands for one, so "a ""b""" in the export becomes a "b" here, and only
        // a single quote ends the quoted part.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
          field.text += c;
          ++i;
        } else {
          inQuotes = false;
        }
      } else {
        field.text += c;
      }
      continue;
    }
    any = true;
    if (c == QLatin1Char('"')) {
      inQuotes = true;
      field.quoted = true;
    } else if (c == QLatin1Char(',')) {
      row.push_back(field);
      field = {};
    } else if (c == QLatin1Char('\n')) {
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field = {};
      any = false;
    } else {
      field.text += c;
    }
  }
  // A last row without a line feed still counts. After a final line feed `any` is false and `row`
  // is empty, so no extra row appears.
  if (any || field.quoted || !row.empty()) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

std::vector<CsvRow> exportTable(const QString& file, const QString& table, const QStringList& environment) {
  const QString format = QStringLiteral("%Y-%m-%d %H:%M:%S");
  const ToolRun run = runTool(QStringLiteral("mdb-export"),
                              {QStringLiteral("-D"), format, QStringLiteral("-T"), format, file, table}, environment);
  return run.ran ? parseCsv(run.out) : std::vector<CsvRow>{};
}

QStringList userTables(const QString& file) {
  const ToolRun run = runTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file});
  return run.ran ? run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

QString dateText(double days) {
  const qint64 day = qint64(days);
  // Half a second is added before truncating, since a fraction of a day is seldom an exact second
  // in binary. For 1.75 the day is 1 and the seconds are 64800, giving 1899-12-31 18:00:00.
  const qint64 seconds = qint64((days - double(day)) * 86400.0 + 0.5);
  const QDate date = QDate(1899, 12, 30).addDays(day);
  return QStringLiteral("%1 %2:%3:%4")
      .arg(date.toString(QStringLiteral("yyyy-MM-dd")))
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

namespace {

QString describe(const zumirel::platform::Value& v) {
  static const char* kinds[] = {"null", "integer", "decimal", "text"};
  return QStringLiteral("%1 \"%2\"").arg(QLatin1String(kinds[int(v.kind())]), v.text());
}

bool agrees(const zumirel::platform::Value& v, const CsvField& f) {
  using K = zumirel::platform::Value::Kind;
  switch (v.kind()) {
    case K::Null:
      return !f.quoted && f.text.isEmpty();
    case K::Text:
      return f.quoted && f.text == v.text();
    case K::Integer: {
      if (f.quoted) return false;
      bool ok = false;
      const qint64 n = f.text.toLongLong(&ok);
      return ok && (n == qint64(v.number()) || (v.number() == -1 && n == 1));
    }
    case K::Decimal: {
      const double d = v.number();
      if (f.quoted) return f.text == dateText(d);
      // The printed forms come first because a single loses digits in print: 0.1 stored as a
      // single is 0.10000000149 as a double, prints as 0.1 with %.8g, and would fail the numeric
      // comparison below.
      if (f.text == QString::asprintf("%.16g", d) || f.text == QString::asprintf("%.8g", d)) return true;
      bool ok = false;
      const double parsed = QLocale::c().toDouble(f.text, &ok);
      return ok && parsed == d;
    }
  }
  return false;
}

}  // namespace

QString compareWithExport(const zumirel::platform::Table& table, const std::vector<CsvRow>& csv) {
  if (csv.empty()) return QStringLiteral("mdb-export gave nothing for %1").arg(table.name);
  QStringList header;
  for (const CsvField& f : csv.front()) header << f.text;
  if (header != table.columns)
    return QStringLiteral("%1: columns %2, mdb-export %3")
        .arg(table.name, table.columns.join(QLatin1Char(',')), header.join(QLatin1Char(',')));
  // The header takes one row of `csv`, which is known not to be empty here, so the subtraction
  // cannot wrap. Table row r is therefore `csv` row r + 1.
  if (csv.size() - 1 != table.rows.size())
    return QStringLiteral("%1: %2 rows, mdb-export %3").arg(table.name).arg(table.rows.size()).arg(csv.size() - 1);
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const CsvRow& fields = csv[r + 1];
    if (fields.size() != table.rows[r].size())
      return QStringLiteral("%1 row %2: %3 fields in mdb-export").arg(table.name).arg(r).arg(fields.size());
    for (size_t c = 0; c < fields.size(); ++c)
      if (!agrees(table.rows[r][c], fields[c]))
        return QStringLiteral("%1 row %2 column %3: read %4, mdb-export %5\"%6\"")
            .arg(table.name)
            .arg(r)
            .arg(table.columns[int(c)], describe(table.rows[r][c]),
                 fields[c].quoted ? QStringLiteral("quoted ") : QString(), fields[c].text);
  }
  return {};
}

}  // namespace jet_testing
