/*
 * Opens the games menu over a real main menu and follows its entries to the puzzle, the shadow
 * game and the Flash games, then checks that the main menu comes back. The fixture writes the
 * skins and movies into a scratch folder and puts a recording player in place of the Flash engine,
 * so a test sees which movie was set and how often it was played. Work on the open menu is queued
 * before the menu is shown and runs once events are handled. After a window closes, the tests pump
 * events before they look at what is left.
 */
#include "games/games_menu.h"

#include "../shell/shell_fixture.h"
#include "games/flash_game_window.h"
#include "games/puzzle_screen.h"
#include "games/shadow_game.h"
#include "shell/main_menu.h"

#include <QFile>
#include <QScreen>
#include <QTest>
#include <QTimer>

using zumirel::FlashGameWindow;
using zumirel::GamesMenu;
using zumirel::GamesMenuEntry;
using zumirel::MainMenu;
using zumirel::skins::indexOf;

namespace {

// A player that records what it was asked.
struct RecordingPlayer : zumirel::platform::FlashPlayer {
  // The view belongs to its Qt parent; the player only points to it and does not delete it.
  explicit RecordingPlayer(QWidget* parent) : view(new QWidget(parent)) {}
  QWidget* widget() override { return view; }
  void setMovie(const QString& path) override { movie_ = path; }
  QString movie() const override { return movie_; }
  void play() override { ++plays; }
  QStringList refusedRequests() const override { return {}; }
  QWidget* view;
  QString movie_;
  int plays = 0;
};

QByteArray contentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Returns nothing because ASSERT_TRUE needs a void function. A failed open is recorded as a
// failure but ends only this helper, not the test that called it.
void rewrite(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

}  // namespace

class GamesMenuTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    writeSkin(zumirel::skins::kMainMenu.folder,
              std::vector<QSize>(zumirel::skins::kMainMenu.buttonCount, QSize(60, 40)));
    // The puzzle and the shadow game need skins as well, since two of the tests open them from the
    // menu.
    writeSkin(zumirel::skins::kPuzzle.folder, std::vector<QSize>(zumirel::skins::kPuzzle.buttonCount, QSize(40, 40)));
    writeSkin(zumirel::skins::kShadowGame.folder,
              std::vector<QSize>(zumirel::skins::kShadowGame.buttonCount, QSize(40, 40)));
    zumirel::platform::setFlashPlayerFactory([](QWidget* parent) { return std::make_unique<RecordingPlayer>(parent); });
    // Real movies are copied, because a file that is no good movie is refused before a player
    // starts. The tests can spoil these copies and leave the originals as they are.
    for (int game = 1; game <= 3; ++game) {
      QFile movie(testing_support::binDir() + QString("/data/games/%1.swf").arg(game));
      ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
      dir.write(QString("data/games/%1.swf").arg(game), movie.readAll());
    }
    menu = new MainMenu(shell, folders);
    zumirel::showScreen(menu);
    testing_support::pump();
  }
  void TearDown() override {
    // Game windows left over from a failed test go first, while the fixture's other objects still
    // exist. topLevelWidgets gives a list of its own, so deleting during the loop does not disturb
    // it.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* g = qobject_cast<FlashGameWindow*>(w)) delete g;
    zumirel::platform::setFlashPlayerFactory({});
    ShellTest::TearDown();
  }
  // Opens the games menu over the main menu and runs `inMenu` while it is open.
  void openGamesMenu(std::function<void(GamesMenu&)> inMenu) {
    // Queued before showOver, so it runs as soon as events are handled, be it inside that call or
    // in the pump after it. `inMenu` has to close the menu or choose an entry itself; nothing here
    // does it afterwards. The assertion leaves only the lambda, not the test.
    QTimer::singleShot(0, [this, inMenu] {
      auto subs = screensOf<GamesMenu>();
      ASSERT_EQ(subs.size(), 1u);
      inMenu(*subs[0]);
    });
    GamesMenu::showOver(*menu, games);
    testing_support::pump();
  }
  static FlashGameWindow* player() {
    // Only a visible window counts: one that is closed but not yet deleted is passed over, and
    // null means that no game is open.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* g = qobject_cast<FlashGameWindow*>(w); g && g->isVisible()) return g;
    return nullptr;
  }
  // The cast holds only because the factory set in SetUp makes every player a RecordingPlayer.
  static RecordingPlayer* recorder(FlashGameWindow* g) { return static_cast<RecordingPlayer*>(g->player()); }
  bool menuShown() const { return zumirel::platform::stageOf(menu) && zumirel::platform::stageOf(menu)->isVisible(); }
  // The main menu that openGamesMenu uses as its base. A test that leaves for another screen must
  // point it at the new main menu before it opens the games menu again.
  MainMenu* menu = nullptr;
};

