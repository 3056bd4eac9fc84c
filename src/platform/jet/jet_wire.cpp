/*
 * Turns a request to load Jet tables, and the result of loading them, into byte messages and back.
 * Each encoder runs a Writer over the fields in a fixed order, and its decoder reads them in the
 * same order through a Reader, so the two must change together. The Reader's failure flag is
 * sticky: decoders read on with harmless zeros and empty texts, and check the flag in loop
 * conditions and before returning a result. Cell values go through PutValue and GetValue, which
 * share the Kind tags.
 */
#include "platform/jet/jet_wire.h"

#include <cstring>
#include <limits>

namespace platform::jetwire {
namespace {

// Each array also holds a terminating zero, which kMagicSize leaves out of the message.
constexpr char kRequestMagic[] = "ZJQ1";
constexpr char kAnswerMagic[] = "ZJA1";
constexpr char kAnswerEnd[] = "ZJE1";
constexpr int kMagicSize = 4;

// These numbers are part of the message format, so renumbering one breaks exchange with a program
// built with the old numbers.
enum Kind : quint8 { kNull = 0, kInteger = 1, kDecimal = 2, kText = 3 };

class Writer {
 public:
  void magic(const char* m) { out_.append(m, kMagicSize); }
  void u8(quint8 v) { out_.append(char(v)); }
  void u32(quint32 v) {
    // Shifting instead of copying memory fixes the byte order whatever the machine: 0x01020304
    // goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out_.append(char(v >> (8 * i)));
  }
  void u64(quint64 v) {
    for (int i = 0; i < 8; ++i) out_.append(char(v >> (8 * i)));
  }
  void text(const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    u32(quint32(utf8.size()));
    out_.append(utf8);
  }
  QByteArray take() { return std::move(out_); }

 private:
  QByteArray out_;
};

// Reads from the front of a message; once anything fails every later read fails too.
class Reader {
 public:
  // Keeps a pointer into the bytes, not a copy, so the array must outlive the reader and stay
  // unchanged.
  explicit Reader(const QByteArray& bytes) : data_(bytes.constData()), left_(bytes.size()) {}
  bool ok() const { return ok_; }
  qsizetype left() const { return left_; }
  bool magic(const char* m) {
    if (!take(kMagicSize)) return false;
    if (std::memcmp(data_ - kMagicSize, m, kMagicSize) != 0) ok_ = false;
    return ok_;
  }
  // take() has already moved past the byte, so it lies just behind data_; the other reads look
  // back in the same way.
  quint8 u8() { return take(1) ? quint8(data_[-1]) : 0; }
  quint32 u32() {
    if (!take(4)) return 0;
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | quint8(data_[-4 + i]);
    return v;
  }
  quint64 u64() {
    if (!take(8)) return 0;
    quint64 v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | quint8(data_[-8 + i]);
    return v;
  }
  QString text() {
    const quint32 length = u32();
    // The length is checked before any bytes are taken: a length of 10 with 6 bytes left fails the
    // whole message.
    if (!ok_ || qsizetype(length) > left_) return fail(), QString();
    take(length);
    return QString::fromUtf8(data_ - length, qsizetype(length));
  }
  // A count of items of at least `smallest` bytes each: no more than what is left holds.
  quint32 count(qsizetype smallest) {
    const quint32 n = u32();
    // Dividing what is left avoids a product that could overflow. With 30 bytes left and items of
    // at least 12, a count of 2 passes and 3 fails.
    if (ok_ && smallest > 0 && qsizetype(n) > left_ / smallest) fail();
    return ok_ ? n : 0;
  }
  void fail() { ok_ = false; }

