/*
 * Drives a real NumbersLesson with mouse clicks and a pumped event loop, then reads its widgets
 * and counters directly. A test builds its own lesson over content made by the fixture, clicks a
 * number button, waits in a loop with a time limit, and checks which apples and numerals are up.
 * The checks cover the opening state, the button grid, counts to zero, three, seven and ten, a
 * restart in the middle of a count, and leaving and reopening the lesson.
 */
#include "lesson_fixture.h"
#include "lessons/numbers/numbers_lesson.h"
#include "shell/main_menu.h"
#include "shell/skins.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

using zumirel::NumbersLesson;

class NumbersTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    makeContent(NumbersLesson::contentFiles(), [](const QString& f) { return f.endsWith("click.wav") ? 0.1 : 0.7; });
  }
  // Asks for visibility relative to the board, so the answer is meaningful even when the lesson's
  // window was never shown. Indexes come out in rising order, so back() is the highest apple that
  // is up.
  static std::vector<int> visibleApples(const NumbersLesson& s) {
    std::vector<int> shown;
    for (int i = 0; i < 10; ++i)
      if (s.apples[i]->isVisibleTo(s.board)) shown.push_back(i);
    return shown;
  }
  static int visibleNumerals(const NumbersLesson& s) {
    int n = 0;
    for (QLabel* l : s.numerals) n += l->isVisibleTo(s.board);
    return n;
  }
  // Runs the event loop until `done` or `ms` have passed; checks `always` at every step.
  static void runUntil(int ms, const std::function<bool()>& done, const std::function<void()>& always = {}) {
    // Running out of time is not reported here: the caller has to check its condition afterwards.
    // `done` is tested before a pump, so the step that fulfils it still gets its `always` call.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !done()) {
      testing_support::pump(5);
      if (always) always();
    }
  }
};

TEST_F(NumbersTest, OpensOnZeroWithAnEmptyBoardAndNoSound) {
  NumbersLesson s(shell, folders);
  EXPECT_EQ(s.numberFrame->geometry(), QRect(695, 83, 60, 60));
  EXPECT_TRUE(s.largeNumber->hasPicture());
  EXPECT_TRUE(visibleApples(s).empty());
  EXPECT_EQ(visibleNumerals(s), 0);
  EXPECT_EQ(s.effects.fileName(), QString());
  EXPECT_FALSE(s.countTimer.isActive());
  EXPECT_EQ(s.board->palette().color(QPalette::Window), QColor(254, 255, 223));
}

TEST_F(NumbersTest, TheGridRunsRightToLeftInRowsOfFourFourAndThree) {
  NumbersLesson s(shell, folders);
  // Places step by 70 pixels: x = 695 - 70 * (n % 4) and y = 83 + 70 * (n / 4). Button 6 gives 695
  // - 140 = 555 and 83 + 70 = 153.
  const QPoint places[11] = {{695, 83},  {625, 83},  {555, 83},  {485, 83},  {695, 153}, {625, 153},
                             {555, 153}, {485, 153}, {695, 223}, {625, 223}, {555, 223}};
  for (int n = 0; n < 11; ++n) EXPECT_EQ(s.numberButtons[n]->geometry(), QRect(places[n], QSize(60, 60))) << n;
}

TEST_F(NumbersTest, ZeroIsSpokenAndShowsNoApple) {
  NumbersLesson s(shell, folders);
  s.show();
  QTest::mouseClick(s.numberButtons[0], Qt::LeftButton);
  EXPECT_TRUE(s.effects.fileName().endsWith("snd/tavesh/0.wav"));
  EXPECT_TRUE(s.countTimer.isActive());
  testing_support::pump(1700);
  EXPECT_TRUE(visibleApples(s).empty());
  EXPECT_TRUE(s.countTimer.isActive());  // runs on idle
}

