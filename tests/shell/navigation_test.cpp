/*
 * Checks how screens hand over to one another: the intro to the main menu by click or timer, the
 * menu to an activity, and an activity back to a fresh menu or to the end of the program. Screens
 * are made with new, shown on a stage, then found again through screensOf, which sees only visible
 * stages. The tests pump events after closing a screen, before they count what is left. Ending the
 * program only raises exits, through the hook ShellTest sets, so a test can look at the screen
 * afterwards.
 */
#include "platform/picture.h"
#include "shell/intro.h"
#include "shell/main_menu.h"
#include "shell_fixture.h"

#include <QTest>

using zumirel::Intro;
using zumirel::MainMenu;
using zumirel::skins::indexOf;
using zumirel::skins::LessonButton;
using zumirel::skins::MainMenuButton;

class NavigationTest : public ShellTest {
 protected:
  // The base part runs first because it points folders at the scratch directory and sets the exit
  // hook. The skin has to be on disk before a test makes an Intro or MainMenu, since both read it.
  void SetUp() override {
    ShellTest::SetUp();
    writeSkin(zumirel::skins::kMainMenu.folder,
              std::vector<QSize>(zumirel::skins::kMainMenu.buttonCount, QSize(60, 40)));
  }
  zumirel::platform::Stage* stageOf(QWidget* w) { return zumirel::platform::stageOf(w); }
};

TEST_F(NavigationTest, IntroLeavesForTheMainMenuOnAClickExactlyOnce) {
  zumirel::showWindowScreen(new Intro(shell, folders));
  auto intros = screensOf<Intro>();
  ASSERT_EQ(intros.size(), 1u);
  Intro* intro = intros[0];
  EXPECT_EQ(stageOf(intro)->size(), QSize(434, 240));  // the offscreen monitor is 800 x 600
  EXPECT_EQ(stageOf(intro)->windowTitle(), QString("Zumirel"));
  // The right button is used on purpose: the intro leaves on it just as it does on the left one,
  // which a later test clicks.
  QTest::mouseClick(intro, Qt::RightButton, {}, QPoint(100, 100));
  EXPECT_EQ(screensOf<MainMenu>().size(), 1u);
  EXPECT_TRUE(screensOf<Intro>().empty());
  // The intro is off its stage by now but its pointer is used once more, so this call stays ahead
  // of the pump, which lets deferred deletions run.
  intro->openMainMenu();  // a second click or the timer can no longer act
  testing_support::pump(1300);
  EXPECT_EQ(screensOf<MainMenu>().size(), 1u);
}

// The slot is 54 x 38 at (140, 55). The points (141, 56) and (193, 92) lie just inside opposite
// corners and (167, 74) is its middle, while the first and last points lie outside.
TEST_F(NavigationTest, ThePointerOverTheIntrosEmptyHoverSlotShowsAndReportsNothing) {
  zumirel::showWindowScreen(new Intro(shell, folders));
  ASSERT_EQ(screensOf<Intro>().size(), 1u);
  Intro* intro = screensOf<Intro>()[0];
  zumirel::platform::Stage* stage = stageOf(intro);
  testing_support::pump();
  // into the slot (140..194 x 55..93), across it and out again
  for (QPoint at : {QPoint(120, 40), QPoint(141, 56), QPoint(167, 74), QPoint(193, 92), QPoint(250, 150)}) {
    moveOnStage(stage, at);
    EXPECT_FALSE(intro->skinButtons[0]->hasPicture()) << at;
  }
  testing_support::pump();
  EXPECT_TRUE(boxes.shown().empty()) << (boxes.shown().empty() ? QString() : boxes.shown()[0].text);
  EXPECT_TRUE(intro->highlightPictures.empty());  // nothing was looked for
}