 private:
  bool take(qsizetype n) {
    if (!ok_ || n > left_) return ok_ = false;
    data_ += n;
    left_ -= n;
    return true;
  }
  const char* data_;
  qsizetype left_;
  bool ok_ = true;
};

void PutValue(Writer& w, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: w.u8(kNull); return;
    case Value::Kind::Integer:
      w.u8(kInteger);
      w.u64(quint64(v.text().toLongLong()));  // the text form is exact; number() is a double
      return;
    case Value::Kind::Decimal: {
      w.u8(kDecimal);
      const double d = v.number();
      quint64 bits;
      // Copying the bit pattern keeps the double exact, including negative zero and NaN payloads.
      std::memcpy(&bits, &d, sizeof bits);
      w.u64(bits);
      return;
    }
    case Value::Kind::Text:
      w.u8(kText);
      w.text(v.text());
      return;
  }
}

// A read past the end yields tag 0 and so a Null, which only ok() tells from a stored null;
// callers must check it.
Value GetValue(Reader& r) {
  switch (r.u8()) {
    case kNull: return {};
    case kInteger: return Value::Integer(qint64(r.u64()));
    case kDecimal: {
      const quint64 bits = r.u64();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return Value::Decimal(d);
    }
    case kText: return Value::Text(r.text());
    default: r.fail(); return {};
  }
}

}  // namespace

QByteArray EncodeRequest(const Request& request) {
  Writer w;
  w.magic(kRequestMagic);
  w.text(request.path);
  w.text(request.password);
  w.u32(quint32(request.tableNames.size()));
  for (const QString& name : request.tableNames) w.text(name);
  return w.take();
}

std::optional<Request> DecodeRequest(const QByteArray& bytes) {
  Reader r(bytes);
  Request request;
  if (!r.magic(kRequestMagic)) return std::nullopt;
  request.path = r.text();
  request.password = r.text();
  // Even an empty name takes the 4 bytes of its length.
  const quint32 names = r.count(4);
  for (quint32 i = 0; i < names && r.ok(); ++i) request.tableNames.append(r.text());
  if (!r.ok() || r.left() != 0) return std::nullopt;
  return request;
}

QByteArray EncodeAnswer(const JetResult& result) {
  Writer w;
  w.magic(kAnswerMagic);
  w.u8(quint8(result.error));
  w.text(result.detail);
  w.u32(quint32(result.tables.size()));
  for (const Table& t : result.tables) {
    w.text(t.name);
    w.u32(quint32(t.columns.size()));
    for (const QString& c : t.columns) w.text(c);
    w.u32(quint32(t.rows.size()));
    for (const std::vector<Value>& row : t.rows) {
      // Every row has exactly one value per column; a short row is padded with nulls.
      for (qsizetype c = 0; c < t.columns.size(); ++c) PutValue(w, size_t(c) < row.size() ? row[size_t(c)] : Value());
    }
  }
  w.magic(kAnswerEnd);
  return w.take();
}

std::optional<JetResult> DecodeAnswer(const QByteArray& bytes) {
  Reader r(bytes);
  JetResult result;
  if (!r.magic(kAnswerMagic)) return std::nullopt;
  const quint8 error = r.u8();
  // Relies on NoSuchTable being the last enumerator; an error added after it would be refused here
  // until this bound moves.
  if (error > quint8(JetError::NoSuchTable)) return std::nullopt;
  result.error = JetError(error);
  result.detail = r.text();
  const quint32 tables = r.count(12);  // a name, a column count and a row count at least
  for (quint32 t = 0; t < tables && r.ok(); ++t) {
    Table table;
    table.name = r.text();
    const quint32 columns = r.count(4);
    for (quint32 c = 0; c < columns && r.ok(); ++c) table.columns.append(r.text());
    // A row holds one value of at least one byte per column; rows of no columns hold none.
    const quint32 rows = columns == 0 ? r.count(std::numeric_limits<qsizetype>::max()) : r.count(qsizetype(columns));
    for (quint32 i = 0; i < rows && r.ok(); ++i) {
      std::vector<Value> row;
      // The column count has passed count(), so this reservation is bounded by the message's size.
      row.reserve(columns);
      for (quint32 c = 0; c < columns && r.ok(); ++c) row.push_back(GetValue(r));
      table.rows.push_back(std::move(row));
    }
    result.tables.push_back(std::move(table));
  }
  // Since failure is sticky, this one test also catches any read that failed above.
  if (!r.magic(kAnswerEnd) || r.left() != 0) return std::nullopt;
  // Holds decoded results to JetResult's rule that tables come only with success.
  if (result.error != JetError::None && !result.tables.empty()) return std::nullopt;
  return result;
}

}  // namespace platform::jetwire
