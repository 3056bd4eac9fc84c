// The Jet 4 writer: what it writes is what mdbtools and the reader read back.
#include "platform/jet/jet_writer.h"

#include "jet_test_support.h"
#include "platform/jet/jet_reader.h"
#include "test_support.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using zumirel::jet::Cell;
using zumirel::jet::Column;
using zumirel::jet::Kind;
using zumirel::jet::TableData;
using zumirel::platform::JetError;
using zumirel::platform::loadJetTables;
using zumirel::platform::Value;
using namespace jet_testing;

// The whole part counts days from 30 December 1899 and the fraction is about 58486 seconds. A
// constant keeps the written bytes independent of the clock.
constexpr double kCreated = 44568.67692172454;  // 7 January 2022, 16:14:46
const QString kPassword = QStringLiteral("QLV_5813");

// Apart from the spaces, each character lies above U+00FF, so this text cannot be stored at one
// byte a character. At 255 characters it takes 510 bytes as UTF-16, which the tests use to make
// long rows.
const QString kBasmala = QStringLiteral("بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ");

// What the reader gives for a written cell: the same value (a whole number written to a
// Double column as a decimal), an empty text as null.
Value expected(const Cell& c, Kind kind) {
  if (const auto* n = std::get_if<qint64>(&c))
    return kind == Kind::Double ? Value::ofDecimal(double(*n)) : Value::ofInteger(*n);
  if (const auto* d = std::get_if<double>(&c)) return Value::ofDecimal(*d);
  if (const auto* t = std::get_if<QString>(&c)) return t->isEmpty() ? Value() : Value::ofText(*t);
  // A cell holding none of the three types, such as `{}`, is expected back as null.
  return {};
}

// Cells pair with columns by position, so row r needs at least as many cells as the table has
// columns.
std::vector<Value> expectedRow(const TableData& t, size_t r) {
  std::vector<Value> row;
  for (size_t c = 0; c < t.columns.size(); ++c) row.push_back(expected(t.rows[r][c], t.columns[c].kind));
  return row;
}

// `s` must not be empty, or the loop would not end for a positive length. For "Latin " and 255, 43
// copies make 258 characters and the last 3 are cut off.
QString repeat(const QString& s, int length) {
  QString r;
  while (r.size() < length) r += s;
  return r.left(length);
}

// Writes the tables and checks them the three ways: mdb-tables lists them, mdb-schema
// shows their columns with their types, and mdb-export and the reader give back the
// values written.
void expectRoundTrip(const std::vector<TableData>& tables, const std::vector<QStringList>& schemaTypes = {}) {
  testing_support::ScratchFolder scratch;
  const QString path = scratch.path() + QStringLiteral("written.mdb");
  QString error;
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes on
  // with its next statement.
  ASSERT_TRUE(zumirel::jet::writeJet4File(path, tables, kPassword, kCreated, &error)) << error;

  QStringList names;
  for (const TableData& t : tables) names << t.name;
  // The lists are compared in order, so mdb-tables has to give the tables in the order they were
  // written.
  EXPECT_EQ(userTables(path), names);

  const ToolRun schema = runTool(QStringLiteral("mdb-schema"), {path});
  ASSERT_TRUE(schema.ran) << schema.err;
  // The loop runs over `schemaTypes`, so with the default empty list no type is checked. A list
  // that is given needs one type for each column of its table. For a Long column named value the
  // text looked for is [value], three tabs and Long Integer.
  for (size_t t = 0; t < schemaTypes.size(); ++t)
    for (size_t c = 0; c < tables[t].columns.size(); ++c)
      EXPECT_TRUE(
          schema.out.contains(QStringLiteral("[%1]\t\t\t%2").arg(tables[t].columns[c].name, schemaTypes[t][int(c)])))
          << tables[t].name << " column " << tables[t].columns[c].name << " in\n"
          << schema.out;

  const auto loaded = loadJetTables(path, kPassword, names);
  ASSERT_EQ(loaded.error, JetError::None) << loaded.detail;
  // The loop below pairs loaded and written tables by index, so a differing count must stop here.
  // The same holds for the row count further down.
  ASSERT_EQ(loaded.tables.size(), tables.size());
  for (size_t t = 0; t < tables.size(); ++t) {
    const zumirel::platform::Table& got = loaded.tables[t];
    SCOPED_TRACE(got.name);
    EXPECT_EQ(got.name, tables[t].name);
    QStringList columns;
    for (const Column& c : tables[t].columns) columns << c.name;
    EXPECT_EQ(got.columns, columns);
    ASSERT_EQ(got.rows.size(), tables[t].rows.size());
    for (size_t r = 0; r < got.rows.size(); ++r) {
      const std::vector<Value> want = expectedRow(tables[t], r);
      for (size_t c = 0; c < want.size(); ++c)
        EXPECT_TRUE(got.rows[r][c] == want[c]) << "row " << r << " column " << columns[int(c)] << ": read \""
                                               << got.rows[r][c].text() << "\", wrote \"" << want[c].text() << '"';
    }
    // `got` has already been compared with the written cells, so its agreement with the export
    // ties the mdbtools output to them as well. An empty result means no difference, and a failed
    // export is reported as one.
    EXPECT_EQ(compareWithExport(got, exportTable(path, got.name)), QString());
  }
}

