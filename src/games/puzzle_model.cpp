#include "games/puzzle_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <utility>

namespace zumirel::games {

int roundHalfEven(double value) { return int(std::nearbyint(value)); }

PuzzleModel::PuzzleModel(QSize trayInside) : trayInside_(trayInside) {}

bool PuzzleModel::cut(QSize pictureSize) {
  // A grid of no tiles, or tiles of no size, has nothing to cut.
  if (rowCount_ < 1 || colCount_ < 1 || qint64(rowCount_) * colCount_ > kMostTiles) return false;
  const int w = roundHalfEven(double(pictureSize.width()) / colCount_);
  const int h = roundHalfEven(double(pictureSize.height()) / rowCount_);
  if (w < 1 || h < 1) return false;
  tileSize_ = QSize(w, h);
  tiles_.clear();
  for (int r = 0; r < rowCount_; ++r)
    for (int c = 0; c < colCount_; ++c) tiles_.push_back({QPoint(c * w, r * h), QPoint(c * w, r * h)});
  successShown_ = false;
  return true;
}

void PuzzleModel::shuffle(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  const int count = tileCount();
  for (int pass = 0; pass <= 2 * count; ++pass) {
    const int a = int(count * uniform(random)) + 1;
    const int b = int(count * uniform(random)) + 1;
    if (a == b || !isTile(a) || !isTile(b)) continue;
    std::swap(tiles_[size_t(a - 1)].place, tiles_[size_t(b - 1)].place);
  }
}

unsigned PuzzleModel::clockSeed() {
  return unsigned(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

void PuzzleModel::press(int n, QPoint inTile) {
  if (!isTile(n)) return;
  grab_ = inTile;
  dragOrigin_ = place(n);
}

bool PuzzleModel::drag(int n, Qt::MouseButtons held, QPoint inTile) {
  if (!isTile(n) || held != Qt::LeftButton) return false;
  tiles_[size_t(n - 1)].place += inTile - grab_;
  return true;
}

QPoint PuzzleModel::snapped(QPoint at) const {
  const int w = tileSize_.width(), h = tileSize_.height();
  int left = at.x(), top = at.y();
  // Snap to the grid line at or left of (above) the tile; the remainder takes the sign of
  // the place, so a place left of (above) the tray goes towards 0.
  if (const int r = left % w; r != 0) left -= r;
  if (const int r = top % h; r != 0) top -= r;
  // Keep the tile where a child can reach it: on the last grid line that starts inside
  // the tray's visible inside, and not before its start.
  const int lastLeft = std::max(0, (trayInside_.width() - 1) / w * w);
  const int lastTop = std::max(0, (trayInside_.height() - 1) / h * h);
  if (left > lastLeft) left = lastLeft;
  if (left < 0) left = 0;
  if (top > lastTop) top = lastTop;
  if (top < 0) top = 0;
  return {left, top};
}

void PuzzleModel::drop(int n) {
  if (!isTile(n)) return;
  const QPoint to = snapped(place(n));
  tiles_[size_t(n - 1)].place = to;
  for (int j = 1; j <= tileCount(); ++j)
    if (j != n && place(j) == to) tiles_[size_t(j - 1)].place = dragOrigin_;
  successShown_ = isSolved();
}

bool PuzzleModel::isSolved() const {
  return std::all_of(tiles_.begin(), tiles_.end(), [](const Tile& t) { return t.place == t.home; });
}

}  // namespace zumirel::games
