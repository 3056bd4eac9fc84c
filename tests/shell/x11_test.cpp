// learn's windows on a real X server, as the window manager and the task bar see them:
// which windows are tasks of their own, the titles they carry, which one is in front, and
// the main menu's state after a Flash game.
#include "games/flash_game_window.h"
#include "games/games_content.h"
#include "games/games_menu.h"
#include "games/picture_chooser.h"
#include "games/puzzle_screen.h"
#include "shell/content_report.h"
#include "shell/intro.h"
#include "shell/main_menu.h"
#include "shell_fixture.h"
#include "silent_flash_player.h"
#include "x11_support.h"

#include <QMessageBox>
#include <QTimer>

#include <algorithm>

using zumirel::GamesMenu;
using zumirel::Intro;
using zumirel::MainMenu;
using zumirel::platform::Stage;
using zumirel::skins::indexOf;

namespace {

bool waitFor(const std::function<bool()>& done, int ceilingMs = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ceilingMs) testing_support::pump(20);
  return done();
}

// The message box shown now, once it is on the screen.
QMessageBox* shownMessageBox() {
  QMessageBox* box = nullptr;
  waitFor([&] {
    box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && x11::viewable(box);
  });
  return box;
}

}  // namespace

// The real message boxes and windows, on the X server.
class X11Test : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    zumirel::platform::setMsgBoxHandler({});  // the real dialogs
    writeSkin(zumirel::skins::kMainMenu, QSize(60, 40));
    writeSkin(zumirel::skins::kPuzzle, QSize(40, 40));
    for (int i = 0; i < zumirel::games::kPuzzlePictureCount; ++i)
      dir.writePicture("data/pic_puzzle/" + zumirel::games::puzzlePictureName(i), QSize(80, 60));
    zumirel::platform::setFlashPlayerFactory(
        [](QWidget* parent) { return std::make_unique<testing_support::SilentFlashPlayer>(parent); });
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* g = qobject_cast<zumirel::FlashGameWindow*>(w)) delete g;
    zumirel::platform::setFlashPlayerFactory({});
    ShellTest::TearDown();
  }
  MainMenu* showMainMenu() {
    auto* menu = new MainMenu(shell, folders);
    zumirel::showScreen(menu);
    EXPECT_TRUE(waitFor([&] { return x11::viewable(stageOf(menu)); }));
    return menu;
  }
  static Stage* stageOf(QWidget* screen) { return zumirel::platform::stageOf(screen); }
};

using X11 = X11Test;
using X11Bare = X11Test;
using X11Managed = X11Test;

TEST_F(X11, TheIntroAndTheGamesMenuAreNoTasksOfTheirOwnTheFullScreensAre) {
  const QString skip = "_NET_WM_STATE_SKIP_TASKBAR";
  zumirel::showWindowScreen(new Intro(shell, folders));
  Intro* intro = screensOf<Intro>().at(0);
  ASSERT_TRUE(waitFor([&] { return x11::viewable(stageOf(intro)); }));
  EXPECT_TRUE(x11::netWmState(stageOf(intro)).contains(skip)) << x11::netWmState(stageOf(intro)).join(' ');

  intro->openMainMenu();
  MainMenu* menu = screensOf<MainMenu>().at(0);
  ASSERT_TRUE(waitFor([&] { return x11::viewable(stageOf(menu)); }));
  EXPECT_FALSE(x11::netWmState(stageOf(menu)).contains(skip));

  QStringList gamesMenuState;
  QTimer::singleShot(0, [&] {
    GamesMenu* sub = screensOf<GamesMenu>().at(0);
    waitFor([&] { return x11::viewable(stageOf(sub)); });
    gamesMenuState = x11::netWmState(stageOf(sub));
    sub->onClose();
  });
  GamesMenu::showOver(*menu, games);
  EXPECT_TRUE(gamesMenuState.contains(skip)) << gamesMenuState.join(' ');
  EXPECT_FALSE(x11::netWmState(stageOf(menu)).contains(skip));  // still a task
}