TEST(JetWriter, WhatIsWrittenIsReadBackByMdbtoolsAndTheReader) {
  struct Case {
    const char* name;
    Kind kind;
    const char* schemaType;
    std::vector<Cell> cells;
  };
  // The cells sit at the edges of each kind: both ends of 32 bits for Long, both ends of 16 bits
  // for Int, the smallest denormal for Double, and 255 characters for Text, once in Arabic and
  // once in Latin. The quoted text with a comma and a line feed also exercises parseCsv. The final
  // `{}` in each list is a null, while the empty QString is written as a text and expected back as
  // null.
  const Case cases[] = {
      {"long",
       Kind::Long,
       "Long Integer",
       {qint64(0), qint64(1), qint64(-1), qint64(582), qint64(2147483647), qint64(-2147483647 - 1), {}}},
      {"int", Kind::Int, "Integer", {qint64(0), qint64(15), qint64(-32768), qint64(32767), {}}},
      {"double",
       Kind::Double,
       "Double",
       {0.1, 123.456, -2.5, 0.0, 1.0 / 3.0, 1e300, std::numeric_limits<double>::denorm_min(), qint64(7), {}}},
      {"text",
       Kind::Text,
       "Text (255)",
       {QString(),
        QStringLiteral("Latin text"),
        kBasmala,
        QStringLiteral("النبإ"),
        QStringLiteral("sound النبإ 078.mp3"),
        QStringLiteral("ümlaut ÿ"),
        QStringLiteral("x"),
        QStringLiteral("ab"),
        QStringLiteral("a \"quoted\", text\nover two lines"),
        repeat(kBasmala, 255),
        repeat(QStringLiteral("Latin "), 255),
        {}}},
  };
  std::vector<TableData> tables;
  std::vector<QStringList> types;
  for (const Case& c : cases) {
    // Each case becomes a table of its own named after the case, with one column and one row for
    // each cell, so the table name in a failure tells the kind.
    TableData t{QString::fromLatin1(c.name), {{QStringLiteral("value"), c.kind}}, {}};
    for (const Cell& cell : c.cells) t.rows.push_back({cell});
    tables.push_back(t);
    types.push_back({QString::fromLatin1(c.schemaType)});
  }
  expectRoundTrip(tables, types);
}

