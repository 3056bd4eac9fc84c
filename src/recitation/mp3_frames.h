// MP3 files as streams of frames, for joining two recitation files without decoding and
// encoding them again: the tags around the frames (ID3v2 in front; ID3v1, APE and
// Lyrics3 behind) are dropped, and so is a first frame that only describes the file
// (Xing, Info or VBRI), whose counts would be wrong for a joined file.
#pragma once

#include <QByteArray>
#include <QString>

namespace zumirel::recitation {

struct FrameFormat {
  int version = 0;  // 1 (MPEG-1), 2 (MPEG-2) or 25 (MPEG-2.5)
  int layer = 0;    // 1, 2 or 3
  int sampleRate = 0;
  bool mono = false;

  bool operator==(const FrameFormat&) const = default;
};

struct FrameStream {
  bool ok = false;
  QString why;        // in plain words when not ok
  QByteArray frames;  // the sound frames, from the first to the last, nothing around them
  FrameFormat format;
};

// The frames of the MP3 file `file`.
FrameStream frameStream(const QByteArray& file);

// `first` then `second` as one MP3 file of frames: empty, with the reason in `why`, when
// either holds no frames or their frames differ in version, layer, rate or channels.
QByteArray joinMp3(const QByteArray& first, const QByteArray& second, QString* why);

}  // namespace zumirel::recitation
