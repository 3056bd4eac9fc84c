#include "platform/flash/movie_check.h"

#include <QBuffer>
#include <QFile>

#include <lzma.h>
#include <zlib.h>

#include <cstring>

namespace zumirel::platform {

namespace {

constexpr qint64 kHeaderBytes = 8;      // signature, version, claimed length
constexpr qint64 kLzmaHeaderBytes = 9;  // after those: compressed length, then 5 property bytes
constexpr qint64 kChunk = 64 * 1024;    // read at a time
constexpr int kHighestVersion = 64;     // Flash movies are of versions 1 to about 50
constexpr uint64_t kLzmaMemoryBound = 256u * 1024 * 1024;

quint32 le32(const char* p) {
  const auto* b = reinterpret_cast<const uchar*>(p);
  return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

QString mib(qint64 bytes) { return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MiB"); }

// What the compressed data gave: the body (after the header) when it is whole, else why not.
struct Inflated {
  QByteArray body;
  QString trouble;
};

QString shortBody(qint64 got, qint64 expected, const QString& detail) {
  QString text = QStringLiteral(
                     "cut short or damaged: its compressed data inflates to %1 of the %2 bytes its header "
                     "claims")
                     .arg(got + kHeaderBytes)
                     .arg(expected + kHeaderBytes);
  if (!detail.isEmpty()) text += QStringLiteral(" (%1)").arg(detail);
  return text;
}

// Inflates zlib data from `in` into a body of `expected` bytes, and looks one byte further.
Inflated inflateZlib(QIODevice& in, qint64 expected) {
  Inflated out;
  out.body.resize(expected);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    out.trouble = QStringLiteral("zlib cannot be started");
    return out;
  }
  QByteArray chunk(kChunk, Qt::Uninitialized);
  qint64 produced = 0;
  bool longer = false;
  QString damage;
  for (;;) {
    if (z.avail_in == 0) {
      const qint64 n = in.read(chunk.data(), kChunk);
      if (n <= 0) break;
      z.next_in = reinterpret_cast<Bytef*>(chunk.data());
      z.avail_in = uInt(n);
    }
    unsigned char probe = 0;
    const bool probing = produced == expected;  // the body is whole: one byte more is too many
    z.next_out = probing ? &probe : reinterpret_cast<Bytef*>(out.body.data()) + produced;
    z.avail_out = probing ? 1 : uInt(expected - produced);
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (probing) {
      longer = z.avail_out == 0;
      if (longer || rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR)) break;
      continue;
    }
    produced = expected - z.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      damage = QStringLiteral("zlib: %1").arg(QString::fromLatin1(z.msg ? z.msg : "damaged data"));
      break;
    }
  }
  inflateEnd(&z);
  if (longer)
    out.trouble = QStringLiteral("its compressed data inflates to more than the %1 bytes its header claims")
                      .arg(expected + kHeaderBytes);
  else if (produced < expected)
    out.trouble = shortBody(produced, expected, damage);
  return out;
}

// Decodes LZMA data from `in` (its 5 property bytes first) into a body of `expected` bytes.
Inflated inflateLzma(QIODevice& in, qint64 expected) {
  Inflated out;
  out.body.resize(expected);
  lzma_stream s = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&s, kLzmaMemoryBound) != LZMA_OK) {
    out.trouble = QStringLiteral("the LZMA decoder cannot be started");
    return out;
  }
  // The decoder reads the .lzma header: the 5 property bytes, then the uncompressed length.
  QByteArray chunk = in.read(5);
  if (chunk.size() < 5) {
    lzma_end(&s);
    out.trouble = QStringLiteral("cut short: its LZMA properties are missing");
    return out;
  }
  for (int i = 0; i < 8; ++i) chunk.append(char((quint64(expected) >> (8 * i)) & 0xff));
  s.next_in = reinterpret_cast<const uint8_t*>(chunk.constData());
  s.avail_in = size_t(chunk.size());
  s.next_out = reinterpret_cast<uint8_t*>(out.body.data());
  s.avail_out = size_t(expected);
  QByteArray more(kChunk, Qt::Uninitialized);
  QString damage;
  for (;;) {
    if (s.avail_in == 0) {
      const qint64 n = in.read(more.data(), kChunk);
      if (n <= 0) break;
      s.next_in = reinterpret_cast<const uint8_t*>(more.constData());
      s.avail_in = size_t(n);
    }
    const lzma_ret rc = lzma_code(&s, LZMA_RUN);
    if (rc == LZMA_STREAM_END) break;
    if (rc == LZMA_MEMLIMIT_ERROR) {
      damage = QStringLiteral("its LZMA dictionary is larger than %1").arg(mib(qint64(kLzmaMemoryBound)));
      break;
    }
    if (rc != LZMA_OK && rc != LZMA_BUF_ERROR) {
      damage = QStringLiteral("LZMA error %1").arg(int(rc));
      break;
    }
  }
  const qint64 produced = expected - qint64(s.avail_out);
  lzma_end(&s);
  if (produced < expected) out.trouble = shortBody(produced, expected, damage);
  return out;
}