// A table shaped like the reader's aya table: 564 rows of 55 columns, Arabic text with
// vowel marks up to 255 characters, many empty segment columns; data over many pages.
TableData ayaTable() {
  const QString suras[] = {QStringLiteral("النبإ"),   QStringLiteral("النازعات"), QStringLiteral("عبس"),
                           QStringLiteral("التكوير"), QStringLiteral("الأعلي"),   QStringLiteral("الضحي")};
  TableData t{QStringLiteral("qrn"), {}, {}};
  t.columns = {{QStringLiteral("soura"), Kind::Text},
               {QStringLiteral("aya"), Kind::Long},
               {QStringLiteral("pic"), Kind::Long},
               {QStringLiteral("qpic_pos"), Kind::Long}};
  // Fifteen groups of three make 45 columns; with the 4 before and the 6 after them the table has
  // 55. The rows below must add their cells in this same order.
  for (int k = 1; k <= 15; ++k)
    for (const char* part : {"top", "left", "width"})
      t.columns.push_back({QStringLiteral("rect%1_%2").arg(k).arg(QLatin1String(part)), Kind::Long});
  t.columns.push_back({QStringLiteral("sound_ZRQ"), Kind::Text});
  t.columns.push_back({QStringLiteral("pos_start_ZRQ_MO"), Kind::Double});
  t.columns.push_back({QStringLiteral("pos_end_ZRQ_MO"), Kind::Double});
  t.columns.push_back({QStringLiteral("txt_tash"), Kind::Text});
  t.columns.push_back({QStringLiteral("juz"), Kind::Int});
  t.columns.push_back({QStringLiteral("note"), Kind::Text});
  for (int i = 0; i < 564; ++i) {
    // The integer divisions spread the rows evenly: i * 6 / 564 moves to the next sura every 94
    // rows, and the third cell climbs from 582 in row 0 to 582 + 22 = 604 in row 563.
    std::vector<Cell> row = {suras[i * 6 / 564], qint64(i % 40 + 1), qint64(582 + i * 23 / 564),
                             qint64(-15 * (i % 50))};
    // The number of filled groups cycles from 1 to 15, so row 0 has 42 null cells in the groups
    // and row 14 has none. Rows of very different null patterns thus follow each other.
    const int segments = i % 15 + 1;
    for (int k = 1; k <= 15; ++k) {
      if (k <= segments) {
        row.insert(row.end(), {qint64(300 + 465 * k), qint64(i * 7 % 5000), qint64(1000 + k)});
      } else {
        row.insert(row.end(), {Cell(), Cell(), Cell()});
      }
    }
    row.push_back(QStringLiteral("%1.mp3").arg(78 + i * 6 / 564, 3, 10, QLatin1Char('0')));
    row.push_back(i * 4.25 + 0.1);
    row.push_back(i * 4.25 + 4.2);
    // The length is 40 plus a remainder from 0 to 215, so it stays within the 255 characters a
    // text may have. Row 0 gets 40 and row 35 gets 40 + 1295 % 216 = 255.
    row.push_back(repeat(kBasmala + QLatin1Char(' '), 40 + i * 37 % 216));
    row.push_back(qint64(30));
    row.push_back(i % 3 == 0 ? Cell() : Cell(QStringLiteral("n%1").arg(i)));
    t.rows.push_back(row);
  }
  return t;
}

TEST(JetWriter, ManyRowsOfManyColumnsSpanManyPagesInStoredOrder) {
  const TableData qrn = ayaTable();
  // Guards the shape the test depends on: a change to ayaTable that loses or adds a column shows
  // up here and not as a confusing mismatch later.
  ASSERT_EQ(qrn.columns.size(), 55u);
  TableData ayas{
      QStringLiteral("ayas"), {{QStringLiteral("soura"), Kind::Text}, {QStringLiteral("aya_count"), Kind::Long}}, {}};
  for (int i = 0; i < 37; ++i) ayas.rows.push_back({QStringLiteral("سورة %1").arg(i), qint64(i + 5)});
  expectRoundTrip({qrn, ayas});

  const QByteArray bytes = zumirel::jet::writeJet4({qrn, ayas}, kPassword, kCreated);
  EXPECT_GT(bytes.size() / 4096, 50);
  testing_support::ScratchFolder scratch;
  const QString path = scratch.write(QStringLiteral("content.mdb"), bytes);
  // The tables are asked for in another case than they were written in, and the results must carry
  // the stored spelling. The lookup of PIC below checks the same for column names.
  const auto loaded = loadJetTables(path, kPassword, {QStringLiteral("QRN"), QStringLiteral("Ayas")});
  ASSERT_EQ(loaded.error, JetError::None) << loaded.detail;
  EXPECT_EQ(loaded.tables[0].name, QStringLiteral("qrn"));
  EXPECT_EQ(loaded.tables[1].name, QStringLiteral("ayas"));
  // Row 563 is the last one, so its value of 604 also shows that rows keep their order across
  // pages.
  EXPECT_EQ(loaded.tables[0].value(563, QStringLiteral("PIC")).text(), QStringLiteral("604"));
}