TEST_F(NavigationTest, TheMainMenusSkinIsReadWhileTheIntroShowsAndTheMenuTakesIt) {
  using zumirel::platform::picturesAheadIn;
  using zumirel::platform::picturesTakenAhead;
  const int buttons = zumirel::skins::kMainMenu.buttonCount;
  // Replaces the pictures from SetUp before the intro is made, because the intro starts the
  // reading ahead. Button n becomes grey 20 * n, so button 3 has the value 60.
  for (int n = 1; n <= buttons; ++n)  // each button a picture of its own
    dir.writePicture(QString("data/graphic/main/%1u.bmp").arg(n), QSize(60, 40), QColor(20 * n, 20 * n, 20 * n));
  zumirel::showWindowScreen(new Intro(shell, folders));
  // The highlight pictures (1f.bmp and so on) are in the folder too but are not part of this
  // number.
  EXPECT_EQ(picturesAheadIn(zumirel::mainMenuSkinAhead()), 1 + buttons);  // the background and every button
  // A picture changed after it was read ahead is read again.
  dir.writePicture("data/graphic/main/2u.bmp", QSize(90, 50), Qt::gray);
  // The counter runs on for the whole process, so only the difference counts. Of the 1 + buttons
  // pictures held, the changed 2u.bmp is not taken, which leaves exactly buttons.
  const int takenBefore = picturesTakenAhead();
  Intro* intro = screensOf<Intro>().at(0);
  QTest::mouseClick(intro, Qt::LeftButton, {}, QPoint(100, 100));
  ASSERT_EQ(screensOf<MainMenu>().size(), 1u);
  MainMenu* menu = screensOf<MainMenu>()[0];
  EXPECT_EQ(picturesTakenAhead() - takenBefore, buttons);  // all but the changed button
  // Once the menu is made, nothing of its skin is held any more.
  EXPECT_EQ(picturesAheadIn(zumirel::mainMenuSkinAhead()), 0);
  EXPECT_EQ(menu->skinButtons[0]->size(), QSize(60, 40));
  // The new size shows that the menu took 2u.bmp from the disk and not the 60 x 40 picture held
  // from before.
  EXPECT_EQ(menu->skinButtons[1]->size(), QSize(90, 50));
  // The point (400, 500) lies far below the buttons, which start at y = 20 + i and are at most 50
  // high, so the pixel comes from the background.
  const QImage shown = menu->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(400, 500)).green(), QColor(Qt::darkGreen).green());
  EXPECT_TRUE(boxes.shown().empty());
}

// Brackets the timer: after about 700 ms the intro must still be there, after about 1400 ms it
// must have left.
TEST_F(NavigationTest, IntroLeavesByItselfAfterItsTimer) {
  zumirel::showWindowScreen(new Intro(shell, folders));
  testing_support::pump(700);
  EXPECT_TRUE(screensOf<MainMenu>().empty());
  testing_support::pump(700);
  EXPECT_EQ(screensOf<MainMenu>().size(), 1u);
  EXPECT_TRUE(screensOf<Intro>().empty());
}

TEST_F(NavigationTest, MainMenuRows) {
  int opened = 0;
  shell.setMainMenuEntry(MainMenuButton::Reader, [&](MainMenu&) { ++opened; });
  // What one press must lead to: the state of the stage, the calls of the exit hook and the calls
  // of the entry plugged in for Reader.
  struct Row {
    int index;
    bool minimized;
    int exits;
    int opened;
  } rows[] = {
      {indexOf(MainMenuButton::MinimizeAndExit), true, 1, 0},
      {indexOf(MainMenuButton::Exit), true, 1, 0},  // the same
      {indexOf(MainMenuButton::Minimize), true, 0, 0},
      {indexOf(MainMenuButton::Reader), false, 0, 1},            // a plugged-in activity
      {indexOf(MainMenuButton::Numbers), false, 0, 0},           // nothing plugged in yet
      {zumirel::skins::kMainMenu.buttonCount + 2, false, 0, 0},  // no such button
  };
  // Each row gets a menu of its own and counters set back to zero, so a stage minimized by one row
  // cannot pass for the result of the next.
  for (const Row& row : rows) {
    exits = 0;
    opened = 0;
    auto* menu = new MainMenu(shell, folders);
    zumirel::showScreen(menu);
    // Called directly and not through a click, since no click could deliver the index past the
    // last button.
    menu->onSkinButton(row.index);
    EXPECT_EQ(stageOf(menu)->isMinimized(), row.minimized) << row.index;
    EXPECT_EQ(exits, row.exits) << row.index;
    EXPECT_EQ(opened, row.opened) << row.index;
    zumirel::closeScreen(menu);
    testing_support::pump();
  }
  // The entry holds a reference to the local opened, while the shell lives on through TearDown, so
  // it is taken out before the function returns.
  shell.setMainMenuEntry(MainMenuButton::Reader, {});
}

