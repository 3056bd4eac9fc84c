#include "platform/picture.h"

#include "platform/paths.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace zumirel::platform {

namespace {

// No content picture file is larger than a page scan.
constexpr qint64 kLargestPictureFile = qint64(64) << 20;
constexpr qint64 kMostPixels = qint64(16) << 20;  // 64 MiB shown

quint32 le(const QByteArray& b, qsizetype at, int size) {
  quint32 v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | quint8(b[at + i]);
  return v;
}

// Whether a Windows bitmap holds every row of pixels its header promises (the last row
// may lack its padding). A header this check cannot follow is left to the decoder.
bool bitmapIsWhole(const QByteArray& b) {
  if (b.size() < 26) return true;
  const qint64 offset = le(b, 10, 4);
  const quint32 header = le(b, 14, 4);
  qint64 width = 0, height = 0, bits = 0, compression = 0, imageSize = 0;
  if (header == 12) {
    width = le(b, 18, 2);
    height = le(b, 20, 2);
    bits = le(b, 24, 2);
  } else if (header >= 40 && b.size() >= 54) {
    width = qint32(le(b, 18, 4));
    height = qint32(le(b, 22, 4));
    bits = le(b, 28, 2);
    compression = le(b, 30, 4);
    imageSize = le(b, 34, 4);
  } else {
    return true;
  }
  if (height < 0) height = -height;
  if (width <= 0 || height <= 0 || width > (1 << 24) || height > (1 << 24) || bits <= 0 || bits > 64) return true;
  qint64 needed = 0;
  if (compression == 0 || compression == 3 || compression == 6) {  // rows of pixels as they are
    const qint64 rowBytes = (width * bits + 31) / 32 * 4;
    needed = offset + rowBytes * (height - 1) + (width * bits + 7) / 8;
  } else if (compression == 1 || compression == 2) {  // run-length coded: the coded size
    needed = offset + imageSize;
  } else {
    return true;
  }
  return b.size() >= needed;
}

// Whether a JPEG file reaches its end-of-image marker. The decoder shows a cut file in
// grey from where it ends and says nothing.
bool jpegIsWhole(const QByteArray& b) {
  const auto* p = reinterpret_cast<const quint8*>(b.constData());
  const qsizetype n = b.size();
  qsizetype at = 2;  // after the start-of-image marker
  while (at + 1 < n) {
    if (p[at] != 0xFF) {  // stray bytes between segments, which decoders pass over
      ++at;
      continue;
    }
    const quint8 marker = p[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD9) return true;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      at += 2;
      continue;
    }
    if (at + 3 >= n) return false;
    at += 2 + (qsizetype(p[at + 2]) << 8 | p[at + 3]);
    if (marker == 0xDA) {  // a scan: coded data up to the next marker but a restart
      while (at + 1 < n && !(p[at] == 0xFF && p[at + 1] != 0x00 && !(p[at + 1] >= 0xD0 && p[at + 1] <= 0xD7))) ++at;
    }
  }
  return false;
}

}  // namespace

QPixmap loadPictureFile(const QString& path, QString* why) {
  const QString found = resolvePath(path);
  if (found.isEmpty() || !QFileInfo(found).isFile()) {
    if (why) *why = QStringLiteral("file not found");
    return {};
  }
  QFile file(found);
  if (!file.open(QIODevice::ReadOnly)) {
    if (why) *why = file.errorString();
    return {};
  }
  if (file.size() > kLargestPictureFile) {
    if (why) *why = QStringLiteral("too large for a picture");
    return {};
  }
  QByteArray bytes = file.read(file.size());
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  // No content picture is larger than a page scan; refuse what would need more memory.
  reader.setAllocationLimit(64);
  // Shown, every picture takes four bytes a pixel, whatever its file holds.
  const QSize size = reader.size();
  if (size.isValid() && qint64(size.width()) * size.height() > kMostPixels) {
    if (why) *why = QStringLiteral("too large for a picture");
    return {};
  }
  const QByteArray format = reader.format();
  if ((format == "bmp" && !bitmapIsWhole(bytes)) || (format == "jpeg" && !jpegIsWhole(bytes))) {
    if (why) *why = QStringLiteral("the file is cut short");
    return {};
  }
  QImage image = reader.read();
  if (image.isNull()) {
    if (why) *why = reader.errorString();
    return {};
  }
  if (qint64(image.width()) * image.height() > kMostPixels) {
    if (why) *why = QStringLiteral("too large for a picture");
    return {};
  }
  return QPixmap::fromImage(std::move(image));
}

}  // namespace zumirel::platform
