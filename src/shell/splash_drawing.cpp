/*
 * Paints the splash picture in layers into a 434 x 240 image: sky, sun and hills first, then the
 * emoji, the title, the line below it and the rights notice. The helpers share the caller's
 * painter and leave their pen, brush and font set on it, so each step sets what it needs before it
 * draws, and later layers cover earlier ones. The landscape takes its coordinates from a struct,
 * so another picture can use it with a layout of its own; the texts stand at fixed places.
 */
#include "shell/splash_drawing.h"

#include "platform/fonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace zumirel {

namespace {

void drawEmoji(QPainter& p, const QString& emoji, QPointF centre, int pixelSize) {
  QFont font(platform::emojiFontFamily());
  font.setPixelSize(pixelSize);
  p.setFont(font);
  p.setPen(Qt::black);  // with no pen even colour glyphs are not drawn
  // The box reaches one glyph size from the centre on each side: a 30-pixel emoji at (60, 170) is
  // centred in x 30 to 90 and y 140 to 200.
  const QRectF box(centre.x() - pixelSize, centre.y() - pixelSize, 2.0 * pixelSize, 2.0 * pixelSize);
  p.drawText(box, Qt::AlignCenter, emoji);
}

// A hill from its points along the top (a start, then curves of three points each) down to
// the bottom of `area`.
template <size_t N>
void drawHill(QPainter& p, const QRectF& area, const std::array<QPointF, N>& top, const QColor& colour) {
  QPainterPath hill;
  hill.moveTo(top[0]);
  // Takes three points a turn: with 7 points i is 1 and 4, which gives two curves, and with 4
  // points it is 1 alone.
  for (size_t i = 1; i + 2 < N; i += 3) hill.cubicTo(top[i], top[i + 1], top[i + 2]);
  hill.lineTo(area.right(), area.bottom());
  hill.lineTo(area.left(), area.bottom());
  hill.closeSubpath();
  p.setBrush(colour);
  p.drawPath(hill);
}

}  // namespace

void drawLandscape(QPainter& p, const Landscape& landscape) {
  QLinearGradient sky(0, landscape.skyTop, 0, landscape.skyBottom);
  sky.setColorAt(0, QColor(40, 90, 190));
  sky.setColorAt(0.6, QColor(120, 190, 240));
  sky.setColorAt(1, QColor(200, 235, 255));
  p.fillRect(landscape.area, sky);

  QRadialGradient sun(landscape.sun, 40);
  sun.setColorAt(0, QColor(255, 245, 160));
  sun.setColorAt(0.6, QColor(255, 210, 60));
  // The same colour with alpha 0, so that the sun's rim fades into the sky instead of ending in a
  // hard edge.
  sun.setColorAt(1, QColor(255, 210, 60, 0));
  // This holds for the hills as well: drawHill sets a brush but keeps the painter's pen.
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(landscape.sun, 40, 40);

  drawHill(p, landscape.area, landscape.backHill, QColor(90, 180, 80));
  drawHill(p, landscape.area, landscape.frontHill, QColor(60, 150, 60));
}

QImage drawSplashPicture() {
  QImage img(434, 240, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  drawLandscape(p, {QRectF(0, 0, 434, 240),
                    0,
                    240,
                    {370, 48},
                    {{{0, 190}, {90, 150}, {170, 205}, {250, 180}, {320, 160}, {390, 170}, {434, 185}}},
                    {{{0, 215}, {120, 195}, {260, 230}, {434, 205}}}});

  drawEmoji(p, QStringLiteral("📖"), QPointF(60, 170), 30);
  drawEmoji(p, QStringLiteral("🧩"), QPointF(150, 186), 24);
  drawEmoji(p, QStringLiteral("🍎"), QPointF(300, 184), 24);
  drawEmoji(p, QStringLiteral("⭐"), QPointF(60, 40), 18);
  drawEmoji(p, QStringLiteral("🌙"), QPointF(30, 80), 16);

  // The product title, with a soft shadow.
  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(54);
  title.setBold(true);
  p.setFont(title);
  const QRectF titleBox(0, 48, 434, 70);
  p.setPen(QColor(0, 0, 60, 120));
  p.drawText(titleBox.translated(3, 3), Qt::AlignCenter, QStringLiteral("Zumirel"));
  p.setPen(QColor(255, 255, 255));
  p.drawText(titleBox, Qt::AlignCenter, QStringLiteral("Zumirel"));

  QFont line = platform::designFont(QStringLiteral("Traditional Arabic"), 14, true);
  p.setFont(line);
  p.setPen(QColor(255, 250, 210));
  p.drawText(QRectF(0, 112, 434, 34), Qt::AlignCenter, QStringLiteral("الحروف والأرقام وجزء عمّ والألعاب"));

  QFont rights(QStringLiteral("DejaVu Sans"));
  rights.setPixelSize(10);
  p.setFont(rights);
  p.setPen(QColor(255, 255, 255, 220));
  p.drawText(QRectF(0, 222, 434, 16), Qt::AlignCenter, QStringLiteral("© 2026 Zumirel. All rights reserved."));
  return img;
}

}  // namespace zumirel
