// The voice chooser as a parent uses it: a click on the reader's voice name opens it over
// the reader, a click on a voice there switches to it, a click on a voice to fetch runs the
// recitation command (here a stand-in script) with its progress shown, and can be
// cancelled.
#include "reader/voice_chooser.h"

#include "loopback_http.h"
#include "reader/surah_names.h"
#include "reader/user_voices.h"
#include "reader_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>

#include <set>

using zumirel::QuranReader;
using zumirel::VoiceChooser;
using zumirel::platform::Stage;

namespace {

// A click on `control` where it stands on the screen, after scrolling its list to it, as
// a person would.
void clickOn(QWidget& control) {
  for (QWidget* up = control.parentWidget(); up; up = up->parentWidget())
    if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->ensureWidgetVisible(&control);
  testing_support::pump();
  Stage* stage = zumirel::platform::stageOf(control.window());
  ASSERT_NE(stage, nullptr);
  const QPointF design = control.mapTo(control.window(), QPointF(control.rect().center()));
  const QPoint at = stage->viewport()->mapTo(stage, stage->mapFromScene(design));
  QTest::mouseClick(stage->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  testing_support::pump();
}

bool waitFor(int ms, const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && !done()) testing_support::pump(5);
  return done();
}

}  // namespace

class VoiceChooserTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"}) saved.emplace_back(name, qgetenv(name));
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "share").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "config").toLocal8Bit());
    voices = zumirel::reader::userVoicesFolder();
    ASSERT_EQ(voices, home.path() + "share/zumirel/voices/");
    zumirel::reader::setChosenVoiceId({});
  }
  void TearDown() override {
    zumirel::reader::setChosenVoiceId({});
    ReaderTest::TearDown();
    for (const auto& [name, value] : saved) qputenv(name, value);
  }

  // An installed voice of the user's whose files are tones of the test's sounds.
  void installVoice(const QString& id, const QString& name) {
    QByteArray table;
    QDir().mkpath(voices + id);
    for (const TinyAya& a : ayas) {
      const int surah = 78 + zumirel::reader::surahIndex(a.soura);
      const QString file = zumirel::reader::ayaFileName(surah, a.aya);
      ASSERT_FALSE(sound_files::makeSource(voices + id + "/" + file, 22050, 0.3, {"sine", "440"}).isEmpty());
      table += file.toLatin1() + "\t0.3\n";
    }
    home.write("share/zumirel/voices/" + id + "/voice_name.txt", name.toUtf8());
    home.write("share/zumirel/voices/" + id + "/timing.tsv", table);
  }

  QuranReader* openOnStage() {
    auto* q = new QuranReader(shell, folders);
    auto* stage = new Stage(q, Stage::Mode::FullScreen);
    stage->present();
    QApplication::setActiveWindow(stage);
    testing_support::pump(20);
    return q;
  }

  VoiceChooser* openChooser(QuranReader& q) {
    clickOn(*q.voiceChooserArea);
    const auto open = screensOf<VoiceChooser>();
    return open.empty() ? nullptr : open.back();
  }

  static QAbstractButton* rowOf(VoiceChooser& c, const QString& id, bool installed) {
    for (const VoiceChooser::Row& row : c.rows())
      if (row.id == id && row.installed == installed) return row.button;
    return nullptr;
  }

  testing_support::ScratchFolder home;
  QString voices;
  std::vector<std::pair<const char*, QByteArray>> saved;
};

