// The reader's content database: tables qrn (one row per aya, in reading order) and
// ayas (one row per surah), held in memory, with the cursors the reader moves over them.
// Every search compares values as values: nothing a user types is ever pasted into a
// query text.
#pragma once

#include "platform/table.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace zumirel::reader {

// The content database password: a setting of the reader, whose default is the password
// of the shipped content file.
QString contentDatabasePassword();
extern const char* const kDefaultContentPassword;

// Column equals value, for the searches of a cursor.
using Criteria = std::vector<std::pair<QString, platform::Value>>;

// A cursor over a table in stored order, as the reader's data controls and its main
// cursor use it: a current row, before-first (BOF) and after-last (EOF) states, moves,
// field reads by column name (letter case aside) and searches for the first or last row
// matching criteria. A search that matches nothing leaves the cursor where it was.
class Cursor {
 public:
  Cursor() = default;
  explicit Cursor(std::shared_ptr<const platform::Table> table);

  bool isOpen() const { return table_ != nullptr; }
  void moveFirst();
  void moveLast();
  void moveNext();
  void movePrevious();
  bool bof() const;  // before the first row (BOF)
  bool eof() const;  // after the last row (EOF)
  int recordCount() const;
  // Index of the current row; -1 before the first, recordCount() after the last.
  int position() const { return position_; }

  // The value of the current row's column `name`; null when there is no current row or
  // no such column.
  platform::Value field(const QString& name) const;

  bool findFirst(const Criteria& criteria);
  bool findLast(const Criteria& criteria);

  const platform::Table* table() const { return table_.get(); }

 private:
  bool matches(size_t row, const Criteria& criteria) const;

  std::shared_ptr<const platform::Table> table_;
  int position_ = -1;
};

// The rows of `qrn` whose page equals `page` (compared through its text, letter case
// aside), in stored order.
std::vector<size_t> pageRows(const platform::Table& qrn, const QString& page);

struct QuranTables {
  std::shared_ptr<const platform::Table> qrn;
  std::shared_ptr<const platform::Table> ayas;
};

}  // namespace zumirel::reader
