#include "platform/jet/jet_writer.h"

#include "platform/jet/jet_header.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>

// The file, page by page (4096 bytes each):
//   0        the database page: signature, version, obfuscated area with the code page,
//            password and creation date
//   1        the global page map (a data page whose one row marks the unused pages)
//   2        the definition of the catalog table MSysObjects (readers look for it there)
//   3 ...    page maps: for the catalog and for each table, a row that maps the table's
//            data pages and a row that maps its pages with free space (none)
//   then     the catalog's data pages (the containers, MSysObjects and one row per table)
//   then     per table: its definition page(s), then its data pages
// A table's definition names its page maps as (page << 8) | row; its catalog row has its
// definition page as Id.
namespace zumirel::jet {
namespace {

namespace jh = platform::jetheader;

constexpr int kPageSize = jh::kJet4PageSize;
constexpr int kDataPageHeader = 14;  // type, 1, free space, definition page, 4 unknown, row count
constexpr int kMaxRowsPerPage = 255;
constexpr int kMaxRowBytes = kPageSize - kDataPageHeader - 2;
constexpr int kMaxTextChars = 255;
constexpr int kMaxNameChars = 64;
constexpr int kMaxColumns = 255;
constexpr int kMapBitmapBytes = 64;  // the size Access gives a table's page maps
constexpr int kDefinitionHeader = 63;
constexpr int kColumnEntry = 25;
constexpr int kDefinitionPayload = kPageSize - 8;
constexpr quint16 kGeneralSortOrder = 0x0409;
constexpr quint16 kArabicCodePage = 1256;
constexpr qint64 kSystemFlags = -2147483647 - 1;  // 0x80000000 as a signed long

// Ids of the catalog's containers, as Access numbers them.
constexpr qint64 kRootId = 0x0F000000;
constexpr qint64 kTablesId = 0x0F000001;
constexpr qint64 kDatabasesId = 0x0F000002;
constexpr qint64 kRelationshipsId = 0x0F000003;
constexpr qint64 kCatalogPage = 2;

enum Type : quint8 {
  kInt16 = 0x03,
  kInt32 = 0x04,
  kDouble = 0x07,
  kDateTime = 0x08,
  kBinary = 0x09,
  kText = 0x0A,
  kOle = 0x0B,
  kMemo = 0x0C,
};

struct Field {
  QString name;
  quint8 type = 0;
  int length = 0;  // bytes; for text twice the characters
  bool fixed = false;
  bool compressed = false;  // text may be stored compressed
  int number = 0;
  int fixedOffset = 0;
  int varIndex = 0;  // place among the variable columns; for a fixed column, how many come before it
};

struct Layout {
  QString name;
  bool system = false;
  std::vector<Field> fields;
  int fixedBytes = 0;
  int varCount = 0;
};

void put16(char* at, quint32 v) {
  at[0] = char(v);
  at[1] = char(v >> 8);
}
void put32(char* at, quint32 v) {
  for (int i = 0; i < 4; ++i) at[i] = char(v >> (8 * i));
}
void append16(QByteArray& b, quint32 v) {
  b.append(char(v));
  b.append(char(v >> 8));
}

Field makeField(const QString& name, quint8 type, bool compressed = false) {
  Field f;
  f.name = name;
  f.type = type;
  switch (type) {
    case kInt16:
      f.length = 2;
      f.fixed = true;
      break;
    case kInt32:
      f.length = 4;
      f.fixed = true;
      break;
    case kDouble:
    case kDateTime:
      f.length = 8;
      f.fixed = true;
      break;
    case kText:
    case kBinary:
      f.length = 2 * kMaxTextChars;
      break;
    default:
      f.length = 0;
      break;  // memo and OLE objects
  }
  f.compressed = compressed && type == kText;
  return f;
}

// Numbers the fields in order and places the fixed ones in the row's fixed area.
void arrange(Layout& l) {
  l.fixedBytes = 0;
  l.varCount = 0;
  for (size_t i = 0; i < l.fields.size(); ++i) {
    Field& f = l.fields[i];
    f.number = int(i);
    f.varIndex = l.varCount;
    if (f.fixed) {
      f.fixedOffset = l.fixedBytes;
      l.fixedBytes += f.length;
    } else {
      ++l.varCount;
    }
  }
}

bool inBasicPlane(const QString& s) {
  return std::none_of(s.begin(), s.end(), [](QChar c) { return c.isSurrogate() || c.unicode() == 0; });
}

bool validName(const QString& name, QString* why) {
  if (name.isEmpty() || name.size() > kMaxNameChars) {
    *why = QStringLiteral("a name has 1 to %1 characters").arg(kMaxNameChars);
    return false;
  }
  if (name.front() == QLatin1Char(' ') || !inBasicPlane(name) || std::any_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 0x20 || c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('`') ||
               c == QLatin1Char('[') || c == QLatin1Char(']');
      })) {
    *why = QStringLiteral("a name has no control characters, no . ! ` [ ] and no leading space");
    return false;
  }
  return true;
}

