// How learn opens the activities of the table: every row has its screen, the lessons'
// made by the makers they give from their own folders, and the main menu's buttons,
// plugged in from the table, open them. The program is linked as learn is, so a lesson
// whose maker did not reach the program is seen here.
#include "learn/activity_screens.h"

#include "shell/main_menu.h"
#include "shell/shell.h"
#include "shell_fixture.h"

#include <memory>
#include <set>
#include <string>

using zumirel::MainMenu;
using zumirel::Screen;
using zumirel::activities::Activity;
using zumirel::activities::Group;
using zumirel::activities::kActivities;
using zumirel::platform::stageOf;

namespace {

constexpr QSize kButton(60, 40);

// The middle of skin button `index` as ShellTest::writeSkin places it.
QPoint middleOfButton(int index) { return QPoint(100 * index + 10, 20 + index) + QPoint(30, 20); }

std::string classOf(const Screen& screen) { return screen.metaObject()->className(); }

class ActivityScreensTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    writeSkin(zumirel::skins::kMainMenu, kButton);
    writeSkin(zumirel::skins::kLessons, kButton);
  }
};

TEST_F(ActivityScreensTest, EveryRowHasAScreenOfItsOwnWithTheRowsSkin) {
  std::set<std::string> classes;
  for (const Activity& a : kActivities) {
    SCOPED_TRACE(a.id);
    std::unique_ptr<Screen> screen(zumirel::makeActivityScreen(a.group, shell, folders, games));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->skinName, a.skin ? QLatin1String(a.skin->folder) : QString());
    EXPECT_EQ(&screen->shell(), &shell);
    EXPECT_TRUE(classes.insert(classOf(*screen)).second) << classOf(*screen) << " is another row's screen";
  }
  EXPECT_EQ(zumirel::makeActivityScreen(Group::WholeContent, shell, folders, games), nullptr);
}

// The lessons are the rows on the main menu that wear the lessons' skin.
TEST_F(ActivityScreensTest, EachLessonsButtonOnTheMainMenuOpensThatLessonInTheMenusPlace) {
  zumirel::plugActivitiesIn(shell, games);
  int lessons = 0;
  for (const Activity& a : kActivities) {
    if (!a.button || a.skin != &zumirel::skins::kLessons) continue;
    SCOPED_TRACE(a.id);
    ++lessons;
    const std::string lessonClass =
        classOf(*std::unique_ptr<Screen>(zumirel::makeActivityScreen(a.group, shell, folders, games)));
    auto* menu = new MainMenu(shell, folders);
    zumirel::showScreen(menu);
    zumirel::platform::Stage* stage = stageOf(menu);
    QTest::mouseClick(stage->windowHandle(), Qt::LeftButton, {},
                      stagePoint(stage, middleOfButton(zumirel::skins::indexOf(*a.button))));
    testing_support::pump();
    EXPECT_TRUE(screensOf<MainMenu>().empty());
    const std::vector<Screen*> shown = screensOf<Screen>();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(classOf(*shown[0]), lessonClass);
    zumirel::closeScreen(shown[0]);
    testing_support::pump();
  }
  EXPECT_GE(lessons, 2);
}

}  // namespace
