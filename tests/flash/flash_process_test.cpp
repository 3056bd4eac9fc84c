// The Flash games through the player program (zumirel-flash), as learn runs them: the
// player starts while the games menu is open, plays the chosen game in its own process,
// ends when the child leaves, and a player that crashes, loses its renderer or hangs brings
// the games menu back with a message, after which the next game plays.
#include "platform/flash_process.h"

#include "../shell/shell_fixture.h"
#include "games/games_menu.h"
#include "shell/main_menu.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <signal.h>

#include <functional>

using zumirel::GamesMenu;
using zumirel::GamesMenuEntry;
using zumirel::MainMenu;
using zumirel::platform::FlashPlayerProcess;
using zumirel::skins::indexOf;

namespace {

// Runs the event loop until `done` or the ceiling (a bound against hanging, not a speed test).
bool waitFor(const std::function<bool()>& done, int ceilingMs = 30000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ceilingMs) testing_support::pump(20);
  return done();
}

bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

// The processes below `pid` (the web engine's), each with its command line.
void descendants(qint64 pid, std::vector<std::pair<qint64, QByteArray>>& out) {
  for (const QString& task :
       QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
    if (!children.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& child : children.readAll().split(' ')) {
      const qint64 c = child.trimmed().toLongLong();
      if (c <= 0) continue;
      QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(c));
      cmdline.open(QIODevice::ReadOnly);
      out.emplace_back(c, cmdline.readAll().replace('\0', ' '));
      descendants(c, out);
    }
  }
}

// The engine's renderer: forked by the zygote (so it keeps the zygote's command line), a
// grandchild of the player.
qint64 rendererOf(qint64 player) {
  std::vector<std::pair<qint64, QByteArray>> all;
  descendants(player, all);
  for (const auto& [zygote, cmdline] : all) {
    std::vector<std::pair<qint64, QByteArray>> below;
    descendants(zygote, below);
    if (!below.empty()) return below.front().first;
  }
  return 0;
}

bool mapsWebEngine(qint64 pid) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngine");
}

const char* const kStoppedText = "توقفت اللعبة عن العمل!";

}  // namespace

class FlashProcessTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    writeSkin(zumirel::skins::kMainMenu.folder,
              std::vector<QSize>(zumirel::skins::kMainMenu.buttonCount, QSize(60, 40)));
    for (int game = 1; game <= 3; ++game) {
      QFile movie(testing_support::binDir() + QString("/data/games/%1.swf").arg(game));
      ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
      dir.write(QString("data/games/%1.swf").arg(game), movie.readAll());
    }
    FlashPlayerProcess::setProgram(testing_support::binDir() + "/zumirel-flash");
    menu = new MainMenu(shell, folders);
    zumirel::showScreen(menu);
    testing_support::pump();
    // The games menu runs modally: one left open where a step failed would hold the test
    // for ever. Past the ceiling every open one is closed and the test fails.
    started.start();
    QObject::connect(&watchdog, &QTimer::timeout, [this] {
      if (started.elapsed() < kTestCeilingMs) return;
      for (GamesMenu* open : screensOf<GamesMenu>()) {
        ADD_FAILURE() << "a games menu was still open after " << kTestCeilingMs << " ms; closed";
        open->onClose();
      }
    });
    watchdog.start(500);
  }
  void TearDown() override {
    watchdog.stop();
    FlashPlayerProcess::setAnswerTime(0);
    for (FlashPlayerProcess* p : qApp->findChildren<FlashPlayerProcess*>()) delete p;
    FlashPlayerProcess::setProgram({});
    ShellTest::TearDown();
  }
  // The players learn runs now.
  static std::vector<FlashPlayerProcess*> players() {
    std::vector<FlashPlayerProcess*> found;
    for (FlashPlayerProcess* p : qApp->findChildren<FlashPlayerProcess*>())
      if (p->state() != FlashPlayerProcess::State::Ended) found.push_back(p);
    return found;
  }
  static FlashPlayerProcess* playing() {
    for (FlashPlayerProcess* p : players())
      if (p->state() == FlashPlayerProcess::State::Playing) return p;
    return nullptr;
  }
  bool menuShown() const { return zumirel::platform::stageOf(menu) && zumirel::platform::stageOf(menu)->isVisible(); }

  // Opens the games menu; `inMenu` runs while it is open (the waiting player started). A
  // menu that `inMenu` leaves open (a step of it failed) is closed.
  void openGamesMenu(std::function<void(GamesMenu&)> inMenu) {
    QTimer::singleShot(0, [this, inMenu] {
      auto subs = screensOf<GamesMenu>();
      EXPECT_EQ(subs.size(), 1u);
      if (subs.empty()) return;
      inMenu(*subs[0]);
      for (GamesMenu* open : screensOf<GamesMenu>()) open->onClose();
    });
    GamesMenu::showOver(*menu, games);
  }
  // Chooses Flash game `game` (1 to 3) in the open games menu.
  static void choose(GamesMenu& sub, int game) { sub.onSkinButton(indexOf(GamesMenuEntry::TargetsGame) + game - 1); }
  // Plays `game` from the games menu to its first frame; the player that plays it.
  FlashPlayerProcess* playToFirstFrame(int game) {
    openGamesMenu([game](GamesMenu& sub) { choose(sub, game); });
    FlashPlayerProcess* p = playing();
    if (!p) return nullptr;
    bool drawn = false;
    QObject::connect(p, &FlashPlayerProcess::firstFrame, [&drawn] { drawn = true; });
    if (!waitFor([&] { return drawn || !playing(); })) return nullptr;
    return drawn ? p : nullptr;
  }

  static constexpr int kTestCeilingMs = 120000;
  MainMenu* menu = nullptr;
  QElapsedTimer started;
  QTimer watchdog;
};

