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

QPixmap pieceOf(const QPixmap& picture, QRect designRect) {
  // The rectangle in the picture's own pixels: a dense picture gives a dense piece.
  const qreal ratio = picture.devicePixelRatio();
  const QRect own(QPoint(int(std::lround(designRect.x() * ratio)), int(std::lround(designRect.y() * ratio))),
                  QSize(int(std::lround(designRect.width() * ratio)), int(std::lround(designRect.height() * ratio))));
  QPixmap piece = picture.copy(own);
  piece.setDevicePixelRatio(ratio);
  return piece;
}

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

  model_ = new platform::ImageControl(this);
  model_->setGeometry(0, 0, 352, 381);
  model_->setBackColor(QColor(192, 192, 192));

  auto* tray = new QFrame(this);
  tray->setFrameShape(QFrame::Box);
  tray->setLineWidth(kTrayBorder);
  tray->setGeometry(368, 0, kTrayWidth, kTrayHeight);
  tray->setAutoFillBackground(true);
  tray_ = tray;

  tileTemplate_ = new PuzzleTile(this, tray_);
  tileTemplate_->setGeometry(24, 32, 25, 25);
  tileTemplate_->hide();

  notYetLine_ = statusLabel(this, QStringLiteral("لم يتم تجميع الشكل بعد ..."), 12);
  winLine_ = statusLabel(this, QStringLiteral("ممتاز .... نجحت فى تجميع الشكل"), 14.25);
  winLine_->hide();
}

void PuzzleBoard::setRowCount(int rows) {
  rowCount_ = rows;
  emit settingChanged(QStringLiteral("RowCount"));
}

void PuzzleBoard::setColCount(int cols) {
  colCount_ = cols;
  emit settingChanged(QStringLiteral("ColCount"));
}

QPixmap PuzzleBoard::myPicture() const { return model_->picture(); }

void PuzzleBoard::setMyPicture(const QPixmap& picture) {
  // The model takes the picture's size, within the left part of the board.
  model_->setPicture(picture);
  if (!picture.isNull()) model_->resize(picture.deviceIndependentSize().toSize().boundedTo(QSize(352, 422)));
  emit settingChanged(QStringLiteral("MyPicture"));
}

PuzzleTile* PuzzleBoard::tile(int n) const {
  return n >= 1 && n <= loadedTileCount() ? tiles_[size_t(n - 1)] : nullptr;
}

void PuzzleBoard::cutTiles() {
  if (!model_->hasPicture()) {
    platform::msgBox(QStringLiteral("لم يتم اختيار أى صورة!\r\nاختر صورة ليتم تقسيمها."), QStringLiteral("بازل الصور"));
    return;
  }
  const QPixmap picture = model_->picture();
  // A grid of no tiles, or tiles of no size, has nothing to cut.
  if (rowCount_ < 1 || colCount_ < 1 || qint64(rowCount_) * colCount_ > kMostTiles) return;
  const int w = roundHalfEven(double(model_->width()) / colCount_);
  const int h = roundHalfEven(double(model_->height()) / rowCount_);
  if (w < 1 || h < 1) return;
  for (PuzzleTile* t : tiles_) t->hide();
  int n = 0;
  for (int r = 0; r < rowCount_; ++r) {
    for (int c = 0; c < colCount_; ++c) {
      ++n;
      if (n > loadedTileCount()) {
        auto* made = new PuzzleTile(this, tray_);
        made->setGeometry(tileTemplate_->geometry());
        made->hide();
        tiles_.push_back(made);
      }
      PuzzleTile* t = tile(n);
      const int x = c * w, y = r * h;
      t->setGeometry(x, y, w, h);
      t->show();
      t->setPiece(pieceOf(picture, QRect(x, y, w, h)));
      t->home = t->pos();
    }
  }
  tileCount_ = n;
  winLine_->hide();
}

void PuzzleBoard::shuffleTiles() {
  std::mt19937 random(unsigned(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  for (int pass = 0; pass <= 2 * tileCount_; ++pass) {
    const int a = int(tileCount_ * uniform(random)) + 1;
    const int b = int(tileCount_ * uniform(random)) + 1;
    if (a == b || !tile(a) || !tile(b)) continue;
    const QPoint placeA(tile(a)->pos()), placeB(tile(b)->pos());
    tile(a)->move(placeB);
    tile(b)->move(placeA);
  }
}

void PuzzleBoard::tilePressed(PuzzleTile* t, QPoint inTile) {
  grab_ = inTile;
  dragOrigin_ = t->pos();
}

void PuzzleBoard::tileMoved(PuzzleTile* t, Qt::MouseButtons buttons, QPoint inTile) {
  if (buttons != Qt::LeftButton) return;
  t->move(t->pos() + (inTile - grab_));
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
  const int innerWidth = tray_->width() - 2 * kTrayBorder;
  const int innerHeight = tray_->height() - 2 * kTrayBorder;
  const int lastLeft = std::max(0, (innerWidth - 1) / w * w);
  const int lastTop = std::max(0, (innerHeight - 1) / h * h);
  if (left > lastLeft) left = lastLeft;
  if (left < 0) left = 0;
  if (top > lastTop) top = lastTop;
  if (top < 0) top = 0;
  t->move(left, top);
  for (int j = 1; j <= tileCount_; ++j) {
    PuzzleTile* other = tile(j);
    if (other && other != t && other->x() == left && other->y() == top) other->move(dragOrigin_);
  }
  winLine_->setVisible(isSolved());
}

bool PuzzleBoard::isSolved() const {
  for (int n = 1; n <= tileCount_; ++n)
    if (tile(n)->pos() != tile(n)->home) return false;
  return true;
}

void PuzzleBoard::writeProperties(PropertyBag& bag) const {
  if (rowCount_ != 5) bag[QStringLiteral("RowCount")] = rowCount_;
  if (colCount_ != 5) bag[QStringLiteral("ColCount")] = colCount_;
  if (model_->hasPicture()) bag[QStringLiteral("MyPicture")] = model_->picture();
}

void PuzzleBoard::readProperties(const PropertyBag& bag) {
  auto number = [&](const char* name, int fallback) {
    auto it = bag.find(QLatin1String(name));
    return it == bag.end() ? fallback : it->second.toInt();
  };
  setRowCount(number("RowCount", 5));
  setColCount(number("ColCount", 5));
  auto picture = bag.find(QStringLiteral("MyPicture"));
  setMyPicture(picture == bag.end() ? QPixmap() : picture->second.value<QPixmap>());
}

}  // namespace zumirel::games
