// The puzzle board: the whole picture on the left as the model, the same picture cut
// into a grid of tiles in a tray on the right. The tiles are shuffled by swapping their
// places; a dragged tile snaps to the grid and changes places with the tile it lands on;
// after every drop the board shows its success line when every tile is home.
#pragma once

#include "platform/controls.h"

#include <QLabel>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <map>
#include <vector>

namespace zumirel::games {

class PuzzleTile;

class PuzzleBoard : public QWidget {
  Q_OBJECT
 public:
  explicit PuzzleBoard(QWidget* parent = nullptr);

  int16_t rowCount() const { return rowCount_; }
  void setRowCount(int16_t rows);
  int16_t colCount() const { return colCount_; }
  void setColCount(int16_t cols);
  QPixmap myPicture() const;
  void setMyPicture(const QPixmap& picture);

  // Cuts the picture into rowCount x colCount tiles at their home places.
  void cutTiles();
  // Shuffles the places of the tiles of the last cut.
  void shuffleTiles();

  // Saved settings: "rowCount", "colCount" and "myPicture"; a value equal to its default
  // (5, 5, no picture) is not stored, and restoring takes the default for what is absent.
  using PropertyBag = std::map<QString, QVariant>;
  void writeProperties(PropertyBag& bag) const;
  void readProperties(const PropertyBag& bag);

  // For the screen and its tests.
  int tileCount() const { return TileCount; }
  int loadedTileCount() const { return LoadedTileCount; }
  PuzzleTile* tile(int n) const;  // 1 to loadedTileCount(); null otherwise
  QWidget* tray() const { return picHolder; }
  QLabel* winLine() const { return lblWin; }
  QLabel* notYetLine() const { return lblNotWin; }
  bool isPuzzleSolved() const;

 signals:
  // A setting changed (by name), so the host knows to save the settings.
  void settingChanged(const QString& name);

 private:
  friend class PuzzleTile;
  void tilePressed(PuzzleTile* tile, QPoint inTile);
  void tileMoved(PuzzleTile* tile, Qt::MouseButtons buttons, QPoint inTile);
  void tileDropped(PuzzleTile* tile);

  int16_t rowCount_ = 5;
  int16_t colCount_ = 5;
  int16_t TileCount = 0;
  int16_t LoadedTileCount = 0;
  int DragStartX = 0, DragStartY = 0;
  int DragOriginLeft = 0, DragOriginTop = 0;

  platform::ImageControl* picMAIN;
  QWidget* picHolder;
  PuzzleTile* picD0;  // the template of the tiles, never shown
  std::vector<PuzzleTile*> picD;  // picD[n - 1] is tile n
  QLabel* lblNotWin;
  QLabel* lblWin;
};

// One tile: a piece of the picture drawn inside a single border; it remembers its home
// place in its Tag as "Left,Top".
class PuzzleTile : public QWidget {
  Q_OBJECT
 public:
  PuzzleTile(PuzzleBoard* board, QWidget* tray);
  QString Tag;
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

// Rounds to the nearest whole number, halves to the even neighbour.
int roundHalfEven(double value);

}  // namespace zumirel::games