bool encodeText(const QString& s, bool compress, int maxChars, QByteArray& out, QString* why) {
  if (s.size() > maxChars) {
    *why = QStringLiteral("a text is longer than %1 characters").arg(maxChars);
    return false;
  }
  if (!inBasicPlane(s)) {
    *why = QStringLiteral("a text holds U+0000 or a character outside the Basic Multilingual Plane");
    return false;
  }
  if (!s.isEmpty() && s.front().unicode() == 0xFEFF) {
    *why = QStringLiteral("a text starts with U+FEFF");
    return false;
  }
  out.clear();
  if (s.isEmpty()) return true;
  if (compress && std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0xFF; })) {
    out.reserve(2 + s.size());
    out.append(char(0xFF));
    out.append(char(0xFE));
    out.append(s.toLatin1());
  } else {
    out.reserve(2 * s.size());
    for (QChar c : s) append16(out, c.unicode());
  }
  return true;
}

// The stored bytes of one cell; `present` is false for null.
bool encodeCell(const Field& f, const Cell& cell, QByteArray& out, bool& present, QString* why) {
  out.clear();
  present = !std::holds_alternative<std::monostate>(cell);
  if (!present) return true;
  const qint64* whole = std::get_if<qint64>(&cell);
  const double* decimal = std::get_if<double>(&cell);
  const QString* text = std::get_if<QString>(&cell);
  switch (f.type) {
    case kInt16:
    case kInt32: {
      const qint64 low = f.type == kInt16 ? -32768 : -2147483647 - 1;
      const qint64 high = f.type == kInt16 ? 32767 : 2147483647;
      if (!whole || *whole < low || *whole > high) {
        *why = QStringLiteral("a %1 column takes whole numbers from %2 to %3")
                   .arg(f.type == kInt16 ? QStringLiteral("Int") : QStringLiteral("Long"))
                   .arg(low)
                   .arg(high);
        return false;
      }
      out.resize(f.length);
      for (int i = 0; i < f.length; ++i) out[i] = char(quint64(*whole) >> (8 * i));
      return true;
    }
    case kDouble:
    case kDateTime: {
      double d = 0;
      if (decimal) {
        d = *decimal;
      } else if (whole && *whole >= -(qint64(1) << 53) && *whole <= (qint64(1) << 53)) {
        d = double(*whole);
      } else {
        *why = QStringLiteral("a Double column takes decimals and the whole numbers that are exactly doubles");
        return false;
      }
      out.resize(8);
      jh::writeDouble(reinterpret_cast<quint8*>(out.data()), d);
      return true;
    }
    case kText:
      if (!text) {
        *why = QStringLiteral("a Text column takes texts");
        return false;
      }
      return encodeText(*text, f.compressed, f.length / 2, out, why);
    default:
      *why = QStringLiteral("this column takes only null");
      return false;
  }
}

