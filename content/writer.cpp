#include "writer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <libdeflate.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace zumirel::content {

Writer::Writer(QString root) : root_(std::move(root)) {
  if (!root_.endsWith('/')) root_ += '/';
}

bool Writer::file(const QString& relative, const QByteArray& bytes) {
  const QString full = root_ + relative;
  for (qsizetype slash = relative.indexOf('/'); slash > 0; slash = relative.indexOf('/', slash + 1))
    paths_.insert(relative.left(slash));
  paths_.insert(relative);
  QFile existing(full);
  if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() && existing.readAll() == bytes) {
    ++unchanged_;
    return true;
  }
  existing.close();
  QDir().mkpath(QFileInfo(full).path());
  QSaveFile out(full);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    std::fprintf(stderr, "content: cannot write %s\n", qPrintable(full));
    ++failed_;
    return false;
  }
  ++written_;
  return true;
}

namespace {

void appendBigEndian(QByteArray* out, quint32 value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->append(char((value >> shift) & 0xff));
}

void appendChunk(QByteArray* out, const char* type, const QByteArray& data) {
  appendBigEndian(out, quint32(data.size()));
  const qsizetype start = out->size();
  out->append(type, 4).append(data);
  appendBigEndian(out, quint32(libdeflate_crc32(0, out->constData() + start, size_t(out->size() - start))));
}

// The rows of `rgb` (RGB888) as a PNG's image data before compression: each row behind
// the filter byte 0 (none). These pictures are drawn shapes, flat colours and gradients,
// whose repeats deflate finds best in the pixels themselves: rows filtered by differences
// come out larger.
QByteArray unfilteredRows(const QImage& rgb) {
  const qsizetype row = qsizetype(rgb.width()) * 3;
  QByteArray rows;
  rows.reserve((row + 1) * rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    rows.append('\0');
    rows.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), row);
  }
  return rows;
}

QByteArray deflated(const QByteArray& bytes) {
  // libdeflate's strongest level: near what zopfli reaches, in a tenth of its time.
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(12), &libdeflate_free_compressor);
  if (!compressor) return {};
  QByteArray out(qsizetype(libdeflate_zlib_compress_bound(compressor.get(), size_t(bytes.size()))), '\0');
  const size_t size = libdeflate_zlib_compress(compressor.get(), bytes.constData(), size_t(bytes.size()), out.data(),
                                               size_t(out.size()));
  if (size == 0) return {};
  out.truncate(qsizetype(size));
  return out;
}

// A PNG of the pixels a bitmap would hold (8-bit RGB, no other chunk), compressed tighter
// than Qt's writer does.
QByteArray encodePng(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const QByteArray data = deflated(unfilteredRows(rgb));
  if (rgb.isNull() || data.isEmpty()) return {};
  QByteArray header;
  appendBigEndian(&header, quint32(rgb.width()));
  appendBigEndian(&header, quint32(rgb.height()));
  header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  appendChunk(&png, "IHDR", header);
  appendChunk(&png, "IDAT", data);
  appendChunk(&png, "IEND", {});
  return png;
}

}  // namespace

QByteArray encodePicture(const QImage& image, const QString& name) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QString ext = QFileInfo(name).suffix().toLower();
  if (ext == QLatin1String("bmp")) {
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
  } else if (ext == QLatin1String("png")) {
    return encodePng(image);
  } else {
    static const QRegularExpression variant(QStringLiteral("@[23]x\\.[^./]+$"));
    const int quality = variant.match(name).hasMatch() ? kVariantJpegQuality : 92;
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", quality);
  }
  return bytes;
}

bool Writer::picture(const QString& relative, const QImage& image) {
  return file(relative, encodePicture(image, relative));
}

bool Writer::text(const QString& relative, const QString& text) {
  QString crlf = text;
  crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\n', QStringLiteral("\r\n"));
  return file(relative, crlf.toUtf8());
}

int Writer::removeCaseTwins() {
  QSet<QString> foldedPaths;
  for (const QString& path : paths_) foldedPaths.insert(path.toCaseFolded());
  int removed = 0;
  // Only the folders written into are looked at; links are never followed.
  std::vector<QString> folders = {QString()};
  while (!folders.empty()) {
    const QString folder = folders.back();
    folders.pop_back();
    const QFileInfoList entries =
        QDir(root_ + folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
      const QString relative = folder + entry.fileName();
      if (paths_.contains(relative)) {
        if (entry.isDir() && !entry.isSymLink()) folders.push_back(relative + '/');
        continue;
      }
      if (!foldedPaths.contains(relative.toCaseFolded())) continue;
      const bool gone = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                            : QFile::remove(entry.filePath());
      if (gone) {
        std::fprintf(stderr, "content: took away %s, an earlier run's spelling of a name written now\n",
                     qPrintable(entry.filePath()));
        ++removed;
      } else {
        fail(QStringLiteral("cannot take away %1, which differs only in letter case from a name written now")
                 .arg(entry.filePath()));
      }
    }
  }
  return removed;
}

void Writer::later(std::function<void(Writer&)> job) { later_.push_back(std::move(job)); }

void Writer::finish() {
  for (size_t i = 0; i < later_.size(); ++i) {
    const std::function<void(Writer&)> job = later_[i];  // a job may keep more
    job(*this);
  }
  later_.clear();
}

void Writer::fail(const QString& message) {
  std::fprintf(stderr, "content: %s\n", qPrintable(message));
  ++failed_;
}

}  // namespace zumirel::content