TEST_F(GamesMenuTest, SitsOverTheMainMenuWithItsAreasAndTakesAllInput) {
  bool modal = false;
  QRect place;
  openGamesMenu([&](GamesMenu& sub) {
    modal = QApplication::activeModalWidget() == zumirel::platform::stageOf(&sub);
    place = zumirel::platform::stageOf(&sub)->geometry();
    EXPECT_EQ(sub.skinButtons[indexOf(GamesMenuEntry::TargetsGame)]->geometry(), QRect(21, 125, 224, 42));
    EXPECT_EQ(sub.closeCross->geometry(), QRect(236, 5, 30, 26));
    EXPECT_EQ(sub.closeCross->toolTip(), QString::fromUtf8("إغلاق"));
    sub.onClose();
  });
  EXPECT_TRUE(modal);
  // at design pixels 221, 300 of the main menu, which the offscreen monitor (800 wide, at
  // least 600 high) shows unscaled and centred
  const QSize monitor = QGuiApplication::primaryScreen()->size();
  // The expected place is in unscaled pixels, so another monitor width would make the next check
  // meaningless; the test stops here instead.
  ASSERT_EQ(monitor.width(), 800);
  // Half of the height beyond 600 lies above the centred menu: y is 300 on a monitor 600 high and
  // 400 on one 800 high.
  EXPECT_EQ(place, QRect(221, 300 + (monitor.height() - 600) / 2, 270, 296));
  // the cross closes it: the same main menu, still there and working
  EXPECT_TRUE(screensOf<GamesMenu>().empty());
  ASSERT_EQ(screensOf<MainMenu>().size(), 1u);
  EXPECT_EQ(screensOf<MainMenu>()[0], menu);
}

TEST_F(GamesMenuTest, AClickOutsideTheAreasDoesNothing) {
  openGamesMenu([&](GamesMenu& sub) {
    // This point is left of the cross, which starts at x 236, and above the first entry, which
    // starts at y 125. The next one is near the bottom edge of the menu, 296 high.
    QTest::mouseClick(&sub, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&sub, Qt::LeftButton, {}, QPoint(135, 280));
    // Checked before the click on the cross, which closes the menu in any case.
    EXPECT_EQ(screensOf<GamesMenu>().size(), 1u);
    QTest::mouseClick(sub.closeCross, Qt::LeftButton);
  });
  EXPECT_EQ(screensOf<MainMenu>().size(), 1u);
  EXPECT_EQ(player(), nullptr);
}

TEST_F(GamesMenuTest, ThePuzzleAndTheShadowGameReplaceTheMainMenu) {
  openGamesMenu(
      [](GamesMenu& sub) { QTest::mouseClick(sub.skinButtons[indexOf(GamesMenuEntry::Puzzle)], Qt::LeftButton); });
  EXPECT_EQ(screensOf<zumirel::PuzzleScreen>().size(), 1u);
  EXPECT_TRUE(screensOf<MainMenu>().empty());

  screensOf<zumirel::PuzzleScreen>()[0]->onSkinButton(indexOf(zumirel::skins::PuzzleButton::Home));
  testing_support::pump();
  // The puzzle replaced the first main menu, so the pointer from SetUp is out of date; Home has
  // brought up another one.
  menu = screensOf<MainMenu>()[0];
  openGamesMenu(
      [](GamesMenu& sub) { QTest::mouseClick(sub.skinButtons[indexOf(GamesMenuEntry::ShadowGame)], Qt::LeftButton); });
  EXPECT_EQ(screensOf<zumirel::ShadowGame>().size(), 1u);
  EXPECT_TRUE(screensOf<MainMenu>().empty());
}

