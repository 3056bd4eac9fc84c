/*
 * Records the sound that the null output plays and compares it with source samples. SetUp installs
 * the listener from Heard, which appends blocks under a mutex that the reading methods also take.
 * A test can then poll those methods through waitFor and hand the copied samples to align, which
 * slides a window over the source.
 */
#include "sound_test_support.h"

#include <QElapsedTimer>

#include <cmath>

namespace sound_testing {

// The returned function captures `this`, so the Heard must outlive its use as a listener.
zumirel::platform::PlayedBlockListener Heard::listener() {
  return [this](const zumirel::platform::PlayedBlock& block) {
    std::lock_guard lock(mutex_);
    rate_ = block.rate;
    for (std::size_t i = 0; i < block.frames; ++i) {
      samples_.push_back(block.samples[i * static_cast<std::size_t>(block.channels)]);
    }
  };
}

std::vector<std::int16_t> Heard::samples() const {
  std::lock_guard lock(mutex_);
  return samples_;
}

std::size_t Heard::frames() const {
  std::lock_guard lock(mutex_);
  return samples_.size();
}

int Heard::rate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

double Heard::seconds() const {
  std::lock_guard lock(mutex_);
  return rate_ > 0 ? static_cast<double>(samples_.size()) / rate_ : 0;
}

std::optional<double> waitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return std::nullopt;
    testing_support::pump(1);
  }
  return clock.nsecsElapsed() / 1e6;
}

Alignment align(const std::vector<std::int16_t>& heard, std::size_t heardAt, const std::vector<std::int16_t>& source,
                long sourceAt, long search, std::size_t window) {
  Alignment best{0, -1};
  // Too little recorded sound gives back lag 0 with correlation -1.
  if (heardAt + window > heard.size()) return best;
  double heardEnergy = 0;
  for (std::size_t i = 0; i < window; ++i) heardEnergy += double(heard[heardAt + i]) * heard[heardAt + i];
  for (long lag = -search; lag <= search; ++lag) {
    const long from = sourceAt + lag;
    if (from < 0 || static_cast<std::size_t>(from) + window > source.size()) continue;
    double product = 0, sourceEnergy = 0;
    for (std::size_t i = 0; i < window; ++i) {
      const double s = source[static_cast<std::size_t>(from) + i];
      product += s * heard[heardAt + i];
      sourceEnergy += s * s;
    }
    // A silent window scores 0 instead of dividing by zero.
    const double correlation =
        heardEnergy > 0 && sourceEnergy > 0 ? product / std::sqrt(heardEnergy * sourceEnergy) : 0;
    // Strictly greater, so on a tie the lowest lag stays.
    if (correlation > best.correlation) best = {lag, correlation};
  }
  return best;
}

void SoundTest::SetUp() {
  zumirel::platform::setNullAudioOutput(true);
  zumirel::platform::setNullOutputListener(heard_.listener());
}

// An empty listener replaces the one that points into heard_ before the fixture is destroyed.
void SoundTest::TearDown() { zumirel::platform::setNullOutputListener({}); }

}  // namespace sound_testing