// One row in the Jet 4 layout: the column count, the fixed area, the variable data, the
// end of the variable data, the offsets of the variable columns from last to first, the
// number of variable columns and the null mask (bit n for column n, 1 when present).
bool encodeRow(const Layout& l, const std::vector<Cell>& cells, QByteArray& row, QString* why) {
  const int n = int(l.fields.size());
  if (int(cells.size()) != n) {
    *why = QStringLiteral("the row has %1 cells for %2 columns").arg(cells.size()).arg(n);
    return false;
  }
  row = QByteArray(2 + l.fixedBytes, '\0');
  put16(row.data(), quint32(n));
  QByteArray mask((n + 7) / 8, '\0');
  std::vector<int> offsets(size_t(l.varCount) + 1, 0);
  QByteArray bytes;
  bool present = false;
  for (int pass = 0; pass < 2; ++pass) {  // fixed columns first, then the variable ones
    for (int i = 0; i < n; ++i) {
      const Field& f = l.fields[size_t(i)];
      if (f.fixed != (pass == 0)) continue;
      if (!encodeCell(f, cells[size_t(i)], bytes, present, why)) {
        *why = QStringLiteral("column %1: %2").arg(f.name, *why);
        return false;
      }
      if (f.fixed) {
        std::memcpy(row.data() + 2 + f.fixedOffset, bytes.constData(), size_t(bytes.size()));
      } else {
        offsets[size_t(f.varIndex)] = int(row.size());
        row.append(bytes);
      }
      if (present) mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
    }
  }
  if (l.varCount > 0) {
    offsets[size_t(l.varCount)] = int(row.size());
    for (int v = l.varCount; v >= 0; --v) append16(row, quint32(offsets[size_t(v)]));
    append16(row, quint32(l.varCount));
  }
  row.append(mask);
  if (row.size() > kMaxRowBytes) {
    *why = QStringLiteral("the row takes %1 bytes, more than the %2 of a page").arg(row.size()).arg(kMaxRowBytes);
    return false;
  }
  return true;
}

using PageRows = std::vector<std::vector<QByteArray>>;

// Rows into pages, in order, as many to a page as fit.
PageRows packRows(const std::vector<QByteArray>& rows) {
  PageRows pages;
  int space = 0;
  for (const QByteArray& row : rows) {
    const int need = int(row.size()) + 2;
    if (pages.empty() || need > space || int(pages.back().size()) == kMaxRowsPerPage) {
      pages.emplace_back();
      space = kPageSize - kDataPageHeader;
    }
    pages.back().push_back(row);
    space -= need;
  }
  return pages;
}

// A data page: rows from the end of the page towards its start, their offsets after the
// header.
void placeDataPage(char* page, const std::vector<QByteArray>& rows, quint32 definitionPage) {
  page[0] = 0x01;
  page[1] = 0x01;
  put32(page + 4, definitionPage);
  put16(page + 12, quint32(rows.size()));
  int end = kPageSize;
  for (size_t i = 0; i < rows.size(); ++i) {
    end -= int(rows[i].size());
    std::memcpy(page + end, rows[i].constData(), size_t(rows[i].size()));
    put16(page + kDataPageHeader + 2 * int(i), quint32(end));
  }
  put16(page + 2, quint32(end - kDataPageHeader - 2 * int(rows.size())));
}

// A page map row: kind 0 (a bitmap), the first page it maps, then one bit a page.
QByteArray mapRow(quint32 firstPage, int bitmapBytes, int markedPages) {
  QByteArray row(5 + bitmapBytes, '\0');
  put32(row.data() + 1, firstPage);
  for (int i = 0; i < markedPages; ++i) row[5 + i / 8] = char(row[5 + i / 8] | (1 << (i % 8)));
  return row;
}

