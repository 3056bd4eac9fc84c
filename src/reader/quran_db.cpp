/*
 * Moves a cursor over a shared in-memory table, searches it by column values and lists the rows of
 * a page. The position runs from -1 to recordCount(), both ends meaning no current row, and
 * searches change it only on a match.
 */
#include "reader/quran_db.h"

#include <QSettings>

namespace zumirel::reader {

const char* const kDefaultContentPassword = "QLV_5813";

QString contentDatabasePassword() {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zumirel"), QStringLiteral("learn"));
  return settings.value(QStringLiteral("reader/contentDatabasePassword"), QString::fromLatin1(kDefaultContentPassword))
      .toString();
}

Cursor::Cursor(std::shared_ptr<const platform::Table> table) : table_(std::move(table)) {
  // Without rows the position is -1, and bof() and eof() are both true.
  position_ = recordCount() > 0 ? 0 : -1;
}

int Cursor::recordCount() const { return table_ ? int(table_->rows.size()) : 0; }

void Cursor::moveFirst() { position_ = recordCount() > 0 ? 0 : -1; }

void Cursor::moveLast() { position_ = recordCount() - 1; }

void Cursor::moveNext() {
  // With three rows the position can reach 3, which is eof(), and stays there on further calls.
  if (position_ < recordCount()) ++position_;
}

void Cursor::movePrevious() {
  if (position_ >= 0) --position_;
}

bool Cursor::bof() const { return recordCount() == 0 || position_ < 0; }

bool Cursor::eof() const { return recordCount() == 0 || position_ >= recordCount(); }

platform::Value Cursor::field(const QString& name) const {
  if (!table_ || bof() || eof()) return {};
  return table_->value(size_t(position_), name);
}

// An empty criteria list matches, and a null cell or criterion does not. The table must exist: the
// search loops ensure it, since recordCount() is 0 without one.
bool Cursor::matches(size_t row, const Criteria& criteria) const {
  for (const auto& [column, value] : criteria)
    if (!table_->value(row, column).equals(value)) return false;
  return true;
}

bool Cursor::findFirst(const Criteria& criteria) {
  for (int i = 0; i < recordCount(); ++i) {
    if (matches(size_t(i), criteria)) {
      position_ = i;
      return true;
    }
  }
  return false;
}

bool Cursor::findLast(const Criteria& criteria) {
  for (int i = recordCount() - 1; i >= 0; --i) {
    if (matches(size_t(i), criteria)) {
      position_ = i;
      return true;
    }
  }
  return false;
}

std::vector<size_t> pageRows(const platform::Table& qrn, const QString& page) {
  std::vector<size_t> rows;
  for (size_t i = 0; i < qrn.rows.size(); ++i) {
    const platform::Value v = qrn.value(i, QStringLiteral("pic"));
    // Nulls are skipped first, because their text form "" would match an empty page. A numeric 12
    // matches the page "12".
    if (!v.isNull() && v.text().compare(page, Qt::CaseInsensitive) == 0) rows.push_back(i);
  }
  return rows;
}

}  // namespace zumirel::reader