// What is wrong with the movie's body (after the 8-byte header): its stage size, frame rate
// and frame count, then its parts (tags), each of which must end inside the movie.
QString bodyTrouble(const QByteArray& body) {
  const qint64 size = body.size();
  if (size == 0) return QStringLiteral("it holds nothing after its header");
  const int bits = uchar(body[0]) >> 3;
  qint64 at = (5 + 4 * bits + 7) / 8 + 4;  // the stage rectangle, the frame rate and count
  if (at > size) return QStringLiteral("cut short: its stage size, frame rate and frame count do not fit in it");
  while (at < size) {
    const qint64 tagAt = at;
    if (at + 2 > size) break;  // a lone byte of padding at the end
    const quint16 head = quint16(uchar(body[at])) | quint16(uchar(body[at + 1])) << 8;
    at += 2;
    const int code = head >> 6;
    qint64 length = head & 0x3f;
    if (length == 0x3f) {
      if (at + 4 > size) return QStringLiteral("cut short: its last part (at byte %1) is cut off").arg(tagAt + 8);
      length = le32(body.constData() + at);
      at += 4;
    }
    if (length > size - at)
      return QStringLiteral("cut short or damaged: a part of it (tag %1 at byte %2) runs %3 bytes past its end")
          .arg(code)
          .arg(tagAt + kHeaderBytes)
          .arg(length - (size - at));
    at += length;
    if (code == 0) break;  // the end tag
  }
  return {};
}

MovieCheck check(QIODevice& in, qint64 fileSize, qint64 sizeBound) {
  MovieCheck result;
  const auto refuse = [&result](const QString& why) {
    result.trouble = why;
    return result;
  };
  if (fileSize == 0) return refuse(QStringLiteral("the file is empty"));
  const QByteArray header = in.read(kHeaderBytes);
  if (header.size() < 3 || !(header.startsWith("FWS") || header.startsWith("CWS") || header.startsWith("ZWS")))
    return refuse(QStringLiteral("it is not a Flash movie: it does not begin with FWS, CWS or ZWS"));
  if (header.size() < kHeaderBytes)
    return refuse(QStringLiteral("cut short: %1 bytes, too few for a Flash movie's header").arg(fileSize));
  result.compression = header[0];
  result.version = uchar(header[3]);
  result.claimedLength = le32(header.constData() + 4);
  if (result.version < 1 || result.version > kHighestVersion)
    return refuse(QStringLiteral("its header gives Flash version %1, which no Flash player reads").arg(result.version));
  if (result.claimedLength <= kHeaderBytes)
    return refuse(
        QStringLiteral("its header claims a length of %1 bytes, too short for a movie").arg(result.claimedLength));
  if (result.claimedLength > sizeBound)
    return refuse(QStringLiteral("its header claims %1 (%2 bytes), more than the %3 a game may take")
                      .arg(mib(result.claimedLength))
                      .arg(result.claimedLength)
                      .arg(mib(sizeBound)));
  const qint64 expected = result.claimedLength - kHeaderBytes;
  Inflated body;
  if (result.compression == 'F') {
    if (fileSize < result.claimedLength)
      return refuse(QStringLiteral("cut short: the file holds %1 of the %2 bytes its header claims")
                        .arg(fileSize)
                        .arg(result.claimedLength));
    // Bytes after the claimed length are not read, as Flash players do.
    body.body = in.read(expected);
    if (body.body.size() < expected) return refuse(QStringLiteral("the file cannot be read to its end"));
  } else if (result.compression == 'C') {
    body = inflateZlib(in, expected);
  } else {
    if (fileSize < kHeaderBytes + kLzmaHeaderBytes)
      return refuse(QStringLiteral("cut short: %1 bytes, too few for an LZMA movie's header").arg(fileSize));
    in.read(4);  // the compressed length: the decoder finds the data's end itself
    body = inflateLzma(in, expected);
  }
  if (!body.trouble.isEmpty()) return refuse(body.trouble);
  if (const QString trouble = bodyTrouble(body.body); !trouble.isEmpty()) return refuse(trouble);
  result.playable = true;
  return result;
}

}  // namespace

MovieCheck checkMovie(const QString& path, qint64 sizeBound) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    MovieCheck result;
    result.trouble = QStringLiteral("it cannot be read (%1)").arg(file.errorString());
    return result;
  }
  return check(file, file.size(), sizeBound);
}

MovieCheck checkMovieBytes(const QByteArray& movie, qint64 sizeBound) {
  QBuffer buffer;
  buffer.setData(movie);
  buffer.open(QIODevice::ReadOnly);
  return check(buffer, movie.size(), sizeBound);
}

}  // namespace zumirel::platform
