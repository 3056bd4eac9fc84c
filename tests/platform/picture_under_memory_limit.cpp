// Loads one picture with the programs' picture loader in a process whose address space
// (ulimit -v) is cut to what it uses already plus a headroom:
//   picture_under_memory_limit PICTURE HEADROOM_MIB      (0: no limit)
// Prints "loaded W x H" or "not loaded: <why>" and ends with 0 or 1 (2 when called wrongly
// or the limit cannot be set).
#include "platform/picture.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The process's address space now, in bytes (VmSize); 0 when the system does not tell.
unsigned long long addressSpace() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

// Loads the decoders before the limit, so that the limit bites on the picture alone.
void loadDecoders() {
  QImage tiny(8, 8, QImage::Format_RGB32);
  tiny.fill(Qt::red);
  for (const char* format : {"JPEG", "BMP"}) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, format);
    (void)QImage::fromData(bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  QGuiApplication app(argc, argv);
  const QString picture = QFile::decodeName(argv[1]);
  const unsigned long long headroom = std::stoull(argv[2]) << 20;
  loadDecoders();
  if (headroom > 0) {
    const unsigned long long now = addressSpace();
    if (now == 0) return 2;
    const rlimit limit{rlim_t(now + headroom), rlim_t(now + headroom)};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return 2;
  }
  QString why;
  const QPixmap loaded = zumirel::platform::loadPictureFileFor(1.0, picture, &why);
  if (loaded.isNull()) {
    std::printf("not loaded: %s\n", why.toUtf8().constData());
    return 1;
  }
  std::printf("loaded %d x %d\n", loaded.width(), loaded.height());
  return 0;
}
