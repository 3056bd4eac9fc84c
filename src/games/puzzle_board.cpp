#include "games/puzzle_board.h"

#include "platform/fonts.h"
#include "platform/msgbox.h"

#include <QMouseEvent>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <random>

namespace zumirel::games {

namespace {

constexpr int kTrayWidth = 352;
constexpr int kTrayHeight = 381;
constexpr int kTrayBorder = 1;
// More tiles than this would be too small to see or hold; such a grid is not cut.
constexpr int kMostTiles = 1024;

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

int roundHalfEven(double value) { return int(std::nearbyint(value)); }

PuzzleTile::PuzzleTile(PuzzleBoard* board, QWidget* tray) : QWidget(tray), board_(board) {
  setAttribute(Qt::WA_NoMousePropagation);
}

void PuzzleTile::setPiece(const QPixmap& piece) {
  piece_ = piece;
  update();
}

void PuzzleTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(255, 255, 192));
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  if (!piece_.isNull()) p.drawPixmap(inner, piece_);
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PuzzleTile::mousePressEvent(QMouseEvent* e) { board_->tilePressed(this, e->position().toPoint()); }
void PuzzleTile::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }
void PuzzleTile::mouseMoveEvent(QMouseEvent* e) { board_->tileMoved(this, e->buttons(), e->position().toPoint()); }
void PuzzleTile::mouseReleaseEvent(QMouseEvent*) { board_->tileDropped(this); }

PuzzleBoard::PuzzleBoard(QWidget* parent) : QWidget(parent) {
  resize(720, 422);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(128, 0, 0));
  setPalette(pal);

  picMAIN = new platform::ImageControl(this);
  picMAIN->setGeometry(0, 0, 352, 381);
  picMAIN->setBackColor(QColor(192, 192, 192));

  auto* holder = new QFrame(this);
  holder->setFrameShape(QFrame::Box);
  holder->setLineWidth(kTrayBorder);
  holder->setGeometry(368, 0, kTrayWidth, kTrayHeight);
  holder->setAutoFillBackground(true);
  picHolder = holder;

  picD0 = new PuzzleTile(this, picHolder);
  picD0->setGeometry(24, 32, 25, 25);
  picD0->hide();

  lblNotWin = statusLabel(this, QStringLiteral("لم يتم تجميع الشكل بعد ..."), 12);
  lblWin = statusLabel(this, QStringLiteral("ممتاز .... نجحت فى تجميع الشكل"), 14.25);
  lblWin->hide();
}

void PuzzleBoard::setRowCount(int16_t rows) {
  rowCount_ = rows;
  emit settingChanged(QStringLiteral("RowCount"));
}

void PuzzleBoard::setColCount(int16_t cols) {
  colCount_ = cols;
  emit settingChanged(QStringLiteral("ColCount"));
}

QPixmap PuzzleBoard::myPicture() const { return picMAIN->picture(); }

void PuzzleBoard::setMyPicture(const QPixmap& picture) {
  // The model takes the picture's size, within the left part of the board.
  picMAIN->setPicture(picture);
  if (!picture.isNull()) picMAIN->resize(picture.size().boundedTo(QSize(352, 422)));
  emit settingChanged(QStringLiteral("MyPicture"));
}

PuzzleTile* PuzzleBoard::tile(int n) const {
  return n >= 1 && n <= int(picD.size()) ? picD[size_t(n - 1)] : nullptr;
}

void PuzzleBoard::cutTiles() {
  if (!picMAIN->hasPicture()) {
    platform::msgBox(QStringLiteral("لم يتم اختيار أى صورة!\r\nاختر صورة ليتم تقسيمها."), QStringLiteral("بازل الصور"));
    return;
  }
  const QPixmap picture = picMAIN->picture();
  // A grid of no tiles, or tiles of no size, has nothing to cut.
  if (rowCount_ < 1 || colCount_ < 1 || int(rowCount_) * colCount_ > kMostTiles) return;
  const int w = roundHalfEven(double(picMAIN->width()) / colCount_);
  const int h = roundHalfEven(double(picMAIN->height()) / rowCount_);
  if (w < 1 || h < 1) return;
  for (int n = 1; n <= LoadedTileCount; ++n) tile(n)->hide();
  int n = 0;
  for (int r = 0; r < rowCount_; ++r) {
    for (int c = 0; c < colCount_; ++c) {
      ++n;
      if (n > LoadedTileCount) {
        auto* made = new PuzzleTile(this, picHolder);
        made->setGeometry(picD0->geometry());
        made->hide();
        picD.push_back(made);
        LoadedTileCount = int16_t(n);
      }
      PuzzleTile* t = tile(n);
      const int x = c * w, y = r * h;
      t->setGeometry(x, y, w, h);
      t->show();
      t->setPiece(picture.copy(QRect(x, y, w, h)));
      t->Tag = QString::number(t->x()) + ',' + QString::number(t->y());
    }
  }
  TileCount = int16_t(n);
  lblWin->hide();
}

