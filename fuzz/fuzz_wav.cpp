// The sound opener as far as this project's code goes: the format tag of a WAV header
// and the decision whether a file is ADPCM to be decoded to a PCM copy.
#include "fuzz_support.h"
#include "platform/sound/pcm_copy.h"
#include "platform/sound/wav_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  namespace snd = zumirel::platform::sound;
  const QByteArray head(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<std::uint16_t> tag = snd::wavFormatTag(head);
  if (tag) FUZZ_REQUIRE(head.startsWith("RIFF") && head.mid(8, 4) == "WAVE");
  const QString path = fuzzing::writeInput(QStringLiteral("s.wav"), data, size);
  const bool copy = snd::needsPcmCopy(path);
  // A head of up to 64 KiB decides: within it, the decision is the tag's.
  if (size <= 64 * 1024) FUZZ_REQUIRE(copy == (tag == snd::kWavImaAdpcm || tag == snd::kWavMsAdpcm));
  return 0;
}