int bitmapBytes(int pages) { return std::max(kMapBitmapBytes, (pages + 7) / 8); }

// The table definition as one stream: the 63-byte header, 25 bytes a column, the column
// names (length, then UCS-2LE), and the end of the list of variable columns' page maps.
QByteArray definition(const Layout& l, quint32 rowCount, quint32 usageMap, quint32 freeMap) {
  const int n = int(l.fields.size());
  QByteArray d(kDefinitionHeader, '\0');
  d[0] = 0x02;
  d[1] = 0x01;
  put32(d.data() + 16, rowCount);
  d[40] = char(l.system ? 0x53 : 0x4E);
  put16(d.data() + 41, quint32(n));
  put16(d.data() + 43, quint32(l.varCount));
  put16(d.data() + 45, quint32(n));
  put32(d.data() + 55, usageMap);
  put32(d.data() + 59, freeMap);
  for (const Field& f : l.fields) {
    char c[kColumnEntry] = {};
    c[0] = char(f.type);
    put16(c + 5, quint32(f.number));
    put16(c + 7, quint32(f.varIndex));
    put16(c + 9, quint32(f.number));
    put16(c + 11, kGeneralSortOrder);
    c[15] = char(f.fixed ? 0x03 : 0x02);  // fixed length; may be null
    c[16] = char(f.compressed ? 0x01 : 0x00);
    put16(c + 21, quint32(f.fixed ? f.fixedOffset : 0));
    put16(c + 23, quint32(f.length));
    d.append(c, kColumnEntry);
  }
  for (const Field& f : l.fields) {
    append16(d, quint32(2 * f.name.size()));
    for (QChar ch : f.name) append16(d, ch.unicode());
  }
  append16(d, 0xFFFF);
  put32(d.data() + 8, quint32(d.size()));
  return d;
}

int definitionPages(const QByteArray& d) { return int((d.size() - 8 + kDefinitionPayload - 1) / kDefinitionPayload); }

// A definition over as many pages as it needs: each page has the 8-byte header (type,
// 1, free space, next page) and carries the stream on from its byte 8.
void placeDefinition(char* file, quint32 firstPage, const QByteArray& d) {
  const int pages = definitionPages(d);
  for (int k = 0; k < pages; ++k) {
    char* page = file + qint64(firstPage + quint32(k)) * kPageSize;
    const int from = 8 + k * kDefinitionPayload;
    const int length = std::min(kDefinitionPayload, int(d.size()) - from);
    std::memcpy(page + 8, d.constData() + from, size_t(length));
    page[0] = 0x02;
    page[1] = 0x01;
    put16(page + 2, quint32(std::max(0, kPageSize - 8 - length - 8)));
    put32(page + 4, k + 1 < pages ? firstPage + quint32(k) + 1 : 0);
  }
}

void placeHeader(char* page, const QString& password, double creationDate) {
  auto* p = reinterpret_cast<quint8*>(page);
  std::memcpy(p, jh::kSignature, sizeof jh::kSignature);
  p[jh::kVersionOffset] = jh::kJet4;
  p[jh::kCodePageOffset] = quint8(kArabicCodePage);
  p[jh::kCodePageOffset + 1] = quint8(kArabicCodePage >> 8);
  for (int i = 0; i < password.size(); ++i) {
    p[jh::kPasswordOffset + 2 * i] = quint8(password[i].unicode());
    p[jh::kPasswordOffset + 2 * i + 1] = quint8(password[i].unicode() >> 8);
  }
  p[jh::kSortOrderOffset] = quint8(kGeneralSortOrder);
  p[jh::kSortOrderOffset + 1] = quint8(kGeneralSortOrder >> 8);
  jh::writeDouble(p + jh::kCreationDateOffset, creationDate);
  jh::toggleJet4PasswordMask(p);
  jh::toggleObfuscation(p, jh::kJet4);
}