void PuzzleBoard::shuffleTiles() {
  std::mt19937 random(unsigned(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  for (int pass = 0; pass <= 2 * TileCount; ++pass) {
    const int a = int(TileCount * uniform(random)) + 1;
    const int b = int(TileCount * uniform(random)) + 1;
    if (a == b || !tile(a) || !tile(b)) continue;
    const QPoint placeA(tile(a)->pos()), placeB(tile(b)->pos());
    tile(a)->move(placeB);
    tile(b)->move(placeA);
  }
}

void PuzzleBoard::tilePressed(PuzzleTile* t, QPoint inTile) {
  DragStartX = inTile.x();
  DragStartY = inTile.y();
  DragOriginLeft = t->x();
  DragOriginTop = t->y();
}

void PuzzleBoard::tileMoved(PuzzleTile* t, Qt::MouseButtons buttons, QPoint inTile) {
  if (buttons != Qt::LeftButton) return;
  t->move(t->x() + (inTile.x() - DragStartX), t->y() + (inTile.y() - DragStartY));
}

void PuzzleBoard::tileDropped(PuzzleTile* t) {
  const int w = t->width(), h = t->height();
  if (w < 1 || h < 1) return;
  int left = t->x(), top = t->y();
  // Snap to the grid line at or left of (above) the tile; the remainder takes the sign of
  // the place, so a place left of (above) the tray goes towards 0.
  if (const int r = left % w; r != 0) left -= r;
  if (const int r = top % h; r != 0) top -= r;
  // Keep the tile where a child can reach it: on the last grid line that starts inside
  // the tray's visible inside, and not before its start.
  const int innerWidth = picHolder->width() - 2 * kTrayBorder;
  const int innerHeight = picHolder->height() - 2 * kTrayBorder;
  const int lastLeft = std::max(0, (innerWidth - 1) / w * w);
  const int lastTop = std::max(0, (innerHeight - 1) / h * h);
  if (left > lastLeft) left = lastLeft;
  if (left < 0) left = 0;
  if (top > lastTop) top = lastTop;
  if (top < 0) top = 0;
  t->move(left, top);
  for (int j = 1; j <= TileCount; ++j) {
    PuzzleTile* other = tile(j);
    if (other && other != t && other->x() == left && other->y() == top) other->move(DragOriginLeft, DragOriginTop);
  }
  lblWin->setVisible(isPuzzleSolved());
}

bool PuzzleBoard::isPuzzleSolved() const {
  for (int n = 1; n <= TileCount; ++n) {
    const PuzzleTile* t = tile(n);
    if (QString::number(t->x()) + ',' + QString::number(t->y()) != t->Tag) return false;
  }
  return true;
}

void PuzzleBoard::writeProperties(PropertyBag& bag) const {
  if (rowCount_ != 5) bag[QStringLiteral("RowCount")] = int(rowCount_);
  if (colCount_ != 5) bag[QStringLiteral("ColCount")] = int(colCount_);
  if (picMAIN->hasPicture()) bag[QStringLiteral("MyPicture")] = picMAIN->picture();
}

void PuzzleBoard::readProperties(const PropertyBag& bag) {
  auto number = [&](const char* name, int fallback) {
    auto it = bag.find(QLatin1String(name));
    return int16_t(it == bag.end() ? fallback : std::clamp(it->second.toInt(), -32768, 32767));
  };
  setRowCount(number("RowCount", 5));
  setColCount(number("ColCount", 5));
  auto picture = bag.find(QStringLiteral("MyPicture"));
  setMyPicture(picture == bag.end() ? QPixmap() : picture->second.value<QPixmap>());
}

}  // namespace zumirel::games
