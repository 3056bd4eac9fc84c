// The reader's recitation when its sound cannot be had: a file missing and put back, a
// file cut short, and GStreamer without its plugins (in a child run of this program, as
// GStreamer reads its plugin path once, when it starts). The follower's rules alone, with
// a player and a clock of the test's, are recitation_follower_test's.
#include "reader_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gst/gst.h>

using zumirel::QuranReader;
using zumirel::skins::indexOf;
using Button = zumirel::skins::ReaderButton;
using State = zumirel::platform::RecitationPlayer::PlayState;

namespace {

// Set in a child run: which plugin set it has, for the test that runs there.
constexpr const char* kChildCase = "ZUMIREL_RECITATION_CHILD";

void clickButton(QuranReader& q, Button button) { q.onSkinButton(indexOf(button)); }

void runUntil(int ms, const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && !done()) testing_support::pump(2);
}

class RecitationTroubleTest : public ReaderTest {
 protected:
  QString soundFile(const QString& name) const { return dir.path() + "data/SND/" + name; }
  // The messages shown so far that name `file`.
  int messagesNaming(const QString& file) const {
    int n = 0;
    for (const auto& m : boxes.shown()) n += m.text.contains(file) ? 1 : 0;
    return n;
  }
  // Runs the event loop until the recitation has had time to say what it has to say.
  static void settle() { testing_support::pump(400); }

  testing_support::MessageBoxes boxes;
};

