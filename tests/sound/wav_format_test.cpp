// Reading the format tag of WAV headers, whole and damaged.
#include "platform/sound/wav_format.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::sound::WavFormatTag;

QByteArray Le32(quint32 v) {
  QByteArray b;
  for (int i = 0; i < 4; ++i) b.append(char(v >> (8 * i) & 0xff));
  return b;
}

QByteArray Chunk(const char* id, const QByteArray& body, quint32 claimed) {
  QByteArray c = QByteArray(id, 4) + Le32(claimed) + body;
  if (body.size() % 2) c.append('\0');
  return c;
}

QByteArray Chunk(const char* id, const QByteArray& body) { return Chunk(id, body, body.size()); }

QByteArray Fmt(quint16 tag) {
  QByteArray body(16, '\0');
  body[0] = char(tag & 0xff);
  body[1] = char(tag >> 8);
  return Chunk("fmt ", body);
}

QByteArray Riff(const QByteArray& chunks) {
  return "RIFF" + Le32(4 + chunks.size()) + "WAVE" + chunks;
}

struct HeaderCase {
  const char* name;
  QByteArray head;
  std::optional<std::uint16_t> tag;
  friend void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }
};

const QByteArray kData = Chunk("data", QByteArray(8, '\1'));

const HeaderCase kHeaders[] = {
    {"Pcm", Riff(Fmt(0x0001) + kData), 0x0001},
    {"ImaAdpcm", Riff(Fmt(0x0011) + kData), 0x0011},
    {"MsAdpcm", Riff(Fmt(0x0002) + kData), 0x0002},
    {"FormatAfterAnOddLengthChunk", Riff(Chunk("LIST", "abc") + Fmt(0x0011) + kData), 0x0011},
    {"Empty", QByteArray(), std::nullopt},
    {"NotRiff", "RIFX" + Le32(100) + "WAVE" + Fmt(0x0011), std::nullopt},
    {"RiffButNotWave", "RIFF" + Le32(100) + "AVI " + Fmt(0x0011), std::nullopt},
    {"NoFormatChunk", Riff(kData), std::nullopt},
    {"CutInsideTheFormatChunk", Riff(Fmt(0x0011)).left(12 + 8 + 1), std::nullopt},
    {"FormatChunkTooShort", Riff(Chunk("fmt ", "\x11", 1)), std::nullopt},
    {"ChunkLengthPastTheEnd", Riff(Chunk("LIST", "ab", 0xffffffffu) + Fmt(0x0011)), std::nullopt},
    {"ChunkLengthThatWouldWrapAround", Riff(Chunk("LIST", "", 0xfffffff8u) + Fmt(0x0011)),
     std::nullopt},
};

class WavFormatTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WavFormatTest, ReadsTheTagOnlyFromAFormatChunkInsideTheHeader) {
  EXPECT_EQ(WavFormatTag(GetParam().head), GetParam().tag);
}

INSTANTIATE_TEST_SUITE_P(Headers, WavFormatTest, ::testing::ValuesIn(kHeaders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
