// Tables held in memory: rows in stored order, columns found without regard to case,
// values that keep their kind and their text form.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zumirel::platform {

class Value {
 public:
  enum class Kind { Null, Integer, Decimal, Text };

  Value() = default;
  static Value ofInteger(qint64 v);
  static Value ofDecimal(double v);
  static Value ofText(QString v);

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  // The text form: "582" for the whole number 582, "12.5", the text itself; "" for null.
  QString text() const;
  // The number: whole numbers and decimals as they are, text by its leading number, null 0.
  double number() const;

  // Equality as values: numbers by value, text without regard to case; a number and a
  // text compare by the text form. Null equals nothing.
  bool equals(const Value& other) const;

  friend bool operator==(const Value& a, const Value& b) {
    return a.kind_ == b.kind_ && a.integer_ == b.integer_ && a.decimal_ == b.decimal_ && a.text_ == b.text_;
  }

 private:
  Kind kind_ = Kind::Null;
  qint64 integer_ = 0;
  double decimal_ = 0;
  QString text_;
};

struct Table {
  QString name;
  QStringList columns;
  std::vector<std::vector<Value>> rows;

  // The index of the column named `name` (letter case aside), or -1.
  int column(const QString& name) const;
  // The value at `row` in the column named `name`; null when either is missing.
  Value value(size_t row, const QString& name) const;
};

}  // namespace zumirel::platform
