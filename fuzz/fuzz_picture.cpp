// Opening a content picture (JPEG, Windows bitmap or whatever the bytes are) by its path,
// as the screens do: a picture or a reason, never more than the allocation limit.
#include "fuzz_support.h"
#include "platform/picture.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_picture";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // The first byte picks the name the screen asks for; the rest is the file.
  static const char* const names[] = {"p.bmp", "p.jpg", "P.JPG", "p.BMP"};
  if (size < 1) return 0;
  const QString name = QString::fromLatin1(names[data[0] % 4]);
  const QString path = fuzzing::writeInput(name, data + 1, size - 1);
  QString why;
  const QPixmap picture = zumirel::platform::loadPictureFile(path, &why);
  FUZZ_REQUIRE(picture.isNull() != why.isEmpty());
  if (!picture.isNull()) FUZZ_REQUIRE(qint64(picture.width()) * picture.height() * 4 <= qint64(64) << 20);
  QFile::remove(path);
  return 0;
}
