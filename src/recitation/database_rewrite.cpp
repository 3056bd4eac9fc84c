/*
 * Copies an Access database through memory, with a change applied between reading and writing, and
 * proves the copy by reading it again. `readWritableTables` serves both ends: it refuses a source
 * the writer could not reproduce, and it later gives the written file in the same form for
 * comparison. Tables, columns and rows are matched by position throughout, so their order must
 * hold from reader to writer and back. A copy that does not compare equal is deleted.
 */
#include "recitation/database_rewrite.h"

#include "platform/jet/jet_reader.h"

#include <QFile>

#include <cmath>

namespace zumirel::recitation {

namespace {

// Lets a caller record the reason and return false in one statement; `why` may be null.
bool fail(QString* why, const QString& reason) {
  if (why) *why = reason;
  return false;
}

QString jetFailure(const platform::JetError error, const QString& detail) {
  switch (error) {
    case platform::JetError::WrongPassword:
      return QStringLiteral("the password does not open the database (give the right one with --password)");
    case platform::JetError::Missing:
      return QStringLiteral("the database is missing");
    case platform::JetError::NotJet:
      return QStringLiteral("it is not an Access database (%1)").arg(detail);
    default:
      return QStringLiteral("the database cannot be read (%1)").arg(detail);
  }
}

// The gate for column kinds: a kind without a counterpart in the writer returns false and leaves
// `kind` unset, so the caller must not use it then.
bool kindFor(const platform::JetColumnInfo& c, jet::Kind& kind) {
  switch (c.kind) {
    case platform::JetColumnKind::LongInteger:
      kind = jet::Kind::Long;
      return true;
    case platform::JetColumnKind::Integer:
      kind = jet::Kind::Int;
      return true;
    case platform::JetColumnKind::Double:
      kind = jet::Kind::Double;
      return true;
    case platform::JetColumnKind::Text:
      kind = jet::Kind::Text;
      return true;
    default:
      return false;
  }
}

// Whole numbers become qint64 and decimals stay double, which matters later: cells of different
// alternatives never compare equal, so a qint64 3 is not a double 3.0. Null becomes the empty
// alternative.
jet::Cell cellOf(const platform::Value& v) {
  switch (v.kind()) {
    case platform::Value::Kind::Integer:
      return qint64(v.number());
    case platform::Value::Kind::Decimal:
      return v.number();
    case platform::Value::Kind::Text:
      return v.text();
    case platform::Value::Kind::Null:
      break;
  }
  return std::monostate{};
}

// Whether a cell read back is the one written: the reader gives an empty text as null.
bool sameCell(const jet::Cell& written, const jet::Cell& read) {
  // Without this case every empty text in the source would make a good copy fail the comparison.
  if (const auto* text = std::get_if<QString>(&written); text && text->isEmpty())
    return std::holds_alternative<std::monostate>(read);
  // NaN is not equal to itself, so two NaN cells are matched explicitly.
  if (const auto* d = std::get_if<double>(&written); d && std::holds_alternative<double>(read))
    return *d == std::get<double>(read) || (std::isnan(*d) && std::isnan(std::get<double>(read)));
  return written == read;
}

}  // namespace

// `tables` must come in empty, since the rows are filled in by index from 0. On failure it may
// hold tables without their rows, and `creationDate` is set only on success. All structure is
// checked before any row is loaded, so an unsuitable database is refused early.
bool readWritableTables(const QString& path, const QString& password, std::vector<jet::TableData>& tables,
                        double& creationDate, QString* why) {
  const platform::JetDatabaseInfo info = platform::describeJetDatabase(path, password);
  if (info.error != platform::JetError::None) return fail(why, jetFailure(info.error, info.detail));
  if (info.jetVersion != 4)
    return fail(why, QStringLiteral("it is an Access 97 (Jet 3) database, and only Access 2000 (Jet 4) databases "
                                    "can be written back here"));
  if (!info.otherObjects.isEmpty())
    return fail(why,
                QStringLiteral("it holds %1, which cannot be written back here").arg(info.otherObjects.join(", ")));
  QStringList names;
  for (const platform::JetTableInfo& t : info.tables) {
    jet::TableData data;
    data.name = t.name;
    for (const platform::JetColumnInfo& c : t.columns) {
      jet::Kind kind;
      if (!kindFor(c, kind))
        return fail(why, QStringLiteral("column \"%1\" of table \"%2\" is of the kind %3, which cannot be written back "
                                        "here (only Long Integer, Integer, Double and Text)")
                             .arg(c.name, t.name, platform::jetColumnKindName(c.kind)));
      // Jet 4 gives a Text column's size in bytes, two to a character, while the writer takes
      // characters: 100 bytes are 50 characters, and the limit of 255 is 510 bytes. A size of 1
      // gives 0 and is refused.
      const int chars = kind == jet::Kind::Text ? c.size / 2 : 0;
      if (kind == jet::Kind::Text && (chars < 1 || chars > 255))
        return fail(why, QStringLiteral("column \"%1\" of table \"%2\" is a Text column of %3 bytes, which cannot be "
                                        "written back here")
                             .arg(c.name, t.name)
                             .arg(c.size));
      data.columns.push_back({c.name, kind, chars});
    }
    tables.push_back(std::move(data));
    names << t.name;
  }
  // The tables are asked for by name in the order of `tables`, which is what lets the loop below
  // pair `read.tables[i]` with `tables[i]`.
  const platform::JetResult read = platform::loadJetTables(path, password, names);
  if (read.error != platform::JetError::None) return fail(why, jetFailure(read.error, read.detail));
  for (size_t i = 0; i < tables.size(); ++i) {
    for (const std::vector<platform::Value>& row : read.tables[i].rows) {
      std::vector<jet::Cell> cells;
      for (const platform::Value& v : row) cells.push_back(cellOf(v));
      tables[i].rows.push_back(std::move(cells));
    }
  }
  creationDate = info.creationDate;
  return true;
}

// The source is read whole before anything is written, so a refusal by the reader or by `change`
// comes before `outPath` is touched.
bool rewriteDatabase(const QString& path, const QString& password, const QString& outPath, const TableChange& change,
                     QString* why) {
  std::vector<jet::TableData> tables;
  double creationDate = 0;
  if (!readWritableTables(path, password, tables, creationDate, why)) return false;
  // An empty `change` is allowed and gives a plain copy. The result is compared with the tables as
  // `change` leaves them, so it must keep one cell per column in every row: the comparison indexes
  // rows by column.
  if (change && !change(tables, why)) return false;
  QString error;
  if (!jet::writeJet4File(outPath, tables, password, creationDate, &error))
    return fail(why, QStringLiteral("the new database cannot be written (%1)").arg(error));

  // Read back: the same tables, columns and values, nothing else.
  std::vector<jet::TableData> back;
  double backDate = 0;
  QString problem;
  if (!readWritableTables(outPath, password, back, backDate, &problem)) {
    problem = QStringLiteral("the new database does not read back (%1)").arg(problem);
  } else if (back.size() != tables.size()) {
    problem =
        QStringLiteral("the new database reads back with %1 tables instead of %2").arg(back.size()).arg(tables.size());
  } else {
    // Stops at the first table that differs, and `same` cuts the inner loops short. The counts are
    // compared first because the loops index `b` by the sizes of `a`.
    for (size_t t = 0; t < tables.size() && problem.isEmpty(); ++t) {
      const jet::TableData &a = tables[t], &b = back[t];
      bool same = a.name == b.name && a.columns.size() == b.columns.size() && a.rows.size() == b.rows.size();
      for (size_t c = 0; same && c < a.columns.size(); ++c)
        same = a.columns[c].name == b.columns[c].name && a.columns[c].kind == b.columns[c].kind &&
               a.columns[c].textChars == b.columns[c].textChars;
      for (size_t r = 0; same && r < a.rows.size(); ++r)
        for (size_t c = 0; same && c < a.columns.size(); ++c) same = sameCell(a.rows[r][c], b.rows[r][c]);
      if (!same) problem = QStringLiteral("table \"%1\" of the new database does not read back as written").arg(a.name);
    }
  }
  if (!problem.isEmpty()) {
    // A copy that failed its comparison must not be left where it could be taken for a good one.
    QFile::remove(outPath);
    return fail(why, problem);
  }
  return true;
}

}  // namespace zumirel::recitation
