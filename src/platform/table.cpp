/*
 * Builds tagged values, converts and compares them, and looks up cells by column name. The
 * factories set the kind and its one matching member, so the others keep their defaults and
 * memberwise operator== stays meaningful. A lookup that misses yields a null Value, not an error.
 */
#include "platform/table.h"

#include "platform/ini.h"

#include <cmath>

namespace zumirel::platform {

Value Value::ofInteger(qint64 v) {
  Value x;
  x.kind_ = Kind::Integer;
  x.integer_ = v;
  return x;
}

Value Value::ofDecimal(double v) {
  Value x;
  x.kind_ = Kind::Decimal;
  x.decimal_ = v;
  return x;
}

Value Value::ofText(QString v) {
  Value x;
  x.kind_ = Kind::Text;
  x.text_ = std::move(v);
  return x;
}

QString Value::text() const {
  switch (kind_) {
    case Kind::Null:
      return {};
    case Kind::Integer:
      return QString::number(integer_);
    case Kind::Decimal:
      // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", and 12.0 gives
      // "12".
      return QString::number(decimal_, 'g', 15);
    case Kind::Text:
      return text_;
  }
  return {};
}

double Value::number() const {
  switch (kind_) {
    case Kind::Null:
      return 0;
    case Kind::Integer:
      return double(integer_);
    case Kind::Decimal:
      return decimal_;
    case Kind::Text:
      return leadingNumber(text_);
  }
  return 0;
}

bool Value::equals(const Value& other) const {
  if (isNull() || other.isNull()) return false;
  const bool numeric = kind_ != Kind::Text, otherNumeric = other.kind_ != Kind::Text;
  if (numeric && otherNumeric) return number() == other.number();
  // The integer 5 equals the text "5" but not "05".
  return text().compare(other.text(), Qt::CaseInsensitive) == 0;
}

int Table::column(const QString& name) const {
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

Value Table::value(size_t row, const QString& name) const {
  const int c = column(name);
  // A row may hold fewer cells than there are columns; the missing ones read as null.
  if (c < 0 || row >= rows.size() || size_t(c) >= rows[row].size()) return {};
  return rows[row][size_t(c)];
}

}  // namespace zumirel::platform
