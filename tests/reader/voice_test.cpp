// The reader with a recitation voice of its own: the name the content gives it in
// "voice_name.txt", and a voice of one sound file per aya, followed aya after aya across
// a page turn and a surah change.
#include "quran_content.h"
#include "reader_fixture.h"
#include "tone_track.h"
#include "writer.h"

#include <QElapsedTimer>
#include <QFontMetrics>

#include <mutex>

using zumirel::QuranReader;
using zumirel::skins::indexOf;
using Button = zumirel::skins::ReaderButton;
using State = zumirel::platform::RecitationPlayer::PlayState;

namespace {

const QString kFixedText = QString::fromUtf8("نغمات توقيت تجريبية");

void runUntil(int ms, const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && !done()) testing_support::pump(2);
}

// True when the label's text is drawn whole in its font: on one line within its width, or
// wrapped within its width and height.
bool drawnWhole(const QLabel& label) {
  const QFontMetrics metrics(label.font());
  const int room = label.width() - 4;
  if (!label.wordWrap()) return metrics.horizontalAdvance(label.text()) <= room;
  const QRect needed =
      metrics.boundingRect(QRect(0, 0, room, 1 << 20), int(label.alignment()) | Qt::TextWordWrap, label.text());
  return needed.width() <= room && needed.height() <= label.height();
}

struct NameCase {
  const char* name;
  const char* file;   // below data/; nullptr: none
  QByteArray bytes;   // the file's content
  const char* shown;  // UTF-8; nullptr: the fixed text
  bool leftToRight;   // the label lays the name out left to right
  bool wraps;         // drawn on more than one line
};

class VoiceNameTest : public ReaderTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(VoiceNameTest, TheLabelShowsTheContentsNameWholeOrTheFixedText) {
  const NameCase& c = GetParam();
  if (c.file != nullptr) dir.write(QString("data/") + c.file, c.bytes);
  auto q = open();
  ASSERT_TRUE(q->loadedOk());
  const QLabel& label = *q->voiceNameLabel;
  EXPECT_EQ(label.text(), c.shown == nullptr ? kFixedText : QString::fromUtf8(c.shown));
  EXPECT_EQ(label.layoutDirection(), c.leftToRight ? Qt::LeftToRight : Qt::RightToLeft);
  EXPECT_EQ(label.wordWrap(), c.wraps);
  EXPECT_TRUE(drawnWhole(label)) << label.font().pixelSize();
  // Smaller only as far as it needs: never below the wrapped floor, and the fixed text
  // and short names at the screen's size.
  EXPECT_GE(label.font().pixelSize(), 9);
  if (!c.wraps) {
    EXPECT_GE(label.font().pixelSize(), 13);
  }
  EXPECT_TRUE(boxes.shown().empty());
}

// A name of 60 characters, Arabic letters and spaces.
const char kLongArabicName[] = "عبد الرحمن بن عبد العزيز السديس إمام وخطيب المسجد الحرام برو";

