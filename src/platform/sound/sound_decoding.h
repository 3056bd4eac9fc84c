// Decoding sound files to their end with GStreamer, to know that they play and how long
// they are. The length is counted in decoded samples, not taken from timestamps or
// headers, so it is the length a listener hears (4-bit ADPCM WAV files included, whose
// timestamps GStreamer's WAV reader gets wrong).
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

namespace zumirel::platform {

struct SoundResult {
  bool ok = false;
  double seconds = 0;  // the decoded length when ok
  QString why;         // in plain words when not ok
};

// Decodes the file at `path` (on disk) to its end, giving up after `limitMs`.
SoundResult decodeSound(const QString& path, int limitMs);

// Decodes all `paths`, several at a time, on threads of its own; `done(i)` is called on
// those threads as each one ends. Returns the results in the order of `paths`.
std::vector<SoundResult> decodeSounds(const QStringList& paths, int limitMs, const std::function<void(int)>& done);

// For a decoding bin's new pad: links the first raw audio pad to the sink of `convert`
// (marking `audioLinked`), and anything else to a sink of its own in `pipeline` that reads
// and drops it.
void linkDecodedPad(GstPad* pad, GstElement* pipeline, GstElement* convert, std::atomic<bool>& audioLinked);

}  // namespace zumirel::platform
