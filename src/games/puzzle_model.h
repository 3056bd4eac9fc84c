// The picture puzzle without its widgets: a picture's grid of tiles, each with its home
// place and the place it stands on in the tray, the shuffle that swaps places, the drop
// that snaps a tile to the grid and changes places with the tile it lands on, and the win
// rule. Places are whole pixels of the tray, from its visible inside's corner.
#pragma once

#include <QPoint>
#include <QSize>
#include <Qt>

#include <vector>

namespace zumirel::games {

// Rounds to the nearest whole number, halves to the even neighbour.
int roundHalfEven(double value);

class PuzzleModel {
 public:
  // More tiles than this would be too small to see or hold; such a grid is not cut.
  static constexpr int kMostTiles = 1024;

  // The tiles lie in a tray whose visible inside is `trayInside`.
  explicit PuzzleModel(QSize trayInside);

  // The grid of the next cut.
  int rowCount() const { return rowCount_; }
  void setRowCount(int rows) { rowCount_ = rows; }
  int colCount() const { return colCount_; }
  void setColCount(int cols) { colCount_ = cols; }

  // Cuts a picture of `pictureSize` into rowCount x colCount tiles at their home places,
  // numbered from 1 row by row from the top, each row from the left; the tile size is the
  // picture's size over the grid, rounded (halves to even). False, and nothing changed,
  // when the grid or the picture gives no tiles.
  bool cut(QSize pictureSize);
  // The tiles of the last cut (0 before the first).
  int tileCount() const { return int(tiles_.size()); }
  QSize tileSize() const { return tileSize_; }
  // For tiles 1 to tileCount().
  QPoint home(int n) const { return tiles_[size_t(n - 1)].home; }
  QPoint place(int n) const { return tiles_[size_t(n - 1)].place; }

  // Swaps the places of 2 x tileCount + 1 pairs of tiles drawn at random from `seed`.
  void shuffle(unsigned seed);
  // A fresh seed from the clock, for each shuffle.
  static unsigned clockSeed();

  // The child's hand on tile n: pressed at `inTile` (its own pixels), dragged with the
  // buttons `held` (only the left button alone moves it, keeping the grabbed point under
  // the pointer: true when it moved), dropped.
  void press(int n, QPoint inTile);
  bool drag(int n, Qt::MouseButtons held, QPoint inTile);
  // Snaps the tile to the grid line at or before it (a place before the tray's start goes
  // towards 0), within reach inside the tray; every other tile standing there goes to the
  // place the dropped tile was pressed at. Then the win rule decides the success line.
  void drop(int n);

  // Every tile of the last cut stands at its home place.
  bool isSolved() const;
  // The success line: hidden by a cut, shown or hidden by each drop as the puzzle is
  // solved or not; a shuffle leaves it as it is.
  bool isSuccessShown() const { return successShown_; }

 private:
  struct Tile {
    QPoint home;
    QPoint place;
  };
  bool isTile(int n) const { return n >= 1 && n <= tileCount(); }
  // The snapped place of a tile dropped at `at`.
  QPoint snapped(QPoint at) const;

  QSize trayInside_;
  int rowCount_ = 5;
  int colCount_ = 5;
  QSize tileSize_;
  std::vector<Tile> tiles_;  // tiles_[n - 1] is tile n
  QPoint grab_;              // where in the dragged tile it was pressed
  QPoint dragOrigin_;        // the dragged tile's place when it was pressed
  bool successShown_ = false;
};

}  // namespace zumirel::games
