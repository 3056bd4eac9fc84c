// The Jet reader against files that Access made, against mdbtools' own mdb-export, and
// against files that are not whole Jet databases.
#include "platform/jet/jet_reader.h"

#include "jet_test_support.h"
#include "platform/jet/jet_header.h"
#include "platform/jet/jet_writer.h"
#include "test_support.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using zumirel::platform::JetError;
using zumirel::platform::loadJetTables;
using zumirel::platform::Value;
using namespace jet_testing;
namespace jh = zumirel::platform::jetheader;

// The Access 97 fixture holds no password and stores its text one byte per character. Tests that
// need a changed header or text edit a copy of its bytes in memory, so the fixture itself stays as
// it is.
const QString kAccess97 = QStringLiteral("jackcess_testV1997.mdb");

// The names come from mdb-tables and the expected text from mdb-export, so no table's content is
// written down here. compareWithExport answers with an empty string when the two agree; otherwise
// its text shows up in the failure.
TEST(JetReader, ReadsEveryTableOfAccessMadeFilesAsMdbExportPrintsIt) {
  struct Fixture {
    const char* file;
    const char* password;
  };
  const Fixture fixtures[] = {
      {"mdbreader_V2000_with-password.mdb", "password"}, {"mdbreader_V2003_with-password.mdb", "password"},
      {"mdbreader_V1997_no-password.mdb", ""},           {"jackcess_testV1997.mdb", ""},
      {"jackcess_testUnicodeCompV2003.mdb", ""},
  };
  size_t rows = 0;
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.file);
    const QString path = fixtureDir() + QLatin1String(f.file);
    const QStringList names = userTables(path);
    ASSERT_FALSE(names.isEmpty()) << "mdb-tables found no tables in " << path;
    const auto loaded = loadJetTables(path, QString::fromLatin1(f.password), names);
    ASSERT_EQ(loaded.error, JetError::None) << loaded.detail;
    // Without this count, a table the reader left out would go unnoticed, since the loop below
    // visits only the tables that were returned.
    ASSERT_EQ(loaded.tables.size(), size_t(names.size()));
    for (const zumirel::platform::Table& t : loaded.tables) {
      EXPECT_EQ(compareWithExport(t, exportTable(path, t.name)), QString());
      rows += t.rows.size();
    }
  }
  // Tables with no rows would compare equal and prove nothing, so a minimum over all the fixtures
  // makes sure that real rows were compared.
  EXPECT_GE(rows, 16u);
}

