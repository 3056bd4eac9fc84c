// Sound effects: each format ends when its sound ends, a new effect cuts off the one
// playing, and files that cannot be played stay silent.
#include "platform/sound/effect_device.h"

#include "sound_files.h"
#include "sound_test_support.h"

#include <QElapsedTimer>

#include <random>

namespace {

using sound_files::Format;
using sound_testing::align;
using sound_testing::SoundTest;
using sound_testing::waitFor;
using zumirel::platform::EffectDevice;
using zumirel::platform::playEffect;

// At this rate one sample lasts about 45 microseconds, so the 2048 samples compared in the cut-off
// test are about 93 ms of sound.
constexpr int kRate = 22050;

QString extension(Format format) { return format == Format::CbrMp3 || format == Format::VbrMp3 ? ".mp3" : ".wav"; }

class EffectDeviceTest : public SoundTest {
 protected:
  // Goes through a PCM source that stays in the folder under `name` plus "-source.wav", so a test
  // can compare what it heard with the samples before encoding. The result is an empty string when
  // encoding fails, which callers check before playing.
  QString make(const QString& name, double seconds, const QStringList& synth, Format format) {
    const QString source = sound_files::makeSource(folder_.path() + name + "-source.wav", kRate, seconds, synth);
    return sound_files::encode(source, format, folder_.path() + name + extension(format));
  }

  // Plays `file` and expects it to finish at the end of its `seconds` of sound, not
  // before and not much later, with all of it heard.
  void expectPlaysToItsEnd(EffectDevice& device, const QString& file, double seconds) {
    // What was heard earlier in the same test is subtracted below, so the helper also works on a
    // device that has been used before.
    const double heardBefore = heard_.seconds();
    QElapsedTimer clock;
    clock.start();
    playEffect(device, file);
    // The device must count as busy as soon as playEffect returns; otherwise the wait below would
    // end at once.
    EXPECT_FALSE(device.isFinished());
    // Lateness counts from the first sound heard: the start of a pipeline on a busy
    // machine is not the device's to answer for.
    QElapsedTimer sinceHeard;
    // A failed ASSERT here leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(waitFor(
        [&] {
          if (!sinceHeard.isValid() && heard_.seconds() > heardBefore) sinceHeard.start();
          return device.isFinished();
        },
        5000));
    const double finishedAfter = clock.nsecsElapsed() / 1e9;
    // Counted from the call, so the start of the pipeline is included and can only lengthen it.
    // For 1.2 s of sound the end must come no earlier than 1.18 s; the amount heard, checked last,
    // catches an early end that a slow start would hide.
    EXPECT_GE(finishedAfter, seconds - 0.02);
    ASSERT_TRUE(sinceHeard.isValid()) << "nothing was heard";
    EXPECT_LE(sinceHeard.nsecsElapsed() / 1e9, seconds + 0.2 + testing_support::kSanitizerSlack);
    // Catches both a lost tail and extra sound: for 1.2 s, between 1.14 and 1.26 s must have been
    // heard.
    EXPECT_NEAR(heard_.seconds() - heardBefore, seconds, 0.06);
  }
};

class EffectEndTest : public EffectDeviceTest, public ::testing::WithParamInterface<Format> {};

// The ADPCM rows fail when the file is played as GStreamer's wavparse times it: it ends
// after about half of its length.
TEST_P(EffectEndTest, FinishesAtTheTrueEndAndNotBefore) {
  const double seconds = 1.2;
  const QString file = make("effect", seconds, {"sine", "440"}, GetParam());
  ASSERT_FALSE(file.isEmpty());
  EffectDevice device;
  expectPlaysToItsEnd(device, file, seconds);
  EXPECT_NEAR(device.length(), seconds, 0.06);
}

INSTANTIATE_TEST_SUITE_P(Formats, EffectEndTest,
                         ::testing::Values(Format::Pcm8Wav, Format::Pcm16Wav, Format::ImaAdpcmWav, Format::MsAdpcmWav,
                                           Format::CbrMp3, Format::VbrMp3),
                         [](const auto& info) { return sound_files::formatName(info.param); });