Layout catalogLayout() {
  Layout l;
  l.name = QStringLiteral("MSysObjects");
  l.system = true;
  l.fields = {
      makeField(QStringLiteral("Id"), kInt32),
      makeField(QStringLiteral("ParentId"), kInt32),
      makeField(QStringLiteral("Name"), kText),
      makeField(QStringLiteral("Type"), kInt16),
      makeField(QStringLiteral("DateCreate"), kDateTime),
      makeField(QStringLiteral("DateUpdate"), kDateTime),
      makeField(QStringLiteral("Owner"), kBinary),
      makeField(QStringLiteral("Flags"), kInt32),
      makeField(QStringLiteral("Database"), kMemo),
      makeField(QStringLiteral("Connect"), kMemo),
      makeField(QStringLiteral("ForeignName"), kText),
      makeField(QStringLiteral("RmtInfoShort"), kBinary),
      makeField(QStringLiteral("RmtInfoLong"), kOle),
      makeField(QStringLiteral("Lv"), kOle),
      makeField(QStringLiteral("LvProp"), kOle),
      makeField(QStringLiteral("LvModule"), kOle),
      makeField(QStringLiteral("LvExtra"), kOle),
  };
  arrange(l);
  return l;
}

std::vector<Cell> catalogRow(qint64 id, qint64 parent, const QString& name, qint64 type, double date, qint64 flags) {
  std::vector<Cell> row(17);
  row[0] = id;
  row[1] = parent;
  row[2] = name;
  row[3] = type;
  row[4] = date;
  row[5] = date;
  row[7] = flags;
  return row;
}

struct Planned {
  Layout layout;
  PageRows pages;
  quint32 rowCount = 0;
  QByteArray definition;  // written again once the page maps have their places
  quint32 definitionPage = 0;
  quint32 firstDataPage = 0;
  int usageMapRow = 0;  // index among all page map rows; the free map follows it
};

QByteArray fail(QString* why, const QString& trouble) {
  if (why) *why = trouble;
  return {};
}

bool refuse(QString* why, const QString& trouble) {
  if (why) *why = trouble;
  return false;
}

// The columns of the table `t` in `layout`; false when one cannot be stored.
bool planColumns(const TableData& t, Layout& layout, QString* why) {
  QString trouble;
  for (const Column& c : t.columns) {
    if (!validName(c.name, &trouble))
      return refuse(why, QStringLiteral("table %1, column \"%2\": %3").arg(t.name, c.name, trouble));
    for (const Field& f : layout.fields)
      if (f.name.compare(c.name, Qt::CaseInsensitive) == 0)
        return refuse(why, QStringLiteral("table %1: column \"%2\" is named twice").arg(t.name, c.name));
    static constexpr quint8 types[] = {kInt32, kInt16, kDouble, kText};
    if (c.textChars < 0 || c.textChars > kMaxTextChars)
      return refuse(why, QStringLiteral("table %1, column \"%2\": a Text column has 1 to %3 characters")
                             .arg(t.name, c.name)
                             .arg(kMaxTextChars));
    layout.fields.push_back(makeField(c.name, types[int(c.kind)], true));
    if (c.kind == Kind::Text && c.textChars > 0) layout.fields.back().length = 2 * c.textChars;
  }
  arrange(layout);
  return true;
}

