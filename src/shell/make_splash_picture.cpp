// make_splash_picture OUT.png: draws the splash picture and writes it as a PNG. Run by the
// build (on Qt's offscreen platform), so that the programs show it without starting the
// font machinery; ends with 1 when the picture cannot be written.
#include "shell/splash_drawing.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_splash_picture OUT.png\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  if (!zumirel::drawSplashPicture().save(out, "PNG")) {
    std::fprintf(stderr, "make_splash_picture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