TEST(JetWriter, ADefinitionLongerThanAPageContinuesOnTheNext) {
  TableData wide{QStringLiteral("wide"), {}, {}};
  // Each name has 29 characters, 58 bytes as UTF-16, so the 120 names alone take 6960 bytes and
  // cannot fit in one page of 4096.
  for (int c = 0; c < 120; ++c)
    wide.columns.push_back(
        {QStringLiteral("a_rather_long_column_name_%1").arg(c, 3, 10, QLatin1Char('0')), Kind::Long});
  for (int r = 0; r < 3; ++r) {
    std::vector<Cell> row;
    for (int c = 0; c < 120; ++c) {
      // The null columns shift by one from row to row: 0, 7, 14 and so on in row 0, then 6, 13, 20
      // in row 1.
      if ((c + r) % 7 == 0)
        row.emplace_back();
      else
        row.emplace_back(qint64(r * 1000 + c));
    }
    wide.rows.push_back(row);
  }
  const QByteArray bytes = zumirel::jet::writeJet4({wide}, kPassword, kCreated);
  int definitionPages = 0;
  // The first byte of a Jet page gives its type, and 2 marks a table definition. The comparison
  // adds 1 for each such page.
  for (qsizetype p = 0; p < bytes.size() / 4096; ++p) definitionPages += bytes[p * 4096] == 0x02;
  EXPECT_GE(definitionPages, 1 + 3);  // the catalog's, and the wide table's on three pages
  expectRoundTrip({wide});
}

TEST(JetWriter, TextIsCompressedWhenEveryCharacterFitsInAByte) {
  const TableData t{QStringLiteral("t"),
                    {{QStringLiteral("value"), Kind::Text}},
                    {{QStringLiteral("Latin text")}, {QStringLiteral("ümlaut")}, {QStringLiteral("النبإ")}}};
  const QByteArray bytes = zumirel::jet::writeJet4({t}, QString(), kCreated);
  // The bytes FF FE open a compressed text, followed by one byte for each character. The ü is
  // U+00FC and still fits, so the next check expects its Latin-1 byte.
  EXPECT_TRUE(bytes.contains(QByteArray("\xFF\xFE") + "Latin text"));
  EXPECT_TRUE(bytes.contains(QByteArray("\xFF\xFE") + QStringLiteral("ümlaut").toLatin1()));
  const QString arabic = QStringLiteral("النبإ");
  // The Arabic text must appear as plain UTF-16, 10 bytes for 5 characters. utf16() gives the byte
  // order of the machine, so the match relies on a little-endian one.
  EXPECT_TRUE(bytes.contains(QByteArray(reinterpret_cast<const char*>(arabic.utf16()), arabic.size() * 2)));
}

TEST(JetWriter, TheReaderTakesOnlyThePasswordWritten) {
  struct Case {
    QString written, given;
    JetError expected;
  };
  const QString arabic = QStringLiteral("كلمة السر");
  const QString longest = QStringLiteral("abcdefghijklmnopqrst");
  // The refused passwords differ from the written one in case only, by being empty, or by one
  // extra character. A file written without a password refuses any given here but the empty one.
  // The longest password has 20 characters; RefusesWhatItCannotStore covers 21.
  const Case cases[] = {
      {kPassword, kPassword, JetError::None},
      {kPassword, QStringLiteral("qlv_5813"), JetError::WrongPassword},
      {kPassword, QString(), JetError::WrongPassword},
      {kPassword, kPassword + 'x', JetError::WrongPassword},
      {QString(), QString(), JetError::None},
      {QString(), QStringLiteral("x"), JetError::WrongPassword},
      {arabic, arabic, JetError::None},
      {longest, longest, JetError::None},
  };
  testing_support::ScratchFolder scratch;
  const TableData t{QStringLiteral("t"), {{QStringLiteral("n"), Kind::Long}}, {{qint64(1)}}};
  for (const Case& c : cases) {
    SCOPED_TRACE((c.written + " / " + c.given).toStdString());
    const QString path = scratch.write(QStringLiteral("p.mdb"), zumirel::jet::writeJet4({t}, c.written, kCreated));
    const auto r = loadJetTables(path, c.given, {QStringLiteral("t")});
    EXPECT_EQ(r.error, c.expected) << r.detail;
    // A refused password must give no tables at all, not just an error beside them.
    EXPECT_EQ(r.tables.size(), c.expected == JetError::None ? 1u : 0u);
  }
}

TEST(JetWriter, TheSameTablesGiveTheSameBytes) {
  const TableData qrn = ayaTable();
  const QByteArray first = zumirel::jet::writeJet4({qrn}, kPassword, kCreated);
  // The writer returns an empty array when it refuses, and two empty arrays would pass the
  // comparison below.
  ASSERT_FALSE(first.isEmpty());
  EXPECT_TRUE(first == zumirel::jet::writeJet4({qrn}, kPassword, kCreated));
  // One day later must change the bytes, which shows that the creation date reaches the file.
  EXPECT_FALSE(first == zumirel::jet::writeJet4({qrn}, kPassword, kCreated + 1));
}

