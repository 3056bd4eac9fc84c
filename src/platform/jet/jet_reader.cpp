/*
 * Reads whole tables, or just the layout, of a Jet 3 or Jet 4 database through mdbtools. Both
 * public entry points first read page 0 themselves for version, code page and password, then open
 * the file with mdbtools, set the text converters and load the catalog from page 2. Catalog rows
 * become entries that point to definition pages, and each entry leads to a table's columns and,
 * when loading, its rows. The facts from page 0 guide the later checks: the page count bounds the
 * usage maps, and one budget per load caps values and text across the catalog and all tables. Any
 * failure ends the load with an error code and a detail text instead of partial tables.
 */
#include "platform/jet/jet_reader.h"

#include "platform/jet/jet_header.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

// glib first, outside any extern "C": mdbtools.h includes it again inside one.
#include <glib.h>
#include <iconv.h>
#include <mdbtools.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace zumirel::platform {
namespace {

namespace jh = jetheader;

// What one load may hold at most, whatever a file claims: far above any content table
// (the Quran table has some 31 000 values), far below what would exhaust memory.
constexpr qint64 kMaxValues = 2'000'000;
constexpr qint64 kMaxTextBytes = qint64(64) << 20;

// The result carries no tables, so a caller that returns it drops whatever was loaded before the
// failure.
JetResult failure(JetError error, QString detail) {
  JetResult r;
  r.error = error;
  r.detail = std::move(detail);
  return r;
}

// Lets a Handle close the database on every return path. A table definition refers to its handle,
// so it has to be freed first; the functions here keep each TableDef local while their caller
// holds the Handle.
struct HandleCloser {
  void operator()(MdbHandle* h) const { mdb_close(h); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;

// mdb_read_table allocates the definition and its caller must free it; the columns read into it
// later go with it.
struct TableDefFreer {
  void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TableDef = std::unique_ptr<MdbTableDef, TableDefFreer>;

// iconv_open reports failure with this value and not with a null pointer, so a plain truth test
// would miss it.
const iconv_t kNoIconv = iconv_t(-1);

// Opens a converter just to learn whether this system knows the charset, and closes it again at
// once.
bool canConvert(const char* charset) {
  const iconv_t cd = iconv_open("UTF-8", charset);
  if (cd == kNoIconv) return false;
  iconv_close(cd);
  return true;
}

// The iconv name of the Windows code page that a Jet 3 file names, or Windows-1256
// (Arabic) where it names none or one that this system cannot convert.
QByteArray jet3Charset(quint16 codePage) {
  QByteArray name;
  // These code page numbers run in step with the ISO parts: 28596 - 28590 = 6 gives ISO-8859-6.
  // The numbers that do not follow the pattern have branches of their own, and the rest become CP
  // names, so 1252 gives CP1252.
  if (codePage >= 28591 && codePage <= 28599)
    name = "ISO-8859-" + QByteArray::number(codePage - 28590);
  else if (codePage == 28603)
    name = "ISO-8859-13";
  else if (codePage == 28605)
    name = "ISO-8859-15";
  else if (codePage == 20866)
    name = "KOI8-R";
  else if (codePage == 21866)
    name = "KOI8-U";
  else if (codePage == 65001)
    name = "UTF-8";
  else if (codePage != 0)
    name = "CP" + QByteArray::number(codePage);
  // Code page 0 leaves the name empty and takes the fallback without a trial conversion; an
  // unknown number fails canConvert and ends at the same place.
  return !name.isEmpty() && canConvert(name.constData()) ? name : QByteArray("CP1256");
}

// `bytes` in `charset` as text; stops at the first byte that is not valid there.
QString decode(const QByteArray& bytes, const char* charset) {
  const iconv_t cd = iconv_open("UTF-8", charset);
  if (cd == kNoIconv) return {};
  // Four bytes of UTF-8 for each input byte leave ample room for the single-byte charsets, so the
  // conversion is not cut short for lack of space.
  QByteArray out(bytes.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = size_t(bytes.size());
  char* to = out.data();
  size_t outLeft = size_t(out.size());
  // The return value is not needed: iconv moves `to` and `outLeft` only past what it converted. On
  // an invalid byte the text before it is kept, and the unused rest of the buffer is cut off
  // through outLeft.
  iconv(cd, &in, &inLeft, &to, &outLeft);
  iconv_close(cd);
  return QString::fromUtf8(out.constData(), out.size() - qsizetype(outLeft));
}

// What page 0 says about the file. The version is the raw header byte, to be compared with
// jh::kJet3 and jh::kJet4 and not with 3 or 4. An empty password means that none is stored.
struct FileFacts {
  int version = 0;
  int pageSize = 0;
  qint64 pageCount = 0;
  quint16 codePage = 0;
  QString password;
};

// Reads page 0: the signature, the version, and from the obfuscated area the code page
// and the stored password. The length of the file is checked against its page size.
JetError readFirstPage(const QString& path, FileFacts& facts, QString* why) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *why = QStringLiteral("cannot be opened for reading");
    return JetError::Damaged;
  }
  const qint64 size = file.size();
  // The version is not known yet, so the larger Jet 4 page size is read in either case; the check
  // against the file's own page size follows once the version is clear.
  const QByteArray head = file.read(jh::kJet4PageSize);
  constexpr int signatureLength = int(sizeof jh::kSignature);
  if (head.size() < signatureLength) {
    // A file that ends inside the signature but matches as far as it goes counts as a damaged
    // database. An empty file, or one that differs, is not a Jet file at all.
    if (!head.isEmpty() && std::memcmp(head.constData(), jh::kSignature, size_t(head.size())) == 0) {
      *why = QStringLiteral("truncated within its first page");
      return JetError::Damaged;
    }
    *why = QStringLiteral("too short to be a Jet database");
    return JetError::NotJet;
  }
  if (std::memcmp(head.constData(), jh::kSignature, signatureLength) != 0) {
    *why = QStringLiteral("has no Jet database signature");
    return JetError::NotJet;
  }
  facts.version = quint8(head[jh::kVersionOffset]);
  if (facts.version != jh::kJet3 && facts.version != jh::kJet4) {
    *why = QStringLiteral("is of version %1, neither Jet 3 nor Jet 4").arg(facts.version);
    return JetError::NotJet;
  }
  facts.pageSize = jh::pageSize(facts.version);
  if (head.size() < facts.pageSize) {
    *why = QStringLiteral("truncated within its first page");
    return JetError::Damaged;
  }

  // Works on a copy, because the toggles change the bytes in place. The array has room for the
  // larger page size, and the check above ensures that the bytes copied were really read.
  quint8 page[jh::kJet4PageSize];
  std::memcpy(page, head.constData(), size_t(facts.pageSize));
  jh::toggleObfuscation(page, facts.version);
  // Little-endian, low byte first: the bytes E8 04 give 0x04E8 = 1256. The shift binds tighter
  // than the or.
  facts.codePage = quint16(page[jh::kCodePageOffset] | page[jh::kCodePageOffset + 1] << 8);
  if (facts.version == jh::kJet4) {
    jh::toggleJet4PasswordMask(page);
    for (int i = 0; i < jh::kJet4PasswordChars; ++i) {
      const char16_t c = char16_t(page[jh::kPasswordOffset + 2 * i] | page[jh::kPasswordOffset + 2 * i + 1] << 8);
      // A zero character ends a password shorter than the field; one that fills the field has no
      // terminator, and the loop bound ends it.
      if (c == 0) break;
      facts.password.append(QChar(c));
    }
  } else {
    // Jet 3 stores the password as bytes in the file's own code page, so the code page must be
    // known before this point. The field is cut at its first zero byte, if it has one.
    QByteArray stored(reinterpret_cast<const char*>(page + jh::kPasswordOffset), jh::kJet3PasswordBytes);
    const qsizetype end = stored.indexOf('\0');
    if (end >= 0) stored.truncate(end);
    facts.password = decode(stored, jet3Charset(facts.codePage).constData());
  }

  // With pages of 4096 bytes, a file of 10000 bytes leaves a remainder of 1808 and is taken as cut
  // off. This comes after the signature and version checks so that a foreign file of odd length is
  // reported as NotJet and not as Damaged.
  if (size % facts.pageSize != 0) {
    *why = QStringLiteral("its length is not a whole number of pages");
    return JetError::Damaged;
  }
  facts.pageCount = size / facts.pageSize;
  // The catalog's definition is on page 2, so pages 0, 1 and 2 must exist.
  if (facts.pageCount < 3) {
    *why = QStringLiteral("too short to hold a catalog");
    return JetError::Damaged;
  }
  return JetError::None;
}

// Makes mdbtools convert this file's text from `charset` to UTF-8, for this handle only
// (whatever the MDBICONV and MDB_JET3_CHARSET environment variables say).
bool useCharset(MdbHandle* mdb, const char* charset) {
  // mdb_open has already set up converters; they are released before the fields are overwritten,
  // or they would leak. The new ones belong to the handle from here on.
  mdb_iconv_close(mdb);
  mdb->iconv_in = iconv_open("UTF-8", charset);
  mdb->iconv_out = iconv_open(charset, "UTF-8");
  return mdb->iconv_in != kNoIconv;
}

// Reads four bytes, low byte first, one at a time, so the pointer needs no alignment. The caller
// makes sure that four bytes are there.
quint32 U32(const unsigned char* p) {
  return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Whether every page that a table's usage map names lies inside the file. mdbtools
// stops quietly at a page it cannot read, so a truncated file would otherwise read as a
// shorter table.
bool usageMapWithinFile(const MdbTableDef* table, qint64 pageCount) {
  const unsigned char* map = table->usage_map;
  const size_t size = table->map_sz;
  if (!map || size < 1) return false;
  if (map[0] == 0) {  // a bitmap of pages from a start page on
    // One type byte and four bytes of start page come before the bitmap, which therefore begins at
    // index 5.
    if (size < 5) return false;
    const quint64 start = U32(map + 1);
    // Runs from the last byte down to index 5 and stops at the first one with a bit set. The
    // highest page named decides, since the others lie below it. Example: start 0 and map[6] =
    // 0x05 have bit 2 as the highest, which is page 0 + 1 * 8 + 2 = 10, so the file needs at least
    // 11 pages.
    for (size_t i = size; i-- > 5;) {
      if (!map[i]) continue;
      int bit = 7;
      while (!(map[i] & (1 << bit))) --bit;
      return start + (i - 5) * 8 + quint64(bit) < quint64(pageCount);
    }
    // No bit is set: the table owns no pages, as an empty one may, and nothing can be missing.
    return true;
  }
  if (map[0] == 1) {  // a list of pages that hold bitmaps
    // Each entry is a four-byte page number after the type byte; a zero entry names no page and is
    // passed over. A tail shorter than four bytes is not read.
    for (size_t i = 1; i + 4 <= size; i += 4) {
      const quint32 page = U32(map + i);
      if (page != 0 && page >= quint64(pageCount)) return false;
    }
    return true;
  }
  // Any other map type is refused, and loadTable reports the table as damaged.
  return false;
}

// How a value is fetched, as opposed to JetColumnKind, which is what the caller is told about a
// column. Several column types share Text, and Skip leaves the value null.
enum class Read { Bool, Byte, Int16, Int32, Money, Float, Double, Date, Numeric, Text, Skip };

Read readFor(int columnType) {
  switch (columnType) {
    case MDB_BOOL:
      return Read::Bool;
    case MDB_BYTE:
      return Read::Byte;
    case MDB_INT:
      return Read::Int16;
    case MDB_LONGINT:
      return Read::Int32;
    case MDB_MONEY:
      return Read::Money;
    case MDB_FLOAT:
      return Read::Float;
    case MDB_DOUBLE:
      return Read::Double;
    case MDB_DATETIME:
      return Read::Date;
    case MDB_NUMERIC:
      return Read::Numeric;
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID:
      return Read::Text;
    default:
      return Read::Skip;  // binary, OLE objects, complex columns
  }
}

// Bool, Numeric and Text values come through mdbtools' text form in a bound buffer; the
// fixed-size numbers are taken from the row's bytes on the page.
bool isBound(Read r) { return r == Read::Bool || r == Read::Numeric || r == Read::Text; }

// The number of bytes that readValue takes from the page. Zero stands for the bound kinds and
// Skip, which readValue deals with before it asks.
int fixedSize(Read r) {
  switch (r) {
    case Read::Byte:
      return 1;
    case Read::Int16:
      return 2;
    case Read::Int32:
    case Read::Float:
      return 4;
    case Read::Money:
    case Read::Double:
    case Read::Date:
      return 8;
    default:
      return 0;
  }
}

// mdbtools keeps the addresses of the buffer and of `length` and writes to them at every fetched
// row. Neither may move between mdb_bind_column and the last fetch.
struct BoundColumn {
  MdbColumn* column = nullptr;
  Read read = Read::Skip;
  std::vector<char> buffer;  // mdb->bind_size bytes, as mdbtools writes up to that
  int length = 0;
};

// Running totals for one load. The same object is passed to the catalog and to each table, so the
// limits hold for their sum and not for each table alone.
struct Budget {
  qint64 values = 0;
  qint64 textBytes = 0;
};

enum class Outcome { Ok, OutsidePage, TooMuchText };

// Turns one column of the row just fetched into `v`, which stays untouched, and so null, when
// there is nothing to read. It relies on the bound buffers and the page buffer still belonging to
// that row, so it must run before the next fetch.
Outcome readValue(MdbHandle* mdb, BoundColumn& c, Budget& budget, Value& v) {
  if (c.read == Read::Skip) return Outcome::Ok;
  if (isBound(c.read)) {
    // The search for the terminator is limited to the buffer size. Empty text cannot be told from
    // null here: both leave `v` null.
    const size_t n = strnlen(c.buffer.data(), c.buffer.size());
    if (n == 0 || c.length <= 0) return Outcome::Ok;
    if (c.read == Read::Bool) {
      // True becomes -1, as Jet and Basic count it. The comparison with '1' depends on
      // mdb_set_boolean_fmt_numbers having been called when the file was opened.
      v = Value::ofInteger(c.buffer[0] == '1' ? -1 : 0);
      return Outcome::Ok;
    }
    // Counts the UTF-8 bytes before the string is made, so text beyond the limit is refused
    // without another copy of it.
    budget.textBytes += qint64(n);
    if (budget.textBytes > kMaxTextBytes) return Outcome::TooMuchText;
    QString text = QString::fromUtf8(c.buffer.data(), qsizetype(n));
    if (c.read == Read::Text) {
      v = Value::ofText(std::move(text));
    } else {
      bool ok = false;
      // The C locale accepts only a point as decimal separator, so a comma is replaced first: 12,5
      // reads as 12.5. Text that is still no number leaves the value null.
      const double d = QLocale::c().toDouble(text.replace(QLatin1Char(','), QLatin1Char('.')), &ok);
      if (ok) v = Value::ofDecimal(d);
    }
    return Outcome::Ok;
  }

  const int size = fixedSize(c.read);
  const int start = c.column->cur_value_start;
  const int length = c.column->cur_value_len;
  if (length == 0) return Outcome::Ok;  // null
  // Offsets and lengths come from the file, so they are checked before any byte is read. On a page
  // of 4096 bytes an 8-byte value may start at 4088 at the latest. Subtracting on the right side
  // avoids an overflow of start + size.
  if (length < size || start < 0 || start > mdb->fmt->pg_size - size) return Outcome::OutsidePage;
  unsigned char* page = mdb->pg_buf;
  switch (c.read) {
    case Read::Byte:
      v = Value::ofInteger(page[start]);
      break;
    case Read::Int16:
      // The cast to 16 bits restores the sign: the bytes FF FF mean -1, not 65535. The 32-bit case
      // below does the same at its own width.
      v = Value::ofInteger(int16_t(mdb_get_int16(page, start)));
      break;
    case Read::Int32:
      v = Value::ofInteger(int32_t(mdb_get_int32(page, start)));
      break;
    case Read::Float:
      v = Value::ofDecimal(double(mdb_get_single(page, start)));
      break;
    case Read::Double:
    case Read::Date:
      v = Value::ofDecimal(mdb_get_double(page, start));
      break;
    // A signed 64-bit count of ten-thousandths, low byte first, hence the loop from byte 7 down.
    // The bytes 48 E8 01 and five zeros give 125000, which is 12.5; eight bytes FF give -1, which
    // is -0.0001.
    case Read::Money: {
      quint64 units = 0;
      for (int i = 7; i >= 0; --i) units = (units << 8) | page[start + i];
      v = Value::ofDecimal(double(qint64(units)) / 10000.0);
      break;
    }
    default:
      break;
  }
  return Outcome::Ok;
}

// The capacity bounds the search, so a stored name that fills its array without a terminator is
// not read past its end.
QString Name(const char* stored, size_t capacity) {
  return QString::fromUtf8(stored, qsizetype(strnlen(stored, capacity)));
}

// Reads a table whole; with `only`, just the columns named there (the others read as
// null and are never handed to mdbtools' converters).
JetError loadTable(MdbHandle* mdb, MdbCatalogEntry* entry, qint64 pageCount, Budget& budget, Table& out, QString* why,
                   const QStringList* only = nullptr) {
  out.name = Name(entry->object_name, sizeof entry->object_name);
  // The definition keeps using `entry`, which must outlive it; that holds because the definition
  // is freed before this function returns.
  TableDef def(mdb_read_table(entry));
  if (!def) {
    *why = QStringLiteral("the definition of table %1 cannot be read").arg(out.name);
    return JetError::Damaged;
  }
  if (!usageMapWithinFile(def.get(), pageCount)) {
    *why = QStringLiteral("pages of table %1 are missing").arg(out.name);
    return JetError::Damaged;
  }
  if (def->num_cols == 0 || def->num_cols > MDB_MAX_COLS) {  // before mdbtools makes a record of each
    *why = QStringLiteral("table %1 claims %2 columns").arg(out.name).arg(def->num_cols);
    return JetError::Damaged;
  }
  // The count is compared again because the columns are later reached by index up to it; a list
  // shorter than the definition claims means that it could not be read whole.
  if (!mdb_read_columns(def.get()) || !def->columns || def->columns->len != def->num_cols) {
    *why = QStringLiteral("the columns of table %1 cannot be read").arg(out.name);
    return JetError::Damaged;
  }
  const guint count = def->columns->len;

  std::vector<BoundColumn> columns(count);  // never resized: mdbtools keeps pointers into it
  for (guint i = 0; i < count; ++i) {
    BoundColumn& c = columns[i];
    c.column = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
    out.columns.append(Name(c.column->name, sizeof c.column->name));
    // A column left out by `only` keeps its name in the table and its place in each row, so that
    // column numbers still match the row values.
    c.read =
        !only || only->contains(out.columns.back(), Qt::CaseInsensitive) ? readFor(c.column->col_type) : Read::Skip;
    if (isBound(c.read)) {
      c.buffer.assign(mdb->bind_size, '\0');
      // mdbtools counts columns from 1, the loop from 0. Binding has to be finished before the
      // first fetch, which fills the buffers.
      mdb_bind_column(def.get(), int(i) + 1, c.buffer.data(), &c.length);
    }
  }

  mdb_rewind_table(def.get());
  while (mdb_fetch_row(def.get())) {
    // Counts every column of the row, also null and skipped ones, since each takes a Value. A
    // table of 10 columns uses up the whole budget of 2 000 000 at 200 000 rows. The check comes
    // before the row is allocated.
    budget.values += count;
    if (budget.values > kMaxValues) {
      *why = QStringLiteral("table %1 holds more values than a database loaded here may").arg(out.name);
      return JetError::Damaged;
    }
    std::vector<Value> row(count);
    for (guint i = 0; i < count; ++i) {
      switch (readValue(mdb, columns[i], budget, row[i])) {
        case Outcome::Ok:
          break;
        case Outcome::OutsidePage:
          *why = QStringLiteral("a value of column %1 of table %2 lies outside its page")
                     .arg(out.columns[int(i)], out.name);
          return JetError::Damaged;
        case Outcome::TooMuchText:
          *why = QStringLiteral("table %1 holds more text than a database loaded here may").arg(out.name);
          return JetError::Damaged;
      }
    }
    out.rows.push_back(std::move(row));
  }
  return JetError::None;
}

// The catalog (MSysObjects, whose definition is always on page 2) with the columns Id,
// Name and Type. Read here rather than with mdb_read_catalog, which also parses every
// object's property blob (LvProp) and can loop forever on a damaged one; the loader needs
// no properties.
JetError loadCatalog(MdbHandle* mdb, qint64 pageCount, Budget& budget, Table& catalog, QString* why) {
  // The catalog cannot be looked up in itself, so its entry is made by hand. It has to last only
  // through loadTable, which frees the definition built on it.
  MdbCatalogEntry system{};
  system.mdb = mdb;
  system.object_type = MDB_TABLE;
  system.table_pg = 2;
  std::strcpy(system.object_name, "MSysObjects");
  const QStringList wanted = {QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Type")};
  if (loadTable(mdb, &system, pageCount, budget, catalog, why, &wanted) != JetError::None) {
    *why = QStringLiteral("the catalog cannot be read (%1)").arg(*why);
    return JetError::Damaged;
  }
  // The callers use these column numbers as row indexes without a further check, so a missing
  // column must be caught here.
  if (catalog.column(QStringLiteral("Id")) < 0 || catalog.column(QStringLiteral("Name")) < 0 ||
      catalog.column(QStringLiteral("Type")) < 0) {
    *why = QStringLiteral("the catalog lacks the columns Id, Name and Type");
    return JetError::Damaged;
  }
  return JetError::None;
}

// The catalog's entry of the table `name` whose Id is `id`.
MdbCatalogEntry tableEntry(MdbHandle* mdb, const Value& id, const QString& name) {
  MdbCatalogEntry entry{};
  entry.mdb = mdb;
  entry.object_type = MDB_TABLE;
  // The low 24 bits of the Id are the page of the table's definition: 16777258 is 0x0100002A and
  // gives page 0x2A = 42. The higher bits are dropped.
  entry.table_pg = (unsigned long)(qint64(id.number()) & 0x00FFFFFF);
  const QByteArray utf8 = name.toUtf8();
  // Copies no more than MDB_MAX_OBJ_NAME bytes. The entry was zeroed above, so a shorter name is
  // already terminated.
  std::memcpy(entry.object_name, utf8.constData(), size_t(std::min<qsizetype>(utf8.size(), MDB_MAX_OBJ_NAME)));
  return entry;
}

// The tables of the catalog: their names and definition pages.
JetError readCatalog(MdbHandle* mdb, qint64 pageCount, Budget& budget, std::vector<MdbCatalogEntry>& tables,
                     QString* why) {
  Table catalog;
  if (const JetError e = loadCatalog(mdb, pageCount, budget, catalog, why); e != JetError::None) return e;
  const int id = catalog.column(QStringLiteral("Id")), name = catalog.column(QStringLiteral("Name")),
            type = catalog.column(QStringLiteral("Type"));
  for (const std::vector<Value>& row : catalog.rows) {
    const Value& n = row[size_t(name)];
    // Only the low seven bits of the type are compared, so a table with flags in the higher bits,
    // such as -2147483647, still counts as one. Rows with a null or unexpected kind in one of the
    // three columns are passed over and are no error.
    if (row[size_t(type)].kind() != Value::Kind::Integer || (qint64(row[size_t(type)].number()) & 0x7F) != MDB_TABLE ||
        row[size_t(id)].kind() != Value::Kind::Integer || n.kind() != Value::Kind::Text)
      continue;
    tables.push_back(tableEntry(mdb, row[size_t(id)], n.text()));
  }
  return JetError::None;
}

// Returns a pointer into the vector, valid only while the vector does not grow. Case is ignored
// and the first match wins; null means that there is no such table.
MdbCatalogEntry* findTable(std::vector<MdbCatalogEntry>& catalog, const QString& name) {
  for (MdbCatalogEntry& entry : catalog)
    if (Name(entry.object_name, sizeof entry.object_name).compare(name, Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

// Covers more types than readFor: binary and OLE columns are named here although their values are
// not loaded.
JetColumnKind kindOf(int columnType) {
  switch (columnType) {
    case MDB_BOOL:
      return JetColumnKind::Boolean;
    case MDB_BYTE:
      return JetColumnKind::Byte;
    case MDB_INT:
      return JetColumnKind::Integer;
    case MDB_LONGINT:
      return JetColumnKind::LongInteger;
    case MDB_MONEY:
      return JetColumnKind::Currency;
    case MDB_FLOAT:
      return JetColumnKind::Single;
    case MDB_DOUBLE:
      return JetColumnKind::Double;
    case MDB_DATETIME:
      return JetColumnKind::DateTime;
    case MDB_BINARY:
      return JetColumnKind::Binary;
    case MDB_TEXT:
      return JetColumnKind::Text;
    case MDB_OLE:
      return JetColumnKind::Ole;
    case MDB_MEMO:
      return JetColumnKind::Memo;
    case MDB_REPID:
      return JetColumnKind::ReplicationId;
    case MDB_NUMERIC:
      return JetColumnKind::Numeric;
    default:
      return JetColumnKind::Other;
  }
}

// The name of a catalog object that is neither a table nor part of the database's own
// bookkeeping, by its type; empty for those.
QString otherObjectKind(qint64 type) {
  // Expects the type as stored, without the mask that readCatalog applies; masked, the negative
  // numbers would no longer match.
  switch (type) {
    case 4:
    case 6:
      return QStringLiteral("linked table");
    case 5:
      return QStringLiteral("query");
    case 8:
      return QStringLiteral("relationship");
    case -32768:
      return QStringLiteral("form");
    case -32764:
      return QStringLiteral("report");
    case -32766:
      return QStringLiteral("macro");
    case -32761:
      return QStringLiteral("module");
    default:
      return {};
  }
}

// Opens `path` as loadJetTables does; on success `mdb` holds the handle.
JetError openDatabase(const QString& path, const QString& password, FileFacts& facts, Handle& mdb, QString* why) {
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile()) {
    *why = QStringLiteral("%1: no such file").arg(path);
    return JetError::Missing;
  }
  const QString file = info.absoluteFilePath();
  QString trouble;
  // Page 0 is examined before mdbtools sees the file, so a foreign file, a truncated one or a
  // wrong password is refused with its own error code.
  if (const JetError e = readFirstPage(file, facts, &trouble); e != JetError::None) {
    *why = QStringLiteral("%1: %2").arg(path, trouble);
    return e;
  }
  if (facts.password != password) {
    *why = QStringLiteral("%1: the password is not the database's").arg(path);
    return JetError::WrongPassword;
  }
  mdb.reset(mdb_open(QFile::encodeName(file).constData(), MDB_NOFLAGS));
  // mdbtools must agree with page 0 on version and page size, because the page count and the
  // choice of charset rest on those facts.
  if (!mdb || int(mdb->f->jet_version) != facts.version || mdb->fmt->pg_size != facts.pageSize) {
    *why = QStringLiteral("%1: the database cannot be opened").arg(path);
    return JetError::Damaged;
  }
  // Jet 4 keeps its text as two-byte characters whatever the code page says; only Jet 3 depends on
  // it.
  const QByteArray charset = facts.version == jh::kJet3 ? jet3Charset(facts.codePage) : QByteArray("UCS-2LE");
  if (!useCharset(mdb.get(), charset.constData())) {
    *why = QStringLiteral("%1: its text cannot be converted from %2").arg(path, QString::fromLatin1(charset));
    return JetError::Damaged;
  }
  mdb_set_boolean_fmt_numbers(mdb.get());
  // Has to come before any table is bound, as loadTable sizes its buffers from bind_size. The size
  // is only raised, never lowered.
  if (mdb->bind_size < MDB_BIND_SIZE) mdb_set_bind_size(mdb.get(), MDB_BIND_SIZE);
  return JetError::None;
}

// The creation date on the first page of the Jet 4 database at `path`; 0 when it cannot
// be read.
double jet4CreationDate(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray head = file.read(jh::kJet4PageSize);
  // A short read gives up here, so that the copy below takes a full page from `head`.
  if (head.size() != jh::kJet4PageSize) return 0;
  quint8 page[jh::kJet4PageSize];
  std::memcpy(page, head.constData(), sizeof page);
  jh::toggleObfuscation(page, jh::kJet4);
  return jh::readDouble(page + jh::kCreationDateOffset);
}

// The table of the catalog's `entry`, named `name`: its columns and indexes; nothing when
// its definition or columns cannot be read.
std::optional<JetTableInfo> describeTable(MdbCatalogEntry entry, const QString& name) {
  // `entry` is a copy of the caller's, and as a parameter it outlives `def`, which points to it.
  // The usage map is not checked, because no rows are read: a table with missing data pages can
  // still be described.
  TableDef def(mdb_read_table(&entry));
  if (!def || def->num_cols == 0 || def->num_cols > MDB_MAX_COLS || !mdb_read_columns(def.get()) || !def->columns ||
      def->columns->len != def->num_cols)
    return std::nullopt;
  JetTableInfo table;
  table.name = name;
  table.indexes = int(def->num_real_idxs);
  for (guint i = 0; i < def->columns->len; ++i) {
    const auto* c = static_cast<const MdbColumn*>(g_ptr_array_index(def->columns, i));
    table.columns.push_back({Name(c->name, sizeof c->name), kindOf(c->col_type), int(c->col_size)});
  }
  return table;
}

}  // namespace

QString jetColumnKindName(JetColumnKind kind) {
  switch (kind) {
    case JetColumnKind::Boolean:
      return QStringLiteral("Yes/No");
    case JetColumnKind::Byte:
      return QStringLiteral("Byte");
    case JetColumnKind::Integer:
      return QStringLiteral("Integer");
    case JetColumnKind::LongInteger:
      return QStringLiteral("Long Integer");
    case JetColumnKind::Currency:
      return QStringLiteral("Currency");
    case JetColumnKind::Single:
      return QStringLiteral("Single");
    case JetColumnKind::Double:
      return QStringLiteral("Double");
    case JetColumnKind::DateTime:
      return QStringLiteral("Date/Time");
    case JetColumnKind::Binary:
      return QStringLiteral("Binary");
    case JetColumnKind::Text:
      return QStringLiteral("Text");
    case JetColumnKind::Ole:
      return QStringLiteral("OLE Object");
    case JetColumnKind::Memo:
      return QStringLiteral("Memo");
    case JetColumnKind::ReplicationId:
      return QStringLiteral("Replication ID");
    case JetColumnKind::Numeric:
      return QStringLiteral("Decimal");
    case JetColumnKind::Other:
      // Other leaves the switch for the shared answer below. Without a default label the compiler
      // can warn when a new kind has no name here.
      break;
  }
  return QStringLiteral("of an unknown kind");
}

JetDatabaseInfo describeJetDatabase(const QString& path, const QString& password) {
  JetDatabaseInfo out;
  FileFacts facts;
  Handle mdb;
  // openDatabase already puts the path into its detail, so this error is returned as it is; `fail`
  // below adds the path to the later ones.
  out.error = openDatabase(path, password, facts, mdb, &out.detail);
  if (out.error != JetError::None) return out;
  out.jetVersion = facts.version == jh::kJet3 ? 3 : 4;
  if (facts.version == jh::kJet4) out.creationDate = jet4CreationDate(path);

  // Starts from a fresh result, so a failure carries neither the version and date set above nor
  // the tables described so far.
  auto fail = [&](JetError e, const QString& why) {
    JetDatabaseInfo f;
    f.error = e;
    f.detail = QStringLiteral("%1: %2").arg(path, why);
    return f;
  };
  Budget budget;
  Table catalog;
  QString why;
  if (const JetError e = loadCatalog(mdb.get(), facts.pageCount, budget, catalog, &why); e != JetError::None)
    return fail(e, why);
  const int id = catalog.column(QStringLiteral("Id")), name = catalog.column(QStringLiteral("Name")),
            type = catalog.column(QStringLiteral("Type"));
  for (const std::vector<Value>& row : catalog.rows) {
    const Value& n = row[size_t(name)];
    const Value& t = row[size_t(type)];
    if (t.kind() != Value::Kind::Integer || n.kind() != Value::Kind::Text) continue;
    const qint64 kind = qint64(t.number());
    // The type is compared whole, unlike in readCatalog, so a table with flag bits set is not
    // listed as an ordinary one.
    if (kind != MDB_TABLE) {
      const QString other = otherObjectKind(kind);
      if (!other.isEmpty() && !n.text().startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
        out.otherObjects << other + ' ' + n.text();
      continue;
    }
    if (n.text().startsWith(QLatin1String("MSys"), Qt::CaseInsensitive) ||
        row[size_t(id)].kind() != Value::Kind::Integer)
      continue;
    std::optional<JetTableInfo> table = describeTable(tableEntry(mdb.get(), row[size_t(id)], n.text()), n.text());
    // One unreadable table fails the whole description instead of being left out of the list
    // without notice.
    if (!table) return fail(JetError::Damaged, QStringLiteral("the columns of table %1 cannot be read").arg(n.text()));
    out.tables.push_back(std::move(*table));
  }
  return out;
}

JetResult loadJetTables(const QString& path, const QString& password, const QStringList& tableNames) {
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile()) return failure(JetError::Missing, QStringLiteral("%1: no such file").arg(path));
  const QString file = info.absoluteFilePath();

  FileFacts facts;
  QString why;
  // From here to the bind size the steps and their order match openDatabase, which serves
  // describeJetDatabase; a change to one of the two concerns the other as well.
  if (const JetError e = readFirstPage(file, facts, &why); e != JetError::None)
    return failure(e, QStringLiteral("%1: %2").arg(path, why));
  if (facts.password != password)
    return failure(JetError::WrongPassword, QStringLiteral("%1: the password is not the database's").arg(path));

  Handle mdb(mdb_open(QFile::encodeName(file).constData(), MDB_NOFLAGS));
  if (!mdb) return failure(JetError::Damaged, QStringLiteral("%1: the database cannot be opened").arg(path));
  if (int(mdb->f->jet_version) != facts.version || mdb->fmt->pg_size != facts.pageSize)
    return failure(JetError::Damaged, QStringLiteral("%1: the database cannot be opened").arg(path));
  const QByteArray charset = facts.version == jh::kJet3 ? jet3Charset(facts.codePage) : QByteArray("UCS-2LE");
  if (!useCharset(mdb.get(), charset.constData()))
    return failure(JetError::Damaged,
                   QStringLiteral("%1: its text cannot be converted from %2").arg(path, QString::fromLatin1(charset)));
  mdb_set_boolean_fmt_numbers(mdb.get());
  if (mdb->bind_size < MDB_BIND_SIZE) mdb_set_bind_size(mdb.get(), MDB_BIND_SIZE);

  Budget budget;
  std::vector<MdbCatalogEntry> catalog;  // complete before any table refers to an entry
  if (const JetError e = readCatalog(mdb.get(), facts.pageCount, budget, catalog, &why); e != JetError::None)
    return failure(e, QStringLiteral("%1: %2").arg(path, why));

  JetResult result;
  // Tables come back in the order asked for. A name given twice is loaded twice and counts twice
  // against the budget; an empty list reads just the catalog.
  for (const QString& name : tableNames) {
    MdbCatalogEntry* entry = findTable(catalog, name);
    // The first name not found ends the load, and tables already read are dropped with `result`.
    if (!entry) return failure(JetError::NoSuchTable, QStringLiteral("%1: no table %2").arg(path, name));
    Table table;
    if (const JetError e = loadTable(mdb.get(), entry, facts.pageCount, budget, table, &why); e != JetError::None)
      return failure(e, QStringLiteral("%1: %2").arg(path, why));
    result.tables.push_back(std::move(table));
  }
  return result;
}

}  // namespace zumirel::platform
