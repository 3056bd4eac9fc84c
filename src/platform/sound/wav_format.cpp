#include "platform/sound/wav_format.h"

namespace zumirel::platform::sound {
namespace {

std::uint32_t littleEndian(const QByteArray& bytes, qint64 at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

}  // namespace

std::optional<std::uint16_t> wavFormatTag(const QByteArray& head) {
  const qint64 size = head.size();
  if (size < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return std::nullopt;
  // Chunks follow one another: a four-letter id, a 32-bit length, the body padded to an
  // even length. Offsets are 64-bit, so no length can wrap them around.
  for (qint64 chunk = 12; chunk + 8 <= size;) {
    const qint64 length = littleEndian(head, chunk + 4, 4);
    const qint64 body = chunk + 8;
    if (head.mid(chunk, 4) == "fmt ") {
      if (length < 2 || body + 2 > size) return std::nullopt;
      return static_cast<std::uint16_t>(littleEndian(head, body, 2));
    }
    chunk = body + length + (length & 1);
  }
  return std::nullopt;
}

}  // namespace zumirel::platform::sound
