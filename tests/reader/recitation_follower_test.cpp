// The recitation's following of the ayas on the reader's model alone, over the tiny part of
// reader_content.h: a player that plays only when the test moves it on, and a clock that
// looks only when the test says so. What the follower decides: when an aya has ended, what
// comes next, which file it prepares and plays, what it tells, when it looks again.
#include "reader/recitation_follower.h"

#include "reader/quran_db_open.h"
#include "reader/surah_names.h"
#include "reader_content.h"

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

using tiny_part::nabaa;
using tiny_part::nas;
using tiny_part::naziat;
using zumirel::platform::SoundTrouble;
using zumirel::reader::ReaderModel;
using zumirel::reader::RecitationFollower;
using zumirel::reader::RecitationProblem;
using State = zumirel::reader::RecitationPlayback::PlayState;

namespace {

// What happened, in order: the player's commands and the follower's signals.
using Events = std::vector<std::string>;

std::string nameOf(const QString& path) { return path.section('/', -1).toStdString(); }

// A player over files that exist only as lengths and troubles; it plays when the test
// moves its position on (playTo), as a real one does at its end of stream.
class FakePlayer : public zumirel::reader::RecitationPlayback {
 public:
  explicit FakePlayer(Events& events) : events_(events) {}

  std::map<std::string, double> lengths;  // by file name; 0 (unknown) otherwise
  std::map<std::string, SoundTrouble> troubles;
  QString missing = "MPEG-1 Layer 3 (MP3) decoder";

  // A file's trouble is found when it is opened, as a real player finds it.
  // The file plays on to `seconds` (to its end and no further, when it has a length).
  void playTo(double seconds) {
    const double length = lengthOf(file_);
    ended_ = length > 0 && seconds >= length;
    position_ = ended_ ? length : seconds;
  }
  // The prepared file cannot be had after all, under another name.
  void forgetPrepared(const QString& instead) { prepared_ = instead; }

  void setFileName(const QString& path) override {
    log("open " + nameOf(path));
    prepared_.clear();
    file_ = path;
    trouble_ = troubleOf(path);
    state_ = path.isEmpty() ? State::Closed : State::Stopped;
    position_ = 0;
    ended_ = false;
  }
  QString fileName() const override { return file_; }
  std::optional<double> currentPosition() const override {
    if (state_ == State::Closed || trouble_ != SoundTrouble::None) return std::nullopt;
    return position_;
  }
  double length() const override { return lengthOf(file_); }
  void setCurrentPosition(double seconds) override {
    log("seek " + std::to_string(std::lround(seconds * 1000)));
    position_ = seconds;
    ended_ = false;
  }
  State playState() const override { return state_ == State::Playing && ended_ ? State::Stopped : state_; }
  void play() override {
    log("play");
    if (state_ == State::Closed) return;
    if (ended_) position_ = 0, ended_ = false;
    state_ = State::Playing;
  }
  void pause() override {
    log("pause");
    if (playState() == State::Playing) state_ = State::Paused;
  }
  void stop() override {
    log("stop");
    prepared_.clear();
    if (state_ == State::Closed) return;
    position_ = 0;
    ended_ = false;
    state_ = State::Stopped;
  }
  bool endOfStream() const override { return ended_; }
  SoundTrouble trouble() const override { return trouble_; }
  QString missingPlugin() const override { return missing; }
  void prepareNext(const QString& path, double seconds) override {
    log("prepare " + nameOf(path) + " at " + std::to_string(std::lround(seconds * 1000)));
    prepared_ = path;
    preparedAt_ = seconds;
  }
  bool playPrepared(const QString& path) override {
    if (prepared_.isEmpty() || prepared_ != path || troubleOf(path) != SoundTrouble::None) return false;
    log("play prepared " + nameOf(path));
    file_ = path;
    trouble_ = SoundTrouble::None;
    prepared_.clear();
    position_ = preparedAt_;
    ended_ = false;
    state_ = State::Playing;
    return true;
  }
  QString preparedFileName() const override { return prepared_; }
  void setEnabled(bool) override {}