TEST(JetReader, ValuesKeepTheirKinds) {
  // The table is asked for as "table1" but comes back as "Table1": the lookup ignores letter case,
  // and the result carries the spelling stored in the file.
  const auto loaded = loadJetTables(fixtureDir() + kAccess97, QString(), {QStringLiteral("table1")});
  ASSERT_EQ(loaded.error, JetError::None) << loaded.detail;
  const zumirel::platform::Table& t = loaded.tables.at(0);
  EXPECT_EQ(t.name, QStringLiteral("Table1"));
  EXPECT_EQ(t.columns, QStringList({"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
  // This has to stop the test rather than just record a failure, because the loop below indexes
  // rows[1] directly.
  ASSERT_EQ(t.rows.size(), 2u);
  // The second row, in column order A to I. A date is read as a decimal count of days from 30
  // December 1899: 25569 days lead to 1 January 1970, and the other 1724 of the 27293 lead to 21
  // September 1974.
  const std::vector<Value> want = {
      Value::ofText(QStringLiteral("abcdefg")),
      Value::ofText(QStringLiteral("hijklmnop")),
      Value::ofInteger(2),          // byte
      Value::ofInteger(222),        // integer
      Value::ofInteger(333333333),  // long integer
      Value::ofDecimal(444.555),    // double
      Value::ofDecimal(27293),      // date: 21 September 1974
      Value::ofDecimal(3.5),        // currency
      Value::ofInteger(-1),         // yes
  };
  for (size_t c = 0; c < want.size(); ++c)
    EXPECT_TRUE(t.rows[1][c] == want[c]) << t.columns[int(c)] << ": " << t.rows[1][c].text();
  // Column names are matched without regard to case too: "i" finds column I. A yes/no column gives
  // -1 for yes and 0 for no, both as integers.
  EXPECT_TRUE(t.value(0, QStringLiteral("i")) == Value::ofInteger(0));  // no
}

// The password must match exactly: a capital letter or a missing last letter is refused. A
// password given for a file that has none is refused as well, not ignored.
TEST(JetReader, ChecksThePasswordBeforeReadingAnything) {
  struct Case {
    const char* file;
    const char* password;
    JetError expected;
  };
  const Case cases[] = {
      {"mdbreader_V2000_with-password.mdb", "password", JetError::None},
      {"mdbreader_V2000_with-password.mdb", "Password", JetError::WrongPassword},
      {"mdbreader_V2000_with-password.mdb", "", JetError::WrongPassword},
      {"mdbreader_V2003_with-password.mdb", "password", JetError::None},
      {"mdbreader_V2003_with-password.mdb", "passwor", JetError::WrongPassword},
      {"mdbreader_V1997_no-password.mdb", "", JetError::None},
      {"mdbreader_V1997_no-password.mdb", "password", JetError::WrongPassword},
      {"jackcess_testUnicodeCompV2003.mdb", "", JetError::None},
      {"jackcess_testUnicodeCompV2003.mdb", "password", JetError::WrongPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " / " + c.password);
    const QString path = fixtureDir() + QLatin1String(c.file);
    const auto r = loadJetTables(path, QString::fromLatin1(c.password), userTables(path));
    EXPECT_EQ(r.error, c.expected) << r.detail;
    // Tables come back exactly when the load succeeded; a refused password must not leave a
    // partial result behind.
    EXPECT_EQ(r.tables.empty(), c.expected != JetError::None);
  }
}

// The Access 97 file with its page 0 changed by `edit` (which sees it plain).
QByteArray access97With(const std::function<void(quint8*)>& edit) {
  QByteArray file = readFile(fixtureDir() + kAccess97);
  // A helper that returns a value cannot use the ASSERT macros, which return nothing, so it
  // records the failure and hands back an empty array. The check comes before the header is
  // touched, so that no edit runs past the end of a short file.
  if (file.size() < 4096) {
    ADD_FAILURE() << "the Access 97 fixture is missing: " << fixtureDir().toStdString();
    return {};
  }
  auto* page = reinterpret_cast<quint8*>(file.data());
  // The same call uncovers and covers the page again, so the two must stay paired around the edit.
  // Without the second one the reader would meet a plain header where it expects a covered one.
  jh::toggleObfuscation(page, jh::kJet3);
  edit(page);
  jh::toggleObfuscation(page, jh::kJet3);
  return file;
}

void setCodePage(quint8* page, quint16 codePage) {
  // Low byte first: 1256 is 0x04E8, stored as E8 and then 04. The page must be plain at this
  // point, so call this from within an access97With edit.
  page[jh::kCodePageOffset] = quint8(codePage);
  page[jh::kCodePageOffset + 1] = quint8(codePage >> 8);
}

TEST(JetReader, Jet3TextFollowsTheFilesCodePageAndIsArabicWhereItNamesNone) {
  // Seven bytes, as many as in "abcdefg", which they replace below. The equal length keeps every
  // later byte of the file at its offset.
  const QByteArray arabic("\xC7\xE1\xDA\xD1\xC8\xED\xC9");  // العربية in Windows-1256
  struct Case {
    quint16 codePage;
    const char* charset;  // what mdb-export is told to use
    QString expected;
  };
  // The same bytes read four ways: C7 is an Arabic alef in 1256, Ç in 1252 and the Cyrillic З in
  // 1251. Latin-1 can stand for 1252 here because the two agree on all bytes from A0 up.
  const Case cases[] = {
      {0, "CP1256", QStringLiteral("العربية")},
      {1256, "CP1256", QStringLiteral("العربية")},
      {1252, "CP1252", QString::fromLatin1(arabic)},
      {1251, "CP1251", QStringLiteral("ЗбЪСИнЙ")},
  };
  testing_support::ScratchFolder scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    QByteArray file = access97With([&](quint8* page) { setCodePage(page, c.codePage); });
    const qsizetype at = file.indexOf("abcdefg");
    // indexOf gives -1 when the text is not found, which also catches the empty array of a missing
    // fixture.
    ASSERT_GT(at, 0);
    file.replace(at, arabic.size(), arabic);
    const QString path = scratch.write(QStringLiteral("cp%1.mdb").arg(c.codePage), file);
    const auto loaded = loadJetTables(path, QString(), {QStringLiteral("Table1")});
    ASSERT_EQ(loaded.error, JetError::None) << loaded.detail;
    EXPECT_EQ(loaded.tables[0].value(1, QStringLiteral("A")).text(), c.expected);
    EXPECT_EQ(compareWithExport(loaded.tables[0], exportTable(path, QStringLiteral("Table1"),
                                                              {QStringLiteral("MDB_JET3_CHARSET=") + c.charset})),
              QString());
  }
}

TEST(JetReader, Jet3PasswordsAreInTheFilesCodePage) {
  struct Case {
    quint16 codePage;
    QByteArray stored;
    QString given;
    JetError expected;
  };
  // A password is compared as text in the file's code page: D3 D1 is سر in 1256, and also where
  // the code page is 0. The letter ز would be D2, so سز is refused. The 20-letter case must be
  // taken whole.
  const Case cases[] = {
      {1252, "secret", QStringLiteral("secret"), JetError::None},
      {1252, "secret", QStringLiteral("Secret"), JetError::WrongPassword},
      {1252, "secret", QString(), JetError::WrongPassword},
      {1252, "abcdefghijklmnopqrst", QStringLiteral("abcdefghijklmnopqrst"), JetError::None},
      {0, "\xD3\xD1", QStringLiteral("سر"), JetError::None},
      {1256, "\xD3\xD1", QStringLiteral("سز"), JetError::WrongPassword},
  };
  testing_support::ScratchFolder scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.toStdString());
    const QByteArray file = access97With([&](quint8* page) {
      setCodePage(page, c.codePage);
      std::memcpy(page + jh::kPasswordOffset, c.stored.constData(), size_t(c.stored.size()));
    });
    const auto r = loadJetTables(scratch.write(QStringLiteral("p.mdb"), file), c.given, {QStringLiteral("Table1")});
    EXPECT_EQ(r.error, c.expected) << r.detail;
  }
}

