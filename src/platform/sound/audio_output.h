// Where sounds go: the system's audio output, or a null output that keeps real time
// (machines without a sound card, tests), so that positions move and ends arrive as they
// would with speakers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zumirel::platform {

// Forces the null output for sounds opened from now on (false: the system's output when
// one works, else the null output).
void setNullAudioOutput(bool null);
bool nullAudioOutputForced();

// A block of sound as the null output plays it: 16-bit samples, channels interleaved.
struct PlayedBlock {
  int rate = 0;
  int channels = 0;
  const std::int16_t* samples = nullptr;
  std::size_t frames = 0;
};

// Hands every block the null output plays to `listener`, in real time and on a thread of
// the sound engine; an empty listener stops it. When this returns, no call to the former
// listener is running. For tests and measurements: it shows what would be heard.
using PlayedBlockListener = std::function<void(const PlayedBlock&)>;
void setNullOutputListener(PlayedBlockListener listener);

}  // namespace zumirel::platform
