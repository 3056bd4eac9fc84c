// The splash picture drawn from its shapes and texts: gradients, colour emoji and the
// product's title and line. Drawing it starts the font machinery (fontconfig, the fonts),
// so the build draws it once (make_splash_picture) and the programs carry that PNG; they
// draw it themselves only when their copy cannot be read.
#pragma once

#include <QImage>

namespace zumirel {

// The 434 x 240 picture, drawn now (needs a QGuiApplication).
QImage drawSplashPicture();

}  // namespace zumirel