TEST_F(NumbersTest, TenCountsEveryAppleRightColumnFirstNeverOverASound) {
  NumbersLesson s(shell, folders);
  s.show();
  QTest::mouseClick(s.numberButtons[10], Qt::LeftButton);
  std::vector<int> order;
  bool shownOverSound = false;
  int lastCount = 0;
  runUntil(
      12000, [&] { return s.countShown == 10; },
      [&] {
        const auto shown = visibleApples(s);
        // Only growth is recorded, with the highest index. Two apples appearing within one step
        // would leave a gap in `order` and fail the comparison below.
        if (int(shown.size()) > lastCount) {
          order.push_back(shown.back());
          lastCount = int(shown.size());
        }
        // while the spoken number plays no apple may be up
        if (s.effects.fileName().endsWith("snd/tavesh/10.wav") && !s.effects.isFinished() && !shown.empty())
          shownOverSound = true;
      });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_FALSE(shownOverSound);
  EXPECT_EQ(visibleNumerals(s), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(s.numerals[i]->text(), QString::number(i + 1));
    // Apples 0 to 4 stand in the right column at x = 270, apples 5 to 9 in the left one at x = 83.
    EXPECT_EQ(s.apples[i]->x(), i < 5 ? 270 : 83) << i;
  }
}

TEST_F(NumbersTest, ANewNumberDuringACountStartsAgainFromNothing) {
  NumbersLesson s(shell, folders);
  s.show();
  QTest::mouseClick(s.numberButtons[10], Qt::LeftButton);
  runUntil(8000, [&] { return s.countShown >= 4; });
  // Exactly 4 shows that the loop stopped between two steps, with the count to ten still under
  // way.
  ASSERT_EQ(s.countShown, 4);
  QTest::mouseClick(s.numberButtons[7], Qt::LeftButton);
  // Nothing is pumped after the click, so the click itself has to clear the board.
  EXPECT_TRUE(visibleApples(s).empty());
  EXPECT_TRUE(s.effects.fileName().endsWith("snd/tavesh/7.wav"));
  runUntil(8000, [&] { return s.countShown == 7; });
  // Gives a count that ran past its target the time to show an eighth apple.
  testing_support::pump(1100);
  EXPECT_EQ(visibleApples(s).size(), 7u);
  EXPECT_EQ(s.countTarget, 7);
}

TEST_F(NumbersTest, AMissingSoundCountsAsEndedAndTheCountGoesOn) {
  QFile::remove(dir.path() + "data/snd/tavesh/3.wav");
  QFile::remove(dir.path() + "data/snd/tavesh/click.wav");
  NumbersLesson s(shell, folders);
  s.show();
  QTest::mouseClick(s.numberButtons[3], Qt::LeftButton);
  runUntil(2600, [&] { return s.countShown == 3; });
  EXPECT_EQ(visibleApples(s).size(), 3u);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(NumbersTest, LeavingDuringACountAndComingBackStartsEmpty) {
  // On the heap, because leaving the lesson deletes it. The deletion waits for the event loop, so
  // `s` may still be read before the next pump, but not after it.
  auto* s = new NumbersLesson(shell, folders);
  zumirel::showScreen(s);
  QTest::mouseClick(s->numberButtons[5], Qt::LeftButton);
  runUntil(4000, [&] { return s->countShown >= 2; });
  QPointer<NumbersLesson> left(s);
  s->onSkinButton(zumirel::skins::indexOf(zumirel::skins::LessonButton::Home));
  EXPECT_EQ(s->countShown, 0);  // the unload has reset the count
  testing_support::pump();
  EXPECT_TRUE(left.isNull());  // and the lesson is gone
  auto menus = screensOf<zumirel::MainMenu>();
  ASSERT_EQ(menus.size(), 1u);
  auto* again = new NumbersLesson(shell, folders);
  zumirel::openActivity(menus[0], again);
  testing_support::pump(1200);
  EXPECT_TRUE(visibleApples(*again).empty());
  EXPECT_EQ(again->effects.fileName(), QString());
}
