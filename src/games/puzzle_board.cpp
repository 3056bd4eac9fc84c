/*
 * Shows a picture puzzle and turns the mouse events on its tiles into calls on a PuzzleModel,
 * which holds the tile places. Cutting divides the shown picture's size into tiles and shuffling
 * mixes their places, so a shuffle has nothing to move before the first cut. Tiles pass press,
 * move and release to the board, which asks the model and then moves the widgets to the places it
 * reports. Tile widgets are kept from one cut to the next and reused.
 */
#include "games/puzzle_board.h"

#include "platform/fonts.h"
#include "platform/msgbox.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace zumirel::games {

namespace {

// The border is taken off both sides before the size reaches the model, which therefore works in
// 350 x 379.
constexpr int kTrayWidth = 352;
constexpr int kTrayHeight = 381;
constexpr int kTrayBorder = 1;

QLabel* statusLabel(QWidget* parent, const QString& text, double points) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(185, 388, 304, 27);
  l->setAlignment(Qt::AlignCenter);
  l->setLayoutDirection(Qt::RightToLeft);
  l->setFont(platform::designFont(QStringLiteral("Simplified Arabic"), points, true));
  l->setAutoFillBackground(true);
  QPalette pal = l->palette();
  pal.setColor(QPalette::Window, QColor(0, 0, 255));
  pal.setColor(QPalette::WindowText, QColor(255, 255, 0));
  l->setPalette(pal);
  return l;
}

}  // namespace

QPixmap pieceOf(const QPixmap& picture, QRect designRect) {
  // The rectangle in the picture's own pixels: a dense picture gives a dense piece.
  const qreal ratio = picture.devicePixelRatio();
  // At a ratio of 2, the design rectangle at (117, 127) sized 117 x 127 is copied from (234, 254)
  // sized 234 x 254.
  const QRect own(QPoint(int(std::lround(designRect.x() * ratio)), int(std::lround(designRect.y() * ratio))),
                  QSize(int(std::lround(designRect.width() * ratio)), int(std::lround(designRect.height() * ratio))));
  QPixmap piece = picture.copy(own);
  piece.setDevicePixelRatio(ratio);
  return piece;
}

PuzzleTile::PuzzleTile(PuzzleBoard* board, QWidget* tray, int number) : QWidget(tray), number(number), board_(board) {
  setAttribute(Qt::WA_NoMousePropagation);
}

void PuzzleTile::setPiece(const QPixmap& piece) {
  piece_ = piece;
  update();
}

void PuzzleTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(255, 255, 192));
  // The piece is scaled into the area inside the border, so a 117 x 127 tile draws it at 115 x
  // 125.
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  if (!piece_.isNull()) p.drawPixmap(inner, piece_);
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PuzzleTile::mousePressEvent(QMouseEvent* e) { board_->tilePressed(this, e->position().toPoint()); }
// Qt reports the second press of a quick pair as a double click. Without this the model would drag
// with the grab point and origin of the press before it.
void PuzzleTile::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }
void PuzzleTile::mouseMoveEvent(QMouseEvent* e) { board_->tileMoved(this, e->buttons(), e->position().toPoint()); }
void PuzzleTile::mouseReleaseEvent(QMouseEvent*) { board_->tileDropped(this); }

PuzzleBoard::PuzzleBoard(QWidget* parent)
    : QWidget(parent), puzzle_(QSize(kTrayWidth - 2 * kTrayBorder, kTrayHeight - 2 * kTrayBorder)) {
  resize(720, 422);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(128, 0, 0));
  setPalette(pal);

  wholePicture_ = new platform::ImageControl(this);
  wholePicture_->setGeometry(0, 0, 352, 381);
  wholePicture_->setBackColor(QColor(192, 192, 192));

  auto* tray = new QFrame(this);
  tray->setFrameShape(QFrame::Box);
  tray->setLineWidth(kTrayBorder);
  tray->setGeometry(368, 0, kTrayWidth, kTrayHeight);
  tray->setAutoFillBackground(true);
  tray_ = tray;

  // Number 0 lies outside the model's range of 1 to tileCount(), so the template never stands for
  // a tile.
  tileTemplate_ = new PuzzleTile(this, tray_, 0);
  tileTemplate_->setGeometry(24, 32, 25, 25);
  tileTemplate_->hide();

  notYetLine_ = statusLabel(this, QStringLiteral("لم يتم تجميع الشكل بعد ..."), 12);
  winLine_ = statusLabel(this, QStringLiteral("ممتاز .... نجحت فى تجميع الشكل"), 14.25);
  winLine_->hide();
}

void PuzzleBoard::setRowCount(int rows) {
  // The new count takes effect at the next cut; tiles already cut stay as they are.
  puzzle_.setRowCount(rows);
  emit settingChanged(QStringLiteral("RowCount"));
}

