// The reader's moves on its model alone, over the tiny part of reader_content.h: where each
// move leaves the reader and what it says it changed. The screen's drawing of them is
// test_reader's.
#include "reader/reader_model.h"

#include "reader/quran_db_open.h"
#include "reader/surah_names.h"
#include "reader/user_voices.h"
#include "reader_content.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ostream>

#include <gtest/gtest.h>

// Values in failure messages.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
namespace zumirel::reader {
inline void PrintTo(const AyaLine& l, std::ostream* os) {
  *os << l.number << ": " << l.left << ", " << l.top << ", " << l.width;
}
inline void PrintTo(Changes c, std::ostream* os) { *os << "changes " << c.toInt(); }
}  // namespace zumirel::reader

using tiny_part::nabaa;
using tiny_part::nas;
using tiny_part::naziat;
using zumirel::reader::AyaLine;
using zumirel::reader::Change;
using zumirel::reader::Changes;
using zumirel::reader::ReaderModel;
using zumirel::reader::Step;

class ReaderModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ayas = tiny_part::buildAyas();
    write(ayas);
  }
  void write(const std::vector<TinyAya>& rows) { tiny_part::writeDatabase(dir.path() + "/data/", rows, "QLV_5813"); }

  // The model as the reader opens it: on aya 1 of the first surah.
  ReaderModel open() {
    QString why;
    ReaderModel model(zumirel::reader::openQuranTables(dir.path() + "/data/txt/dbqrn.mdb", "QLV_5813", &why));
    EXPECT_TRUE(model.isOpen()) << qPrintable(why);
    const QString first = zumirel::reader::surahNames().front();
    model.ayaCountOf(first);
    model.moveToAya(first, 1);
    return model;
  }
  static QString current(const ReaderModel& m) { return m.surah() + " " + QString::number(m.aya()); }

  QTemporaryDir dir;
  std::vector<TinyAya> ayas;
};

TEST_F(ReaderModelTest, OpensOnTheFirstAyaOfTheFirstSurah) {
  ReaderModel m = open();
  EXPECT_EQ(current(m), nabaa() + " 1");
  EXPECT_EQ(m.page(), 582);
  EXPECT_EQ(m.pageTop(), 0);
  EXPECT_EQ(m.soundFile(), QString("a.wav"));
  EXPECT_DOUBLE_EQ(m.ayaStart(), tiny_part::kGap);
  EXPECT_DOUBLE_EQ(m.ayaEnd(), tiny_part::kGap + tiny_part::kTone);
  EXPECT_EQ(m.ayaText(), QString::fromUtf8("آية 1 من النبإ"));
  EXPECT_EQ(m.ayaLines(), (std::vector<AyaLine>{{1, 600, 1200, 3000}, {2, 600, 2100, 3000}, {3, 600, 3000, 3000}}));
  EXPECT_EQ(m.ayaCountOf(nabaa()), 3);
  EXPECT_EQ(m.ayaCountOf(naziat()), 12);
  EXPECT_EQ(m.ayaCountOf("no such surah"), 12);  // the count found before stands
}

TEST_F(ReaderModelTest, APageClickSelectsWithinTheBandBoundsIncluded) {
  // Aya 2 of the last surah, page 584: underline 2100, left 600, width 3000.
  ReaderModel m = open();
  m.moveToPage(584);
  ASSERT_EQ(current(m), nas() + " 1");
  struct Case {
    const char* what;
    int x, y;
    bool hits;
  } cases[] = {
      {"left edge", 600, 2100, true},
      {"right edge", 3600, 2100, true},
      {"570 twips above the underline", 1000, 2100 - 570, true},
      {"100 twips below", 1000, 2200, true},
      {"one twip left", 599, 2100, false},
      {"one twip right", 3601, 2100, false},
      {"571 above", 1000, 2100 - 571, false},
      {"101 below", 1000, 2201, false},
  };
  for (const Case& c : cases) {
    m.moveToPage(584);  // back on aya 1 of the page
    const std::optional<Changes> hit = m.moveToAyaAt(QPoint(c.x, c.y));
    EXPECT_EQ(hit.has_value(), c.hits) << c.what;
    EXPECT_EQ(current(m) == nas() + " 2", c.hits) << c.what;
  }
}

