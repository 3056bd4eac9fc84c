/*
 * Plays the shadow game with simulated mouse drags between six pictures and six shadows. A drop on
 * the matching shadow fills it with the picture's bitmap, disables both and starts the sound; a
 * drop on a wrong one changes nothing. While dragging, only an outline moves, so the picture's own
 * coordinates stay fixed from press to release. The arrays count from 0, the bitmap files from 1.
 */
#include "games/shadow_game.h"

#include "../shell/shell_fixture.h"
#include "mouse.h"
#include "platform/sound/audio_output.h"
#include "shell/main_menu.h"
#include "sound_files.h"

using zumirel::ShadowGame;

class ShadowGameTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    zumirel::platform::setNullAudioOutput(true);
    writeSkin(zumirel::skins::kShadowGame.folder,
              std::vector<QSize>(zumirel::skins::kShadowGame.buttonCount, QSize(40, 40)));
    // Each bitmap has its own width, 101 to 106, so a filled shadow's size tells which picture it
    // took.
    for (int n = 1; n <= 6; ++n) dir.writePicture(QString("data/graphic/games/ZELL/%1.bmp").arg(n), QSize(100 + n, 90));
    QDir().mkpath(dir.path() + "data/snd");
    ASSERT_FALSE(sound_files::makeSource(dir.path() + "data/snd/Cone2.wav", 22050, 0.5, {"sine", "660"}).isEmpty());
  }
  // Drags picture `from` (0 to 5) and drops it at the centre of shadow `to`.
  static void dragOnto(ShadowGame& g, int from, int to) {
    zumirel::platform::ImageControl* p = g.pictures[size_t(from)];
    // The shadow's centre in the picture's coordinates. With a picture at (416, 384) and a centre
    // at, say, (128, 290) this is (-288, -94); less the grab point (5, 5) the drag is by (-293,
    // -99), and the release lands on the centre.
    const QPoint aim = g.shadows[size_t(to)]->geometry().center() - p->pos();
    mouse::drag(p, aim - QPoint(5, 5));
  }
};

TEST_F(ShadowGameTest, AWrongDropDoesNothingARightOneFillsLocksAndPlays) {
  ShadowGame g(shell, folders);
  g.show();
  dragOnto(g, 0, 0);  // picture 1 onto shadow 1, which takes picture 6
  EXPECT_FALSE(g.shadows[0]->hasPicture());
  EXPECT_TRUE(g.shadows[0]->isEnabled());
  EXPECT_TRUE(g.pictures[0]->isEnabled());
  EXPECT_EQ(g.effects.fileName(), QString());

  dragOnto(g, 0, 1);  // picture 1 onto shadow 2
  EXPECT_TRUE(g.shadows[1]->hasPicture());
  EXPECT_EQ(g.shadows[1]->size(), QSize(101, 90));  // takes the bitmap's size at its corner
  EXPECT_EQ(g.shadows[1]->pos(), QPoint(78, 246));
  EXPECT_FALSE(g.shadows[1]->isEnabled());
  EXPECT_FALSE(g.pictures[0]->isEnabled());
  EXPECT_TRUE(g.effects.fileName().endsWith("snd/Cone2.wav"));
  EXPECT_FALSE(g.effects.isFinished());
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ShadowGameTest, EveryPairMatchesInAnyOrderAndALockedPairTakesNothingMore) {
  ShadowGame g(shell, folders);
  g.show();
  // picture n goes to the shadow that takes it: shadow 2 (1), 4 (2), 5 (3), 6 (4), 3 (5), 1 (6)
  const int targetOf[6] = {1, 3, 4, 5, 2, 0};
  // n counts from 0: the first drag takes picture 6 to shadow 1, as targetOf[5] is 0.
  for (int n : {5, 2, 0, 4, 1, 3}) dragOnto(g, n, targetOf[n]);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(g.shadows[i]->hasPicture()) << i;
    EXPECT_FALSE(g.pictures[i]->isEnabled()) << i;
  }
  // a matched picture cannot be dragged again: no outline follows the pointer
  mouse::press(g.pictures[0], QPoint(5, 5));
  // Qt widgets ignore mouse events while disabled, so the press that raises an outline on an open
  // picture does nothing here.
  EXPECT_EQ(g.dragOutline(), nullptr);
  mouse::release(g.pictures[0], QPoint(5, 5));
}

TEST_F(ShadowGameTest, AnOutlineFollowsThePointerWhileDragging) {
  ShadowGame g(shell, folders);
  g.show();
  zumirel::platform::ImageControl* p = g.pictures[2];
  mouse::press(p, QPoint(10, 10));
  ASSERT_NE(g.dragOutline(), nullptr);
  EXPECT_EQ(g.dragOutline()->geometry(), p->geometry());
  mouse::move(p, QPoint(-90, 40));
  // The pointer went from (10, 10) to (-90, 40) in the picture's coordinates: a shift of (-100,
  // 30).
  EXPECT_EQ(g.dragOutline()->pos(), p->pos() + QPoint(-100, 30));
  EXPECT_EQ(g.dragOutline()->size(), p->size());
  mouse::release(p, QPoint(-90, 40));
  EXPECT_EQ(g.dragOutline(), nullptr);
  EXPECT_EQ(p->pos(), QPoint(416, 384));  // the picture itself stays
}

TEST_F(ShadowGameTest, AMissingBitmapLeavesThePairOpen) {
  QFile::remove(dir.path() + "data/graphic/games/ZELL/3.bmp");
  ShadowGame g(shell, folders);
  g.show();
  dragOnto(g, 2, 4);  // picture 3 onto shadow 5
  testing_support::pump();
  // The shadow locks only once its bitmap has loaded, so a failed load must leave both sides
  // enabled.
  EXPECT_FALSE(g.shadows[4]->hasPicture());
  EXPECT_TRUE(g.shadows[4]->isEnabled());
  EXPECT_TRUE(g.pictures[2]->isEnabled());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(boxes.shown()[0].text.contains("games/zell/3.bmp"));
}

TEST_F(ShadowGameTest, ANewVisitIsANewGame) {
  auto* g = new ShadowGame(shell, folders);
  zumirel::showScreen(g);
  dragOnto(*g, 0, 1);
  // Without a locked pair in the first game, the checks on the second would prove nothing.
  ASSERT_FALSE(g->shadows[1]->isEnabled());
  g->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ShadowGameButton::Home));
  testing_support::pump();
  auto* again = new ShadowGame(shell, folders);
  zumirel::showScreen(again);
  EXPECT_TRUE(again->shadows[1]->isEnabled());
  EXPECT_FALSE(again->shadows[1]->hasPicture());
  EXPECT_TRUE(again->pictures[0]->isEnabled());
}