TEST_F(X11, EveryWindowCarriesItsOwnTitle) {
  MainMenu* menu = showMainMenu();
  EXPECT_EQ(x11::name(stageOf(menu)), QString("Zumirel"));
  auto* puzzle = new zumirel::PuzzleScreen(shell, folders, games);
  zumirel::openActivity(menu, puzzle);
  ASSERT_TRUE(waitFor([&] { return x11::viewable(stageOf(puzzle)); }));

  // start without a picture: the board's message box
  QString boxTitle;
  QTimer::singleShot(0, [&] {
    if (QMessageBox* box = shownMessageBox()) {
      boxTitle = x11::name(box);
      box->accept();
    }
  });
  puzzle->onSkinButton(indexOf(zumirel::skins::PuzzleButton::Start));
  EXPECT_EQ(boxTitle, QString::fromUtf8("بازل الصور"));

  // the picture chooser
  QString chooserTitle;
  QTimer::singleShot(0, [&] {
    zumirel::PictureChooser* chooser = nullptr;
    waitFor([&] {
      auto open = screensOf<zumirel::PictureChooser>();
      chooser = open.empty() ? nullptr : open[0];
      return chooser && x11::viewable(stageOf(chooser));
    });
    if (!chooser) return;
    chooserTitle = x11::name(stageOf(chooser));
    chooser->onThumbnail(0);
  });
  puzzle->onSkinButton(indexOf(zumirel::skins::PuzzleButton::ChoosePicture));
  EXPECT_EQ(chooserTitle, QString::fromUtf8("اختيار صورة"));
}

TEST_F(X11Bare, AMessageBoxStaysInFrontOfAFullScreenShownAfterIt) {
  zumirel::showWindowScreen(new Intro(shell, folders));
  Intro* intro = screensOf<Intro>().at(0);
  ASSERT_TRUE(waitFor([&] { return x11::viewable(stageOf(intro)); }));
  bool inFront = false, takesInput = false, checked = false;
  QTimer::singleShot(0, [&] {
    QMessageBox* box = shownMessageBox();
    if (!box) return;
    intro->openMainMenu();  // as its timer does while the box waits
    std::vector<MainMenu*> menus;
    waitFor([&] {
      menus = screensOf<MainMenu>();
      return !menus.empty() && x11::viewable(stageOf(menus[0]));
    });
    if (menus.empty()) return;
    testing_support::pump(200);
    const std::vector<xcb_window_t> order = x11::stacking();
    const auto at = [&](QWidget* w) { return std::find(order.begin(), order.end(), x11::idOf(w)) - order.begin(); };
    inFront = at(box) > at(stageOf(menus[0]));
    takesInput = QApplication::activeModalWidget() == box;
    checked = true;
    box->accept();
  });
  zumirel::reportContentFailure(shell, folders.graphic + "main/9f.bmp", "file not found");
  zumirel::flushContentReport(shell);
  ASSERT_TRUE(checked);
  EXPECT_TRUE(inFront);
  EXPECT_TRUE(takesInput);
}

TEST_F(X11Managed, TheMainMenuComesBackNormalAfterAFlashGameOnceMinimizedAndRestored) {
  MainMenu* menu = showMainMenu();
  Stage* stage = stageOf(menu);
  for (int round = 0; round < 2 || (round < 8 && !x11::startsIconic(stage)); ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(waitFor(
        [&] { return stage->isActiveWindow() && stage->isFullScreen() && x11::activeWindow() == x11::idOf(stage); }));
    // minimized by the program (what its minimize button does; the button itself is tested
    // offscreen), then the task bar brings it back. Now and then openbox lets a minimize
    // request pass while Qt takes the window for minimized: then the window is made full
    // screen again and asked again.
    bool minimized = false;
    testing_support::pump(300);  // the window manager's last changes of the restore are in
    for (int ask = 0; ask < 5 && !minimized; ++ask) {
      if (stage->isMinimized()) stage->setWindowState(Qt::WindowFullScreen);
      zumirel::minimizeScreen(menu);
      waitFor([&] { return minimized = minimized || x11::wmState(stage) == 3; }, 3000);
    }
    ASSERT_TRUE(minimized) << x11::netWmState(stage).join(" ") << " qt " << int(stage->windowState());
    x11::activateLikeATaskBar(stage);
    ASSERT_TRUE(waitFor([&] { return x11::wmState(stage) == 1 && x11::viewable(stage); }));
  }
  // The case to come back from: the window's hints still say "start minimized" (Qt leaves
  // them so after its own minimize; whether they stay after the restore depends on the order
  // the window manager's changes arrive in, hence the rounds above).
  ASSERT_TRUE(x11::startsIconic(stage));
  games.flashGame = 2;
  zumirel::FlashGameWindow* game = zumirel::FlashGameWindow::openOver(*menu, games);
  ASSERT_TRUE(waitFor([&] { return x11::viewable(game) && !x11::viewable(stage); }));
  game->onBack();
  EXPECT_TRUE(waitFor([&] { return x11::viewable(stage); })) << "WM_STATE " << x11::wmState(stage);
  testing_support::pump(300);  // a window manager that maps it minimized does so by now
  EXPECT_EQ(x11::wmState(stage), 1);
  EXPECT_TRUE(x11::viewable(stage));
  EXPECT_FALSE(x11::netWmState(stage).contains("_NET_WM_STATE_HIDDEN"));
  EXPECT_FALSE(stage->isMinimized());
  EXPECT_TRUE(waitFor([&] { return stage->isActiveWindow(); }));
}
