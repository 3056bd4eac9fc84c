// The check of a Flash movie before it is played, on good movies (Ruffle's suite, the
// sample games, the same movies uncompressed and LZMA-compressed) and on damaged ones.
#include "platform/flash/movie_check.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <lzma.h>
#include <zlib.h>

#include <functional>

#include <gtest/gtest.h>

using zumirel::platform::checkMovie;
using zumirel::platform::checkMovieBytes;
using zumirel::platform::MovieCheck;

namespace {

// An unreadable file gives the same empty array as an empty one, so the tests assert on the
// content before they use it.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray le32(quint32 v) {
  QByteArray b(4, '\0');
  // Least significant byte first, whatever the machine's own order: 1017 (0x3f9) becomes f9 03 00
  // 00.
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xff);
  return b;
}

// Reads back what le32 writes at offset 4, so the movie must hold at least 8 bytes. The uchar cast
// matters: a plain char of 0x80 or more could be negative and would set all the higher bits of the
// result.
quint32 claimOf(const QByteArray& movie) {
  quint32 v = 0;
  for (int i = 0; i < 4; ++i) v |= quint32(uchar(movie[4 + i])) << (8 * i);
  return v;
}

// The movie comes by value, so the caller's array keeps its length field. Only bytes 4 to 7
// change; the data behind them stays, which is how the claim and the content come to disagree.
QByteArray withClaim(QByteArray movie, quint32 claim) {
  movie.replace(4, 4, le32(claim));
  return movie;
}

QByteArray zlibOf(const QByteArray& bytes) {
  // compressBound gives the worst case for this input; compress2 then overwrites `size` with the
  // bytes really written, and the resize cuts the rest off.
  uLongf size = compressBound(uLong(bytes.size()));
  QByteArray out(qsizetype(size), '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
            uLong(bytes.size()), 9);
  out.resize(qsizetype(size));
  return out;
}

// zlib data of `count` zero bytes, made in pieces.
QByteArray zlibOfZeros(qint64 count) {
  z_stream z{};
  deflateInit(&z, 9);
  const QByteArray zeros(1 << 20, '\0');
  QByteArray out, chunk(1 << 16, '\0');
  // The break after Z_FINISH is what ends this loop, since `left` does not go below 0. For 16 MiB
  // there are sixteen rounds of 1 MiB, the last one finishing the stream; a count of 0 still gets
  // one round, so the result is a complete stream.
  for (qint64 left = count; left >= 0;) {
    const qint64 now = std::min<qint64>(left, zeros.size());
    // Each round feeds the same block of zeros from its start. zlib's pointer is not const here,
    // hence the cast, but deflate only reads its input.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    z.avail_in = uInt(now);
    left -= now;
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int rc;
    // A full chunk means that more output may be waiting, so deflate is called again until it
    // leaves room. When finishing, room left is not enough: Z_STREAM_END must come too, or the end
    // of the stream would be lost.
    do {
      z.next_out = reinterpret_cast<Bytef*>(chunk.data());
      z.avail_out = uInt(chunk.size());
      rc = deflate(&z, flush);
      out.append(chunk.constData(), chunk.size() - qsizetype(z.avail_out));
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    if (flush == Z_FINISH) break;
  }
  deflateEnd(&z);
  return out;
}

// A zlib-compressed movie of `body` (what follows the header), claiming `claim` bytes.
QByteArray cws(const QByteArray& zlibBody, quint32 claim, char version = 8) {
  // The claim is written as given and not compared with the body, so a case can pair small data
  // with a huge length or the reverse.
  return QByteArray("CWS") + version + le32(claim) + zlibBody;
}

// The uncompressed form of a zlib-compressed movie.
QByteArray fwsOf(const QByteArray& compressed) {
  // The claimed length counts the 8 header bytes, which are not part of the compressed data. It
  // must be true and at least 8: a smaller one would wrap around to a huge size.
  uLongf size = claimOf(compressed) - 8;
  QByteArray body(qsizetype(size), '\0');
  uncompress(reinterpret_cast<Bytef*>(body.data()), &size, reinterpret_cast<const Bytef*>(compressed.constData() + 8),
             uLong(compressed.size() - 8));
  // Version and length are copied unchanged, because the length field means the uncompressed size
  // in both forms.
  return QByteArray("FWS") + compressed[3] + compressed.mid(4, 4) + body;
}

// The LZMA-compressed form of an uncompressed movie, as Flash writes it: "ZWS", the version,
// the uncompressed length, the compressed length, the 5 LZMA property bytes, the data.
QByteArray zwsOf(const QByteArray& plain) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 6);
  lzma_stream s = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&s, &options) != LZMA_OK) return {};
  const QByteArray body = plain.mid(8);
  // Twice the body and 1 KiB more leaves room for the .lzma header and for a body that hardly
  // shrinks.
  QByteArray out(body.size() * 2 + 1024, '\0');
  s.next_in = reinterpret_cast<const uint8_t*>(body.constData());
  s.avail_in = size_t(body.size());
  s.next_out = reinterpret_cast<uint8_t*>(out.data());
  s.avail_out = size_t(out.size());
  // With LZMA_FINISH the encoder returns LZMA_OK as long as there is more to do; the end of the
  // stream, or an error, stops the loop.
  while (lzma_code(&s, LZMA_FINISH) == LZMA_OK) {
  }
  out.resize(out.size() - qsizetype(s.avail_out));
  lzma_end(&s);
  // .lzma: 5 property bytes, 8 bytes of length, the data
  const QByteArray props = out.left(5), data = out.mid(13);
  // The compressed length counts the data alone, without the 5 property bytes. The 8 length bytes
  // of .lzma are dropped, as the movie's header already has the length. The data therefore starts
  // at 4 + 4 + 4 + 5 = 17, where the "properties only" case cuts.
  return QByteArray("ZWS") + plain[3] + plain.mid(4, 4) + le32(quint32(data.size())) + props + data;
}

