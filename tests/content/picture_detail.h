// How much edge detail a picture holds, to tell a picture drawn at 2x or 3x from its 1x
// picture enlarged: the mean square of the differences between neighbouring pixels (grey
// levels). Enlarging with a smooth filter spreads every edge over more pixels and so
// lowers it; a picture drawn at the larger size keeps its edges as steep as at 1x.
#pragma once

#include <QImage>

namespace zumirel::testing_support {

inline double edgeDetail(const QImage& picture) {
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  double sum = 0;
  qint64 count = 0;
  for (int y = 0; y + 1 < grey.height(); ++y) {
    const uchar* row = grey.constScanLine(y);
    const uchar* below = grey.constScanLine(y + 1);
    for (int x = 0; x + 1 < grey.width(); ++x) {
      const double dx = double(row[x + 1]) - row[x];
      const double dy = double(below[x]) - row[x];
      sum += dx * dx + dy * dy;
      ++count;
    }
  }
  return count ? sum / double(count) : 0;
}

// The detail of `variant` against that of `picture` (its 1x picture) enlarged to the
// variant's size with Qt's smooth filter: about 1 for an enlargement, well above for a
// picture drawn at the larger size.
inline double detailOverEnlarged(const QImage& variant, const QImage& picture) {
  const QImage enlarged = picture.scaled(variant.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const double base = edgeDetail(enlarged);
  return base > 0 ? edgeDetail(variant) / base : 0;
}

}  // namespace zumirel::testing_support