TEST_F(VoiceChooserTest, AClickSwitchesBetweenInstalledVoices) {
  installVoice("husary", QString::fromUtf8("الحصري"));
  installVoice("minshawy", QString::fromUtf8("المنشاوي"));
  QuranReader* q = openOnStage();
  ASSERT_TRUE(q->loadedOk());
  const QString ownName = q->voiceNameLabel->text();
  VoiceChooser* c = openChooser(*q);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->window()->windowTitle(), QString::fromUtf8("القارئ"));
  ASSERT_EQ(c->rows().size(), 3u + 4u);  // the content's own, two installed, four to fetch
  EXPECT_TRUE(rowOf(*c, "", true)->text().startsWith(QString::fromUtf8("◉")));  // in use

  clickOn(*rowOf(*c, "minshawy", true));
  EXPECT_TRUE(screensOf<VoiceChooser>().empty());
  EXPECT_EQ(q->voiceNameLabel->text(), QString::fromUtf8("المنشاوي"));
  EXPECT_EQ(q->recitationFile(), voices + "minshawy/078001.mp3");
  EXPECT_EQ(zumirel::reader::chosenVoiceId(), QString("minshawy"));
  q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Recite));
  EXPECT_EQ(q->recitation.fileName(), voices + "minshawy/078001.mp3");
  EXPECT_EQ(q->recitation.playState(), zumirel::platform::RecitationPlayer::PlayState::Playing);

  c = openChooser(*q);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(rowOf(*c, "minshawy", true)->text().startsWith(QString::fromUtf8("◉")));
  clickOn(*rowOf(*c, "husary", true));
  EXPECT_EQ(q->recitation.playState(), zumirel::platform::RecitationPlayer::PlayState::Stopped);
  // The aya the recitation had reached (a slow build may have gone on to the next), now
  // in the voice chosen.
  const QString reached =
      zumirel::reader::ayaFileName(78 + zumirel::reader::surahIndex(q->model().surah()), q->model().aya());
  EXPECT_EQ(q->recitationFile(), voices + "husary/" + reached);

  c = openChooser(*q);
  ASSERT_NE(c, nullptr);
  clickOn(*rowOf(*c, "", true));  // the content's own voice again
  EXPECT_EQ(q->voiceNameLabel->text(), ownName);
  EXPECT_TRUE(q->recitationFile().endsWith("/a.wav")) << q->recitationFile();
  EXPECT_EQ(zumirel::reader::chosenVoiceId(), QString());

  // The choice is kept: a reader opened later recites with the voice chosen last.
  c = openChooser(*q);
  clickOn(*rowOf(*c, "husary", true));
  QuranReader again(shell, folders);
  EXPECT_EQ(again.voiceNameLabel->text(), QString::fromUtf8("الحصري"));
}

// A stand-in for the recitation command: it reports progress as the command does, then
// installs a voice of one file (a URL with "slow" in it reports for ever; with "fail",
// it fails as a missing file does).
class VoiceFetchTest : public VoiceChooserTest {
 protected:
  void SetUp() override {
    VoiceChooserTest::SetUp();
    const QString tone = sound_files::makeSource(home.path() + "tone.wav", 22050, 0.3, {"sine", "500"});
    ASSERT_FALSE(tone.isEmpty());
    command = home.write("recitation-command", QString(R"SH(#!/bin/bash
url=$2; id=; name=
while [ $# -gt 0 ]; do case $1 in --user) id=$2; shift;; --name) name=$2; shift;; esac; shift; done
for i in 1 2 3 4; do echo "progress fetch $i 5 $((i * 1200000)) 6000000 $((5 - i))"; sleep 0.05; done
case $url in
  *slow*) while true; do echo "progress fetch 4 5 4800000 6000000 30"; sleep 0.05; done;;
  *fail*) echo "078002.mp3: the server does not have it (404)" >&2; exit 1;;
esac
echo "progress check 5 5 6000000 6000000 0"
dir=$XDG_DATA_HOME/zumirel/voices/$id
mkdir -p "$dir" && cp %1 "$dir/078001.mp3" && printf '078001.mp3\t0.3\n' >"$dir/timing.tsv" &&
  printf '%s\n' "$name" >"$dir/voice_name.txt"
)SH")
                                                   .arg(tone)
                                                   .toUtf8());
    QFile(command).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    home.write("config/zumirel/voices.tsv", QString::fromUtf8("good\tصوت للتجربة\thttp://127.0.0.1:9/good/\t64\n"
                                                              "slow\tصوت بطيء\thttp://127.0.0.1:9/slow/\t64\n"
                                                              "fail\tصوت ناقص\thttp://127.0.0.1:9/fail/\t64\n")
                                                .toUtf8());
  }
  QString command;
};

TEST_F(VoiceFetchTest, AVoiceFetchedShowsItsProgressAndIsThenRecitedWith) {
  QuranReader* q = openOnStage();
  ASSERT_TRUE(q->loadedOk());
  q->recitationCommand = command;
  VoiceChooser* c = openChooser(*q);
  ASSERT_NE(c, nullptr);
  QAbstractButton* good = rowOf(*c, "good", false);
  ASSERT_NE(good, nullptr);
  clickOn(*good);
  std::set<int> seen;
  QStringList texts;
  QPointer<VoiceChooser> open = c;
  if (!qEnvironmentVariableIsEmpty("ZUMIREL_SHOTS")) {  // a picture of the fetch under way
    waitFor(2000, [&] { return !open || c->progressText->text().contains(QString::fromUtf8("ميغابايت")); });
    if (open) zumirel::platform::stageOf(c)->grab().save(qEnvironmentVariable("ZUMIREL_SHOTS") + "/chooser_fetch.png");
  }
  ASSERT_TRUE(waitFor(10000, [&] {
    if (!open) return true;
    seen.insert(c->progressBar->value());
    texts << c->progressText->text();
    EXPECT_TRUE(c->cancelButton->isVisible());
    EXPECT_FALSE(rowOf(*c, "husary", false) && rowOf(*c, "husary", false)->isEnabled());
    return false;
  }));
  EXPECT_GE(seen.size(), 2u);  // the bar moved
  EXPECT_TRUE(texts.join('|').contains(QString::fromUtf8("4.8 من 6.0 ميغابايت"))) << texts.join('|');
  EXPECT_EQ(q->voiceNameLabel->text(), QString::fromUtf8("صوت للتجربة"));
  EXPECT_EQ(q->recitationFile(), voices + "good/078001.mp3");
  EXPECT_EQ(zumirel::reader::chosenVoiceId(), QString("good"));
}

