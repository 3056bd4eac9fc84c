// Reading the format tag of WAV headers, whole and damaged.
#include "platform/sound/wav_format.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

using zumirel::platform::sound::wavFormatTag;

// Least significant byte first: 0x11 becomes 11 00 00 00.
QByteArray le32(quint32 v) {
  QByteArray b;
  for (int i = 0; i < 4; ++i) b.append(char(v >> (8 * i) & 0xff));
  return b;
}

// The claimed length is written as given, so a case can state one that disagrees with the body.
// The pad byte after an odd body is not counted: "abc" claims 3 but takes 8 + 3 + 1 bytes.
QByteArray chunk(const char* id, const QByteArray& body, quint32 claimed) {
  QByteArray c = QByteArray(id, 4) + le32(claimed) + body;
  if (body.size() % 2) c.append('\0');
  return c;
}

QByteArray chunk(const char* id, const QByteArray& body) { return chunk(id, body, body.size()); }

QByteArray fmt(quint16 tag) {
  QByteArray body(16, '\0');
  body[0] = char(tag & 0xff);
  body[1] = char(tag >> 8);
  return chunk("fmt ", body);
}

// The RIFF length covers "WAVE" and the chunks, hence the 4.
QByteArray riff(const QByteArray& chunks) { return "RIFF" + le32(4 + chunks.size()) + "WAVE" + chunks; }

struct HeaderCase {
  const char* name;
  QByteArray head;
  std::optional<std::uint16_t> tag;
  friend void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }
};

// Must stay above kHeaders, whose initialisers read it; globals in one file are initialised in
// order.
const QByteArray kData = chunk("data", QByteArray(8, '\1'));

// The cut case keeps 12 bytes of RIFF header, 8 of chunk header and one of the two tag bytes. In
// the wrap-around case 0xfffffff8 plus the 8-byte chunk header is 0 in 32 bits, so an unchecked
// sum would not move on.
const HeaderCase kHeaders[] = {
    {"Pcm", riff(fmt(0x0001) + kData), 0x0001},
    {"ImaAdpcm", riff(fmt(0x0011) + kData), 0x0011},
    {"MsAdpcm", riff(fmt(0x0002) + kData), 0x0002},
    {"FormatAfterAnOddLengthChunk", riff(chunk("LIST", "abc") + fmt(0x0011) + kData), 0x0011},
    {"Empty", QByteArray(), std::nullopt},
    {"NotRiff", "RIFX" + le32(100) + "WAVE" + fmt(0x0011), std::nullopt},
    {"RiffButNotWave", "RIFF" + le32(100) + "AVI " + fmt(0x0011), std::nullopt},
    {"NoFormatChunk", riff(kData), std::nullopt},
    {"CutInsideTheFormatChunk", riff(fmt(0x0011)).left(12 + 8 + 1), std::nullopt},
    {"FormatChunkTooShort", riff(chunk("fmt ", "\x11", 1)), std::nullopt},
    {"ChunkLengthPastTheEnd", riff(chunk("LIST", "ab", 0xffffffffu) + fmt(0x0011)), std::nullopt},
    {"ChunkLengthThatWouldWrapAround", riff(chunk("LIST", "", 0xfffffff8u) + fmt(0x0011)), std::nullopt},
};

class WavFormatTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WavFormatTest, ReadsTheTagOnlyFromAFormatChunkInsideTheHeader) {
  EXPECT_EQ(wavFormatTag(GetParam().head), GetParam().tag);
}

INSTANTIATE_TEST_SUITE_P(Headers, WavFormatTest, ::testing::ValuesIn(kHeaders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