 private:
  void log(const std::string& what) { events_.push_back(what); }
  double lengthOf(const QString& path) const {
    const auto it = lengths.find(nameOf(path));
    return it == lengths.end() ? 0 : it->second;
  }
  SoundTrouble troubleOf(const QString& path) const {
    const auto it = troubles.find(nameOf(path));
    return it == troubles.end() ? SoundTrouble::None : it->second;
  }

  Events& events_;
  QString file_;
  SoundTrouble trouble_ = SoundTrouble::None;
  QString prepared_;
  double preparedAt_ = 0;
  double position_ = 0;
  bool ended_ = false;
  State state_ = State::Closed;
};

// A clock that looks when the test says: the follower's last wish stands.
class FakeClock : public zumirel::reader::RecitationClock {
 public:
  void wakeIn(int ms) override { due = ms; }
  void cancel() override { due.reset(); }
  bool isWaking() const override { return due.has_value(); }
  std::optional<int> due;  // milliseconds
};

class RecitationFollowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    write(tiny_part::buildAyas());
  }
  void write(const std::vector<TinyAya>& rows) { tiny_part::writeDatabase(data(), rows, "QLV_5813"); }
  QString data() const { return dir.path() + "/data/"; }

  // The reader's model on aya `aya` of `surah`, followed as the screen follows it.
  void openOn(const QString& surah, int aya) {
    QString why;
    model = ReaderModel(zumirel::reader::openQuranTables(data() + "txt/dbqrn.mdb", "QLV_5813", &why));
    ASSERT_TRUE(model.isOpen()) << qPrintable(why);
    model.ayaCountOf(surah);
    model.moveToAya(surah, aya);
    model.soundFileTaken();
    follower = std::make_unique<RecitationFollower>(model, player, clock, data());
    QObject::connect(follower.get(), &RecitationFollower::pageTurned, [this] { events.push_back("page turned"); });
    QObject::connect(follower.get(), &RecitationFollower::ayaChanged, [this] { events.push_back("aya changed"); });
    QObject::connect(follower.get(), &RecitationFollower::ayaFollowed, [this] { events.push_back("aya followed"); });
    QObject::connect(follower.get(), &RecitationFollower::problem,
                     [this](const RecitationProblem& p) { problems.push_back(p); });
    follower->takeRecitationFile();
  }
  // Recites the current aya and forgets what that did.
  void recite() {
    follower->recite();
    events.clear();
  }
  // The clock's look, when one is due.
  void look() {
    ASSERT_TRUE(clock.due.has_value()) << "no look is due";
    clock.due.reset();
    follower->checkAyaEnd();
  }
  QString current() const { return model.surah() + " " + QString::number(model.aya()); }

  QTemporaryDir dir;
  Events events;
  FakePlayer player{events};
  FakeClock clock;
  ReaderModel model;
  std::unique_ptr<RecitationFollower> follower;
  std::vector<RecitationProblem> problems;
};

TEST_F(RecitationFollowerTest, AReciteOpensTheAyasFileAtItsStartAndWatches) {
  openOn(nabaa(), 2);
  EXPECT_FALSE(follower->isWatching());
  EXPECT_EQ(follower->recitationFile(), data() + "sNd/a.wav");
  follower->recite();
  EXPECT_EQ(events, (Events{"open a.wav", "stop", "seek 450", "play"}));
  EXPECT_EQ(player.playState(), State::Playing);
  EXPECT_TRUE(follower->isWatching());
  ASSERT_TRUE(clock.due.has_value());

  events.clear();
  follower->recite();  // the same file, open and playing: not opened again
  EXPECT_EQ(events, (Events{"stop", "seek 450", "play"}));
}

