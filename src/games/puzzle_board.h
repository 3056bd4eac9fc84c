// The puzzle board: the whole picture on the left as the model, the same picture cut
// into a grid of tiles in a tray on the right. The tiles are shuffled by swapping their
// places; a dragged tile snaps to the grid and changes places with the tile it lands on;
// after every drop the board shows its success line when every tile is home. The rules
// are its PuzzleModel's; the board draws it and hands it the mouse on the tiles.
#pragma once

#include "games/puzzle_model.h"
#include "platform/controls.h"

#include <QLabel>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

#include <map>
#include <vector>

namespace zumirel::games {

class PuzzleTile;

class PuzzleBoard : public QWidget {
  Q_OBJECT
 public:
  explicit PuzzleBoard(QWidget* parent = nullptr);

  int rowCount() const { return puzzle_.rowCount(); }
  void setRowCount(int rows);
  int colCount() const { return puzzle_.colCount(); }
  void setColCount(int cols);
  QPixmap myPicture() const;
  void setMyPicture(const QPixmap& picture);

  // Cuts the picture into rowCount x colCount tiles at their home places.
  void cutTiles();
  // Shuffles the places of the tiles of the last cut.
  void shuffleTiles();

  // Saved settings: "RowCount", "ColCount" and "MyPicture"; a value equal to its default
  // (5, 5, no picture) is not stored, and restoring takes the default for what is absent.
  using PropertyBag = std::map<QString, QVariant>;
  void writeProperties(PropertyBag& bag) const;
  void readProperties(const PropertyBag& bag);

  // The tiles of the last cut.
  int tileCount() const { return puzzle_.tileCount(); }
  // The tiles made so far; a smaller cut hides the ones it does not use.
  int loadedTileCount() const { return int(tiles_.size()); }
  PuzzleTile* tile(int n) const;  // 1 to loadedTileCount(); null otherwise
  QWidget* tray() const { return tray_; }
  QLabel* winLine() const { return winLine_; }
  QLabel* notYetLine() const { return notYetLine_; }
  // Every tile of the last cut stands at its home place.
  bool isSolved() const { return puzzle_.isSolved(); }
  const PuzzleModel& puzzle() const { return puzzle_; }

 signals:
  // A setting changed (by name), so the host knows to save the settings.
  void settingChanged(const QString& name);

 private:
  friend class PuzzleTile;
  void tilePressed(PuzzleTile* tile, QPoint inTile);
  void tileMoved(PuzzleTile* tile, Qt::MouseButtons buttons, QPoint inTile);
  void tileDropped(PuzzleTile* tile);
  // The tiles where the puzzle has them.
  void placeTiles();
  PuzzleTile* makeTile();

  PuzzleModel puzzle_;
  platform::ImageControl* wholePicture_;
  QWidget* tray_;
  PuzzleTile* tileTemplate_;        // the place and size of a new tile, never shown
  std::vector<PuzzleTile*> tiles_;  // tiles_[n - 1] is tile n
  QLabel* notYetLine_;
  QLabel* winLine_;
};

// One tile: a piece of the picture drawn inside a single border; it shows tile `number`
// of the puzzle (0: none) and knows its home place in the tray.
class PuzzleTile : public QWidget {
  Q_OBJECT
 public:
  PuzzleTile(PuzzleBoard* board, QWidget* tray, int number);
  const int number;
  QPoint home;
  void setPiece(const QPixmap& piece);
  const QPixmap& piece() const { return piece_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  PuzzleBoard* board_;
  QPixmap piece_;
};

// The piece of `picture` under a rectangle in design pixels, taken from the picture's own
// pixels (the rectangle times its device pixel ratio) and keeping that ratio.
QPixmap pieceOf(const QPixmap& picture, QRect designRect);

}  // namespace zumirel::games