TEST_F(RecitationTroubleTest, AMissingFileIsNamedOnceAndPlaysAsSoonAsItIsBack) {
  auto q = open();
  clickButton(*q, Button::NextSurah);
  ASSERT_EQ(current(*q), naziat() + " 1");
  const QString b = soundFile("b.wav");
  ASSERT_TRUE(QFile::rename(b, b + ".away"));

  clickButton(*q, Button::Recite);
  settle();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(boxes.shown()[0].text.contains("b.wav (cannot be opened)")) << boxes.shown()[0].text;
  EXPECT_NE(q->recitation.playState(), State::Playing);
  EXPECT_EQ(current(*q), naziat() + " 1");

  clickButton(*q, Button::Recite);  // still missing: not named again on this visit
  settle();
  EXPECT_EQ(boxes.shown().size(), 1u);

  ASSERT_TRUE(QFile::rename(b + ".away", b));
  clickButton(*q, Button::Recite);  // back: this recite plays it
  EXPECT_EQ(q->recitation.playState(), State::Playing);
  runUntil(3000, [&] { return current(*q) == naziat() + " 2"; });
  EXPECT_EQ(current(*q), naziat() + " 2");
  EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(RecitationTroubleTest, AFileMissingOnTheNextVisitIsNamedAgain) {
  ASSERT_TRUE(QFile::remove(soundFile("a.wav")));
  for (int visit = 1; visit <= 2; ++visit) {
    auto q = open();
    clickButton(*q, Button::Recite);
    settle();
    EXPECT_EQ(messagesNaming("a.wav"), visit);
  }
}

struct CutCase {
  const char* name;
  double cutAt;    // seconds into a.wav
  int stopsAtAya;  // of the first surah
};

class RecitationCutTest : public RecitationTroubleTest, public ::testing::WithParamInterface<CutCase> {};

// Aya 1 of a.wav lasts from 0.1 to 0.35 s, aya 2 from 0.45 to 0.7 s, aya 3 to 1.05 s.
TEST_P(RecitationCutTest, AFileCutShortStopsAtTheCutAndSaysSoOnce) {
  const CutCase& c = GetParam();
  ASSERT_FALSE(sound_files::makeSource(soundFile("a.wav"), 22050, c.cutAt, {"sine", "330"}).isEmpty());
  auto q = open();
  clickButton(*q, Button::Recite);
  runUntil(3000, [&] { return !boxes.shown().empty(); });
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(boxes.shown()[0].text.contains("a.wav (cut short")) << boxes.shown()[0].text;
  EXPECT_EQ(current(*q), nabaa() + " " + QString::number(c.stopsAtAya));
  EXPECT_FALSE(q->isWatchingAyaEnd());

  clickButton(*q, Button::Recite);  // the same aya again: the same cut, not named again
  runUntil(1000, [&] { return !q->isWatchingAyaEnd(); });
  settle();
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(current(*q), nabaa() + " " + QString::number(c.stopsAtAya));
}

INSTANTIATE_TEST_SUITE_P(Cuts, RecitationCutTest,
                         ::testing::Values(CutCase{"InsideTheFirstAya", 0.2, 1},
                                           CutCase{"InsideTheSecondAya", 0.55, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// GStreamer with only some of its plugins: a plugin folder of links to the system's.
struct PluginCase {
  const char* name;
  std::vector<const char*> plugins;
  bool follows;  // the markers follow the recitation, with no message
};

void PrintTo(const PluginCase& c, std::ostream* out) { *out << c.name; }

const PluginCase kPluginCases[] = {
    {"NoPlugins", {}, false},
    {"NoDecoders", {"coreelements", "playback", "typefindfunctions", "audioconvert", "audioresample", "volume"}, false},
    {"DecodersButNoOutput",
     {"coreelements", "playback", "typefindfunctions", "audioconvert", "audioresample", "volume", "audioparsers",
      "mpg123"},
     true},
    // libav's decoder gives 32-bit float samples, which only audioconvert could change.
    {"DecodersButNoConverterNorOutput",
     {"coreelements", "playback", "typefindfunctions", "audioparsers", "libav"},
     true},
};

// The file of a plugin of the system's GStreamer.
QString pluginFile(const char* name) {
  gst_init(nullptr, nullptr);
  GstPlugin* plugin = gst_registry_find_plugin(gst_registry_get(), name);
  if (plugin == nullptr) return {};
  const QString file = QString::fromUtf8(gst_plugin_get_filename(plugin));
  gst_object_unref(plugin);
  return file;
}

class RecitationPluginTest : public RecitationTroubleTest, public ::testing::WithParamInterface<PluginCase> {
 protected:
  // The recitation in MP3, as on the CD.
  void writeMp3Sounds() {
    for (TinyAya& a : ayas) a.sound.replace(".wav", ".mp3");
    writeDatabase(ayas, "QLV_5813");
    for (const char* name : {"a", "b", "c"}) {
      const QString wav = soundFile(QString(name) + ".wav");
      ASSERT_FALSE(sound_files::encode(wav, sound_files::Format::CbrMp3, soundFile(QString(name) + ".mp3")).isEmpty());
    }
  }
};

// Runs in the child: the case named by kChildCase, with the plugins its parent gave it.
TEST_P(RecitationPluginTest, InChild) {
  const PluginCase& c = GetParam();
  if (qgetenv(kChildCase) != c.name) GTEST_SKIP() << "runs in a child of RecitationPluginTest.WithOnlySomePlugins";
  writeMp3Sounds();
  zumirel::platform::setNullAudioOutput(false);  // the output the machine has
  auto q = open();
  clickButton(*q, Button::Recite);
  if (c.follows) {
    runUntil(5000, [&] { return current(*q) == nabaa() + " 3"; });
    EXPECT_EQ(current(*q), nabaa() + " 3");
    EXPECT_EQ(q->model().page(), 583);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
  } else {
    runUntil(3000, [&] { return !boxes.shown().empty(); });
    ASSERT_EQ(boxes.shown().size(), 1u);
    const QString text = boxes.shown()[0].text;
    EXPECT_TRUE(text.contains("GStreamer has no MPEG-1 Layer 3 (MP3) decoder")) << text;
    EXPECT_TRUE(text.contains("a.mp3")) << text;
    EXPECT_EQ(current(*q), nabaa() + " 1");
    clickButton(*q, Button::NextSurah);  // another file of the same kind: said once
    clickButton(*q, Button::Recite);
    settle();
    EXPECT_EQ(boxes.shown().size(), 1u);
  }
  zumirel::platform::setNullAudioOutput(true);
}

// Runs InChild for the case in a child of this program, whose GStreamer sees only the
// case's plugins, and reads its verdict.
TEST_P(RecitationPluginTest, WithOnlySomePlugins) {
  const PluginCase& c = GetParam();
  if (qEnvironmentVariableIsSet(kChildCase)) GTEST_SKIP() << "the parent's part";
  const QString plugins = dir.makeFolder("plugins");
  for (const char* name : c.plugins) {
    const QString file = pluginFile(name);
    ASSERT_FALSE(file.isEmpty()) << "the system has no GStreamer plugin " << name;
    ASSERT_TRUE(QFile::link(file, plugins + "/" + QFileInfo(file).fileName()));
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* var : {"GST_PLUGIN_PATH", "GST_PLUGIN_SYSTEM_PATH"}) env.remove(var);
  env.insert("GST_PLUGIN_PATH_1_0", plugins);
  env.insert("GST_PLUGIN_SYSTEM_PATH_1_0", plugins);
  env.insert("GST_REGISTRY_1_0", dir.path() + "registry.bin");
  env.insert(kChildCase, c.name);
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QString("--gtest_filter=Plugins/RecitationPluginTest.InChild/%1").arg(c.name)});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(child.exitCode(), 0) << output;
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output;
  EXPECT_FALSE(output.contains("SKIPPED")) << output;
}

INSTANTIATE_TEST_SUITE_P(Plugins, RecitationPluginTest, ::testing::ValuesIn(kPluginCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