// Movies of Ruffle's own suite, in the fixtures beside the source tree.
QString fixture(const char* name) {
  return testing_support::sourceDir() + QStringLiteral("/../shared/fixtures/swf/%1/test.swf").arg(name);
}

}  // namespace

TEST(MovieCheck, GoodMoviesArePlayable) {
  QStringList movies;
  for (const char* name : {"drag_drop", "button_keypress", "edittext_input", "bitmap_data_pixeldissolve_image"})
    movies << fixture(name);
  for (int game = 1; game <= 3; ++game) movies << testing_support::binDir() + QString("/data/games/%1.swf").arg(game);
  for (const QString& path : movies) {
    SCOPED_TRACE(path.toStdString());
    const QByteArray movie = readAll(path);
    ASSERT_FALSE(movie.isEmpty());
    const MovieCheck file = checkMovie(path);
    EXPECT_TRUE(file.playable) << file.trouble;
    EXPECT_EQ(file.claimedLength, claimOf(movie));
    // the same movie uncompressed and LZMA-compressed
    const QByteArray plain = movie.startsWith("CWS") ? fwsOf(movie) : movie;
    // All three forms carry the same body and the same claimed length, so a refusal here points at
    // the handling of one compression. The form's first letter, F, Z or C, is what the check
    // reports as its compression.
    for (const QByteArray& form : {plain, zwsOf(plain), cws(zlibOf(plain.mid(8)), claimOf(plain))}) {
      const MovieCheck c = checkMovieBytes(form);
      EXPECT_TRUE(c.playable) << form.left(3).constData() << ": " << c.trouble;
      EXPECT_EQ(c.compression, form[0]);
    }
  }
}

TEST(MovieCheck, DamagedMoviesAreRefusedWithTheReason) {
  const QByteArray good = readAll(fixture("bitmap_data_pixeldissolve_image"));  // CWS, 1017 bytes
  ASSERT_TRUE(good.startsWith("CWS"));
  const QByteArray plain = fwsOf(good);  // FWS, about 3 KB
  const quint32 claim = claimOf(plain);
  QByteArray random(4096, '\0');
  // A fixed seed gives the same bytes in every run, so this case cannot change its outcome by
  // chance.
  QRandomGenerator noise(17);
  for (char& c : random) c = char(noise.bounded(256));
  // Both bombs hold 16 MiB of zeros. That is below the 64 MiB limit, so in the first only the
  // claim of 1536 << 20 bytes can be over it. The second claims 40 << 10 = 40960 bytes, within the
  // limit, and is caught by inflating past its own claim.
  struct Case {
    const char* name;
    QByteArray movie;
    const char* trouble;  // part of what is told
  } cases[] = {
      {"empty", {}, "empty"},
      {"random bytes", random, "not a Flash movie"},
      {"a text file", "Flash games\n", "not a Flash movie"},
      {"only a signature", "FWS", "too few for a Flash movie's header"},
      {"version 0", withClaim(plain, claim).replace(3, 1, QByteArray(1, '\0')), "version 0"},
      {"uncompressed, cut to 500 bytes", plain.left(500), "cut short: the file holds 500 of the"},
      {"compressed, cut to 500 bytes", good.left(500), "cut short"},
      {"uncompressed, claiming 100 bytes more", withClaim(plain, claim + 100), "cut short"},
      {"uncompressed, claiming 100 bytes less", withClaim(plain, claim - 100), "runs"},
      {"compressed, claiming 100 bytes more", withClaim(good, claim + 100), "inflates to"},
      {"compressed, claiming 100 bytes less", withClaim(good, claim - 100), "more than"},
      {"compressed, claiming only its header", withClaim(good, 8), "too short for a movie"},
      {"compressed data damaged", QByteArray(good).replace(40, 8, QByteArray(8, '\x55')), "damaged"},
      {"LZMA, cut to 500 bytes", zwsOf(plain).left(500), "cut short"},
      {"LZMA, its properties only", zwsOf(plain).left(17), "cut short"},
      {"a bomb claiming 1.5 GiB", cws(zlibOfZeros(16 << 20), 1536u << 20), "more than the 64.0 MiB"},
      {"a bomb claiming 40 KiB that inflates to 16 MiB", cws(zlibOfZeros(16 << 20), 40 << 10),
       "more than the 40960 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MovieCheck result = checkMovieBytes(c.movie);
    EXPECT_FALSE(result.playable);
    // Only a part is compared, so that the rest of the message can change without breaking the
    // table.
    EXPECT_TRUE(result.trouble.contains(QString::fromUtf8(c.trouble))) << result.trouble;
  }
}

TEST(MovieCheck, AFileThatCannotBeReadIsNamedAsSuch) {
  testing_support::ScratchFolder dir;
  const MovieCheck missing = checkMovie(dir.path() + "none.swf");
  EXPECT_FALSE(missing.playable);
  EXPECT_TRUE(missing.trouble.startsWith("it cannot be read")) << missing.trouble;
  // A folder exists but cannot be read as a movie. Only the refusal is checked, not its wording.
  const MovieCheck folder = checkMovie(dir.makeFolder("games"));
  EXPECT_FALSE(folder.playable);
}