TEST_F(FlashProcessTest, TheGamesMenuStartsAPlayerThatEndsWhenNoGameIsChosen) {
  qint64 waiting = 0;
  bool ready = false;
  openGamesMenu([&](GamesMenu& sub) {
    ASSERT_EQ(players().size(), 1u);
    FlashPlayerProcess* p = players()[0];
    waiting = p->processId();
    QObject::connect(p, &FlashPlayerProcess::ready, [&ready] { ready = true; });
    EXPECT_TRUE(waitFor([&] { return ready; }));  // its page loaded and Ruffle started, hidden
    EXPECT_TRUE(alive(waiting));
    sub.onClose();
  });
  EXPECT_TRUE(waitFor([&] { return !alive(waiting); }));
  EXPECT_TRUE(players().empty());
  EXPECT_TRUE(menuShown());
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(FlashProcessTest, EachGamePlaysInThePlayerAndLeavingEndsIt) {
  for (int game : {1, 2, 3}) {
    SCOPED_TRACE(game);
    FlashPlayerProcess* p = playToFirstFrame(game);
    ASSERT_NE(p, nullptr);
    const qint64 pid = p->processId();
    std::vector<std::pair<qint64, QByteArray>> engine;
    descendants(pid, engine);
    EXPECT_TRUE(alive(pid));
    EXPECT_TRUE(mapsWebEngine(pid));
    EXPECT_FALSE(mapsWebEngine(QCoreApplication::applicationPid()));  // learn never loads it
    EXPECT_FALSE(menuShown());                                        // the games window is over it
    EXPECT_EQ(games.flashGame, game);
    p->leave();  // as the back button does
    EXPECT_TRUE(waitFor([&] { return menuShown(); }));
    EXPECT_TRUE(waitFor([&] { return !alive(pid); }));
    for (const auto& [child, cmdline] : engine) EXPECT_TRUE(waitFor([&] { return !alive(child); })) << cmdline.data();
    EXPECT_TRUE(boxes.shown().empty());
  }
}

// How a player can stop while a game plays.
struct Stop {
  const char* name;
  std::function<void(FlashPlayerProcess&)> stop;
  bool hangs;
};

TEST_F(FlashProcessTest, AStoppedPlayerBringsTheGamesMenuBackWithAMessageAndTheNextGamePlays) {
  const Stop stops[] = {
      {"player killed", [](FlashPlayerProcess& p) { ::kill(pid_t(p.processId()), SIGKILL); }, false},
      {"renderer killed",
       [](FlashPlayerProcess& p) {
         const qint64 renderer = rendererOf(p.processId());
         ASSERT_GT(renderer, 0);
         ::kill(pid_t(renderer), SIGKILL);
       },
       false},
      {"player hangs", [](FlashPlayerProcess& p) { ::kill(pid_t(p.processId()), SIGSTOP); }, true},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.name);
    boxes.clear();
    FlashPlayerProcess* p = playToFirstFrame(1);
    ASSERT_NE(p, nullptr);
    // Shortened only now: a loaded machine may take longer to start the player.
    FlashPlayerProcess::setAnswerTime(s.hangs ? 1500 : 0);
    // The next player has the usual time again.
    QObject::connect(p, &FlashPlayerProcess::stopped, [] { FlashPlayerProcess::setAnswerTime(0); });
    const qint64 pid = p->processId();
    // The message is answered, then the games menu is open again: the next game is chosen
    // in it.
    bool menuAgain = false;
    QTimer poll;  // looks for the games menu while it runs modally
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto subs = screensOf<GamesMenu>();
      if (subs.empty() || menuAgain) return;
      menuAgain = true;
      choose(*subs[0], 2);
    });
    poll.start(20);
    s.stop(*p);
    ASSERT_TRUE(waitFor([&] { return menuAgain; }));
    poll.stop();
    EXPECT_TRUE(waitFor([&] { return !alive(pid); }));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QString::fromUtf8(kStoppedText))) << boxes.shown()[0].text;
    EXPECT_EQ(boxes.shown()[0].title, QString::fromUtf8("الألعاب"));
    // The next game plays in a fresh player.
    FlashPlayerProcess* next = playing();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->processId(), pid);
    bool drawn = false;
    QObject::connect(next, &FlashPlayerProcess::firstFrame, [&drawn] { drawn = true; });
    EXPECT_TRUE(waitFor([&] { return drawn; }));
    EXPECT_EQ(games.flashGame, 2);
    next->leave();
    EXPECT_TRUE(waitFor([&] { return menuShown() && players().empty(); }));
  }
}

