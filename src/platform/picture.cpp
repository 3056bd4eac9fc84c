#include "platform/picture.h"

#include "platform/paths.h"
#include "platform/stage.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <new>
#include <thread>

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

// Whether a PNG file holds its chunks whole up to the closing IEND chunk.
bool pngIsWhole(const QByteArray& b) {
  const auto* p = reinterpret_cast<const quint8*>(b.constData());
  const qsizetype n = b.size();
  qsizetype at = 8;  // after the signature
  while (at + 8 <= n) {
    const qint64 length = qint64(p[at]) << 24 | qint64(p[at + 1]) << 16 | qint64(p[at + 2]) << 8 | p[at + 3];
    const bool end = std::memcmp(p + at + 4, "IEND", 4) == 0;
    at += 12 + length;  // length, type, data, CRC
    if (at > n) return false;
    if (end) return true;
  }
  return false;
}

}  // namespace

namespace {

// A picture file read and looked over, not yet decoded.
struct PictureBytes {
  QByteArray bytes;
  QSize size;  // from the header; invalid when the header does not tell
};

// Checks the picture in `out->bytes` (the size of the pixels its header promises, that it
// is whole) and notes its size from the header.
bool checkPictureBytes(PictureBytes* out, QString* why) {
  if (out->bytes.size() > kLargestPictureFile) {
    if (why) *why = QStringLiteral("too large for a picture");
    return false;
  }
  QBuffer buffer(&out->bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  // Shown, every picture takes four bytes a pixel, whatever its file holds.
  out->size = reader.size();
  if (out->size.isValid() && qint64(out->size.width()) * out->size.height() > kMostPixels) {
    if (why) *why = QStringLiteral("too large for a picture");
    return false;
  }
  const QByteArray format = reader.format();
  if ((format == "bmp" && !bitmapIsWhole(out->bytes)) || (format == "jpeg" && !jpegIsWhole(out->bytes)) ||
      (format == "png" && !pngIsWhole(out->bytes))) {
    if (why) *why = QStringLiteral("the file is cut short");
    return false;
  }
  return true;
}

// Reads the picture file `found` (a resolved path) and checks what can be checked
// without decoding it: the file's size, the pixel count its header promises, and that a
// JPEG, a PNG or a Windows bitmap is whole.
bool readPictureBytes(const QString& found, PictureBytes* out, QString* why) {
  if (found.isEmpty() || !QFileInfo(found).isFile()) {
    if (why) *why = QStringLiteral("file not found");
    return false;
  }
  QFile file(found);
  if (!file.open(QIODevice::ReadOnly)) {
    if (why) *why = file.errorString();
    return false;
  }
  if (file.size() > kLargestPictureFile) {
    if (why) *why = QStringLiteral("too large for a picture");
    return false;
  }
  try {
    out->bytes = file.read(file.size());
  } catch (const std::bad_alloc&) {
    if (why) *why = QStringLiteral("not enough memory to read the file");
    return false;
  }
  return checkPictureBytes(out, why);
}

QString memoryShortText(QSize size) {
  return QStringLiteral("not enough memory to show its %1 x %2 pixels").arg(size.width()).arg(size.height());
}

// Whether a picture of `size` pixels, whose header read fine, cannot be had for want of
// memory: the picture as shown (four bytes a pixel) cannot be allocated.
bool memoryIsShortFor(QSize size) {
  if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMostPixels) return false;
  return QImage(size, QImage::Format_ARGB32).isNull();
}

QImage decodePicture(PictureBytes& picture, QString* why) {
  QBuffer buffer(&picture.bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  // No content picture is larger than a page scan; refuse what would need more memory.
  reader.setAllocationLimit(64);
  QImage image = reader.read();
  if (image.isNull()) {
    // A decoder says the same of a picture it had no memory for as of damaged data.
    if (why) *why = memoryIsShortFor(picture.size) ? memoryShortText(picture.size) : reader.errorString();
    return {};
  }
  if (qint64(image.width()) * image.height() > kMostPixels) {
    if (why) *why = QStringLiteral("too large for a picture");
    return {};
  }
  return image;
}

// The decoded picture as it is shown; a null picture, and why, when there is no memory
// for it.
QPixmap shownPicture(QImage image, QString* why) {
  const QSize size = image.size();
  QPixmap picture = QPixmap::fromImage(std::move(image));
  if (picture.isNull() && why) *why = memoryShortText(size);
  return picture;
}

// The variant at `factor` times the pixels of the picture at `path` that the content
// holds (letter case aside), in its own format or as PNG; empty when there is none.
QString foundVariant(const QString& path, int factor) {
  for (const QString& name : densityVariantNames(path, factor))
    if (QString found = resolvePath(name); !found.isEmpty()) return found;
  return {};
}

// The variant that fits a display of `density` among those found (found[n] for n = 2,
// 3): the smallest at least as dense, else the densest there is; 1 for the picture itself.
int chosenVariant(double density, const QString (&found)[4]) {
  constexpr double kTolerance = 1e-6;
  if (!(density > 1 + kTolerance)) return 1;
  int densest = 1;
  for (int n = 2; n <= 3; ++n) {
    if (found[n].isEmpty()) continue;
    if (n + kTolerance >= density) return n;
    densest = n;
  }
  return densest;
}

// The variant at exactly `n` times the size `base`: a variant one pixel larger loses its
// last row or column, one pixel smaller repeats its last row or column.
QImage fittedVariant(QImage image, QSize base, int n) {
  const QSize exact = base * n;
  if (image.size() == exact) return image;
  if (image.width() < exact.width() || image.height() < exact.height()) {
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    image = image.convertToFormat(format);
  }
  QImage out = image.copy(QRect(QPoint(0, 0), exact));
  for (int y = 0; y < exact.height(); ++y) {
    const int fromY = std::min(y, image.height() - 1);
    for (int x = (y < image.height() ? image.width() : 0); x < exact.width(); ++x)
      out.setPixel(x, y, image.pixel(std::min(x, image.width() - 1), fromY));
  }
  return out;
}

std::optional<double>& densityOverride() {
  static std::optional<double> density;
  return density;
}

// What decodePictureFileFor gives for the bytes of a picture and of its variant `n` (1:
// none taken) when all goes well: the picture, or the variant fitted to n times its size.
// A null image when anything does not (the load then goes its own way and says why).
QImage decodeCleanly(int n, PictureBytes base, PictureBytes dense) {
  if (!checkPictureBytes(&base, nullptr)) return {};
  if (n == 1) return decodePicture(base, nullptr);
  if (!checkPictureBytes(&dense, nullptr)) return {};
  QImage image = decodePicture(dense, nullptr);
  if (image.isNull()) return {};
  QSize size = base.size;
  if (!size.isValid()) {
    const QImage decodedBase = decodePicture(base, nullptr);
    if (decodedBase.isNull()) return {};
    size = decodedBase.size();
  }
  const QSize expected = size * n;
  if (std::abs(image.width() - expected.width()) > 1 || std::abs(image.height() - expected.height()) > 1) return {};
  return fittedVariant(std::move(image), size, n);
}

// A picture decoded ahead: the bytes it was decoded from and the decoding, running or done.
struct Ahead {
  QString group;
  AheadUse use = AheadUse::Kept;
  int uses = 1;  // loads still to take it, for a picture taken once
  int ratio = 1;
  QByteArray base;
  QByteArray dense;
  std::shared_future<QImage> image;
  bool holds(int n, const QByteArray& b, const QByteArray& d) const {
    return ratio == n && base.size() == b.size() && dense.size() == d.size() && base == b && dense == d;
  }
};

struct AheadStore {
  std::mutex mutex;
  std::deque<Ahead> pictures;  // the least recently used first
};

AheadStore& aheadStore() {
  static AheadStore store;
  return store;
}

std::atomic<int> takenAhead = 0;

// The picture decoded ahead from these very bytes, waited for when still decoding; null
// when there is none (or it did not decode cleanly).
QImage takeAhead(int n, const QByteArray& base, const QByteArray& dense) {
  std::shared_future<QImage> image;
  {
    AheadStore& store = aheadStore();
    const std::lock_guard lock(store.mutex);
    auto it = std::find_if(store.pictures.begin(), store.pictures.end(),
                           [&](const Ahead& a) { return a.holds(n, base, dense); });
    if (it == store.pictures.end()) return {};
    image = it->image;
    Ahead used = std::move(*it);
    store.pictures.erase(it);
    if (used.use == AheadUse::Kept || --used.uses > 0) store.pictures.push_back(std::move(used));
  }
  QImage taken = image.get();
  if (!taken.isNull()) ++takenAhead;
  return taken;
}

void keepAhead(const QString& group, AheadUse use, int most, int n, QByteArray base, QByteArray dense) {
  AheadStore& store = aheadStore();
  std::deque<Ahead> gone;  // let go outside the lock: a decoding still running is waited for
  const std::lock_guard lock(store.mutex);
  auto it = std::find_if(store.pictures.begin(), store.pictures.end(),
                         [&](const Ahead& a) { return a.holds(n, base, dense); });
  if (it != store.pictures.end()) {
    Ahead kept = std::move(*it);
    store.pictures.erase(it);
    kept.uses = kept.use == AheadUse::TakenOnce && use == AheadUse::TakenOnce ? kept.uses + 1 : 1;
    kept.group = group;
    kept.use = use;
    store.pictures.push_back(std::move(kept));
  } else {
    Ahead a{group, use, 1, n, base, dense, {}};
    a.image = std::async(std::launch::async, decodeCleanly, n, PictureBytes{std::move(base), {}},
                         PictureBytes{std::move(dense), {}})
                  .share();
    store.pictures.push_back(std::move(a));
  }
  int inGroup = int(
      std::count_if(store.pictures.begin(), store.pictures.end(), [&](const Ahead& a) { return a.group == group; }));
  for (auto at = store.pictures.begin(); inGroup > most && at != store.pictures.end();) {
    if (at->group != group) {
      ++at;
      continue;
    }
    gone.push_back(std::move(*at));
    at = store.pictures.erase(at);
    --inGroup;
  }
}

}  // namespace

void decodeAhead(const QString& name, const std::vector<std::pair<QString, QByteArray>>& files, const QString& group,
                 int most) {
  const auto file = [&](const QString& wanted) -> const QByteArray* {
    for (const auto& [n, bytes] : files)
      if (n.compare(wanted, Qt::CaseInsensitive) == 0) return &bytes;
    return nullptr;
  };
  const QByteArray* base = file(name);
  if (!base) return;
  const double density = displayDensity();
  QString found[4];
  const QByteArray* variants[4] = {};
  if (density > 1) {
    for (int n = 2; n <= 3; ++n) {
      for (const QString& variant : densityVariantNames(name, n)) {
        variants[n] = file(variant);
        if (variants[n]) {
          found[n] = variant;
          break;
        }
      }
    }
  }
  const int n = chosenVariant(density, found);
  keepAhead(group, AheadUse::Kept, most, n, *base, n > 1 ? *variants[n] : QByteArray());
}

int picturesTakenAhead() { return takenAhead; }

void decodeFileAhead(const QString& path, const QString& group, int most, AheadUse use, std::optional<double> density) {
  const auto read = [](const QString& found, QByteArray* bytes) {
    QFile file(found);
    if (found.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kLargestPictureFile) return false;
    *bytes = file.readAll();
    return true;
  };
  QByteArray base, dense;
  if (!read(resolvePath(path), &base)) return;
  const double forDensity = density.value_or(displayDensity());
  QString found[4];
  if (forDensity > 1) {
    for (int n = 2; n <= 3; ++n) found[n] = foundVariant(path, n);
  }
  const int n = chosenVariant(forDensity, found);
  if (n > 1 && !read(found[n], &dense)) return;
  keepAhead(group, use, most, n, std::move(base), std::move(dense));
}

void forgetPicturesAhead(const QString& group) {
  std::deque<Ahead> gone;  // let go outside the lock
  AheadStore& store = aheadStore();
  const std::lock_guard lock(store.mutex);
  for (auto at = store.pictures.begin(); at != store.pictures.end();) {
    if (at->group != group) {
      ++at;
      continue;
    }
    gone.push_back(std::move(*at));
    at = store.pictures.erase(at);
  }
}

int picturesAheadIn(const QString& group) {
  AheadStore& store = aheadStore();
  const std::lock_guard lock(store.mutex);
  return int(
      std::count_if(store.pictures.begin(), store.pictures.end(), [&](const Ahead& a) { return a.group == group; }));
}

double displayDensity() {
  if (densityOverride()) return *densityOverride();
  const QScreen* monitor = QGuiApplication::primaryScreen();
  return Stage::monitorScale() * (monitor ? monitor->devicePixelRatio() : 1.0);
}

void overrideDisplayDensity(std::optional<double> density) { densityOverride() = density; }

QPixmap loadPictureFile(const QString& path, QString* why, PictureVariantFailure* variantFailure) {
  return loadPictureFileFor(displayDensity(), path, why, variantFailure);
}

DecodedPicture decodePictureFileFor(double density, const QString& path) {
  DecodedPicture out;
  QString* why = &out.why;
  PictureVariantFailure* variantFailure = &out.variantFailure;
  PictureBytes base;
  if (!readPictureBytes(resolvePath(path), &base, why)) return out;
  QString found[4];
  if (density > 1) {
    for (int n = 2; n <= 3; ++n) found[n] = foundVariant(path, n);
  }
  const int n = chosenVariant(density, found);
  if (n > 1) {
    QString trouble;
    PictureBytes dense;
    QImage image;
    if (readPictureBytes(found[n], &dense, &trouble)) {
      if (QImage ahead = takeAhead(n, base.bytes, dense.bytes); !ahead.isNull()) {
        out.image = std::move(ahead);
        out.ratio = n;
        return out;
      }
      image = decodePicture(dense, &trouble);
    }
    // The size of the picture itself, which its header tells; decoded when it does not.
    QSize size = base.size;
    QImage decodedBase;
    if (!image.isNull() && !size.isValid()) {
      decodedBase = decodePicture(base, why);
      if (decodedBase.isNull()) return out;
      size = decodedBase.size();
    }
    if (!image.isNull()) {
      const QSize expected = size * n;
      if (std::abs(image.width() - expected.width()) > 1 || std::abs(image.height() - expected.height()) > 1) {
        trouble = QStringLiteral("%1 x %2 pixels, not %3 times the %4 x %5 of %6")
                      .arg(image.width())
                      .arg(image.height())
                      .arg(n)
                      .arg(size.width())
                      .arg(size.height())
                      .arg(QFileInfo(path).fileName());
        image = QImage();
      }
    }
    if (!image.isNull()) {
      out.image = fittedVariant(std::move(image), size, n);
      out.ratio = n;
      return out;
    }
    *variantFailure = {found[n], trouble};
    if (!decodedBase.isNull()) {
      out.image = std::move(decodedBase);
      return out;
    }
  }
  if (n == 1) {
    if (QImage ahead = takeAhead(1, base.bytes, {}); !ahead.isNull()) {
      out.image = std::move(ahead);
      return out;
    }
  }
  out.image = decodePicture(base, why);
  return out;
}

QPixmap shownPicture(DecodedPicture decoded, QString* why, PictureVariantFailure* variantFailure) {
  if (variantFailure) *variantFailure = decoded.variantFailure;
  if (decoded.image.isNull()) {
    if (why) *why = decoded.why;
    return {};
  }
  QString trouble;
  QPixmap picture = shownPicture(std::move(decoded.image), &trouble);
  if (picture.isNull()) {
    if (why) *why = trouble;
    return {};
  }
  picture.setDevicePixelRatio(decoded.ratio);
  return picture;
}

QPixmap loadPictureFileFor(double density, const QString& path, QString* why, PictureVariantFailure* variantFailure) {
  return shownPicture(decodePictureFileFor(density, path), why, variantFailure);
}

std::vector<DecodedPicture> decodePictureFiles(const QStringList& paths) {
  const double density = displayDensity();
  std::vector<DecodedPicture> decoded(size_t(paths.size()));
  std::vector<std::thread> workers;
  const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
  std::atomic<qsizetype> next = 0;
  for (int t = 0; t < std::min<qsizetype>(threads, paths.size()); ++t)
    workers.emplace_back([&] {
      for (qsizetype i = next++; i < paths.size(); i = next++)
        decoded[size_t(i)] = decodePictureFileFor(density, paths[i]);
    });
  for (std::thread& w : workers) w.join();
  return decoded;
}

}  // namespace zumirel::platform
