#include "../shell/shell_fixture.h"
#include "games/shadow_game.h"
#include "shell/main_menu.h"
#include "mouse.h"
#include "platform/sound/audio_output.h"
#include "sound_files.h"

using zumirel::ShadowGame;

class ShadowGameTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    zumirel::platform::setNullAudioOutput(true);
    writeSkin("games/ZELL", {QSize(40, 40), QSize(40, 40), QSize(40, 40)});
    for (int n = 1; n <= 6; ++n) dir.writePicture(QString("data/graphic/games/ZELL/%1.bmp").arg(n), QSize(100 + n, 90));
    QDir().mkpath(dir.path() + "data/snd");
    ASSERT_FALSE(sound_files::makeSource(dir.path() + "data/snd/Cone2.wav", 22050, 0.5, {"sine", "660"}).isEmpty());
  }
  // Drags picture `from` (0 to 5) and drops it at the centre of target `to`.
  static void dragOnto(ShadowGame& g, int from, int to) {
    zumirel::platform::ImageControl* p = g.pic[size_t(from)];
    const QPoint aim = g.img[size_t(to)]->geometry().center() - p->pos();
    mouse::drag(p, aim - QPoint(5, 5));
  }
};

TEST_F(ShadowGameTest, AWrongDropDoesNothingARightOneFillsLocksAndPlays) {
  ShadowGame g(folders);
  g.show();
  dragOnto(g, 0, 0);  // pic1 onto img1, which takes pic6
  EXPECT_FALSE(g.img[0]->hasPicture());
  EXPECT_TRUE(g.img[0]->isEnabled());
  EXPECT_TRUE(g.pic[0]->isEnabled());
  EXPECT_EQ(g.media.fileName(), QString());

  dragOnto(g, 0, 1);  // pic1 onto img2
  EXPECT_TRUE(g.img[1]->hasPicture());
  EXPECT_EQ(g.img[1]->size(), QSize(101, 90));  // takes the bitmap's size at its corner
  EXPECT_EQ(g.img[1]->pos(), QPoint(78, 246));
  EXPECT_FALSE(g.img[1]->isEnabled());
  EXPECT_FALSE(g.pic[0]->isEnabled());
  EXPECT_TRUE(g.media.fileName().endsWith("snd/Cone2.wav"));
  EXPECT_FALSE(g.media.isFinished());
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ShadowGameTest, EveryPairMatchesInAnyOrderAndALockedPairTakesNothingMore) {
  ShadowGame g(folders);
  g.show();
  // pic n goes to the target that accepts n: img2 (1), img4 (2), img5 (3), img6 (4), img3 (5), img1 (6)
  const int targetOf[6] = {1, 3, 4, 5, 2, 0};
  for (int n : {5, 2, 0, 4, 1, 3}) dragOnto(g, n, targetOf[n]);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(g.img[i]->hasPicture()) << i;
    EXPECT_FALSE(g.pic[i]->isEnabled()) << i;
  }
  // a matched picture cannot be dragged again: no outline follows the pointer
  mouse::press(g.pic[0], QPoint(5, 5));
  EXPECT_EQ(g.dragOutline(), nullptr);
  mouse::release(g.pic[0], QPoint(5, 5));
}

TEST_F(ShadowGameTest, AnOutlineFollowsThePointerWhileDragging) {
  ShadowGame g(folders);
  g.show();
  zumirel::platform::ImageControl* p = g.pic[2];
  mouse::press(p, QPoint(10, 10));
  ASSERT_NE(g.dragOutline(), nullptr);
  EXPECT_EQ(g.dragOutline()->geometry(), p->geometry());
  mouse::move(p, QPoint(-90, 40));
  EXPECT_EQ(g.dragOutline()->pos(), p->pos() + QPoint(-100, 30));
  EXPECT_EQ(g.dragOutline()->size(), p->size());
  mouse::release(p, QPoint(-90, 40));
  EXPECT_EQ(g.dragOutline(), nullptr);
  EXPECT_EQ(p->pos(), QPoint(416, 384));  // the picture itself stays
}

TEST_F(ShadowGameTest, AMissingBitmapLeavesThePairOpen) {
  QFile::remove(dir.path() + "data/graphic/games/ZELL/3.bmp");
  ShadowGame g(folders);
  g.show();
  dragOnto(g, 2, 4);  // pic3 onto img5
  testing_support::pump();
  EXPECT_FALSE(g.img[4]->hasPicture());
  EXPECT_TRUE(g.img[4]->isEnabled());
  EXPECT_TRUE(g.pic[2]->isEnabled());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(boxes.shown()[0].text.contains("games/zell/3.bmp"));
}

TEST_F(ShadowGameTest, ANewVisitIsANewGame) {
  auto* g = new ShadowGame(folders);
  zumirel::showScreen(g);
  dragOnto(*g, 0, 1);
  ASSERT_FALSE(g->img[1]->isEnabled());
  g->onSkinButton(2);  // home
  testing_support::pump();
  auto* again = new ShadowGame(folders);
  zumirel::showScreen(again);
  EXPECT_TRUE(again->img[1]->isEnabled());
  EXPECT_FALSE(again->img[1]->hasPicture());
  EXPECT_TRUE(again->pic[0]->isEnabled());
}