TEST_F(FlashProcessTest, ThePlayerPlaysOnlyMoviesOfTheGamesFolder) {
  const QString outside = dir.write("elsewhere/1.swf", QByteArray("FWS"));
  const QString cases[] = {outside, folders.data + "games/../../elsewhere/1.swf", folders.data + "games/none.swf",
                           folders.data + "games", "relative/games/1.swf"};
  for (const QString& movie : cases) {
    SCOPED_TRACE(movie.toStdString());
    FlashPlayerProcess p(folders.data + "games");
    bool shown = false, stopped = false;
    QString why;
    QObject::connect(&p, &FlashPlayerProcess::shown, [&shown] { shown = true; });
    QObject::connect(&p, &FlashPlayerProcess::stopped, [&](const QString& text) {
      stopped = true;
      why = text;
    });
    ASSERT_TRUE(p.start());
    p.play(movie);
    EXPECT_TRUE(waitFor([&] { return stopped; }));
    EXPECT_TRUE(why.startsWith("not a movie of the games folder")) << why.toStdString();  // refused, not hung
    EXPECT_FALSE(shown);
  }
}

TEST(FlashLines, SplitsTheStreamIntoLinesAndDropsOverLongOnesWhole) {
  using zumirel::platform::FlashLines;
  using zumirel::platform::kFlashLineMax;
  const QByteArray longest(kFlashLineMax, 'a'), tooLong(kFlashLineMax + 1, 'b');
  struct Case {
    const char* name;
    std::vector<QByteArray> chunks;
    std::vector<QByteArray> lines;
  };
  const Case cases[] = {
      {"lines in one piece", {"ready\nshown\n"}, {"ready", "shown"}},
      {"a line in pieces", {"fir", "st-fr", "ame\npo", "ng\n"}, {"first-frame", "pong"}},
      {"an empty line", {"\n\nleft\n"}, {"", "", "left"}},
      {"no line end yet", {"ready"}, {}},
      {"the longest line kept", {longest + "\n"}, {longest}},
      {"one byte more: dropped, the next kept", {tooLong + "\nleft\n"}, {"left"}},
      {"an over-long line in pieces", {tooLong.left(100), tooLong.mid(100), tooLong, "\npong\n"}, {"pong"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlashLines lines;
    std::vector<QByteArray> got;
    for (const QByteArray& chunk : c.chunks)
      for (const QByteArray& line : lines.take(chunk)) got.push_back(line);
    EXPECT_EQ(got, c.lines);
  }
}