// The user table `t` laid out in `p`, its rows encoded and packed into pages, after the
// tables `planned` so far; false when it cannot be stored.
bool planTable(const TableData& t, const std::vector<Planned>& planned, Planned& p, QString* why) {
  QString trouble;
  if (!validName(t.name, &trouble)) return refuse(why, QStringLiteral("table \"%1\": %2").arg(t.name, trouble));
  if (t.name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
    return refuse(why, QStringLiteral("table \"%1\": the names starting with MSys are the system's").arg(t.name));
  for (size_t i = 1; i < planned.size(); ++i)
    if (planned[i].layout.name.compare(t.name, Qt::CaseInsensitive) == 0)
      return refuse(why, QStringLiteral("table \"%1\" is named twice").arg(t.name));
  if (t.columns.empty() || t.columns.size() > size_t(kMaxColumns))
    return refuse(why, QStringLiteral("table %1: a table has 1 to %2 columns").arg(t.name).arg(kMaxColumns));
  p.layout.name = t.name;
  if (!planColumns(t, p.layout, why)) return false;
  std::vector<QByteArray> rows(t.rows.size());
  for (size_t r = 0; r < t.rows.size(); ++r)
    if (!encodeRow(p.layout, t.rows[r], rows[r], &trouble))
      return refuse(why, QStringLiteral("table %1, row %2: %3").arg(t.name).arg(r + 1).arg(trouble));
  p.pages = packRows(rows);
  p.rowCount = quint32(t.rows.size());
  return true;
}

// The catalog's rows (the containers, MSysObjects and one row per table of `planned`
// after the first, the catalog itself), packed into `planned.front()`'s pages. The rows
// have the same sizes whatever the pages turn out to be, so they are packed once with the
// real Ids still unknown and again at the end.
void packCatalog(std::vector<Planned>& planned, double creationDate) {
  Planned& catalog = planned.front();
  std::vector<std::vector<Cell>> rows = {
      catalogRow(kTablesId, kRootId, QStringLiteral("Tables"), 3, creationDate, kSystemFlags),
      catalogRow(kDatabasesId, kRootId, QStringLiteral("Databases"), 3, creationDate, kSystemFlags),
      catalogRow(kRelationshipsId, kRootId, QStringLiteral("Relationships"), 3, creationDate, kSystemFlags),
      catalogRow(kCatalogPage, kTablesId, catalog.layout.name, 1, creationDate, kSystemFlags),
  };
  for (size_t i = 1; i < planned.size(); ++i)
    rows.push_back(catalogRow(planned[i].definitionPage, kTablesId, planned[i].layout.name, 1, creationDate, 0));
  std::vector<QByteArray> encoded(rows.size());
  QString unused;
  for (size_t r = 0; r < rows.size(); ++r) encodeRow(catalog.layout, rows[r], encoded[r], &unused);
  catalog.rowCount = quint32(rows.size());
  catalog.pages = packRows(encoded);
}

// The page maps of the whole file: two rows a table, packed into pages of their own from
// page 3; and where the pages of the catalog and of each table begin.
struct PageMaps {
  std::vector<QByteArray> rows;
  PageRows pages;
  std::vector<quint32> refs;  // (page << 8) | row of each map row
  quint32 pageCount = 0;
};

// Places the page maps in `maps` and numbers the pages of `planned`; false when a table
// or the file needs more pages than a map can mark.
bool numberPages(std::vector<Planned>& planned, PageMaps& maps, QString* why) {
  for (Planned& p : planned) {
    p.usageMapRow = int(maps.rows.size());
    const int bytes = bitmapBytes(int(p.pages.size()));
    if (5 + bytes > kMaxRowBytes)
      return refuse(why, QStringLiteral("table %1 needs too many pages").arg(p.layout.name));
    maps.rows.push_back(QByteArray(5 + bytes, '\0'));
    maps.rows.push_back(QByteArray(5 + bytes, '\0'));
  }
  maps.pages = packRows(maps.rows);
  quint32 next = 3;
  for (const auto& page : maps.pages) {
    for (size_t r = 0; r < page.size(); ++r) maps.refs.push_back(next << 8 | quint32(r));
    ++next;
  }
  Planned& catalog = planned.front();
  catalog.definitionPage = kCatalogPage;
  catalog.firstDataPage = next;
  next += quint32(catalog.pages.size());
  for (size_t i = 1; i < planned.size(); ++i) {
    Planned& p = planned[i];
    p.definitionPage = next;
    next += quint32(definitionPages(definition(p.layout, 0, 0, 0)));
    p.firstDataPage = next;
    next += quint32(p.pages.size());
  }
  maps.pageCount = next;
  if (bitmapBytes(int(maps.pageCount)) + 5 > kMaxRowBytes)
    return refuse(why, QStringLiteral("the database needs too many pages"));
  return true;
}

// The file's bytes: every page of `planned` and `maps` in its place.
QByteArray placePages(const std::vector<Planned>& planned, PageMaps& maps, const QString& password,
                      double creationDate) {
  QByteArray file(qsizetype(maps.pageCount) * kPageSize, '\0');
  char* pages = file.data();
  auto page = [&](quint32 n) { return pages + qint64(n) * kPageSize; };
  placeHeader(page(0), password, creationDate);

  // The global page map marks the pages past the end of the file as unused.
  QByteArray global = mapRow(0, bitmapBytes(int(maps.pageCount)), 0);
  for (int i = int(maps.pageCount); i < (global.size() - 5) * 8; ++i)
    global[5 + i / 8] = char(global[5 + i / 8] | (1 << (i % 8)));
  placeDataPage(page(1), {global}, 0);

  for (const Planned& p : planned) {
    const int bytes = bitmapBytes(int(p.pages.size()));
    const quint32 first = p.pages.empty() ? 0 : p.firstDataPage;
    maps.rows[size_t(p.usageMapRow)] = mapRow(first, bytes, int(p.pages.size()));
    maps.rows[size_t(p.usageMapRow) + 1] = mapRow(first, bytes, 0);
  }
  size_t row = 0;
  for (size_t k = 0; k < maps.pages.size(); ++k) {
    std::vector<QByteArray> rows(maps.rows.begin() + qsizetype(row),
                                 maps.rows.begin() + qsizetype(row + maps.pages[k].size()));
    row += maps.pages[k].size();
    placeDataPage(page(3 + quint32(k)), rows, 0);
  }

  for (const Planned& p : planned) {
    placeDefinition(pages, p.definitionPage, p.definition);
    for (size_t k = 0; k < p.pages.size(); ++k)
      placeDataPage(page(p.firstDataPage + quint32(k)), p.pages[k], p.definitionPage);
  }
  return file;
}

}  // namespace