// The tables' property blobs (LvProp in the catalog) play no part in reading them: with
// one length in a blob damaged, mdbtools' own mdb-tables loops for ever on this file.
TEST(JetReader, ADamagedPropertyBlobDoesNotStopTheReader) {
  QByteArray file = readFile(fixtureDir() + kAccess97);
  constexpr qsizetype kBlobRecordLength = 96842;  // on an LVAL page
  // The offset holds only for this very fixture. If the file were ever replaced, this stops the
  // test before it changes some unrelated byte.
  ASSERT_EQ(file.at(kBlobRecordLength), char(0x6C));
  // The stored length byte goes from 108 to 255, more than the record had.
  file[kBlobRecordLength] = char(0xFF);
  testing_support::ScratchFolder scratch;
  const auto loaded =
      loadJetTables(scratch.write(QStringLiteral("blob.mdb"), file), QString(), {QStringLiteral("Table1")});
  ASSERT_EQ(loaded.error, JetError::None) << loaded.detail;
  // The export is taken from the undamaged fixture and the table name is written out, so mdbtools
  // never opens the damaged copy, on which it might not return.
  EXPECT_EQ(compareWithExport(loaded.tables[0], exportTable(fixtureDir() + kAccess97, QStringLiteral("Table1"))),
            QString());
}

// A small file of our writer, to damage.
QByteArray written() {
  // The order of the columns matters to the damage below: "aya", the long integer, is column 1.
  const zumirel::jet::TableData t{
      QStringLiteral("qrn"),
      {{QStringLiteral("soura"), zumirel::jet::Kind::Text}, {QStringLiteral("aya"), zumirel::jet::Kind::Long}},
      {{QStringLiteral("النبإ"), qint64(1)}, {QStringLiteral("النبإ"), qint64(2)}}};
  return zumirel::jet::writeJet4({t}, QString(), 44568.5);
}