TEST_F(ReaderModelTest, UnderlinesAtOneHeightGoToTheFirstRowInStoredOrder) {
  ReaderModel m = open();
  m.stepAya(Step::Next);                                                 // aya 2 current
  const std::optional<Changes> hit = m.moveToAyaAt(QPoint(1000, 3000));  // aya 1's third segment and aya 2's only one
  EXPECT_EQ(current(m), nabaa() + " 1");
  ASSERT_TRUE(hit);
  EXPECT_EQ(*hit, Changes(Change::Aya));
}

TEST_F(ReaderModelTest, AClickInTheMarginMovesNothing) {
  ReaderModel m = open();
  EXPECT_FALSE(m.moveToAyaAt(QPoint(5000, 7500)));
  EXPECT_EQ(current(m), nabaa() + " 1");
  const std::optional<Changes> hit = m.moveToAyaAt(QPoint(1000, 3000));  // the current aya itself
  ASSERT_TRUE(hit);
  EXPECT_EQ(*hit, Changes());
}

TEST_F(ReaderModelTest, AClickOnAnotherSurahOfThePageChangesTheSoundFile) {
  ReaderModel m = open();
  m.stepAya(Step::Next);
  m.stepAya(Step::Next);  // aya 3 of the first surah, page 583
  m.soundFileTaken();
  const std::optional<Changes> hit = m.moveToAyaAt(QPoint(2500, 1200 + 900));  // aya 2 of the second surah (row 1)
  EXPECT_EQ(current(m), naziat() + " 2");
  ASSERT_TRUE(hit);
  EXPECT_EQ(*hit, Change::Aya | Change::Sound);
  EXPECT_TRUE(m.soundFileChanged());
  EXPECT_EQ(m.page(), 583);
}

TEST_F(ReaderModelTest, TheLinesFollowTheAya) {
  ReaderModel m = open();
  m.stepAya(Step::Next);  // aya 2: one segment
  EXPECT_EQ(m.ayaLines(), (std::vector<AyaLine>{{1, 600, 3000, 3000}}));
  m.moveToSurah(nas());  // two segments on one row
  EXPECT_EQ(m.ayaLines(), (std::vector<AyaLine>{{1, 600, 1200, 3000}, {2, 3800, 1200, 1000}}));
}

TEST_F(ReaderModelTest, TheRecitationFollowsWithinAFileAndTurnsThePage) {
  ReaderModel m = open();
  m.soundFileTaken();
  EXPECT_EQ(m.followRecitation(), Changes(Change::Aya));
  EXPECT_EQ(current(m), nabaa() + " 2");
  EXPECT_DOUBLE_EQ(m.ayaStart(), tiny_part::kGap + tiny_part::kTone + tiny_part::kGap);
  EXPECT_EQ(m.followRecitation(), Change::Aya | Change::Page);
  EXPECT_EQ(current(m), nabaa() + " 3");
  EXPECT_EQ(m.page(), 583);
  EXPECT_EQ(m.pageLeft(), 582);
  EXPECT_FALSE(m.soundFileChanged());  // one file played on
}

TEST_F(ReaderModelTest, AtASurahEndTheSoundFileChanges) {
  ReaderModel m = open();
  m.stepAya(Step::Next);
  m.stepAya(Step::Next);  // the last aya of the first surah
  m.soundFileTaken();
  EXPECT_EQ(m.followRecitation(), Change::Aya | Change::Sound);
  EXPECT_EQ(current(m), naziat() + " 1");
  EXPECT_EQ(m.soundFile(), QString("b.wav"));
  EXPECT_DOUBLE_EQ(m.ayaStart(), tiny_part::kGap);
  EXPECT_TRUE(m.soundFileChanged());
}

TEST_F(ReaderModelTest, TheLastAyaOfTheTableLeadsBackToTheFirst) {
  ReaderModel m = open();
  m.moveToSurah(nas());
  m.moveToAya(nas(), 6);
  ASSERT_EQ(current(m), nas() + " 6");
  m.soundFileTaken();
  EXPECT_EQ(m.followRecitation(), Change::Aya | Change::Page | Change::Sound);
  EXPECT_EQ(current(m), nabaa() + " 1");
  EXPECT_EQ(m.page(), 582);
  EXPECT_EQ(m.soundFile(), QString("a.wav"));
  EXPECT_TRUE(m.soundFileChanged());
}

