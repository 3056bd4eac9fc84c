// The puzzle board as a child plays it: the mouse on its tiles, the pieces it draws, its
// messages and settings. The rules alone are puzzle_model_test's.
#include "games/puzzle_board.h"

#include "mouse.h"
#include "puzzle_drops.h"
#include "test_support.h"

#include <gtest/gtest.h>

using zumirel::games::PuzzleBoard;

namespace {

QPixmap Picture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor(x % 256, y % 256, 128));
  return QPixmap::fromImage(image);
}

QPoint Place(const PuzzleBoard& b, int n) { return b.tile(n)->pos(); }

// Drags tile n so that its top-left corner comes to `to`, before snapping.
void dragTileTo(PuzzleBoard& b, int n, QPoint to) { mouse::drag(b.tile(n), to - Place(b, n)); }

class PuzzleBoardTest : public ::testing::Test {
 protected:
  void cut(int rows, int cols, QSize picture = QSize(352, 381)) {
    board.setMyPicture(Picture(picture.width(), picture.height()));
    board.setRowCount(rows);
    board.setColCount(cols);
    board.cutTiles();
  }
  testing_support::MessageBoxes boxes;
  PuzzleBoard board;
};

}  // namespace

TEST_F(PuzzleBoardTest, TheWorkedExample) {
  cut(3, 3);
  ASSERT_EQ(board.tileCount(), 9);
  EXPECT_EQ(board.tile(1)->size(), QSize(117, 127));  // 352 / 3 = 117.33, 381 / 3 = 127
  const int xs[3] = {0, 117, 234}, ys[3] = {0, 127, 254};
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(Place(board, n), QPoint(xs[(n - 1) % 3], ys[(n - 1) / 3])) << n;
  EXPECT_EQ(board.tile(5)->home, QPoint(117, 127));
  EXPECT_FALSE(board.winLine()->isVisibleTo(&board));  // hidden after a cut though solved
  dragTileTo(board, 1, QPoint(300, 0));                // 300 modulo 117 = 66
  EXPECT_EQ(Place(board, 1), QPoint(234, 0));
  EXPECT_EQ(Place(board, 3), QPoint(0, 0));  // the tile that stood there took its place
}

TEST_F(PuzzleBoardTest, ACutWithoutAPictureOnlySaysSo) {
  board.cutTiles();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].title, QString::fromUtf8("بازل الصور"));
  EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8("لم يتم اختيار أى صورة!\r\nاختر صورة ليتم تقسيمها."));
  EXPECT_EQ(boxes.shown()[0].icon, zumirel::platform::MsgIcon::None);
  EXPECT_EQ(board.tileCount(), 0);
  EXPECT_EQ(board.loadedTileCount(), 0);
  EXPECT_TRUE(board.notYetLine()->isVisibleTo(&board));
}

TEST_F(PuzzleBoardTest, ASmallerGridReusesTilesAndHidesTheRest) {
  cut(5, 5);
  cut(3, 3);
  EXPECT_EQ(board.tileCount(), 9);
  EXPECT_EQ(board.loadedTileCount(), 25);
  for (int n = 1; n <= 25; ++n) EXPECT_EQ(board.tile(n)->isVisibleTo(&board), n <= 9) << n;
}

TEST_F(PuzzleBoardTest, AShuffleBeforeAnyCutMovesNothing) {
  board.shuffleTiles();
  EXPECT_EQ(board.loadedTileCount(), 0);
  EXPECT_EQ(board.tile(1), nullptr);
}

TEST_F(PuzzleBoardTest, AShufflePermutesThePlacesNotThePieces) {
  cut(3, 3);
  std::vector<QPoint> homes;
  std::multiset<std::pair<int, int>> before, after;
  for (int n = 1; n <= 9; ++n) {
    homes.push_back(board.tile(n)->home);
    before.insert({Place(board, n).x(), Place(board, n).y()});
  }
  bool moved = false;
  for (int round = 0; round < 5 && !moved; ++round) {
    board.shuffleTiles();
    moved = !board.isSolved();
  }
  EXPECT_TRUE(moved);  // five shuffles of 19 passes all landing home would be a broken shuffle
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(board.tile(n)->home, homes[size_t(n - 1)]);
    after.insert({Place(board, n).x(), Place(board, n).y()});
  }
  EXPECT_EQ(before, after);
  EXPECT_FALSE(board.winLine()->isVisibleTo(&board));
}

TEST_F(PuzzleBoardTest, DropsSnapSwapAndKeepEveryTileReachable) {
  for (const PuzzleDrop& c : puzzleDrops()) {
    cut(3, 3);
    const QPoint start = Place(board, c.tile);
    std::vector<QPoint> others;
    for (int n = 1; n <= 9; ++n) others.push_back(Place(board, n));
    dragTileTo(board, c.tile, c.to);
    EXPECT_EQ(Place(board, c.tile), c.rests) << c.what;
    for (int n = 1; n <= 9; ++n) {
      if (n == c.tile) continue;
      EXPECT_EQ(Place(board, n), n == c.displaced ? start : others[size_t(n - 1)]) << c.what << " tile " << n;
    }
  }
}

