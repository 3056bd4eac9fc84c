// The puzzle's rules without its widgets: the cut, the shuffle, the drop and the win rule,
// in a tray whose visible inside is 350 x 379 pixels (the board's). The board's drawing of
// them and its mouse are puzzle_board_test's.
#include "games/puzzle_model.h"

#include "puzzle_drops.h"

#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using zumirel::games::PuzzleModel;

namespace {

const QSize kTrayInside(350, 379);

PuzzleModel cutModel(int rows, int cols, QSize picture = QSize(352, 381)) {
  PuzzleModel m(kTrayInside);
  m.setRowCount(rows);
  m.setColCount(cols);
  EXPECT_TRUE(m.cut(picture));
  return m;
}

// The hand on tile n: pressed at (5, 5), dragged so that its corner comes to `to`, dropped.
void dragTo(PuzzleModel& m, int n, QPoint to) {
  const QPoint grab(5, 5);
  m.press(n, grab);
  m.drag(n, Qt::LeftButton, grab + (to - m.place(n)));
  m.drop(n);
}

std::vector<QPoint> places(const PuzzleModel& m) {
  std::vector<QPoint> all;
  for (int n = 1; n <= m.tileCount(); ++n) all.push_back(m.place(n));
  return all;
}

std::multiset<std::pair<int, int>> placeSet(const PuzzleModel& m) {
  std::multiset<std::pair<int, int>> all;
  for (const QPoint& p : places(m)) all.insert({p.x(), p.y()});
  return all;
}

}  // namespace

TEST(PuzzleModelTest, TheWorkedExample) {
  PuzzleModel m = cutModel(3, 3);
  ASSERT_EQ(m.tileCount(), 9);
  EXPECT_EQ(m.tileSize(), QSize(117, 127));  // 352 / 3 = 117.33, 381 / 3 = 127
  const int xs[3] = {0, 117, 234}, ys[3] = {0, 127, 254};
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(m.home(n), QPoint(xs[(n - 1) % 3], ys[(n - 1) / 3])) << n;
    EXPECT_EQ(m.place(n), m.home(n)) << n;
  }
  EXPECT_EQ(m.home(5), QPoint(117, 127));
  EXPECT_TRUE(m.isSolved());
  EXPECT_FALSE(m.isSuccessShown());  // hidden after a cut though solved
  dragTo(m, 1, QPoint(300, 0));      // 300 modulo 117 = 66
  EXPECT_EQ(m.place(1), QPoint(234, 0));
  EXPECT_EQ(m.place(3), QPoint(0, 0));  // the tile that stood there took its place
}

TEST(PuzzleModelTest, TileSizesRoundHalvesToEven) {
  const struct {
    QSize picture;
    int rows, cols;
    QSize tile;
  } cases[] = {
      {QSize(10, 10), 4, 4, QSize(2, 2)},  // 2.5 goes down to 2
      {QSize(14, 14), 4, 4, QSize(4, 4)},  // 3.5 goes up to 4
      {QSize(352, 381), 5, 5, QSize(70, 76)},
      {QSize(300, 200), 4, 5, QSize(60, 50)},
  };
  for (const auto& c : cases) {
    PuzzleModel m = cutModel(c.rows, c.cols, c.picture);
    EXPECT_EQ(m.tileSize(), c.tile) << c.picture.width() << "x" << c.picture.height();
    EXPECT_EQ(m.tileCount(), c.rows * c.cols);
    EXPECT_EQ(m.home(c.rows * c.cols), QPoint((c.cols - 1) * c.tile.width(), (c.rows - 1) * c.tile.height()));
  }
}

TEST(PuzzleModelTest, ANewCutTakesTheGridSetSinceAndPutsEveryTileHome) {
  PuzzleModel m = cutModel(5, 5);
  dragTo(m, 1, QPoint(140, 0));
  m.setRowCount(3);
  m.setColCount(3);
  EXPECT_EQ(m.tileCount(), 25);  // the grid counts from the next cut on
  ASSERT_TRUE(m.cut(QSize(352, 381)));
  EXPECT_EQ(m.tileCount(), 9);
  EXPECT_TRUE(m.isSolved());
}

TEST(PuzzleModelTest, GridsWithoutTilesAreNotCut) {
  for (QSize grid : {QSize(0, 3), QSize(3, -1), QSize(200, 200)}) {
    PuzzleModel m(kTrayInside);
    m.setRowCount(grid.height());
    m.setColCount(grid.width());
    EXPECT_FALSE(m.cut(QSize(352, 381)));
    EXPECT_EQ(m.tileCount(), 0) << grid.width() << "x" << grid.height();
  }
  PuzzleModel m = cutModel(2, 2);
  dragTo(m, 1, QPoint(176, 0));
  const std::vector<QPoint> before = places(m);
  EXPECT_FALSE(m.cut(QSize(1, 1)));  // 1 / 2 rounds to tiles of no size
  EXPECT_EQ(m.tileCount(), 4);       // the last cut stands as it was
  EXPECT_EQ(places(m), before);
  EXPECT_EQ(m.tileSize(), QSize(176, 190));
}