TEST_F(ReaderModelTest, AnEmptyEndPositionReadsAsZero) {
  auto rows = ayas;
  rows[0].end = 0;
  write(rows);
  ReaderModel m = open();
  EXPECT_EQ(m.ayaEnd(), 0.0);
}

TEST_F(ReaderModelTest, StepsAtTheEndsOfThePart) {
  ReaderModel m = open();
  EXPECT_TRUE(m.canStep(Step::Previous));
  EXPECT_FALSE(m.stepAya(Step::Previous));  // before the first row: nothing
  EXPECT_EQ(current(m), nabaa() + " 1");
  m.moveToAya(nas(), 6);
  EXPECT_FALSE(m.stepAya(Step::Next));  // past the last row: nothing
  EXPECT_EQ(current(m), nas() + " 6");
  EXPECT_FALSE(m.stepSurah("no such surah", Step::Next));
  EXPECT_EQ(current(m), nas() + " 6");
  // Page steps go from the page shown, within the part's pages.
  EXPECT_EQ(ReaderModel::pageBeside(582, Step::Previous), std::nullopt);
  EXPECT_EQ(ReaderModel::pageBeside(583, Step::Previous), 582);
  EXPECT_EQ(ReaderModel::pageBeside(604, Step::Next), std::nullopt);
  EXPECT_EQ(ReaderModel::pageBeside(603, Step::Next), 604);
}

TEST_F(ReaderModelTest, StepsAcrossSurahs) {
  ReaderModel m = open();
  m.soundFileTaken();
  EXPECT_EQ(m.stepSurah(nabaa(), Step::Next), Change::Aya | Change::Page | Change::Sound);  // next surah
  EXPECT_EQ(current(m), naziat() + " 1");
  EXPECT_EQ(m.ayaCountOf(m.surah()), 12);
  m.soundFileTaken();
  EXPECT_EQ(m.stepAya(Step::Previous), Change::Aya | Change::Sound);  // into the surah before, its last aya
  EXPECT_EQ(current(m), nabaa() + " 3");
  EXPECT_EQ(m.ayaCountOf(m.surah().trimmed(), true), 3);
  EXPECT_EQ(m.stepAya(Step::Next), Change::Aya | Change::Sound);  // into the next surah
  EXPECT_EQ(current(m), naziat() + " 1");
  EXPECT_EQ(m.stepSurah(naziat(), Step::Previous), Change::Aya | Change::Page | Change::Sound);  // its first aya
  EXPECT_EQ(current(m), nabaa() + " 1");
  m.moveToPage(583);  // the next page
  EXPECT_EQ(current(m), nabaa() + " 3");
  EXPECT_EQ(m.lastChanges(), Change::Aya | Change::Page);
  EXPECT_EQ(m.pageLeft(), 582);
}

TEST_F(ReaderModelTest, TypedSurahAndAyaAreFoundAsTheyAreWritten) {
  ReaderModel m = open();
  m.moveToSurah(" " + naziat() + " ");  // spaces around a name aside
  EXPECT_EQ(current(m), naziat() + " 1");
  m.moveToAya(naziat(), 12);
  EXPECT_EQ(current(m), naziat() + " 12");
  EXPECT_EQ(m.moveToAya(naziat(), 99), Changes());  // an aya that does not exist leaves the reader where it was
  EXPECT_EQ(m.moveToAya(naziat(), std::nullopt), Changes());
  EXPECT_EQ(m.moveToPage(585), Changes());
  EXPECT_EQ(current(m), naziat() + " 12");
}

