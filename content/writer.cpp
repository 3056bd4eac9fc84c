#include "writer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <libdeflate.h>
#include <libimagequant.h>
#include <omp.h>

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

// The rows of palette indices `indices` (one byte a pixel, `width` a row) as a PNG's image
// data before compression: each row behind the filter byte 0 (none). These pictures are
// drawn shapes, flat colours and gradients, whose repeats deflate finds best in the pixels
// themselves: rows filtered by differences come out larger.
QByteArray unfilteredRows(const std::vector<unsigned char>& indices, int width, int height) {
  QByteArray rows;
  rows.reserve((qsizetype(width) + 1) * height);
  for (int y = 0; y < height; ++y) {
    rows.append('\0');
    rows.append(reinterpret_cast<const char*>(indices.data()) + qsizetype(y) * width, width);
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

// A picture reduced to at most 256 colours: the palette (RGB, three bytes a colour) and
// one index a pixel.
struct PalettePicture {
  QByteArray palette;
  std::vector<unsigned char> indices;
};

struct LiqFree {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
  void operator()(liq_image* image) const { liq_image_destroy(image); }
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// libimagequant chooses the palette and maps the pixels with Floyd-Steinberg dithering:
// without it, the soft gradients of a drawn emoji (a blush, a shaded ball) show as rings.
// The quantiser's work is split over threads when OpenMP offers them, and the colours it
// chooses then depend on how many; one thread makes the same palette on every machine.
bool quantised(const QImage& rgba, int quality, PalettePicture* out) {
  omp_set_num_threads(1);
  const std::unique_ptr<liq_attr, LiqFree> attr(liq_attr_create());
  if (!attr || liq_set_quality(attr.get(), 0, quality) != LIQ_OK || liq_set_speed(attr.get(), 4) != LIQ_OK)
    return false;
  const std::unique_ptr<liq_image, LiqFree> image(
      liq_image_create_rgba(attr.get(), rgba.constBits(), rgba.width(), rgba.height(), 0));
  liq_result* raw = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) return false;
  const std::unique_ptr<liq_result, LiqFree> result(raw);
  if (liq_set_dithering_level(result.get(), 1.0f) != LIQ_OK) return false;
  out->indices.assign(size_t(rgba.width()) * size_t(rgba.height()), 0);
  if (liq_write_remapped_image(result.get(), image.get(), out->indices.data(), out->indices.size()) != LIQ_OK)
    return false;
  const liq_palette* palette = liq_get_palette(result.get());
  out->palette.clear();
  for (unsigned i = 0; i < palette->count; ++i)
    out->palette.append(char(palette->entries[i].r))
        .append(char(palette->entries[i].g))
        .append(char(palette->entries[i].b));
  return true;
}

}  // namespace

QByteArray encodePalettePng(const QImage& image, int quality) {
  // Opaque, as a bitmap's pixels are: the quantiser then spends no entry on transparency.
  const QImage rgba = image.convertToFormat(QImage::Format_RGB888).convertToFormat(QImage::Format_RGBA8888);
  PalettePicture picture;
  if (rgba.isNull() || !quantised(rgba, quality, &picture)) return {};
  const QByteArray data = deflated(unfilteredRows(picture.indices, rgba.width(), rgba.height()));
  if (data.isEmpty()) return {};
  QByteArray header;
  appendBigEndian(&header, quint32(rgba.width()));
  appendBigEndian(&header, quint32(rgba.height()));
  header.append("\x08\x03\x00\x00\x00", 5);  // 8 bits, palette, deflate, adaptive filters, no interlace
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  appendChunk(&png, "IHDR", header);
  appendChunk(&png, "PLTE", picture.palette);
  appendChunk(&png, "IDAT", data);
  appendChunk(&png, "IEND", {});
  return png;
}

QByteArray encodePicture(const QImage& image, const QString& name) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QString ext = QFileInfo(name).suffix().toLower();
  if (ext == QLatin1String("bmp")) {
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
  } else if (ext == QLatin1String("png")) {
    return encodePalettePng(image, kVariantPngQuality);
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