INSTANTIATE_TEST_SUITE_P(
    Names, VoiceNameTest,
    ::testing::Values(
        NameCase{"NoFile", nullptr, {}, nullptr, false, false},
        NameCase{"Arabic", "SND/voice_name.txt", QByteArray("مشاري راشد العفاسي\n"), "مشاري راشد العفاسي", false,
                 false},
        NameCase{"LatinWithPunctuation", "SND/voice_name.txt", QByteArray("Mishary Alafasy (Murattal)\r\n"),
                 "Mishary Alafasy (Murattal)", true, false},
        NameCase{"OtherLetterCaseBomAndSecondLine", "SND/Voice_Name.TXT",
                 QByteArray("\xEF\xBB\xBF  محمود خليل الحصري  \nsecond line"), "محمود خليل الحصري", false, false},
        NameCase{"ControlCharactersTakenOut", "SND/voice_name.txt", QByteArray("Abdul\x01\x7f\tBasit\x1b"),
                 "Abdul Basit", true, false},
        NameCase{"LongArabicWraps", "SND/voice_name.txt", QByteArray(kLongArabicName), kLongArabicName, false, true},
        NameCase{"Empty", "SND/voice_name.txt", QByteArray(" \t\r\nName on the second line"), nullptr, false, false},
        NameCase{"TooBig", "SND/voice_name.txt", QByteArray("Name\n") + QByteArray(5000, 'x'), nullptr, false, false},
        NameCase{"NotUtf8", "SND/voice_name.txt", QByteArray("Qari \xff\xfe\xc3"), nullptr, false, false},
        // Nothing that is seen, or a name turned or isolated by bidirectional controls: the
        // fixed text; a mark of direction beside the letters is the name's own.
        NameCase{"OnlyMarksOfDirectionJoinersAndFillers", "SND/voice_name.txt",
                 QByteArray("\u200E\u200F\u061C \u200B\u200D\u2060\u3164\uFEFF\n"), nullptr, false, false},
        NameCase{"TurnedByAnOverride", "SND/voice_name.txt", QByteArray("\u202Eysafala yrahsim\n"), nullptr, false,
                 false},
        NameCase{"IsolatedRun", "SND/voice_name.txt", QByteArray("Qari \u2067مشاري\u2069\n"), nullptr, false, false},
        NameCase{"EmbeddedRun", "SND/voice_name.txt", QByteArray("\u202Bمشاري\u202C\n"), nullptr, false, false},
        NameCase{"MarkOfDirectionBesideTheName", "SND/voice_name.txt", QByteArray("\u200Fمشاري راشد\n"),
                 "\u200Fمشاري راشد", false, false},
        NameCase{"AFolderOfThatName", "SND/voice_name.txt/x", QByteArray("x"), nullptr, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A reader content of two surahs made by the content builder, each aya's sound in a file
// of its own (or the second surah in one track), on the null output.
struct PerAyaCase {
  const char* name;
  bool secondSurahPerAya;
};

class PerAyaRecitationTest : public ShellTest, public ::testing::WithParamInterface<PerAyaCase> {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    zumirel::platform::setNullAudioOutput(true);
    zumirel::content::ReaderTestPart part;
    part.surahs.push_back({tiny_part::nabaa(),
                           {QString::fromUtf8("عَمَّ يَتَسَآءَلُونَ"), QString::fromUtf8("عَنِ ٱلنَّبَإِ ٱلۡعَظِيمِ"),
                            QString::fromUtf8("ٱلَّذِي هُمۡ فِيهِ مُخۡتَلِفُونَ")},
                           {582, 582, 583},
                           {0.3, 0.3, 0.3},
                           {},
                           true});
    part.surahs.push_back({tiny_part::nas(),
                           {QString::fromUtf8("قُلۡ أَعُوذُ بِرَبِّ ٱلنَّاسِ"), QString::fromUtf8("مَلِكِ ٱلنَّاسِ")},
                           {583, 583},
                           {0.3, 0.3},
                           {},
                           GetParam().secondSurahPerAya});
    zumirel::content::Writer out(dir.path() + "data");
    rows = zumirel::content::writeReaderTestContent(out, part);
    ASSERT_EQ(out.failed(), 0);
    ASSERT_EQ(rows.size(), 5u);
  }
  void TearDown() override {
    zumirel::platform::setNullOutputListener({});
    ShellTest::TearDown();
  }
  std::vector<zumirel::content::ReaderTestAya> rows;
};

struct Followed {
  QString where;  // "surah aya"
  QString page;   // as the page selector shows it
  QString file;   // the player's file name
  State state;
  size_t markers;
  QString prepared;  // the file the player has made ready for after this aya, seen while it plays
};

TEST_P(PerAyaRecitationTest, FollowsAyaAfterAyaAcrossAPageTurnAndASurahChangeHearingEachFileWhole) {
  std::mutex mutex;
  std::vector<qint64> framesOfFile = {0};  // heard from each file the reader played, in order
  zumirel::platform::setNullOutputListener([&](const zumirel::platform::PlayedBlock& b) {
    std::lock_guard lock(mutex);
    framesOfFile.back() += qint64(b.frames);
  });
  QuranReader q(shell, folders);
  q.show();
  ASSERT_TRUE(q.loadedOk());
  std::vector<Followed> followed;
  q.onAyaFollowed = [&] {
    {
      std::lock_guard lock(mutex);
      framesOfFile.push_back(0);  // the file before has been let go
    }
    size_t markers = 0;
    for (auto* m : q.lineMarkers) markers += m->isVisibleTo(q.pageView) ? 1 : 0;
    followed.push_back({q.model().surah() + " " + QString::number(q.model().aya()),
                        q.pageSelector->text(),
                        QFileInfo(q.recitation.fileName()).fileName(),
                        q.recitation.playState(),
                        markers,
                        {}});
  };
  q.onSkinButton(indexOf(Button::Recite));
  runUntil(20000, [&] {
    // The next file is made ready once the screen has moved on, while the aya plays.
    if (!followed.empty() && followed.back().prepared.isEmpty())
      followed.back().prepared = QFileInfo(q.recitation.preparedFileName()).fileName();
    return followed.size() >= 4 && !followed.back().prepared.isEmpty();
  });
  q.onSkinButton(indexOf(Button::Stop));
  zumirel::platform::setNullOutputListener({});
  ASSERT_EQ(followed.size(), 4u);

  for (size_t k = 0; k < followed.size(); ++k) {
    SCOPED_TRACE(k);
    const zumirel::content::ReaderTestAya& aya = rows[k + 1];
    const Followed& f = followed[k];
    EXPECT_EQ(f.where, aya.surah + " " + QString::number(aya.aya));
    EXPECT_EQ(f.page, QString::number(aya.page));
    EXPECT_EQ(f.file, QFileInfo(aya.sound).fileName());
    EXPECT_EQ(f.state, State::Playing);
    std::set<int> lines;
    for (const auto& s : aya.segments) lines.insert(s.top);
    EXPECT_EQ(f.markers, lines.size());
    // The next aya's file is ready while this one plays, when it is another file (after
    // the last aya, the first).
    const QString next = rows[(k + 2) % rows.size()].sound;
    EXPECT_EQ(f.prepared, next == aya.sound ? QString() : next);
  }
  EXPECT_EQ(followed[0].file, QString("078002.mp3"));
  EXPECT_EQ(followed[1].page, QString("583"));            // the page turned with aya 3
  EXPECT_EQ(followed[2].where, tiny_part::nas() + " 1");  // the surah changed
  EXPECT_EQ(q.surahSelector->text(), tiny_part::nas());
  EXPECT_EQ(q.ayaSelector->listCount(), 2);
  // Every aya's own file was heard to its end, and nothing past it: within one block of
  // the decoder's (26 ms), as the block playing when the reader moves on may be counted
  // on either side of the change.
  const size_t ownFiles = GetParam().secondSurahPerAya ? 4 : 3;
  std::lock_guard lock(mutex);
  for (size_t k = 0; k < ownFiles; ++k) {
    SCOPED_TRACE(k);
    const double heard = double(framesOfFile[k]) / zumirel::content::quran::kToneRate;
    EXPECT_NEAR(heard, rows[k].end, 0.03);
  }
}

INSTANTIATE_TEST_SUITE_P(Voices, PerAyaRecitationTest,
                         ::testing::Values(PerAyaCase{"EveryAyaItsOwnFile", true},
                                           PerAyaCase{"OwnFilesThenASurahTrack", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
