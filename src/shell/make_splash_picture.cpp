// make_splash_picture OUT: draws the splash picture and writes its pixels as they lie in
// memory (Qt's RGB32, row after row, nothing else). Run by the build (on Qt's offscreen
// platform), so that the programs show it without starting the font machinery or a
// picture decoder; ends with 1 when the picture cannot be written.
#include "shell/splash_drawing.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_splash_picture OUT\n");
    return 2;
  }
  const QImage picture = zumirel::drawSplashPicture().convertToFormat(QImage::Format_RGB32);
  QFile out(QString::fromLocal8Bit(argv[1]));
  const auto bytes = qint64(picture.sizeInBytes());
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(reinterpret_cast<const char*>(picture.constBits()), bytes) != bytes || !out.flush()) {
    std::fprintf(stderr, "make_splash_picture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
