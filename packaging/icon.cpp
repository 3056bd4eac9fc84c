// Draws the program's icon at the usual sizes from the intro's artwork: its sky, sun and
// hills in a rounded square, with the first letter of the Arabic name in front.
// Usage: zumirel-icon FOLDER  — writes FOLDER/NxN/apps/zumirel.png for each size.
#include "platform/fonts.h"
#include "shell/splash_drawing.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// The icon on a 256 x 256 canvas, scaled to `size`.
QImage DrawIcon(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(size / 256.0, size / 256.0);

  QPainterPath tile;
  tile.addRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
  p.setClipPath(tile);

  zumirel::drawLandscape(p, {QRectF(0, 0, 256, 256),
                             8,
                             248,
                             {196, 62},
                             {{{0, 200}, {60, 170}, {120, 215}, {170, 196}, {210, 182}, {240, 186}, {256, 192}}},
                             {{{0, 226}, {80, 210}, {170, 238}, {256, 218}}}});

  // "ز", the first letter of زميرل, white with a soft shadow.
  QFont letter(zumirel::platform::mappedFontFamily(QStringLiteral("Traditional Arabic")));
  letter.setPixelSize(200);
  letter.setBold(true);
  p.setFont(letter);
  const QRectF box(0, -8, 236, 236);
  p.setPen(QColor(0, 0, 60, 120));
  p.drawText(box.translated(6, 6), Qt::AlignCenter, QStringLiteral("ز"));
  p.setPen(Qt::white);
  p.drawText(box, Qt::AlignCenter, QStringLiteral("ز"));

  p.setClipping(false);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(20, 50, 120, 160), 4));
  p.drawPath(tile);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zumirel-icon FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
    const QString file = folder + QStringLiteral("/zumirel.png");
    if (!QDir().mkpath(folder) || !DrawIcon(size).save(file, "PNG")) {
      std::fprintf(stderr, "zumirel-icon: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