TEST_F(PuzzleBoardTest, ADropOnAnEmptyCellLeavesTheOriginEmpty) {
  cut(2, 2, QSize(200, 200));  // tiles of 100 x 100: the tray has room beside the picture
  dragTileTo(board, 1, QPoint(200, 0));
  EXPECT_EQ(Place(board, 1), QPoint(200, 0));
  for (int n = 2; n <= 4; ++n) EXPECT_NE(Place(board, n), QPoint(0, 0)) << n;
}

TEST_F(PuzzleBoardTest, TheSuccessLineFollowsTheDropsOnly) {
  cut(3, 3);
  dragTileTo(board, 1, QPoint(117, 0));  // 1 and 2 change places
  EXPECT_FALSE(board.winLine()->isVisibleTo(&board));
  dragTileTo(board, 1, QPoint(0, 0));  // and back
  EXPECT_TRUE(board.winLine()->isVisibleTo(&board));
  EXPECT_TRUE(board.notYetLine()->isVisibleTo(&board));  // under it, never hidden

  cut(3, 3);  // solved but hidden after a cut; a right click in place runs the test only
  mouse::press(board.tile(4), QPoint(5, 5), Qt::RightButton, Qt::RightButton);
  mouse::release(board.tile(4), QPoint(5, 5), Qt::RightButton);
  EXPECT_EQ(Place(board, 4), QPoint(0, 127));
  EXPECT_TRUE(board.winLine()->isVisibleTo(&board));
}

TEST_F(PuzzleBoardTest, OnlyTheLeftButtonAloneDrags) {
  cut(3, 3);
  mouse::press(board.tile(1), QPoint(5, 5), Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
  mouse::move(board.tile(1), QPoint(60, 60), Qt::LeftButton | Qt::RightButton);
  EXPECT_EQ(Place(board, 1), QPoint(0, 0));
  mouse::move(board.tile(1), QPoint(60, 60), Qt::LeftButton);
  EXPECT_EQ(Place(board, 1), QPoint(55, 55));
}

TEST_F(PuzzleBoardTest, SettingsAreSavedAndRestoredWithTheirDefaults) {
  std::vector<QString> changed;
  QObject::connect(&board, &PuzzleBoard::settingChanged, [&](const QString& name) { changed.push_back(name); });
  PuzzleBoard::PropertyBag bag;
  board.writeProperties(bag);
  EXPECT_TRUE(bag.empty());  // all at their defaults
  board.setRowCount(3);
  board.setMyPicture(Picture(40, 30));
  EXPECT_EQ(changed, (std::vector<QString>{"RowCount", "MyPicture"}));
  board.writeProperties(bag);
  EXPECT_EQ(bag.count("ColCount"), 0u);
  PuzzleBoard other;
  other.readProperties(bag);
  EXPECT_EQ(other.rowCount(), 3);
  EXPECT_EQ(other.colCount(), 5);
  EXPECT_EQ(other.myPicture().size(), QSize(40, 30));
  PuzzleBoard fresh;
  fresh.readProperties({});
  EXPECT_EQ(fresh.rowCount(), 5);
  EXPECT_TRUE(fresh.myPicture().isNull());
}

TEST_F(PuzzleBoardTest, ADensePictureIsCutIntoTheSameTilesInDesignPixels) {
  // The same picture at 1x and at 2x (each design pixel two by two): the same layout,
  // tiles of the same design size, each piece the dense pixels under the same rectangle.
  const struct {
    int rows, cols;
    QSize size;
  } cases[] = {{3, 3, QSize(352, 381)}, {4, 5, QSize(300, 200)}, {7, 2, QSize(101, 99)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << "x" << c.cols << " " << c.size);
    const QPixmap plain = Picture(c.size.width(), c.size.height());
    QPixmap dense = plain.scaled(c.size * 2);  // no smoothing: each pixel doubled
    dense.setDevicePixelRatio(2);
    PuzzleBoard one, two;
    for (auto [b, p] : {std::pair{&one, plain}, std::pair{&two, dense}}) {
      b->setMyPicture(p);
      b->setRowCount(c.rows);
      b->setColCount(c.cols);
      b->cutTiles();
    }
    ASSERT_EQ(one.tileCount(), two.tileCount());
    for (int n = 1; n <= one.tileCount(); ++n) {
      EXPECT_EQ(one.tile(n)->geometry(), two.tile(n)->geometry()) << n;
      const QPixmap& a = one.tile(n)->piece();
      const QPixmap& b = two.tile(n)->piece();
      EXPECT_EQ(b.devicePixelRatio(), 2);
      EXPECT_EQ(a.deviceIndependentSize(), b.deviceIndependentSize()) << n;
      EXPECT_EQ(a.toImage(), b.toImage().scaled(b.size() / 2)) << n;  // the same part of the picture
    }
  }
}