TEST_F(EffectDeviceTest, NextEffectCutsOffTheOnePlaying) {
  const QString longTone = make("long", 3.0, {"sine", "440"}, Format::Pcm16Wav);
  const QString shortNoise = make("short", 0.5, {"whitenoise"}, Format::Pcm16Wav);
  ASSERT_FALSE(longTone.isEmpty() || shortNoise.isEmpty());
  EffectDevice device;
  playEffect(device, longTone);
  // The tone has to be well under way, with 2.7 s or so left, or the next call would have nothing
  // to cut off.
  ASSERT_TRUE(waitFor([&] { return device.position() >= 0.3; }, 3000));
  QElapsedTimer clock;
  clock.start();
  playEffect(device, shortNoise);
  // The switch must show as soon as the call returns. The tone stood at 0.3 s or later, so a
  // position below 0.1 can only belong to the new effect.
  EXPECT_EQ(device.fileName(), shortNoise);
  EXPECT_LT(device.position(), 0.1);
  ASSERT_TRUE(waitFor([&] { return device.isFinished(); }, 5000));
  // Had the noise waited for the tone, it would end after more than 3 s instead of about 0.5 s.
  EXPECT_LE(clock.nsecsElapsed() / 1e9, 0.5 + 0.2 + testing_support::kSanitizerSlack);
  const std::size_t heardAtEnd = heard_.frames();
  testing_support::pump(400);
  EXPECT_EQ(heard_.frames(), heardAtEnd) << "the cut-off sound went on";
  // About 0.3 s of tone and 0.5 s of noise are expected, 0.8 s together; both in full would be 3.5
  // s.
  EXPECT_LT(heard_.seconds(), 1.5);
  // The last sound heard is the new effect, to its end.
  const std::vector<std::int16_t> noise = sound_files::readSamples(folder_.path() + "short-source.wav");
  const std::vector<std::int16_t> heard = heard_.samples();
  const std::size_t window = 2048;
  ASSERT_GE(heard.size(), window);
  // Lines up the last 2048 samples heard with the last 2048 of the noise, trying up to 64 samples
  // to either side. Lag 0 means that the noise was heard to its very last sample and nothing came
  // after it.
  const auto tail = align(heard, heard.size() - window, noise, long(noise.size() - window), 64, window);
  EXPECT_EQ(tail.lag, 0);
  EXPECT_GT(tail.correlation, 0.999);
}

// Holds a recipe instead of a path, since the files are built from good ones that exist only once
// the test has its folder. PrintTo gives the test output the name of the case.
struct BrokenFile {
  const char* name;
  friend void PrintTo(const BrokenFile& file, std::ostream* out) { *out << file.name; }
  std::function<QString(const testing_support::ScratchFolder&, const QString& goodWav, const QString& goodMp3,
                        const QString& goodAdpcm)>
      make;
};

QByteArray head(const QString& path, int bytes) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
QByteArray Garbage(int bytes) {
  std::mt19937 random(7);
  QByteArray garbage(bytes, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  return garbage;
}

// The trailing auto&&... swallows the good files a recipe doesn't use. "Missing" returns a path
// without writing to it. The cuts fall inside the format chunk, which starts at byte 12 of a WAV
// file: 24 bytes leave its 8-byte header and only 4 bytes of its contents.
const BrokenFile kBrokenFiles[] = {
    {"Missing", [](const auto& f, auto&&...) { return f.path() + "nothing.wav"; }},
    {"Empty", [](const auto& f, auto&&...) { return f.write("empty.wav", {}); }},
    {"Garbage", [](const auto& f, auto&&...) { return f.write("garbage.wav", Garbage(8192)); }},
    {"WavCutInItsHeader",
     [](const auto& f, const QString& wav, auto&&...) { return f.write("cut.wav", head(wav, 30)); }},
    {"Mp3CutInItsFirstFrame",
     [](const auto& f, const QString&, const QString& mp3, auto&&...) { return f.write("cut.mp3", head(mp3, 200)); }},
    {"AdpcmWavCutInItsFormat", [](const auto& f, const QString&, const QString&,
                                  const QString& adpcm) { return f.write("cut-adpcm.wav", head(adpcm, 24)); }},
    {"AdpcmWavWithAFormatLengthPastTheEnd",
     [](const auto& f, const QString&, const QString&, const QString& adpcm) {
       // Bytes 16 to 19 hold the length of the format chunk, low byte first. They become
       // 0xfffffff0 in a file of 64 bytes; added to the chunk's start at 20 in 32 bits, that would
       // wrap round to 4 and seem to lie inside the file.
       QByteArray bytes = head(adpcm, 64);
       bytes.replace(16, 4, QByteArray("\xf0\xff\xff\xff", 4));
       return f.write("lying-adpcm.wav", bytes);
     }},
};

class BrokenEffectTest : public EffectDeviceTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenEffectTest, PlaysNothingSaysNothingAndTheNextSoundPlays) {
  const QString good = make("good", 0.4, {"sine", "440"}, Format::Pcm16Wav);
  const QString goodMp3 = make("good", 0.4, {"sine", "440"}, Format::CbrMp3);
  // Needs a name of its own: it ends in .wav like the first file and would otherwise overwrite it.
  const QString goodAdpcm = make("good-adpcm", 0.4, {"sine", "440"}, Format::ImaAdpcmWav);
  ASSERT_FALSE(good.isEmpty() || goodMp3.isEmpty() || goodAdpcm.isEmpty());
  const QString broken = GetParam().make(folder_, good, goodMp3, goodAdpcm);
  testing_support::MessageBoxes boxes;
  EffectDevice device;
  playEffect(device, broken);
  // A file that cannot be played must still come to its end, or whoever waits for the effect would
  // wait forever.
  EXPECT_TRUE(waitFor([&] { return device.isFinished(); }, 2000));
  testing_support::pump(300);
  EXPECT_TRUE(device.isFinished());
  EXPECT_EQ(device.position(), 0);
  EXPECT_EQ(device.length(), 0);
  EXPECT_EQ(heard_.frames(), 0u);
  EXPECT_TRUE(boxes.shown().empty());

  // The same device is used again on purpose: a failed file must leave nothing behind that stops
  // the next one.
  expectPlaysToItsEnd(device, good, 0.4);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenEffectTest, ::testing::ValuesIn(kBrokenFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
