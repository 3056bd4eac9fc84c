// The splash picture drawn from its shapes and texts: gradients, colour emoji and the
// product's title and line. Drawing it starts the font machinery (fontconfig, the fonts),
// so the build draws it once (make_splash_picture) and the programs carry that PNG; they
// draw it themselves only when their copy cannot be read.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <array>

class QPainter;

namespace zumirel {

// The 434 x 240 picture, drawn now (needs a QGuiApplication).
QImage drawSplashPicture();

// The intro's landscape, which the program's icon wears too: a sky, a sun and two green
// hills.
struct Landscape {
  QRectF area;                       // the sky fills it; the hills reach down to its bottom
  double skyTop = 0, skyBottom = 0;  // where the sky's gradient runs
  QPointF sun;                       // the sun's centre
  std::array<QPointF, 7> backHill;   // where it starts, then two curves of three points
  std::array<QPointF, 4> frontHill;  // where it starts, then one curve
};
void drawLandscape(QPainter& p, const Landscape& landscape);

}  // namespace zumirel