TEST_F(NavigationTest, HomeShowsAFreshMainMenuAndClosesTheScreenWithItsUnload) {
  // A bare screen that counts its onLeave calls in the test's own variable, so the count can be
  // read after the screen has been closed.
  struct Activity : zumirel::Screen {
    Activity(zumirel::Shell& shell, const zumirel::Folders& folders, int* unloads)
        : Screen(shell, folders, QSize(800, 600), Qt::gray), unloads_(unloads) {}
    void onLeave() override { ++*unloads_; }
    int* unloads_;
  };
  int unloads = 0;
  auto* menu = new MainMenu(shell, folders);
  zumirel::showScreen(menu);
  auto* activity = new Activity(shell, folders, &unloads);
  zumirel::openActivity(menu, activity);
  testing_support::pump();
  EXPECT_TRUE(screensOf<MainMenu>().empty());
  // The second argument decides what happens: Home here, MinimizeAndExit in the next test, with
  // Home as the last argument in both.
  EXPECT_TRUE(zumirel::navigateStandard(*activity, LessonButton::Home, LessonButton::Home));
  testing_support::pump();
  EXPECT_EQ(unloads, 1);
  ASSERT_EQ(screensOf<MainMenu>().size(), 1u);
  // SetUp writes one picture per button, so the last index counted is buttonCount - 1, which is
  // the place of Exit.
  EXPECT_EQ(screensOf<MainMenu>()[0]->lastSkinButton,
            indexOf(MainMenuButton::Exit));  // the new menu counted its skin again
  EXPECT_EQ(zumirel::openScreenCount(shell), 1);
}

// Leaving the program skips onLeave, unlike going home. The activity stays on its minimized stage,
// because the hook only counts the exit.
TEST_F(NavigationTest, ExitEndsWithoutAnyUnload) {
  struct Activity : zumirel::Screen {
    Activity(zumirel::Shell& shell, const zumirel::Folders& folders, int* unloads)
        : Screen(shell, folders, QSize(800, 600), Qt::gray), unloads_(unloads) {}
    void onLeave() override { ++*unloads_; }
    int* unloads_;
  };
  int unloads = 0;
  auto* activity = new Activity(shell, folders, &unloads);
  zumirel::showScreen(activity);
  EXPECT_TRUE(zumirel::navigateStandard(*activity, LessonButton::MinimizeAndExit, LessonButton::Home));
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(unloads, 0);
  EXPECT_TRUE(stageOf(activity)->isMinimized());
}

// Covers the one-to-one case only, where the design fills the monitor without being enlarged or
// shrunk.
TEST_F(NavigationTest, AFullScreenStageScalesTheDesignToTheMonitor) {
  auto* menu = new MainMenu(shell, folders);
  zumirel::showScreen(menu);
  testing_support::pump();
  zumirel::platform::Stage* stage = stageOf(menu);
  EXPECT_TRUE(stage->isFullScreen());
  EXPECT_DOUBLE_EQ(stage->scale(), 1.0);  // offscreen monitor: 800 x 600
  EXPECT_EQ(stage->windowTitle(), QString("Zumirel"));
}
