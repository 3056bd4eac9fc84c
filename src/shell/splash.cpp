#include "shell/splash.h"

#include "shell/splash_drawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QResource>
#include <QScreen>

#include <algorithm>
#include <cstring>

namespace zumirel {

namespace {

constexpr QSize kSplashSize(434, 240);

// Qt draws text unhinted, into any picture, while it scales for a screen of a device pixel
// ratio other than 1; the picture drawn now would have its text so.
bool textDrawnUnhinted() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  return std::any_of(screens.begin(), screens.end(), [](const QScreen* s) { return s->devicePixelRatio() != 1.0; });
}

// The picture as the build drew it (make_splash_picture), among the program's resources:
// its pixels as Qt's RGB32 holds them, the one whose text is hinted as it would be drawn
// now. Null when the resource does not hold a picture of its size.
QImage builtSplashPicture() {
  QResource built(textDrawnUnhinted() ? QStringLiteral(":/zumirel/splash-scaled.rgb32")
                                      : QStringLiteral(":/zumirel/splash.rgb32"));
  const QByteArray pixels = built.isValid() ? built.uncompressedData() : QByteArray();
  QImage picture(kSplashSize, QImage::Format_RGB32);
  if (picture.isNull() || pixels.size() != picture.sizeInBytes()) return {};
  std::memcpy(picture.bits(), pixels.constData(), size_t(pixels.size()));
  return picture;
}

QPixmap makeSplashPicture() {
  QImage picture = builtSplashPicture();
  if (picture.isNull()) picture = drawSplashPicture();
  return QPixmap::fromImage(std::move(picture));
}

}  // namespace

QPixmap splashPicture() {
  static const QPixmap picture = makeSplashPicture();
  return picture;
}

}  // namespace zumirel