TEST(PuzzleModelTest, AShuffleBeforeAnyCutMovesNothing) {
  PuzzleModel m(kTrayInside);
  m.shuffle(7);
  EXPECT_EQ(m.tileCount(), 0);
  EXPECT_TRUE(m.isSolved());
}

TEST(PuzzleModelTest, AShufflePermutesThePlacesAsItsSeedDraws) {
  const PuzzleModel home = cutModel(3, 3);
  bool moved = false;
  for (unsigned seed = 1; seed <= 5; ++seed) {
    PuzzleModel m = cutModel(3, 3);
    m.shuffle(seed);
    moved = moved || !m.isSolved();
    EXPECT_EQ(placeSet(m), placeSet(home)) << seed;  // every cell still held once
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(m.home(n), home.home(n)) << seed;
    PuzzleModel again = cutModel(3, 3);
    again.shuffle(seed);
    EXPECT_EQ(places(again), places(m)) << seed;  // the seed decides
  }
  EXPECT_TRUE(moved);  // five shuffles of 19 passes all landing home would be a broken shuffle
}

TEST(PuzzleModelTest, AShuffleLeavesTheSuccessLineAsItIs) {
  PuzzleModel m = cutModel(3, 3);
  dragTo(m, 5, QPoint(117, 127));  // a drop in place: solved
  ASSERT_TRUE(m.isSuccessShown());
  for (unsigned seed = 1; m.isSolved(); ++seed) m.shuffle(seed);
  EXPECT_TRUE(m.isSuccessShown());
}

TEST(PuzzleModelTest, DropsSnapSwapAndKeepEveryTileReachable) {
  for (const PuzzleDrop& c : puzzleDrops()) {
    PuzzleModel m = cutModel(3, 3);
    const QPoint start = m.place(c.tile);
    const std::vector<QPoint> others = places(m);
    dragTo(m, c.tile, c.to);
    EXPECT_EQ(m.place(c.tile), c.rests) << c.what;
    for (int n = 1; n <= 9; ++n) {
      if (n == c.tile) continue;
      EXPECT_EQ(m.place(n), n == c.displaced ? start : others[size_t(n - 1)]) << c.what << " tile " << n;
    }
  }
}

TEST(PuzzleModelTest, ADropOnAnEmptyCellLeavesTheOriginEmpty) {
  PuzzleModel m = cutModel(2, 2, QSize(200, 200));  // tiles of 100 x 100: the tray has room beside the picture
  dragTo(m, 1, QPoint(200, 0));
  EXPECT_EQ(m.place(1), QPoint(200, 0));
  for (int n = 2; n <= 4; ++n) EXPECT_NE(m.place(n), QPoint(0, 0)) << n;
  dragTo(m, 1, QPoint(330, 300));  // the last cells that start inside the tray
  EXPECT_EQ(m.place(1), QPoint(300, 300));
}

TEST(PuzzleModelTest, OnlyTheLeftButtonAloneDrags) {
  PuzzleModel m = cutModel(3, 3);
  m.press(1, QPoint(5, 5));
  EXPECT_FALSE(m.drag(1, Qt::LeftButton | Qt::RightButton, QPoint(60, 60)));
  EXPECT_FALSE(m.drag(1, Qt::RightButton, QPoint(60, 60)));
  EXPECT_EQ(m.place(1), QPoint(0, 0));
  EXPECT_TRUE(m.drag(1, Qt::LeftButton, QPoint(60, 60)));
  EXPECT_EQ(m.place(1), QPoint(55, 55));  // the grabbed point stays under the pointer
  EXPECT_TRUE(m.drag(1, Qt::LeftButton, QPoint(10, 5)));
  EXPECT_EQ(m.place(1), QPoint(60, 55));
}

TEST(PuzzleModelTest, TheSuccessLineFollowsTheDropsOnly) {
  PuzzleModel m = cutModel(3, 3);
  dragTo(m, 1, QPoint(117, 0));  // 1 and 2 change places
  EXPECT_FALSE(m.isSolved());
  EXPECT_FALSE(m.isSuccessShown());
  dragTo(m, 1, QPoint(0, 0));  // and back
  EXPECT_TRUE(m.isSolved());
  EXPECT_TRUE(m.isSuccessShown());

  ASSERT_TRUE(m.cut(QSize(352, 381)));  // solved but hidden after a cut; a drop in place runs the test only
  EXPECT_FALSE(m.isSuccessShown());
  m.press(4, QPoint(5, 5));
  m.drop(4);
  EXPECT_EQ(m.place(4), QPoint(0, 127));
  EXPECT_TRUE(m.isSuccessShown());
}

TEST(PuzzleModelTest, TilesOutsideTheCutAreNoTiles) {
  PuzzleModel m = cutModel(3, 3);
  const std::vector<QPoint> before = places(m);
  for (int n : {0, 10, -1}) {
    m.press(n, QPoint(5, 5));
    EXPECT_FALSE(m.drag(n, Qt::LeftButton, QPoint(60, 60)));
    m.drop(n);
  }
  EXPECT_EQ(places(m), before);
  EXPECT_FALSE(m.isSuccessShown());
}