// `bytes` with the 25-byte entry of column `column` of the first user table's
// definition changed at `offset` to the 16-bit `value`.
QByteArray withColumnField(QByteArray bytes, int column, int offset, quint16 value) {
  // Pages are 4096 bytes, and one that starts with 0x02 is a table definition. Only the first from
  // page 3 on is changed. With none found, the bytes come back unchanged.
  for (qsizetype page = 3; page < bytes.size() / 4096; ++page) {
    if (bytes[page * 4096] != 0x02) continue;
    // Column entries start 63 bytes into the page. For column 1 and offset 23 that makes 63 + 25 +
    // 23 = 111.
    const qsizetype at = page * 4096 + 63 + 25 * column + offset;
    bytes[at] = char(value);
    bytes[at + 1] = char(value >> 8);
    break;
  }
  return bytes;
}

TEST(JetReader, NamesWhatIsWrongWithAFileItCannotRead) {
  const QByteArray jet = written();
  ASSERT_FALSE(jet.isEmpty());
  QByteArray noise(8192, '\0');
  quint32 seed = 12345;
  // The fixed seed gives the same noise on every run. The unsigned arithmetic wraps by design, and
  // the top byte is taken because the low bits of such a generator repeat quickly.
  for (char& b : noise) b = char((seed = seed * 1103515245u + 12345u) >> 24);
  QByteArray ace = jet;
  ace[jh::kVersionOffset] = 3;  // Access 2010
  QByteArray blankDefinition = jet;
  for (qsizetype page = 3; page < jet.size() / 4096; ++page)
    if (jet[page * 4096] == 0x02) {
      // Zeros replace the page one for one, so the file keeps its length and only the content of
      // the definition can give the damage away.
      blankDefinition.replace(page * 4096, 4096, QByteArray(4096, '\0'));
      break;
    }

  struct Case {
    const char* what;
    QByteArray bytes;
    JetError expected;
  };
  // NotJet is for bytes that do not begin like a supported Jet file; Damaged is for those that do
  // but fail later, even when just 10 bytes are left. Cutting off the whole last page leaves a
  // size that is still a multiple of 4096, so the size alone does not show the loss.
  const Case cases[] = {
      {"an empty file", QByteArray(), JetError::NotJet},
      {"random bytes", noise, JetError::NotJet},
      {"a text file", QStringLiteral("soura,aya\nالنبإ,1\n").toUtf8(), JetError::NotJet},
      {"a later Access version", ace, JetError::NotJet},
      {"the first 10 bytes of a Jet file", jet.left(10), JetError::Damaged},
      {"half of the first page", jet.left(2000), JetError::Damaged},
      {"only the first page", jet.left(4096), JetError::Damaged},
      {"a file cut within a page", jet.left(jet.size() - 100), JetError::Damaged},
      {"a file cut before its last page", jet.left(jet.size() - 4096), JetError::Damaged},
      {"a blank table definition", blankDefinition, JetError::Damaged},
      {"a long column two bytes wide", withColumnField(jet, 1, 23, 2), JetError::Damaged},
  };
  testing_support::ScratchFolder scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r =
        loadJetTables(scratch.write(QStringLiteral("damaged.mdb"), c.bytes), QString(), {QStringLiteral("qrn")});
    EXPECT_EQ(r.error, c.expected) << r.detail;
    EXPECT_TRUE(r.tables.empty());
    // Each failure must also explain itself in words, not only by its code.
    EXPECT_FALSE(r.detail.isEmpty());
  }

  const auto missing = loadJetTables(scratch.path() + QStringLiteral("none.mdb"), QString(), {QStringLiteral("qrn")});
  EXPECT_EQ(missing.error, JetError::Missing);
  // A folder counts as missing even though its name ends in .mdb and no table is asked for.
  EXPECT_EQ(loadJetTables(scratch.makeFolder(QStringLiteral("folder.mdb")), QString(), {}).error, JetError::Missing);

  // One unknown name fails the whole load: "qrn" exists but is not returned either, and the detail
  // names the table that was not found.
  const auto absent = loadJetTables(scratch.write(QStringLiteral("whole.mdb"), jet), QString(),
                                    {QStringLiteral("qrn"), QStringLiteral("ayas")});
  EXPECT_EQ(absent.error, JetError::NoSuchTable);
  EXPECT_TRUE(absent.detail.contains(QStringLiteral("ayas"))) << absent.detail;
  EXPECT_TRUE(absent.tables.empty());
}

}  // namespace