TEST(JetWriter, RefusesWhatItCannotStore) {
  // Builds a table of one column and one row that is otherwise valid, so the cell is the only
  // reason for a refusal.
  const auto one = [](Kind kind, Cell cell) {
    return TableData{QStringLiteral("t"), {{QStringLiteral("c"), kind}}, {{cell}}};
  };
  // Each cell is within the limit of 255 characters, but eight of them take 8 * 510 = 4080 bytes.
  // That leaves 16 bytes of a 4096-byte page for everything else, too few for the row to fit.
  TableData wideText{QStringLiteral("t"), {}, {std::vector<Cell>(8, Cell(repeat(kBasmala, 255)))}};
  for (char name = 'a'; name < 'a' + 8; ++name) wideText.columns.push_back({QString(QLatin1Char(name)), Kind::Text});
  struct Case {
    const char* what;
    std::vector<TableData> tables;
    QString password = QString();
    double created = kCreated;
  };
  // The numbers lie one step outside the range: 2147483648 is 2^31, -32769 is one below the
  // smallest 16-bit value, and 9007199254740993 is 2^53 + 1, which a double would round. U+FEFF in
  // little-endian order is FF FE, the same bytes that mark a compressed text, so it could not be
  // told apart when read. The emoji needs two UTF-16 units. Columns aya and AYA clash because
  // names are compared without regard to case.
  const Case cases[] = {
      {"a text starting with U+FEFF", {one(Kind::Text, QStringLiteral("\uFEFFabc"))}},
      {"a text of 256 characters", {one(Kind::Text, repeat(QStringLiteral("x"), 256))}},
      {"a text holding U+0000", {one(Kind::Text, QStringLiteral("a") + QChar(0) + QStringLiteral("b"))}},
      {"a character outside the Basic Multilingual Plane", {one(Kind::Text, QStringLiteral("😀"))}},
      {"a long beyond 32 bits", {one(Kind::Long, qint64(2147483648))}},
      {"an int beyond 16 bits", {one(Kind::Int, qint64(-32769))}},
      {"a text in a long column", {one(Kind::Long, QStringLiteral("582"))}},
      {"a decimal in an int column", {one(Kind::Int, 1.5)}},
      {"a number in a text column", {one(Kind::Text, qint64(1))}},
      {"a whole number that is no double", {one(Kind::Double, qint64(9007199254740993))}},
      {"a row with too few cells",
       {TableData{QStringLiteral("t"),
                  {{QStringLiteral("a"), Kind::Long}, {QStringLiteral("b"), Kind::Long}},
                  {{qint64(1)}}}}},
      {"a row longer than a page", {wideText}},
      {"two columns of one name",
       {TableData{
           QStringLiteral("t"), {{QStringLiteral("aya"), Kind::Long}, {QStringLiteral("AYA"), Kind::Long}}, {}}}},
      {"two tables of one name", {one(Kind::Long, qint64(1)), one(Kind::Long, qint64(2))}},
      {"a table without columns", {TableData{QStringLiteral("t"), {}, {}}}},
      {"an empty table name", {TableData{QString(), {{QStringLiteral("c"), Kind::Long}}, {}}}},
      {"a name with a bracket", {TableData{QStringLiteral("t[1]"), {{QStringLiteral("c"), Kind::Long}}, {}}}},
      {"a system table name", {TableData{QStringLiteral("MSysThings"), {{QStringLiteral("c"), Kind::Long}}, {}}}},
      {"a password of 21 characters", {one(Kind::Long, qint64(1))}, QStringLiteral("abcdefghijklmnopqrstu")},
      {"a creation date that is no date", {one(Kind::Long, qint64(1))}, QString(), std::nan("")},
  };
  testing_support::ScratchFolder scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    // Both ways of writing must refuse: this one with an empty array and a message, the file
    // version with false and, called here without an error pointer, no file.
    EXPECT_TRUE(zumirel::jet::writeJet4(c.tables, c.password, c.created, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    const QString path = scratch.path() + QStringLiteral("refused.mdb");
    EXPECT_FALSE(zumirel::jet::writeJet4File(path, c.tables, c.password, c.created));
    // The cases share one path, so a file left by one of them would make the later ones fail here
    // too.
    EXPECT_FALSE(QFileInfo::exists(path));
  }
}

}  // namespace
