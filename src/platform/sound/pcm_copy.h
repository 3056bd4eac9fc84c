// What the player opens for a sound file. GStreamer 1.22's wavparse mis-times 4-bit
// ADPCM WAV files (IMA and Microsoft): it reports about half their length and squeezes
// their timestamps, so they end early, although the samples decode right. Such a file is
// decoded once to a 16-bit PCM copy in the private temporary folder, which plays right.
#pragma once

#include <QString>

#include <memory>

namespace zumirel::platform::sound {

struct PlayableFile {
  QString path;                      // the file to open
  std::shared_ptr<const void> copy;  // keeps a decoded copy on disk while it is in use
};

// `path` names an existing file. Anything but a readable ADPCM WAV file (and one whose
// decoding fails) is played as it is.
PlayableFile playableFor(const QString& path);

// The decision playableFor makes before decoding: true when `path` is a readable ADPCM
// WAV file small enough to be copied.
bool needsPcmCopy(const QString& path);

}  // namespace zumirel::platform::sound