// Aya 1 of a.wav ends at 0.35 s: it counts as ended from 0.33 s on.
TEST_F(RecitationFollowerTest, TheAyaEndsTwentyMillisecondsBeforeItsEnd) {
  const struct {
    double position;
    bool ended;
  } cases[] = {{0.1, false}, {0.32, false}, {0.3295, false}, {0.3305, true}, {0.35, true}, {0.9, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    openOn(nabaa(), 1);
    recite();
    player.playTo(c.position);
    look();
    EXPECT_EQ(current(), nabaa() + (c.ended ? " 2" : " 1"));
    // Within the file the player is never touched: the next aya is heard without a break.
    EXPECT_EQ(events, (c.ended ? Events{"aya changed", "aya followed"} : Events{}));
    EXPECT_EQ(player.playState(), State::Playing);
    EXPECT_TRUE(follower->isWatching());
    EXPECT_TRUE(clock.due.has_value());
  }
}

// The next look: far from the aya's end it sleeps until 30 ms before the end (less the
// tolerance), at most 250 ms; near the end, and once the file has ended, every 5 ms;
// when nothing plays, every 250 ms.
TEST_F(RecitationFollowerTest, TheNextLookComesShortlyBeforeTheAyasEnd) {
  const struct {
    const char* what;
    double position;  // in a.wav, of 2 s unless it ends
    double length;
    int aya;  // after the look
    int due;
  } cases[] = {
      {"far before the end", 0.13, 2, 1, 170},  // 0.35 - 0.02 - 0.03 - 0.13
      {"longer than the longest sleep", 0.0, 0.0, 1, 250},
      {"long enough to sleep past the fine poll", 0.29, 2, 1, 10},
      {"near the end", 0.295, 2, 1, 5},
      // Then aya 2 has no more sound: the next look soon says so.
      {"the file has just ended with the aya", 0.35, 0.35, 2, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    player.lengths["a.wav"] = c.length;
    openOn(nabaa(), 1);
    recite();
    player.playTo(c.position);
    look();
    EXPECT_EQ(current(), nabaa() + " " + QString::number(c.aya));
    ASSERT_TRUE(clock.due.has_value());
    EXPECT_NEAR(*clock.due, c.due, 1);
  }
  // Nothing moves (the player paused under the follower): now and then.
  openOn(nabaa(), 1);
  recite();
  player.pause();
  look();
  ASSERT_TRUE(clock.due.has_value());
  EXPECT_EQ(*clock.due, 250);
}

TEST_F(RecitationFollowerTest, ThePageTurnsBeforeTheAyaIsDrawn) {
  openOn(nabaa(), 2);  // the last aya of page 582
  recite();
  player.playTo(0.7);
  look();
  EXPECT_EQ(current(), nabaa() + " 3");
  EXPECT_EQ(model.page(), 583);
  EXPECT_EQ(events, (Events{"page turned", "aya changed", "aya followed", "prepare b.wav at 100"}));
}

TEST_F(RecitationFollowerTest, TheNextFileIsPreparedAndPlaysAtOnce) {
  openOn(nabaa(), 3);  // the last aya of a.wav; the next surah is in b.wav
  follower->recite();
  EXPECT_EQ(events, (Events{"open a.wav", "stop", "seek 800", "play", "prepare b.wav at 100"}));
  events.clear();
  player.playTo(1.05);
  look();
  EXPECT_EQ(current(), naziat() + " 1");
  EXPECT_EQ(follower->recitationFile(), data() + "sNd/b.wav");
  EXPECT_EQ(events, (Events{"aya changed", "play prepared b.wav", "aya followed"}));
  EXPECT_EQ(player.fileName(), data() + "sNd/b.wav");
  EXPECT_FALSE(model.soundFileChanged());
  EXPECT_TRUE(follower->isWatching());
}

TEST_F(RecitationFollowerTest, APreparedFileThatCannotBePlayedIsOpenedAfresh) {
  const struct {
    const char* what;
    std::function<void(FakePlayer&)> spoil;
  } cases[] = {
      {"another file is prepared", [](FakePlayer& p) { p.forgetPrepared("elsewhere/b.wav"); }},
      {"none is prepared", [](FakePlayer& p) { p.forgetPrepared(""); }},
      {"the prepared file cannot be played", [](FakePlayer& p) { p.troubles["b.wav"] = SoundTrouble::CannotPlay; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    player.troubles.clear();
    openOn(nabaa(), 3);
    recite();
    c.spoil(player);
    player.playTo(1.05);
    look();
    EXPECT_EQ(current(), naziat() + " 1");
    EXPECT_EQ(events, (Events{"aya changed", "stop", "open b.wav", "seek 100", "play", "aya followed"}));
    EXPECT_EQ(player.fileName(), data() + "sNd/b.wav");
    EXPECT_TRUE(follower->isWatching());
    EXPECT_TRUE(clock.due.has_value());
  }
}

TEST_F(RecitationFollowerTest, TheLastAyaOfTheTableLeadsBackToTheFirst) {
  openOn(nas(), 6);
  recite();
  player.playTo(2.1);  // 0.1 + 5 * 0.35 + 0.25
  look();
  EXPECT_EQ(current(), nabaa() + " 1");
  EXPECT_EQ(events, (Events{"page turned", "aya changed", "play prepared a.wav", "aya followed"}));
}

// A file per aya, as recitation archives have them: each aya ends where its file ends.
TEST_F(RecitationFollowerTest, AnAyaThatEndsWithItsFileWaitsForTheFilesEnd) {
  std::vector<TinyAya> rows = tiny_part::buildAyas();
  for (TinyAya& a : rows) {
    if (a.soura != nabaa()) continue;
    a.sound = QString("%1.wav").arg(a.aya);
    a.start = 0;
    a.end = 0.4;
    player.lengths[nameOf(a.sound)] = 0.4;
  }
  write(rows);
  openOn(nabaa(), 1);
  follower->recite();
  EXPECT_EQ(events, (Events{"open 1.wav", "stop", "seek 0", "play", "prepare 2.wav at 0"}));
  events.clear();
  player.playTo(0.39);  // past the end less the tolerance, but the file is still heard
  look();
  EXPECT_EQ(current(), nabaa() + " 1");
  EXPECT_EQ(events, Events{});
  player.playTo(0.4);  // its last sound
  look();
  EXPECT_EQ(current(), nabaa() + " 2");
  EXPECT_EQ(events, (Events{"aya changed", "play prepared 2.wav", "aya followed", "prepare 3.wav at 0"}));
}

TEST_F(RecitationFollowerTest, AFileCutShortStopsTheFollowingAndIsSaidOncePerFile) {
  player.lengths["a.wav"] = 0.55;  // inside aya 2 (0.45 to 0.7 s)
  player.lengths["b.wav"] = 0.2;   // inside aya 1 of the next surah (0.1 to 0.35 s)
  openOn(nabaa(), 1);
  recite();
  player.playTo(0.35);
  look();
  ASSERT_EQ(current(), nabaa() + " 2");
  player.playTo(0.6);  // the file's end
  look();
  EXPECT_EQ(current(), nabaa() + " 2");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, RecitationProblem::Kind::CutShort);
  EXPECT_EQ(problems[0].file, data() + "sNd/a.wav");
  EXPECT_DOUBLE_EQ(problems[0].endsAt, 0.55);
  EXPECT_DOUBLE_EQ(problems[0].ayaEnd, 0.7);
  EXPECT_FALSE(follower->isWatching());
  EXPECT_FALSE(clock.due.has_value());

  follower->recite();  // the same aya again: the same cut, not said again
  player.playTo(0.6);
  look();
  EXPECT_EQ(problems.size(), 1u);
  EXPECT_FALSE(follower->isWatching());

  model.moveToAya(naziat(), 1);  // another file cut short is said
  follower->takeRecitationFile();
  follower->recite();
  player.playTo(0.3);
  look();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[1].file, data() + "sNd/b.wav");
}

TEST_F(RecitationFollowerTest, AFileThatCannotBeHeardIsSaidOnceAndNotFollowed) {
  const struct {
    const char* what;
    SoundTrouble trouble;
    RecitationProblem::Kind kind;
  } cases[] = {
      {"missing", SoundTrouble::CannotOpen, RecitationProblem::Kind::CannotOpen},
      {"damaged", SoundTrouble::CannotPlay, RecitationProblem::Kind::CannotPlay},
      {"without its decoder", SoundTrouble::NoDecoder, RecitationProblem::Kind::NoDecoder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    problems.clear();
    player.troubles = {{"a.wav", c.trouble}};
    openOn(nabaa(), 1);
    follower->recite();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, c.kind);
    EXPECT_EQ(problems[0].file, data() + "sNd/a.wav");
    EXPECT_EQ(problems[0].missingPlugin, c.trouble == SoundTrouble::NoDecoder ? player.missing : QString());
    EXPECT_FALSE(follower->isWatching());
    EXPECT_FALSE(clock.due.has_value());
    follower->recite();  // still so: not said again on this visit
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(current(), nabaa() + " 1");
  }
  // A missing decoder is said once for all the files it keeps silent.
  problems.clear();
  player.troubles = {{"a.wav", SoundTrouble::NoDecoder}, {"b.wav", SoundTrouble::NoDecoder}};
  openOn(nabaa(), 1);
  follower->recite();
  model.moveToAya(naziat(), 1);
  follower->takeRecitationFile();
  follower->recite();
  EXPECT_EQ(problems.size(), 1u);
}

TEST_F(RecitationFollowerTest, AFileThatIsBackPlaysOnTheNextRecite) {
  player.troubles = {{"a.wav", SoundTrouble::CannotOpen}};
  openOn(nabaa(), 1);
  follower->recite();
  ASSERT_FALSE(follower->isWatching());
  player.troubles.clear();
  events.clear();
  follower->recite();  // opened afresh under the same name
  EXPECT_EQ(events, (Events{"open a.wav", "stop", "seek 100", "play"}));
  EXPECT_TRUE(follower->isWatching());
  player.playTo(0.35);
  look();
  EXPECT_EQ(current(), nabaa() + " 2");
  EXPECT_EQ(problems.size(), 1u);
}

TEST_F(RecitationFollowerTest, PauseResumeAndStop) {
  openOn(nabaa(), 1);
  follower->pauseOrResume();  // before anything was played: nothing
  EXPECT_EQ(events, Events{});
  EXPECT_FALSE(follower->isWatching());
  EXPECT_FALSE(clock.due.has_value());

  recite();
  follower->pauseOrResume();
  EXPECT_EQ(player.playState(), State::Paused);
  EXPECT_FALSE(follower->isWatching());
  EXPECT_FALSE(clock.due.has_value());
  follower->pauseOrResume();
  EXPECT_EQ(player.playState(), State::Playing);
  EXPECT_TRUE(follower->isWatching());
  EXPECT_TRUE(clock.due.has_value());

  events.clear();
  follower->stop();
  EXPECT_EQ(events, Events{"stop"});
  EXPECT_EQ(player.playState(), State::Stopped);
  EXPECT_FALSE(follower->isWatching());
  EXPECT_FALSE(clock.due.has_value());
  player.playTo(0.5);
  follower->checkAyaEnd();  // a look after the stop moves nothing
  EXPECT_EQ(current(), nabaa() + " 1");

  events.clear();
  follower->pauseOrResume();  // after the stop: the player is told to pause, the watch runs
  EXPECT_EQ(events, Events{"pause"});
  EXPECT_TRUE(follower->isWatching());
  follower->pauseOrResume();
  EXPECT_FALSE(follower->isWatching());
}

// The screen may stop the recitation and undo the move while it draws it (a page that
// cannot be shown): the follower then leaves the player alone.
TEST_F(RecitationFollowerTest, AMoveUndoneByTheScreenStopsTheFollowing) {
  openOn(nabaa(), 3);
  recite();
  QObject::connect(follower.get(), &RecitationFollower::ayaChanged, [this] {
    follower->stop();
    model.undoMove();
    follower->takeRecitationFile();
  });
  player.playTo(1.05);
  look();
  EXPECT_EQ(current(), nabaa() + " 3");
  EXPECT_EQ(events, (Events{"aya changed", "stop", "aya followed", "prepare b.wav at 100"}));
  EXPECT_FALSE(follower->isWatching());
  EXPECT_FALSE(clock.due.has_value());
}

}  // namespace
