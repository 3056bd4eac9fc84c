#include "shell/splash.h"

#include "shell/splash_drawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <algorithm>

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
// the one whose text is hinted as it would be drawn now. Null when it cannot be read as a
// picture of its size.
QImage builtSplashPicture() {
  const QString name =
      textDrawnUnhinted() ? QStringLiteral(":/zumirel/splash-scaled.png") : QStringLiteral(":/zumirel/splash.png");
  QImage built(name, "PNG");
  if (built.size() != kSplashSize) return {};
  return built.convertToFormat(QImage::Format_RGB32);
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
