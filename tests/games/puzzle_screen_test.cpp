/*
 * Drives the puzzle window through its skin buttons and the picture chooser, checking which
 * picture reaches the board and when tiles appear. Choosing a picture only sets the board's
 * picture and keeps the file name in games.puzzlePicture; the tiles are cut at Start. That name
 * outlives the window, while a new window's board starts empty. The tests tell the pictures apart
 * by colour, one hue per file, and reach the chooser from a timer.
 */
#include "games/puzzle_screen.h"

#include "../shell/shell_fixture.h"
#include "games/games_content.h"
#include "games/picture_chooser.h"
#include "shell/main_menu.h"

#include <QTimer>

using zumirel::PictureChooser;
using zumirel::PuzzleScreen;
using zumirel::skins::indexOf;
using zumirel::skins::PuzzleButton;

class PuzzleScreenTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    games.puzzlePicture.clear();
    writeSkin(zumirel::skins::kPuzzle.folder, std::vector<QSize>(zumirel::skins::kPuzzle.buttonCount, QSize(40, 40)));
    for (int i = 0; i < zumirel::games::kPuzzlePictureCount; ++i)
      dir.writePicture(QString("data/pic_puzzle/%1.JPG").arg(i), QSize(352, 381), colour(i));
  }
  static QColor colour(int i) { return QColor::fromHsv(i * 30, 200, 230); }
  // JPEG is lossy, so a pixel may come back slightly changed. Neighbouring hues are 30 degrees
  // apart, about 90 in one channel at this saturation and brightness, far beyond the tolerance of
  // 12.
  static bool sameColour(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
  }
  // Presses the choose button; `inChooser` acts on the chooser while it is open.
  void choose(PuzzleScreen& s, std::function<void(PictureChooser&)> inChooser) {
    // Queued before the button is pressed, because the press returns only once the chooser is
    // done; the timer fires while it is open. inChooser must end the visit, by a thumbnail or by
    // closing.
    QTimer::singleShot(0, [this, inChooser] {
      auto choosers = screensOf<PictureChooser>();
      ASSERT_EQ(choosers.size(), 1u);
      inChooser(*choosers[0]);
    });
    s.onSkinButton(indexOf(PuzzleButton::ChoosePicture));
  }
  static QColor modelColour(const PuzzleScreen& s) { return s.board->myPicture().toImage().pixelColor(100, 100); }
};

TEST_F(PuzzleScreenTest, StartWithoutAPictureSaysSoAndLeavesTheBoardEmpty) {
  PuzzleScreen s(shell, folders, games);
  s.onSkinButton(indexOf(PuzzleButton::Start));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].title, QString::fromUtf8("بازل الصور"));
  EXPECT_EQ(s.board->tileCount(), 0);
  EXPECT_EQ(s.board->geometry(), QRect(43, 85, 720, 422));  // tall enough for the status line
}

TEST_F(PuzzleScreenTest, ChoosingAThumbnailSetsTheModelTheTilesComeAtStart) {
  PuzzleScreen s(shell, folders, games);
  choose(s, [](PictureChooser& c) { c.onThumbnail(7); });
  EXPECT_EQ(games.puzzlePicture, QString("7.JPG"));
  EXPECT_TRUE(sameColour(modelColour(s), colour(7)));
  EXPECT_EQ(s.board->tileCount(), 0);
  s.onSkinButton(indexOf(PuzzleButton::Start));
  // Start sets the grid itself: a new board's default of 5 x 5 would give 25 tiles.
  EXPECT_EQ(s.board->tileCount(), 9);
  EXPECT_EQ(s.board->rowCount(), 3);
  // another picture after the start changes the model only, until the next start
  const QPixmap piece = s.board->tile(1)->piece();
  choose(s, [](PictureChooser& c) { c.onThumbnail(2); });
  EXPECT_TRUE(sameColour(modelColour(s), colour(2)));
  EXPECT_EQ(s.board->tile(1)->piece().toImage(), piece.toImage());
}

TEST_F(PuzzleScreenTest, ClosingTheChooserKeepsOrReloadsTheChoiceBefore) {
  PuzzleScreen s(shell, folders, games);
  auto closeBox = [](PictureChooser& c) { zumirel::platform::stageOf(&c)->close(); };
  choose(s, closeBox);  // first visit: nothing chosen, nothing changes
  EXPECT_TRUE(s.board->myPicture().isNull());
  EXPECT_TRUE(boxes.shown().empty());
  choose(s, [](PictureChooser& c) { c.onThumbnail(4); });
  // puzzlePicture still holds 4.JPG here, so closing without a choice must leave that picture on
  // the board.
  choose(s, closeBox);
  EXPECT_TRUE(sameColour(modelColour(s), colour(4)));
}

TEST_F(PuzzleScreenTest, TheChooserLaysOutTwelveThumbnailsAndShowsThemWhole) {
  QFile::remove(dir.path() + "data/pic_puzzle/5.JPG");
  PictureChooser c(shell, folders, games);
  for (int i = 0; i < zumirel::games::kPuzzlePictureCount; ++i) {
    // The expected corners are in fifteenths of a pixel, four to a row. Thumbnail 5 is in column
    // 1, row 1: 2450 / 15 = 163.33 gives x 163, and 2630 / 15 = 175.33 gives y 175.
    const QRect r = c.thumbnails[i]->geometry();
    EXPECT_EQ(r, QRect(std::lround((30 + 2420 * (i % 4)) / 15.0), std::lround((15 + 2615 * (i / 4)) / 15.0), 158, 171))
        << i;
    EXPECT_TRUE(c.rect().contains(r)) << i;                 // the whole grid shows
    EXPECT_EQ(c.thumbnails[i]->hasPicture(), i != 5) << i;  // a missing one stays empty
  }
  EXPECT_EQ(c.windowTitle(), QString::fromUtf8("اختيار صورة"));
  testing_support::pump();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(boxes.shown()[0].text.contains("pic_puzzle/5.JPG"));
}

TEST_F(PuzzleScreenTest, BackAndAgainGivesAnEmptyBoard) {
  auto* s = new PuzzleScreen(shell, folders, games);
  zumirel::showScreen(s);
  choose(*s, [](PictureChooser& c) { c.onThumbnail(1); });
  s->onSkinButton(indexOf(PuzzleButton::Start));
  s->onSkinButton(indexOf(PuzzleButton::Home));
  // Lets the change of screens finish before the menu is looked for; s is not used after this.
  testing_support::pump();
  ASSERT_EQ(screensOf<zumirel::MainMenu>().size(), 1u);
  auto* again = new PuzzleScreen(shell, folders, games);
  zumirel::showScreen(again);
  EXPECT_TRUE(again->board->myPicture().isNull());
  EXPECT_EQ(again->board->tileCount(), 0);
  EXPECT_EQ(games.puzzlePicture, QString("1.JPG"));  // the choice outlives both windows
}