TEST_F(VoiceFetchTest, AFetchCanBeCancelledAndAFailureIsSaid) {
  QuranReader* q = openOnStage();
  ASSERT_TRUE(q->loadedOk());
  q->recitationCommand = command;
  const QString ownName = q->voiceNameLabel->text();
  VoiceChooser* c = openChooser(*q);
  ASSERT_NE(c, nullptr);
  clickOn(*rowOf(*c, "slow", false));
  ASSERT_TRUE(waitFor(10000, [&] { return c->progressText->text().contains(QString::fromUtf8("بقي أقل من دقيقة")); }));
  EXPECT_TRUE(c->install().isRunning());
  clickOn(*c->cancelButton);
  ASSERT_TRUE(waitFor(5000, [&] { return !c->install().isRunning(); }));
  EXPECT_TRUE(c->progressText->text().contains(QString::fromUtf8("أُلغي"))) << c->progressText->text();
  EXPECT_TRUE(rowOf(*c, "slow", false)->isEnabled());
  EXPECT_FALSE(c->cancelButton->isVisible());
  EXPECT_FALSE(QFileInfo::exists(voices + "slow"));

  clickOn(*rowOf(*c, "fail", false));
  ASSERT_TRUE(waitFor(10000, [&] { return !c->install().isRunning() && c->progressText->text().contains("404"); }))
      << c->progressText->text();
  EXPECT_TRUE(c->progressText->text().startsWith(QString::fromUtf8("تعذّر تنزيل الصوت"))) << c->progressText->text();
  EXPECT_EQ(screensOf<VoiceChooser>().size(), 1u);  // still open: the parent can choose again
  EXPECT_EQ(q->voiceNameLabel->text(), ownName);
  EXPECT_EQ(zumirel::reader::chosenVoiceId(), QString());
}

// The whole way, as a parent takes it: the voice chooser runs the real recitation command,
// which fetches the voice from a web folder (a server on the loopback), checks and installs
// it; the reader then recites with it.
TEST_F(VoiceChooserTest, AVoiceFetchedFromAWebFolderIsInstalledAndRecitedWith) {
  testing_support::LoopbackHttp server;
  QDir().mkpath(home.path() + "tones");
  for (const TinyAya& a : ayas) {
    const QString file = zumirel::reader::ayaFileName(78 + zumirel::reader::surahIndex(a.soura), a.aya);
    const QString tone = sound_files::makeSource(home.path() + "tones/" + file, 22050, 0.4, {"sine", "550"});
    ASSERT_FALSE(tone.isEmpty());
    QFile f(tone);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    server.serve("/voice/" + file, f.readAll());
  }
  home.write("config/zumirel/voices.tsv",
             (QString::fromUtf8("net\tصوت من الشبكة\t") + server.url("/voice/").toString() + "\t32\n").toUtf8());
  QuranReader* q = openOnStage();
  ASSERT_TRUE(q->loadedOk());
  q->recitationCommand = testing_support::binDir() + "/zumirel-recitation";
  VoiceChooser* c = openChooser(*q);
  ASSERT_NE(c, nullptr);
  QAbstractButton* net = rowOf(*c, "net", false);
  ASSERT_NE(net, nullptr);
  clickOn(*net);
  QPointer<VoiceChooser> open = c;
  QString lastText;
  ASSERT_TRUE(waitFor(120000, [&] {
    if (open) lastText = c->progressText->text();
    return !open || !c->install().isRunning();
  }));
  EXPECT_FALSE(open) << lastText;  // installed: the chooser closed
  EXPECT_EQ(q->voiceNameLabel->text(), QString::fromUtf8("صوت من الشبكة"));
  EXPECT_EQ(q->recitationFile(), voices + "net/078001.mp3");
  EXPECT_EQ(server.requestsFor("/voice/078001.mp3").size(), 1);
  q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Recite));
  EXPECT_EQ(q->recitation.fileName(), voices + "net/078001.mp3");
}