void PuzzleBoard::setColCount(int cols) {
  puzzle_.setColCount(cols);
  emit settingChanged(QStringLiteral("ColCount"));
}

QPixmap PuzzleBoard::myPicture() const { return wholePicture_->picture(); }

void PuzzleBoard::setMyPicture(const QPixmap& picture) {
  // The model takes the picture's size, within the left part of the board.
  wholePicture_->setPicture(picture);
  // A 400 x 300 picture gives a control of 352 x 300, and that is the size cutTiles divides. A
  // null picture skips the resize.
  if (!picture.isNull()) wholePicture_->resize(picture.deviceIndependentSize().toSize().boundedTo(QSize(352, 422)));
  emit settingChanged(QStringLiteral("MyPicture"));
}

PuzzleTile* PuzzleBoard::tile(int n) const {
  return n >= 1 && n <= loadedTileCount() ? tiles_[size_t(n - 1)] : nullptr;
}

PuzzleTile* PuzzleBoard::makeTile() {
  auto* made = new PuzzleTile(this, tray_, loadedTileCount() + 1);
  made->setGeometry(tileTemplate_->geometry());
  made->hide();
  return made;
}

void PuzzleBoard::cutTiles() {
  if (!wholePicture_->hasPicture()) {
    platform::msgBox(QStringLiteral("لم يتم اختيار أى صورة!\r\nاختر صورة ليتم تقسيمها."), QStringLiteral("بازل الصور"));
    return;
  }
  // The picture's size as the board shows it, in design pixels.
  if (!puzzle_.cut(wholePicture_->size())) return;
  const QPixmap picture = wholePicture_->picture();
  // Going from 25 tiles to 9 leaves tiles 10 to 25 hidden but still loaded for a later, larger
  // cut.
  for (PuzzleTile* t : tiles_) t->hide();
  for (int n = 1; n <= puzzle_.tileCount(); ++n) {
    if (n > loadedTileCount()) tiles_.push_back(makeTile());
    PuzzleTile* t = tile(n);
    // A 352 x 381 picture in 3 x 3 gives tiles of 117 x 127, so tile 5 has its home at (117, 127).
    const QRect cell(puzzle_.home(n), puzzle_.tileSize());
    t->setGeometry(cell);
    t->show();
    t->setPiece(pieceOf(picture, cell));
    t->home = cell.topLeft();
  }
  winLine_->hide();
}

void PuzzleBoard::shuffleTiles() {
  puzzle_.shuffle(PuzzleModel::clockSeed());
  placeTiles();
}

void PuzzleBoard::placeTiles() {
  for (int n = 1; n <= puzzle_.tileCount(); ++n) tile(n)->move(puzzle_.place(n));
}

void PuzzleBoard::tilePressed(PuzzleTile* t, QPoint inTile) { puzzle_.press(t->number, inTile); }

void PuzzleBoard::tileMoved(PuzzleTile* t, Qt::MouseButtons buttons, QPoint inTile) {
  // The position is relative to the tile, so the widget must follow each drag. Grabbed at (10, 10)
  // with the pointer now at (15, 12), it moves by (5, 2), which brings the pointer back to (10,
  // 10) in the tile; left unmoved, the same offset would be added again.
  if (puzzle_.drag(t->number, buttons, inTile)) t->move(puzzle_.place(t->number));
}

void PuzzleBoard::tileDropped(PuzzleTile* t) {
  puzzle_.drop(t->number);
  // Places all the tiles, since the drop may also have sent another tile to where the dragged one
  // was pressed.
  placeTiles();
  winLine_->setVisible(puzzle_.isSuccessShown());
}

void PuzzleBoard::writeProperties(PropertyBag& bag) const {
  if (rowCount() != 5) bag[QStringLiteral("RowCount")] = rowCount();
  if (colCount() != 5) bag[QStringLiteral("ColCount")] = colCount();
  if (wholePicture_->hasPicture()) bag[QStringLiteral("MyPicture")] = wholePicture_->picture();
}

void PuzzleBoard::readProperties(const PropertyBag& bag) {
  auto number = [&](const char* name, int fallback) {
    auto it = bag.find(QLatin1String(name));
    // A stored value that does not convert to a number becomes 0, and the model refuses to cut
    // such a grid.
    return it == bag.end() ? fallback : it->second.toInt();
  };
  setRowCount(number("RowCount", 5));
  setColCount(number("ColCount", 5));
  auto picture = bag.find(QStringLiteral("MyPicture"));
  setMyPicture(picture == bag.end() ? QPixmap() : picture->second.value<QPixmap>());
}

}  // namespace zumirel::games
