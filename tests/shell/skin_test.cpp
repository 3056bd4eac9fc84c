/*
 * Checks how a skin folder becomes the buttons and background of a screen, and how those buttons
 * react to the pointer. Each test writes a folder, often damages it, makes a SkinnedScreen with
 * that folder's name and calls loadScreenSkin, which counts the numbered pictures, places the
 * buttons from pic.ini and sets the background. Files are numbered from 1 and skinButtons from 0,
 * so 2f.bmp belongs to skinButtons[1]. Tests that move the pointer show the screen first.
 */
#include "shell/skin.h"

#include "shell_fixture.h"

#include <QTest>

using zumirel::Screen;

namespace {

// The smallest screen that can wear a skin. It sets up what loadScreenSkin needs: the first button
// as an anchor and the name of the folder.
class SkinnedScreen : public Screen {
 public:
  SkinnedScreen(zumirel::Shell& shell, const zumirel::Folders& folders, const QString& skin)
      : Screen(shell, folders, QSize(800, 600), Qt::black) {
    // This place holds only until a skin has a first button: loading then moves slot 0 to its
    // pic.ini place, and without button pictures it stays here.
    placeFirstHoverButton(QRect(140, 55, 54, 38));
    skinName = skin;
  }
};

// Asks isVisibleTo and not isVisible, because a child of a screen that was never shown is not
// visible itself. The upper bound is inclusive, and empty slots are passed over.
int visibleButtons(const Screen& s) {
  int n = 0;
  for (int i = 0; i <= s.skinButtons.upperBound(); ++i)
    if (s.skinButtons[i] && s.skinButtons[i]->isVisibleTo(&s)) ++n;
  return n;
}

}  // namespace

using SkinTest = ShellTest;

// writeSkin puts button i at (100 * i + 10, 20 + i), so index 1 lands at (110, 21). Its highlight
// is 4 x 2 larger, so a size of 70 x 50 can only come from 2u.bmp.
TEST_F(SkinTest, PlacesEachButtonFromPicIniWithTheSizeOfItsNormalPicture) {
  writeSkin("main", {QSize(60, 40), QSize(70, 50), QSize(80, 30)});
  SkinnedScreen s(shell, folders, "main");
  zumirel::loadScreenSkin(s);
  EXPECT_EQ(s.lastSkinButton, 2);
  EXPECT_EQ(s.skinButtons[0]->geometry(), QRect(10, 20, 60, 40));
  EXPECT_EQ(s.skinButtons[1]->geometry(), QRect(110, 21, 70, 50));
  EXPECT_EQ(s.skinButtons[2]->geometry(), QRect(210, 22, 80, 30));
  for (int i = 0; i <= 2; ++i) EXPECT_FALSE(s.skinButtons[i]->hasPicture()) << i;  // areas only
  EXPECT_FALSE(s.background().isNull());
  EXPECT_TRUE(boxes.shown().empty());
}

// Of pictures 1 to 5 number 4 is taken away. Counting ends after 3, so the last index is 2 and
// picture 5 is not reached although it exists.
TEST_F(SkinTest, CountingStopsAtTheFirstMissingNumber) {
  writeSkin("gap", {QSize(10, 10), QSize(10, 10), QSize(10, 10), QSize(10, 10), QSize(10, 10)});
  QFile::remove(dir.path() + "data/graphic/gap/4u.bmp");
  SkinnedScreen s(shell, folders, "gap");
  zumirel::loadScreenSkin(s);
  EXPECT_EQ(s.lastSkinButton, 2);
  EXPECT_EQ(s.skinButtons.upperBound(), 2);
  EXPECT_EQ(visibleButtons(s), 3);
}

// A test for mere existence would accept the folder 4u.bmp, go on to the real 5u.bmp and end at
// index 4.
TEST_F(SkinTest, AFolderNamedLikeAButtonPictureDoesNotCount) {
  writeSkin("folder", {QSize(10, 10), QSize(10, 10), QSize(10, 10)});
  dir.makeFolder("data/graphic/folder/4u.bmp");
  dir.writePicture("data/graphic/folder/5u.bmp", QSize(10, 10));
  SkinnedScreen s(shell, folders, "folder");
  zumirel::loadScreenSkin(s);
  EXPECT_EQ(s.lastSkinButton, 2);
}

// The last index of -1 means that no button was counted, yet the array still holds slot 0, so its
// upper bound is 0 and not -1.
TEST_F(SkinTest, WithoutAnyButtonPictureOnlyTheUnmovedEmptyAnchorRemains) {
  dir.writePicture("data/graphic/bare/MAIN.jpg", QSize(800, 600));
  SkinnedScreen s(shell, folders, "bare");
  zumirel::loadScreenSkin(s);
  EXPECT_EQ(s.lastSkinButton, -1);
  EXPECT_EQ(s.skinButtons.upperBound(), 0);
  EXPECT_EQ(s.skinButtons[0]->geometry(), QRect(140, 55, 54, 38));
  EXPECT_FALSE(s.skinButtons[0]->hasPicture());
}

