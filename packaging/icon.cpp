// Draws the program's icon at the usual sizes from the intro's artwork: its sky, sun and
// hills in a rounded square, with the first letter of the Arabic name in front.
// Usage: zumirel-icon FOLDER  — writes FOLDER/NxN/apps/zumirel.png for each size.
#include "platform/fonts.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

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

  QLinearGradient sky(0, 8, 0, 248);
  sky.setColorAt(0, QColor(40, 90, 190));
  sky.setColorAt(0.6, QColor(120, 190, 240));
  sky.setColorAt(1, QColor(200, 235, 255));
  p.fillRect(QRectF(0, 0, 256, 256), sky);

  QRadialGradient sun(196, 62, 40);
  sun.setColorAt(0, QColor(255, 245, 160));
  sun.setColorAt(0.6, QColor(255, 210, 60));
  sun.setColorAt(1, QColor(255, 210, 60, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(196, 62), 40, 40);

  QPainterPath hills;
  hills.moveTo(0, 200);
  hills.cubicTo(60, 170, 120, 215, 170, 196);
  hills.cubicTo(210, 182, 240, 186, 256, 192);
  hills.lineTo(256, 256);
  hills.lineTo(0, 256);
  hills.closeSubpath();
  p.setBrush(QColor(90, 180, 80));
  p.drawPath(hills);
  QPainterPath front;
  front.moveTo(0, 226);
  front.cubicTo(80, 210, 170, 238, 256, 218);
  front.lineTo(256, 256);
  front.lineTo(0, 256);
  front.closeSubpath();
  p.setBrush(QColor(60, 150, 60));
  p.drawPath(front);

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
