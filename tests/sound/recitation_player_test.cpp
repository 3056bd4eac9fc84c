// The recitation player: states, exact seeks checked against the samples heard, pause
// and resume, the end of the file, and files that cannot be played.
#include "platform/sound/recitation_player.h"

#include "sound_files.h"
#include "sound_test_support.h"

#include <QFile>

#include <cmath>

namespace {

using zumirel::platform::RecitationPlayer;
using PlayState = zumirel::platform::RecitationPlayer::PlayState;
using sound_files::Format;
using sound_testing::align;
using sound_testing::SoundTest;
using sound_testing::waitFor;
using zumirel::platform::SoundTrouble;

constexpr int kRate = 44100;
// About 93 ms at 44100 Hz.
constexpr std::size_t kWindow = 4096;

class RecitationPlayerTest : public SoundTest {
 protected:
  // White noise matches itself only where it is: a heard window found in the source at
  // lag 0 was played from exactly that place.
  QString make(Format format, double seconds) {
    // The name is fixed, so a second call in one test replaces the source that sourceSamples
    // reads.
    source_ = sound_files::makeSource(folder_.path() + "source.wav", kRate, seconds, {"whitenoise"});
    return sound_files::encode(source_, format, folder_.path() + (format == Format::CbrMp3 ? "r.mp3" : "r.wav"));
  }
  // Runs sox again on each call, so a test that needs the samples repeatedly should keep them.
  // They are the samples before encoding, for MP3 too.
  std::vector<std::int16_t> sourceSamples() const { return sound_files::readSamples(source_); }
  // A player without a position counts as being at 0, so for any target above 0 a file that failed
  // to open ends in a timeout and false.
  bool positionReaches(const RecitationPlayer& player, double seconds, int timeoutMs = 5000) {
    return waitFor([&] { return player.currentPosition().value_or(0) >= seconds; }, timeoutMs).has_value();
  }