// A move undone (its page could not be shown) leaves the reader as before the move, and
// the next move starts from there.
TEST_F(ReaderModelTest, AMoveUndoneLeavesTheReaderAsBefore) {
  struct Case {
    const char* what;
    std::function<void(ReaderModel&)> move;
  } cases[] = {
      {"a step onto the next page and surah", [](ReaderModel& m) { m.stepAya(Step::Next); }},
      {"the page chosen", [](ReaderModel& m) { m.moveToPage(584); }},
      {"the next surah", [](ReaderModel& m) { m.stepSurah(nabaa(), Step::Next); }},
      {"the recitation following", [](ReaderModel& m) { m.followRecitation(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReaderModel m = open();
    m.stepAya(Step::Next);  // aya 2, the last of page 582
    m.soundFileTaken();
    const ReaderModel before = m;
    c.move(m);
    ASSERT_NE(m.page(), 582);
    m.undoMove();
    EXPECT_EQ(current(m), nabaa() + " 2");
    EXPECT_EQ(m.page(), before.page());
    EXPECT_EQ(m.pageTop(), before.pageTop());
    EXPECT_EQ(m.soundFile(), before.soundFile());
    EXPECT_EQ(m.ayaStart(), before.ayaStart());
    EXPECT_EQ(m.ayaEnd(), before.ayaEnd());
    EXPECT_EQ(m.ayaText(), before.ayaText());
    EXPECT_EQ(m.ayaLines(), before.ayaLines());
    EXPECT_FALSE(m.soundFileChanged());
    EXPECT_EQ(m.lastChanges(), Changes());
    EXPECT_EQ(m.pageLeft(), 582);
    // On from here: the row after aya 2 is aya 3 of the same surah.
    EXPECT_EQ(m.stepAya(Step::Next), Changes(Change::Aya | Change::Page));
    EXPECT_EQ(current(m), nabaa() + " 3");
  }
}

// A page whose lines stand 420 twips (28 pixels) apart, closer than a click band is high
// (670 twips): the bands of neighbouring lines overlap. Aya i of the surah fills line
// i - 1, except that line 2 holds the end of aya 3 (at the right) and the start of aya 4.
TEST_F(ReaderModelTest, ClicksOnADensePageGoToTheLineUnderTheFinger) {
  constexpr int kPitch = 420, kFirstUnderline = 1000, kLines = 6;
  const auto underline = [&](int line) { return kFirstUnderline + kPitch * line; };
  std::vector<TinyAya> dense;
  for (int aya = 1; aya <= kLines; ++aya) {
    TinyAya a{nas(), aya, 582, "c.wav", 0.1 * aya, 0.1 * aya + 0.05, {}, "آية"};
    a.segments.push_back(QRect(600, underline(aya - 1), 4800, 0));
    dense.push_back(a);
  }
  dense[2].segments = {QRect(3000, underline(2), 2400, 0)};                                    // aya 3 ends
  dense[3].segments = {QRect(600, underline(2), 2300, 0), QRect(600, underline(3), 4800, 0)};  // aya 4 begins
  write(dense);

  // The aya a press at (x, y) picks: the line under the finger's own.
  const auto ayaAt = [&](int x, int y) {
    QString why;
    ReaderModel m(zumirel::reader::openQuranTables(dir.path() + "/data/txt/dbqrn.mdb", "QLV_5813", &why));
    m.moveToPage(582);
    return m.moveToAyaAt(QPoint(x, y)) ? m.aya() : 0;
  };
  // The aya of line `line` at x.
  const auto ayaOfLine = [&](int line, int x) { return line == 2 && x >= 3000 ? 3 : line == 2 ? 4 : line + 1; };
  struct Case {
    const char* where;
    int fromUnderline;  // twips below the line's own underline (negative: above)
    int lineFromHere;   // the line expected, counted from the line clicked
  } cases[] = {
      {"top of the line, just under the underline above", -kPitch + 30, 0},
      {"top of the line, among the marks above its letters", -kPitch + 90, 0},
      {"middle of the line", -kPitch / 2, 0},
      {"bottom of the line, just above its underline", -20, 0},
      {"on its underline", 0, 0},
      {"just under its underline: the top of the line below", 60, 1},
  };
  for (int line = 0; line < kLines; ++line) {
    for (int x : {1000, 4000}) {
      for (const Case& c : cases) {
        const int expectedLine = std::min(line + c.lineFromHere, kLines - 1);
        EXPECT_EQ(ayaAt(x, underline(line) + c.fromUnderline), ayaOfLine(expectedLine, x))
            << c.where << ", line " << line << ", x " << x;
      }
    }
  }
  // Above the first line, the band reaches 570 twips; below the last, 100.
  EXPECT_EQ(ayaAt(1000, underline(0) - 570), 1);
  EXPECT_EQ(ayaAt(1000, underline(0) - 571), 0);
  EXPECT_EQ(ayaAt(1000, underline(kLines - 1) + 100), kLines);
  EXPECT_EQ(ayaAt(1000, underline(kLines - 1) + 101), 0);
}

// Content written before the names were mended spells two surahs with a final yeh; the
// reader finds them by their standard names and shows those.
TEST_F(ReaderModelTest, OlderSpellingsNameTheSameSurah) {
  const QString alaStandard = QString::fromUtf8("الأعلى"), alaOlder = QString::fromUtf8("الأعلي");
  const QString duhaStandard = QString::fromUtf8("الضحى"), duhaOlder = QString::fromUtf8("الضحي");
  std::vector<TinyAya> rows;
  for (const auto& [name, count, page] :
       {std::tuple{nabaa(), 2, 582}, std::tuple{alaOlder, 3, 591}, std::tuple{duhaOlder, 2, 596}}) {
    for (int aya = 1; aya <= count; ++aya)
      rows.push_back({name, aya, page, "a.wav", 0.1 * aya, 0.1 * aya + 0.05, {QRect(600, 1200, 3000, 0)}, "آية"});
  }
  write(rows);
  ReaderModel m = open();
  EXPECT_EQ(m.moveToSurah(alaStandard), Change::Aya | Change::Page);
  EXPECT_EQ(current(m), alaStandard + " 1");
  EXPECT_EQ(m.ayaCountOf(alaStandard), 3);
  m.moveToAya(alaStandard, 3);
  EXPECT_EQ(current(m), alaStandard + " 3");
  m.stepSurah(alaStandard, Step::Next);
  EXPECT_EQ(current(m), duhaStandard + " 1");
  m.stepSurah(duhaStandard, Step::Previous);
  EXPECT_EQ(current(m), alaStandard + " 1");
  m.moveToSurah(alaOlder);  // typed as the older content spells it
  EXPECT_EQ(current(m), alaStandard + " 1");

  struct Case {
    QString name;
    int index;
  } cases[] = {{nabaa(), 0},      {alaStandard, 9}, {alaOlder, 9},
               {duhaOlder, 15},   {nas(), 36},      {QString::fromUtf8("الأعلا"), -1},
               {" " + nas(), -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(zumirel::reader::surahIndex(c.name), c.index) << c.name;
  EXPECT_EQ(zumirel::reader::spellingsOf(duhaStandard), QStringList({duhaStandard, duhaOlder}));
  EXPECT_EQ(zumirel::reader::spellingsOf("no such surah"), QStringList({"no such surah"}));
}

// The selector writes An-Naba as children's books do; the content keeps its own spelling,
// and a surah typed either way is found.
TEST_F(ReaderModelTest, TheSelectorShowsAnNabaWithTheHamzaOnTheAlef) {
  const QString shown = QString::fromUtf8("النبأ");
  using zumirel::reader::shownSurahName;
  EXPECT_EQ(shownSurahName(nabaa()), shown);
  EXPECT_EQ(shownSurahName(shown), shown);
  EXPECT_EQ(shownSurahName(QString::fromUtf8("الضحي")), QString::fromUtf8("الضحى"));
  EXPECT_EQ(shownSurahName(nas()), nas());
  EXPECT_EQ(shownSurahName("no such surah"), QString("no such surah"));
  EXPECT_EQ(zumirel::reader::surahIndex(shown), 0);
  write(tiny_part::buildAyas());
  ReaderModel m = open();
  m.moveToSurah(nas());
  m.moveToSurah(shown);
  EXPECT_EQ(current(m), nabaa() + " 1");
  EXPECT_EQ(m.ayaCountOf(shown), 3);
}

// A voice of the user's gives each aya it has its own file, from its start to its length;
// the ayas it lacks stay the database's.
TEST_F(ReaderModelTest, AUserVoiceRecitesEachAyaFromItsOwnFile) {
  using zumirel::reader::UserVoice;
  auto voice = std::make_shared<UserVoice>();
  voice->id = "v";
  voice->folder = dir.path() + "/voices/v/";
  voice->lengths = {{"078001.mp3", 4.5}, {"078002.mp3", 3.25}, {"079001.mp3", 7.0}};
  ReaderModel m = open();
  const QString ownFile = m.soundFile();
  m.soundFileTaken();
  m.useVoice(voice);
  EXPECT_EQ(m.soundFile(), QString("078001.mp3"));
  EXPECT_TRUE(m.soundFileChanged());
  EXPECT_EQ(m.ayaStart(), 0.0);
  EXPECT_EQ(m.ayaEnd(), 4.5);
  ASSERT_TRUE(m.nextRecited().has_value());
  EXPECT_EQ(m.nextRecited()->soundFile, QString("078002.mp3"));
  EXPECT_EQ(m.nextRecited()->start, 0.0);
  m.stepAya(Step::Next);
  EXPECT_EQ(m.ayaEnd(), 3.25);
  m.stepAya(Step::Next);  // aya 3, which the voice lacks: the database's
  EXPECT_EQ(m.soundFile(), ayas[2].sound);
  EXPECT_DOUBLE_EQ(m.ayaStart(), ayas[2].start);
  m.moveToSurah(naziat());
  EXPECT_EQ(m.soundFile(), QString("079001.mp3"));
  m.useVoice(nullptr);  // the database's own voice again
  EXPECT_EQ(m.soundFile(), ayas[size_t(tiny_part::rowOf(ayas, naziat(), 1))].sound);
  EXPECT_NE(ownFile, QString());
}

TEST(UserVoices, OnlyFoldersWithATimingTableAreInstalled) {
  using namespace zumirel::reader;
  QTemporaryDir home;
  const QString voices = home.path() + "/voices/";
  const auto write = [&](const QString& relative, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(voices + relative).path());
    QFile f(voices + relative);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  write("alafasy/timing.tsv", "078001.mp3\t4.5000\n078002.mp3\t3.2500\n");
  write("alafasy/voice_name.txt", QString::fromUtf8("مشاري العفاسي\n").toUtf8());
  write("husary/timing.tsv", "078001.mp3\t5\n");  // no name file: its id names it
  write("half-fetched/078001.mp3", "frames");     // no timing table yet
  write("broken/timing.tsv", "not a table\n");
  write(".hidden/timing.tsv", "078001.mp3\t5\n");
  QDir().mkpath(voices + "elsewhere");
  QFile::link(voices + "alafasy", voices + "linked");
  const std::vector<UserVoice> found = installedUserVoices(voices);
  QStringList ids;
  for (const UserVoice& v : found) ids << v.id + "=" + v.name;
  EXPECT_EQ(ids, QStringList({"husary=husary", QString::fromUtf8("alafasy=مشاري العفاسي")}));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].folder, voices + "alafasy/");
  EXPECT_EQ(found[1].ayaFile(78, 2), std::make_optional(std::make_pair(QString("078002.mp3"), 3.25)));
  EXPECT_EQ(found[1].ayaFile(78, 3), std::nullopt);

  // The table's lines: only a layout name and a length of a real aya count.
  const QHash<QString, double> parsed = parseTimingTable(
      "078001.mp3\t4.5\n078002.mp3\t-1\n../x.mp3\t3\n078003.mp3\t0\n078004.mp3\t99999\n078005.mp3 4\n"
      "078006.MP3\t2\n078007.mp3\t2.125\r\n");
  EXPECT_EQ(parsed, (QHash<QString, double>{{"078001.mp3", 4.5}, {"078007.mp3", 2.125}}));
  EXPECT_EQ(parseTimingTable(timingTableText(parsed)), parsed);
  for (const char* id : {"a", "Alafasy_128kbps", "v-1.2"}) EXPECT_TRUE(isVoiceId(id)) << id;
  for (const char* id : {"", ".", "..", ".x", "a/b", "a b", "ا"}) EXPECT_FALSE(isVoiceId(QString::fromUtf8(id))) << id;
}
