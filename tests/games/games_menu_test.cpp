#include "../shell/shell_fixture.h"
#include "games/frm_games.h"
#include "games/frm_pic_puzzle.h"
#include "games/frm_sub.h"
#include "games/frm_zell_game.h"
#include "shell/main_menu.h"

#include <QTest>
#include <QScreen>
#include <QTimer>

using zumirel::FRM_SUB;
using zumirel::frm_games;
using zumirel::frm_main;

namespace {

// A player that records what it was asked.
struct RecordingPlayer : platform::FlashPlayer {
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

}  // namespace

class GamesMenu : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    writeSkin("main", std::vector<QSize>(7, QSize(60, 40)));
    writeSkin("games/PUZZLE", std::vector<QSize>(5, QSize(40, 40)));
    writeSkin("games/ZELL", std::vector<QSize>(3, QSize(40, 40)));
    platform::SetFlashPlayerFactory([](QWidget* parent) { return std::make_unique<RecordingPlayer>(parent); });
    menu = new frm_main();
    zumirel::ShowScreen(menu);
    testing_support::Pump();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* g = qobject_cast<frm_games*>(w)) delete g;
    platform::SetFlashPlayerFactory({});
    ShellTest::TearDown();
  }
  // Opens the games menu over the main menu and runs `inMenu` while it is open.
  void openGamesMenu(std::function<void(FRM_SUB&)> inMenu) {
    QTimer::singleShot(0, [this, inMenu] {
      auto subs = screensOf<FRM_SUB>();
      ASSERT_EQ(subs.size(), 1u);
      inMenu(*subs[0]);
    });
    FRM_SUB::ShowOver(*menu);
    testing_support::Pump();
  }
  static frm_games* player() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* g = qobject_cast<frm_games*>(w); g && g->isVisible()) return g;
    return nullptr;
  }
  static RecordingPlayer* recorder(frm_games* g) { return static_cast<RecordingPlayer*>(g->ShockwaveFlash1()); }
  bool menuShown() const { return platform::StageOf(menu) && platform::StageOf(menu)->isVisible(); }
  frm_main* menu = nullptr;
};

TEST_F(GamesMenu, SitsOverTheMainMenuWithItsAreasAndTakesAllInput) {
  bool modal = false;
  QRect place;
  openGamesMenu([&](FRM_SUB& sub) {
    modal = QApplication::activeModalWidget() == platform::StageOf(&sub);
    place = platform::StageOf(&sub)->geometry();
    EXPECT_EQ(sub.image1[2]->geometry(), QRect(21, 125, 224, 42));
    EXPECT_EQ(sub.Image2->geometry(), QRect(236, 5, 30, 26));
    EXPECT_EQ(sub.Image2->toolTip(), QString::fromUtf8("إغلاق"));
    sub.Image2_Click();
  });
  EXPECT_TRUE(modal);
  // at design pixels 221, 300 of the main menu, which the offscreen monitor (800 wide, at
  // least 600 high) shows unscaled and centred
  const QSize monitor = QGuiApplication::primaryScreen()->size();
  ASSERT_EQ(monitor.width(), 800);
  EXPECT_EQ(place, QRect(221, 300 + (monitor.height() - 600) / 2, 270, 296));
  // the cross closes it: the same main menu, still there and working
  EXPECT_TRUE(screensOf<FRM_SUB>().empty());
  ASSERT_EQ(screensOf<frm_main>().size(), 1u);
  EXPECT_EQ(screensOf<frm_main>()[0], menu);
}

TEST_F(GamesMenu, AClickOutsideTheAreasDoesNothing) {
  openGamesMenu([&](FRM_SUB& sub) {
    QTest::mouseClick(&sub, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&sub, Qt::LeftButton, {}, QPoint(135, 280));
    EXPECT_EQ(screensOf<FRM_SUB>().size(), 1u);
    QTest::mouseClick(sub.Image2, Qt::LeftButton);
  });
  EXPECT_EQ(screensOf<frm_main>().size(), 1u);
  EXPECT_EQ(player(), nullptr);
}

TEST_F(GamesMenu, ThePuzzleAndTheShadowGameReplaceTheMainMenu) {
  openGamesMenu([](FRM_SUB& sub) { QTest::mouseClick(sub.image1[0], Qt::LeftButton); });
  EXPECT_EQ(screensOf<zumirel::frm_pic_puzzle>().size(), 1u);
  EXPECT_TRUE(screensOf<frm_main>().empty());

  screensOf<zumirel::frm_pic_puzzle>()[0]->image1_Click(4);  // home
  testing_support::Pump();
  menu = screensOf<frm_main>()[0];
  openGamesMenu([](FRM_SUB& sub) { QTest::mouseClick(sub.image1[1], Qt::LeftButton); });
  EXPECT_EQ(screensOf<zumirel::FRM_ZELL_GAME>().size(), 1u);
  EXPECT_TRUE(screensOf<frm_main>().empty());
}

TEST_F(GamesMenu, AFlashGameHidesTheMainMenuAndEachWayOutBringsItBack) {
  struct Case {
    int entry;
    const char* movie;
    bool byCloseBox;
  } cases[] = {{3, "games/2.swf", false}, {4, "games/3.swf", true}, {2, "games/1.swf", false}};
  for (const Case& c : cases) {
    openGamesMenu([&](FRM_SUB& sub) { sub.image1_Click(c.entry); });
    frm_games* g = player();
    ASSERT_NE(g, nullptr) << c.entry;
    EXPECT_EQ(zumirel::ChosenFlashGame, c.entry - 1);
    EXPECT_TRUE(recorder(g)->movie().endsWith(c.movie)) << recorder(g)->movie().toStdString();
    EXPECT_EQ(recorder(g)->plays, 1);
    EXPECT_EQ(g->windowTitle(), QString::fromUtf8("الألعاب"));
    EXPECT_EQ(g->Command1->text(), QString::fromUtf8("عودة"));
    EXPECT_FALSE(menuShown());
    EXPECT_EQ(screensOf<frm_main>().size(), 0u);  // hidden, not gone
    if (c.byCloseBox)
      g->close();
    else
      QTest::mouseClick(g->Command1, Qt::LeftButton);
    testing_support::Pump();
    EXPECT_TRUE(menuShown()) << c.entry;
    EXPECT_EQ(player(), nullptr);
  }
}

TEST_F(GamesMenu, APlayerOpenedWithNoChoiceSetsNoMovieAndStillGoesBack) {
  zumirel::ChosenFlashGame = 0;
  frm_games* g = frm_games::OpenOver(*menu);
  EXPECT_EQ(recorder(g)->movie(), QString());
  EXPECT_EQ(recorder(g)->plays, 1);
  g->Command1_Click();
  testing_support::Pump();
  EXPECT_TRUE(menuShown());
}
