// What the sound tests share: a fixture on the null output that records what is heard,
// waiting on the event loop, and matching heard sound against the source samples.
#pragma once

#include "platform/sound/audio_output.h"
#include "test_support.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace sound_testing {

// The sound the null output played, first channel only.
class Heard {
 public:
  zumirel::platform::PlayedBlockListener listener();
  std::vector<std::int16_t> samples() const;
  std::size_t frames() const;
  int rate() const;
  double seconds() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::int16_t> samples_;
  int rate_ = 0;
};

// Runs the event loop until `done` holds; the milliseconds that took, or nothing after
// `timeoutMs`.
std::optional<double> waitFor(const std::function<bool()>& done, int timeoutMs);

struct Alignment {
  long lag = 0;            // frames; 0: the heard window is the source exactly there
  double correlation = 0;  // normalised, at that lag; 1 for identical samples
};

// Finds where `window` heard frames from `heardAt` best match `source` near `sourceAt`,
// searching `search` frames either way.
Alignment align(const std::vector<std::int16_t>& heard, std::size_t heardAt, const std::vector<std::int16_t>& source,
                long sourceAt, long search, std::size_t window);

// Sounds go to the null output, and what it plays is recorded in heard_.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  testing_support::ScratchFolder folder_;
  Heard heard_;
};

}  // namespace sound_testing