TEST_F(SkinTest, ANonNumericOrMissingPlaceGivesZero) {
  writeSkin("abc", {QSize(10, 10), QSize(10, 10)});
  // Replaces the whole pic.ini that writeSkin made, so 2t is really absent and not left over from
  // before.
  dir.write("data/graphic/abc/pic.ini", "[xy]\n1l=12.5\n1t=7\n2l=abc\n");
  SkinnedScreen s(shell, folders, "abc");
  zumirel::loadScreenSkin(s);
  EXPECT_EQ(s.skinButtons[0]->pos(), QPoint(12, 7));  // 12.5 rounds to the even neighbour
  EXPECT_EQ(s.skinButtons[1]->pos(), QPoint(0, 0));   // "abc" and a missing key
}

// Sizes come from the pictures and places from pic.ini, so the buttons still exist without it.
// Unlike a missing background picture, a missing pic.ini brings up no message.
TEST_F(SkinTest, AMissingPicIniPlacesEveryButtonAtTheCorner) {
  writeSkin("noini", {QSize(10, 10), QSize(20, 20)});
  QFile::remove(dir.path() + "data/graphic/noini/pic.ini");
  SkinnedScreen s(shell, folders, "noini");
  zumirel::loadScreenSkin(s);
  EXPECT_EQ(s.skinButtons[0]->pos(), QPoint(0, 0));
  EXPECT_EQ(s.skinButtons[1]->pos(), QPoint(0, 0));
  EXPECT_TRUE(boxes.shown().empty());
}

// At most one button is lit at a time, so entering a button or the background has to clear the one
// lit before. The highlight is 60 + 4 by 40 + 2, and with buttons 100 apart the grown one ends at
// x = 74, short of its neighbour at 110.
TEST_F(SkinTest, HoveringFromOneButtonOntoItsNeighbourLeavesOnlyThatOneLit) {
  writeSkin("hover", {QSize(60, 40), QSize(60, 40), QSize(60, 40)});
  SkinnedScreen s(shell, folders, "hover");
  zumirel::loadScreenSkin(s);
  s.show();
  QTest::mouseMove(s.skinButtons[0], QPoint(5, 5));
  EXPECT_TRUE(s.skinButtons[0]->hasPicture());
  EXPECT_EQ(s.skinButtons[0]->size(), QSize(64, 42));  // takes the highlight's size
  QTest::mouseMove(s.skinButtons[1], QPoint(5, 5));
  EXPECT_FALSE(s.skinButtons[0]->hasPicture());
  EXPECT_TRUE(s.skinButtons[1]->hasPicture());
  EXPECT_FALSE(s.skinButtons[2]->hasPicture());
  EXPECT_EQ(s.skinButtons[0]->size(), QSize(64, 42));  // keeps the size once hovered
  // moving over the background clears the highlight
  QTest::mouseMove(&s, QPoint(700, 500));
  EXPECT_FALSE(s.skinButtons[1]->hasPicture());
}

TEST_F(SkinTest, ASwitchedOffButtonShowsNoHighlightAndTakesNoClick) {
  writeSkin("off", {QSize(60, 40), QSize(60, 40)});
  // Records the index of each click that reaches the screen. The switched-off button is clicked
  // first, so a list of just 0 shows that its click was dropped and the later one arrived.
  struct Counting : SkinnedScreen {
    using SkinnedScreen::SkinnedScreen;
    std::vector<int> clicks;
    void onSkinButton(int index) override { clicks.push_back(index); }
  } s(shell, folders, "off");
  zumirel::loadScreenSkin(s);
  s.show();
  // Has to follow loadScreenSkin, which creates the slots after the first.
  s.skinButtons[1]->setEnabled(false);
  QTest::mouseMove(s.skinButtons[1], QPoint(5, 5));
  QTest::mouseClick(s.skinButtons[1], Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(s.skinButtons[0], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(s.skinButtons[1]->hasPicture());
  EXPECT_EQ(s.clicks, std::vector<int>{0});
}

TEST_F(SkinTest, AnUnreadablePictureIsNamedInAMessageOnceAndTheScreenGoesOn) {
  writeSkin("broken", {QSize(60, 40), QSize(60, 40)});
  QFile::remove(dir.path() + "data/graphic/broken/MAIN.jpg");
  // The file is damaged before loading, but only MAIN.jpg is named at first: a highlight is not
  // read until the pointer reaches its button.
  dir.write("data/graphic/broken/2f.bmp", "not a bitmap");
  SkinnedScreen s(shell, folders, "broken");
  zumirel::loadScreenSkin(s);
  s.show();
  testing_support::pump();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(boxes.shown()[0].text.contains("graphic/broken/MAIN.jpg"));
  EXPECT_EQ(boxes.shown()[0].title, QString("Zumirel"));
  EXPECT_TRUE(s.background().isNull());
  EXPECT_EQ(s.lastSkinButton, 1);  // the buttons are there all the same

  // a damaged highlight is named once, however often the pointer passes over it
  for (int i = 0; i < 3; ++i) QTest::mouseMove(s.skinButtons[1], QPoint(5 + i, 5));
  testing_support::pump();
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_TRUE(boxes.shown()[1].text.contains("graphic/broken/2f.bmp"));
  EXPECT_FALSE(s.skinButtons[1]->hasPicture());
  // One damaged highlight must not stop the other buttons from lighting up.
  QTest::mouseMove(s.skinButtons[0], QPoint(5, 5));
  EXPECT_TRUE(s.skinButtons[0]->hasPicture());
}
