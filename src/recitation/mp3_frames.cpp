/*
 * Cuts an MP3 file down to its bare frames and puts two such cuts one after the other. frameStream
 * narrows a range over the file from both ends, past the tags, then searches it with parseHeader,
 * which works out a frame's format and length from four header bytes. isInfoFrame decides whether
 * the first frame found is dropped. joinMp3 runs frameStream on both inputs and joins the results
 * only when their formats are equal.
 */
#include "recitation/mp3_frames.h"

#include <algorithm>
#include <cstring>

namespace zumirel::recitation {

namespace {

struct Header {
  FrameFormat format;
  int length = 0;  // bytes of the whole frame
  bool crc = false;
};

quint32 le32(const char* p) {
  return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 | quint32(quint8(p[3])) << 24;
}

// The frame header at `at`, when one begins there.
bool parseHeader(const QByteArray& bytes, qsizetype at, Header& h) {
  if (at < 0 || at + 4 > bytes.size()) return false;
  const auto* p = reinterpret_cast<const quint8*>(bytes.constData() + at);
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  const int versionBits = (p[1] >> 3) & 3, layerBits = (p[1] >> 1) & 3;
  const int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
  // Version bits 1, layer bits 0 and rate index 3 are reserved. Bitrate index 0 names no bitrate
  // to work a length out from, and 15 would read past the 15 columns of the tables below.
  if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
  h.format.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  h.format.layer = 4 - layerBits;
  h.format.mono = (p[3] >> 6) == 3;
  h.crc = (p[1] & 1) == 0;
  static constexpr int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  h.format.sampleRate = rates[h.format.version == 1 ? 0 : h.format.version == 2 ? 1 : 2][rateIndex];
  static constexpr int v1[3][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
  };
  static constexpr int v2[2][15] = {
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
  };
  const int kbps =
      h.format.version == 1 ? v1[h.format.layer - 1][bitrateIndex] : v2[h.format.layer == 1 ? 0 : 1][bitrateIndex];
  const int bps = kbps * 1000, rate = h.format.sampleRate;
  if (h.format.layer == 1)
    h.length = (12 * bps / rate + padding) * 4;
  else if (h.format.layer == 2 || h.format.version == 1)
    h.length = 144 * bps / rate + padding;
  else
    h.length = 72 * bps / rate + padding;
  return h.length > 4;
}

// Whether the frame at `at` only describes the file (Xing, Info or VBRI).
bool isInfoFrame(const QByteArray& bytes, qsizetype at, const Header& h) {
  if (h.format.layer != 3) return false;
  const int side = h.format.version == 1 ? (h.format.mono ? 17 : 32) : (h.format.mono ? 9 : 17);
  const auto tagAt = [&](qsizetype offset, const char* tag) {
    return offset + 4 <= h.length && at + offset + 4 <= bytes.size() &&
           std::memcmp(bytes.constData() + at + offset, tag, 4) == 0;
  };
  // Xing and Info stand right behind the side information, or two bytes later when a CRC follows
  // the header: at 36 or 38 in an MPEG-1 stereo frame. Both places are tried, whatever h.crc says.
  for (qsizetype offset : {qsizetype(4 + side), qsizetype(4 + 2 + side)})
    if (tagAt(offset, "Xing") || tagAt(offset, "Info")) return true;
  return tagAt(36, "VBRI");
}

}  // namespace

FrameStream frameStream(const QByteArray& file) {
  FrameStream out;
  qsizetype begin = 0, end = file.size();
  // ID3v2 tags in front (there may be several).
  while (end - begin >= 10 && std::memcmp(file.constData() + begin, "ID3", 3) == 0) {
    const auto* p = reinterpret_cast<const quint8*>(file.constData() + begin);
    if ((p[6] | p[7] | p[8] | p[9]) & 0x80) break;
    // Each size byte carries seven bits: 0, 0, 2, 1 means 2 * 128 + 1 = 257, and begin moves on by
    // 267 with the ten header bytes. A size beyond the file carries begin past end, which the
    // empty-range test below catches.
    const qsizetype size = qsizetype(p[6]) << 21 | qsizetype(p[7]) << 14 | qsizetype(p[8]) << 7 | p[9];
    begin += 10 + size + ((p[5] & 0x10) ? 10 : 0);
  }
  // ID3v1, APE and Lyrics3 tags behind, in any order.
  for (bool again = true; again && end > begin;) {
    again = false;
    if (end - begin >= 128 && std::memcmp(file.constData() + end - 128, "TAG", 3) == 0) {
      end -= 128;
      again = true;
    } else if (end - begin >= 32 && std::memcmp(file.constData() + end - 32, "APETAGEX", 8) == 0) {
      // The APE size counts the items and this 32-byte footer but not a header, for which the top
      // flag bit adds 32 more: size 500 with a header cuts off 532 bytes.
      const qsizetype size = le32(file.constData() + end - 32 + 12);
      const bool header = (le32(file.constData() + end - 32 + 20) & 0x80000000u) != 0;
      end -= size + (header ? 32 : 0);
      again = true;
    } else if (end - begin >= 15 && std::memcmp(file.constData() + end - 9, "LYRICS200", 9) == 0) {
      bool ok = false;
      const qsizetype size = QByteArray(file.constData() + end - 15, 6).toLongLong(&ok);
      if (!ok) break;
      end -= size + 15;
      again = true;
    }
  }
  if (end <= begin) {
    out.why = QStringLiteral("It holds no MP3 frames.");
    return out;
  }
  // The first frame: a header followed by another header or by the end.
  Header h;
  qsizetype first = begin;
  for (; first + 4 <= end; ++first) {
    if (!parseHeader(file, first, h)) continue;
    Header next;
    if (first + h.length >= end || parseHeader(file, first + h.length, next)) break;
  }
  // True only when the loop ran out; a break leaves first on a whole header, with h holding its
  // values.
  if (first + 4 > end) {
    out.why = QStringLiteral("It holds no MP3 frames.");
    return out;
  }
  out.format = h.format;
  if (isInfoFrame(file, first, h)) {
    first += h.length;
    Header next;
    if (first >= end || !parseHeader(file, first, next)) {
      out.why = QStringLiteral("It holds no MP3 frames after its Xing/Info header.");
      return out;
    }
    out.format = next.format;
  }
  out.frames = file.mid(first, std::min(end, file.size()) - first);
  out.ok = true;
  return out;
}

// The first problem found is the one told. Bitrate is no part of FrameFormat, so 128 kbps frames
// may be followed by 192 kbps ones, as each header states its own. On success `why` is left
// untouched, and it may be null.
QByteArray joinMp3(const QByteArray& first, const QByteArray& second, QString* why) {
  const FrameStream a = frameStream(first), b = frameStream(second);
  QString reason;
  if (!a.ok)
    reason = QStringLiteral("the basmala: ") + a.why;
  else if (!b.ok)
    reason = b.why;
  else if (!(a.format == b.format))
    reason = QStringLiteral("its frames are of another kind than the basmala's (%1 Hz %2 against %3 Hz %4)")
                 .arg(b.format.sampleRate)
                 .arg(b.format.mono ? QStringLiteral("mono") : QStringLiteral("stereo"))
                 .arg(a.format.sampleRate)
                 .arg(a.format.mono ? QStringLiteral("mono") : QStringLiteral("stereo"));
  if (!reason.isEmpty()) {
    if (why) *why = reason;
    return {};
  }
  return a.frames + b.frames;
}

}  // namespace zumirel::recitation
