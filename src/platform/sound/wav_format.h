// Reading the format tag of a WAV file's header, for files that may be damaged.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace zumirel::platform::sound {

inline constexpr std::uint16_t kWavPcm = 0x0001;
inline constexpr std::uint16_t kWavMsAdpcm = 0x0002;
inline constexpr std::uint16_t kWavImaAdpcm = 0x0011;

// The format tag of the "fmt " chunk of a RIFF WAVE file whose first bytes are `head`;
// nothing when `head` is no WAV header or the chunk lies outside it.
std::optional<std::uint16_t> wavFormatTag(const QByteArray& head);

}  // namespace zumirel::platform::sound
