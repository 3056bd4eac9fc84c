// How loud a sound file gets: the peak of its decoded samples, to tell a silent file from
// a recitation.
#pragma once

#include <QString>

namespace zumirel::recitation {

// The largest sample of the file at `path`, decoded with GStreamer, from 0 (silence) to
// 1 (full scale); below zero when the file cannot be decoded within `limitMs`.
double peakLevel(const QString& path, int limitMs);

// A file counts as silent when no sample reaches this level (-50 dBFS, 0.3 % of full
// scale): far below any recitation, far above the hiss of an empty recording.
inline constexpr double kSilentBelow = 0.0031623;

}  // namespace zumirel::recitation