TEST_F(GamesMenuTest, AFlashGameHidesTheMainMenuAndEachWayOutBringsItBack) {
  struct Case {
    GamesMenuEntry entry;
    int flashGame;
    const char* movie;
    bool byCloseBox;
  } cases[] = {{GamesMenuEntry::Fisherman, 2, "games/2.swf", false},
               {GamesMenuEntry::ArrangingShapes, 3, "games/3.swf", true},
               {GamesMenuEntry::TargetsGame, 1, "games/1.swf", false}};
  // The rounds share one main menu, so each also shows that the menu still works after the
  // previous game was left.
  for (const Case& c : cases) {
    openGamesMenu([&](GamesMenu& sub) { sub.onSkinButton(indexOf(c.entry)); });
    FlashGameWindow* g = player();
    // Stops the test when no game opened, as the lines below use the window.
    ASSERT_NE(g, nullptr) << c.movie;
    EXPECT_EQ(games.flashGame, c.flashGame);
    EXPECT_TRUE(recorder(g)->movie().endsWith(c.movie)) << recorder(g)->movie().toStdString();
    EXPECT_EQ(recorder(g)->plays, 1);
    EXPECT_EQ(g->windowTitle(), QString::fromUtf8("الألعاب"));
    EXPECT_EQ(g->backButton->text(), QString::fromUtf8("عودة"));
    EXPECT_FALSE(menuShown());
    EXPECT_EQ(screensOf<MainMenu>().size(), 0u);  // hidden, not gone
    if (c.byCloseBox)
      g->close();
    else
      QTest::mouseClick(g->backButton, Qt::LeftButton);
    // Lets the closing take effect before the main menu and the missing player are checked.
    testing_support::pump();
    EXPECT_TRUE(menuShown()) << c.movie;
    EXPECT_EQ(player(), nullptr);
  }
}

TEST_F(GamesMenuTest, APlayerOpenedWithNoChoiceSetsNoMovieAndStillGoesBack) {
  games.flashGame = 0;
  // Opened directly, since each game entry of the menu would set a choice first. With game 0 the
  // player is still told to play, but is given no movie.
  FlashGameWindow* g = FlashGameWindow::openOver(*menu, games);
  EXPECT_EQ(recorder(g)->movie(), QString());
  EXPECT_EQ(recorder(g)->plays, 1);
  g->onBack();
  testing_support::pump();
  EXPECT_TRUE(menuShown());
}

TEST_F(GamesMenuTest, AMovieThatCannotBePlayedIsNamedAndTheGamesMenuOpensAgain) {
  // The bomb's length bytes 00 00 00 60 read 0x60000000, which is 1536 MiB and appears in the
  // message as such. Its size of 8 is given explicitly because the text contains zero bytes, at
  // which a plain string would end.
  struct Case {
    const char* name;
    std::function<void(const QString& movie)> spoil;
    const char* why;
  } cases[] = {
      {"missing", [](const QString& movie) { QFile::remove(movie); }, "file not found"},
      {"random bytes", [](const QString& movie) { rewrite(movie, QByteArray(3000, '\x9c')); }, "not a Flash movie"},
      {"cut short", [](const QString& movie) { rewrite(movie, contentOf(movie).left(500)); }, "cut short"},
      {"a bomb",
       [](const QString& movie) { rewrite(movie, QByteArray("CWS\x08\x00\x00\x00\x60", 8) + QByteArray(64, 'x')); },
       "1536.0 MiB"},
  };
  const QByteArray good = contentOf(folders.data + "games/2.swf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so that the count of exactly one message below belongs to this movie
    // alone.
    boxes.clear();
    const QString movie = folders.data + "games/2.swf";
    // Undoes the previous case, and also creates the file again after the one that removed it.
    rewrite(movie, good);
    c.spoil(movie);
    // the games menu that opens again after the message: the child closes it
    bool openedAgain = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // A games menu is open from the start, so its presence alone proves nothing; only one seen
      // after a message is the menu that opened again. Closing it here keeps it from staying open
      // into the next case.
      if (auto subs = screensOf<GamesMenu>(); !subs.empty() && !boxes.shown().empty()) {
        openedAgain = true;
        subs[0]->onClose();
      }
    });
    // Must run before the menu opens, because the message and the second menu may both come before
    // openGamesMenu returns.
    poll.start(10);
    openGamesMenu([&](GamesMenu& sub) {
      QTest::mouseClick(sub.skinButtons[indexOf(GamesMenuEntry::Fisherman)], Qt::LeftButton);
    });
    // Waits up to 100 short pumps for the second menu, then goes on, so that a menu that does not
    // come fails the check below instead of hanging the test.
    for (int i = 0; i < 100 && !openedAgain; ++i) testing_support::pump(10);
    poll.stop();
    EXPECT_EQ(player(), nullptr);  // nothing started
    // An assertion rather than an expectation, since the first message is read next.
    ASSERT_EQ(boxes.shown().size(), 1u);
    const zumirel::platform::MsgBoxRequest& told = boxes.shown()[0];
    EXPECT_EQ(told.title, QString::fromUtf8("الألعاب"));
    EXPECT_TRUE(told.text.startsWith(QString::fromUtf8("لا يمكن تشغيل هذه اللعبة."))) << told.text;
    EXPECT_TRUE(told.text.contains(movie + " (")) << told.text;  // named for the parent, with why
    EXPECT_TRUE(told.text.contains(c.why)) << told.text;
    EXPECT_TRUE(openedAgain);
    EXPECT_TRUE(menuShown());
  }
}