  QString source_;
};

TEST_F(RecitationPlayerTest, ClosedUntilAFileIsGivenThenFollowsPlayPauseStop) {
  const QString file = make(Format::Pcm16Wav, 3);
  ASSERT_FALSE(file.isEmpty());
  RecitationPlayer player;
  EXPECT_EQ(player.playState(), PlayState::Closed);
  EXPECT_FALSE(player.currentPosition().has_value());
  // Without a file, play must change nothing: no state, no sound, and no start later when a file
  // is given.
  player.play();
  testing_support::pump(100);
  EXPECT_EQ(player.playState(), PlayState::Closed);
  EXPECT_EQ(heard_.frames(), 0u);

  player.setFileName(file);
  EXPECT_EQ(player.fileName(), file);
  EXPECT_EQ(player.playState(), PlayState::Stopped);
  // Compares an optional with a number, so it also fails when there is no position at all.
  EXPECT_EQ(player.currentPosition(), 0.0);
  player.play();
  EXPECT_EQ(player.playState(), PlayState::Playing);
  ASSERT_TRUE(positionReaches(player, 0.3));
  player.pause();
  EXPECT_EQ(player.playState(), PlayState::Paused);
  player.stop();
  EXPECT_EQ(player.playState(), PlayState::Stopped);
  EXPECT_EQ(player.currentPosition(), 0.0);

  // After the stop the file plays again from its start.
  const std::size_t heardBefore = heard_.frames();
  player.play();
  ASSERT_TRUE(positionReaches(player, 0.3));
  // heardBefore is the index of the first sample heard after the restart, which must be sample 0
  // of the source. The search goes 441 samples, 10 ms, to either side.
  const auto restart = align(heard_.samples(), heardBefore, sourceSamples(), 0, 441, kWindow);
  EXPECT_EQ(restart.lag, 0);
  EXPECT_GT(restart.correlation, 0.999);
}

struct SeekCase {
  Format format;
  double minCorrelation;  // MP3 changes the samples a little
  friend void PrintTo(const SeekCase& c, std::ostream* out) { *out << sound_files::formatName(c.format); }
};

class RecitationSeekTest : public RecitationPlayerTest, public ::testing::WithParamInterface<SeekCase> {};

// Checked on the samples heard, not the position reported: a seek that is not exact
// still reports its target. The heard stretch must also be the source without a gap
// while the position is polled, as the reader polls it between verses.
TEST_P(RecitationSeekTest, SoundHeardAfterASeekStartsThereAndGoesOnWithoutAGap) {
  const QString file = make(GetParam().format, 36);
  ASSERT_FALSE(file.isEmpty());
  // Far into the file, and not on a whole sample: 33.333 * 44100 is 1469985.3. The 36 s leave
  // enough sound after it for the 1.2 s played below.
  const double target = 33.333;
  RecitationPlayer player;
  player.setFileName(file);
  // The seek is made before play, while the player is stopped, and the position must report it at
  // once.
  player.setCurrentPosition(target);
  ASSERT_TRUE(player.currentPosition().has_value());
  EXPECT_NEAR(*player.currentPosition(), target, 0.001);
  player.play();
  double last = target;
  bool backwards = false;
  ASSERT_TRUE(waitFor(
      [&] {
        const double now = player.currentPosition().value_or(-1);
        // `last` begins at the target, so a first position before the target counts as backwards
        // too, as does a lost position, which reads as -1.
        backwards = backwards || now < last;
        last = now;
        testing_support::pump(10);
        // The last window checked starts 1.0 s after the target and ends at about 1.09 s, so 1.2 s
        // are enough to fill it.
        return now >= target + 1.2;
      },
      5000));
  player.pause();
  EXPECT_FALSE(backwards);

  const std::vector<std::int16_t> heard = heard_.samples();
  const std::vector<std::int16_t> source = sourceSamples();
  // Positions in the heard samples are used as positions in the source, which holds only at equal
  // rates.
  ASSERT_EQ(heard_.rate(), kRate);
  const long start = std::lround(target * kRate);
  // Three places, because a gap shows only after it happened: the sound before it still fits, the
  // sound after it is shifted.
  for (double into : {0.0, 0.5, 1.0}) {
    SCOPED_TRACE(into);
    const auto at = static_cast<std::size_t>(into * kRate);
    // For 0.5 s, the sample heard at 22050 is expected at 1469985 + 22050 = 1492035 in the source,
    // searched 882 samples (20 ms) to either side. A larger shift finds no match and shows as a
    // low correlation.
    const auto found = align(heard, at, source, start + long(at), kRate / 50, kWindow);
    // One sample is allowed since the target is rounded to a whole sample. The limit holds for MP3
    // as well, so padding the encoder puts before the sound must not shift it.
    EXPECT_LE(std::abs(found.lag), 1);
    EXPECT_GT(found.correlation, GetParam().minCorrelation);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RecitationSeekTest,
                         ::testing::Values(SeekCase{Format::Pcm16Wav, 0.999}, SeekCase{Format::CbrMp3, 0.9}),
                         [](const auto& info) { return sound_files::formatName(info.param.format); });

TEST_F(RecitationPlayerTest, PauseKeepsThePositionAndPlayGoesOnFromIt) {
  const QString file = make(Format::Pcm16Wav, 12);
  ASSERT_FALSE(file.isEmpty());
  const double from = 5;
  RecitationPlayer player;
  player.setFileName(file);
  player.setCurrentPosition(from);
  player.play();
  ASSERT_TRUE(positionReaches(player, from + 0.6));
  player.pause();
  const double pausedAt = player.currentPosition().value_or(-1);
  const std::size_t heardAtPause = heard_.frames();
  // Long enough for sound still on its way to arrive: neither the position nor the count of frames
  // may move.
  testing_support::pump(600);
  EXPECT_EQ(player.playState(), PlayState::Paused);
  EXPECT_NEAR(player.currentPosition().value_or(-1), pausedAt, 0.001);
  EXPECT_EQ(heard_.frames(), heardAtPause);
  // What was heard up to the pause is what the position says.
  EXPECT_NEAR(from + double(heardAtPause) / kRate, pausedAt, 0.05);

  player.play();
  EXPECT_EQ(player.playState(), PlayState::Playing);
  // The window compared below reaches 2048 samples, about 46 ms, past the pause, so that much must
  // have been heard after it.
  ASSERT_TRUE(positionReaches(player, pausedAt + 0.5));
  player.pause();
  // Across the pause the heard sound is the source without a skip or a repeat.
  const auto across = align(heard_.samples(), heardAtPause - kWindow / 2, sourceSamples(),
                            std::lround(from * kRate) + long(heardAtPause - kWindow / 2), 441, kWindow);
  EXPECT_EQ(across.lag, 0);
  // With half the window on each side of the pause, a skip or repeat can leave one half matching
  // at lag 0, and then only the correlation drops. After 0.6 s heard, for example, the window
  // starts at 26460 - 2048 = 24412, expected at 220500 + 24412 = 244912 in the source.
  EXPECT_GT(across.correlation, 0.999);
}

TEST_F(RecitationPlayerTest, EndOfTheFileStopsAndPlayStartsItAgain) {
  const QString file = make(Format::CbrMp3, 1);
  ASSERT_FALSE(file.isEmpty());
  RecitationPlayer player;
  player.setFileName(file);
  player.play();
  EXPECT_FALSE(player.endOfStream());
  const auto ended = waitFor([&] { return player.endOfStream(); }, 5000);
  ASSERT_TRUE(ended);
  // waitFor gives the milliseconds it waited, so the end may not come before 980 ms of a 1 s file.
  EXPECT_GE(*ended, 1000 - 20);
  EXPECT_EQ(player.playState(), PlayState::Stopped);
  // Reaching the end leaves the position there, unlike stop(), which puts it back to 0.
  EXPECT_NEAR(player.currentPosition().value_or(-1), 1.0, 0.1);

  player.play();
  EXPECT_EQ(player.playState(), PlayState::Playing);
  EXPECT_FALSE(player.endOfStream());
  ASSERT_TRUE(positionReaches(player, 0.2));
  // Reaching 0.2 proves nothing alone, as the old position near 1.0 would pass it too; being below
  // 0.7 shows that playing began again from the start.
  EXPECT_LT(player.currentPosition().value_or(-1), 0.7);
}

struct BrokenRecitation {
  const char* name;
  QByteArray bytes;  // what the file holds
  // When false, nothing is written and `bytes` is ignored.
  bool exists;
  zumirel::platform::SoundTrouble trouble;  // what the player says of it
  friend void PrintTo(const BrokenRecitation& file, std::ostream* out) { *out << file.name; }
};

class BrokenRecitationTest : public RecitationPlayerTest, public ::testing::WithParamInterface<BrokenRecitation> {};

TEST_P(BrokenRecitationTest, StaysSilentWithAPositionThatFailsAndTheNextFilePlays) {
  const QString good = make(Format::CbrMp3, 1);
  ASSERT_FALSE(good.isEmpty());
  const QString broken =
      GetParam().exists ? folder_.write("broken.mp3", GetParam().bytes) : folder_.path() + "missing.mp3";
  testing_support::MessageBoxes boxes;
  RecitationPlayer player;
  player.setFileName(broken);
  // Neither a seek nor play may give a broken file a position.
  player.setCurrentPosition(0.5);
  player.play();
  // Waits, because a file that opens may turn out to be unplayable only a little later.
  EXPECT_TRUE(waitFor([&] { return !player.currentPosition().has_value(); }, 2000));
  testing_support::pump(300);
  EXPECT_FALSE(player.currentPosition().has_value());
  // Stopped, not Closed: a file name was given, even though nothing can be played from it.
  EXPECT_EQ(player.playState(), PlayState::Stopped);
  EXPECT_EQ(heard_.frames(), 0u);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(player.trouble(), GetParam().trouble);

  // Giving a new file must clear the trouble of the last one.
  player.setFileName(good);
  player.play();
  EXPECT_TRUE(positionReaches(player, 0.3));
  EXPECT_EQ(player.trouble(), zumirel::platform::SoundTrouble::None);
}

TEST_F(RecitationPlayerTest, AFileThatAppearsUnderTheSameNamePlaysWhenGivenAgain) {
  const QString good = make(Format::CbrMp3, 1);
  ASSERT_FALSE(good.isEmpty());
  const QString later = folder_.path() + "later.mp3";
  RecitationPlayer player;
  player.setFileName(later);
  // A missing file is reported by setFileName itself, before any play.
  EXPECT_EQ(player.trouble(), zumirel::platform::SoundTrouble::CannotOpen);
  ASSERT_TRUE(QFile::copy(good, later));
  // The name is the same as before, so a player that skipped an unchanged name would keep the old
  // failure.
  player.setFileName(later);
  EXPECT_EQ(player.trouble(), zumirel::platform::SoundTrouble::None);
  player.play();
  EXPECT_TRUE(positionReaches(player, 0.3));
}

// An MP3 frame starts with eleven set bits in a row, which a file of nothing but 0x5a never
// contains, so "Garbage" opens but holds no sound.
INSTANTIATE_TEST_SUITE_P(Files, BrokenRecitationTest,
                         ::testing::Values(BrokenRecitation{"Missing", {}, false, SoundTrouble::CannotOpen},
                                           BrokenRecitation{"Empty", {}, true, SoundTrouble::CannotPlay},
                                           BrokenRecitation{"Garbage", QByteArray(5000, '\x5a'), true,
                                                            SoundTrouble::CannotPlay}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