QByteArray writeJet4(const std::vector<TableData>& tables, const QString& password, double creationDate, QString* why) {
  if (password.size() > jh::kJet4PasswordChars || !inBasicPlane(password))
    return fail(why, QStringLiteral("the password has at most 20 characters of the Basic Multilingual Plane"));
  if (!std::isfinite(creationDate) || std::abs(creationDate) >= 2147483648.0)
    return fail(why, QStringLiteral("the creation date is not a date"));

  std::vector<Planned> planned;
  planned.reserve(tables.size() + 1);
  planned.emplace_back();  // the catalog, filled in below
  for (const TableData& t : tables) {
    Planned p;
    if (!planTable(t, planned, p, why)) return {};
    planned.push_back(std::move(p));
  }
  planned.front().layout = catalogLayout();
  packCatalog(planned, creationDate);
  PageMaps maps;
  if (!numberPages(planned, maps, why)) return {};
  packCatalog(planned, creationDate);
  for (Planned& p : planned)
    p.definition =
        definition(p.layout, p.rowCount, maps.refs[size_t(p.usageMapRow)], maps.refs[size_t(p.usageMapRow) + 1]);
  if (definitionPages(planned.front().definition) != 1)
    return fail(why, QStringLiteral("the catalog does not fit its page"));
  return placePages(planned, maps, password, creationDate);
}

bool writeJet4File(const QString& path, const std::vector<TableData>& tables, const QString& password,
                   double creationDate, QString* why) {
  QString trouble;
  const QByteArray bytes = writeJet4(tables, password, creationDate, &trouble);
  if (bytes.isEmpty()) {
    if (why) *why = trouble;
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (why) *why = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

}  // namespace zumirel::jet
