// The sample recitation: no voice recites, so each surah's sound file is a gentle timing
// track. Every aya is one soft sine tone (faded in and out, low volume) whose length
// follows the aya's length; tones are parted by short silences and told apart by pitch,
// stepping through a pentatonic scale. sox makes the tones, lame encodes constant-bitrate
// MP3 (no tags, fixed flags: the same bytes on every run).
//
// Positions are those of the decoded stream as GStreamer plays it. lame writes no
// gapless (LAME/Info) tag here (-t), so every decoder plays the stream shifted late by
// the encoder's delay (576 samples) and the MPEG decoder's delay (529 samples): 1105
// samples, 50.1 ms at 22050 Hz, as measured with GStreamer's avdec_mp3, avdec_mp3float
// and mpg123audiodec alike. The stored positions include that shift.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace zumirel::content {
class Writer;
}

namespace zumirel::content::quran {

constexpr int kToneRate = 22050;             // samples a second, mono, 16 bits
constexpr int kMp3DelaySamples = 576 + 529;  // lame's encoder delay + the decoder's
constexpr double kLeadSeconds = 0.5;         // silence before the first tone
constexpr double kGapSeconds = 0.3;          // silence after each tone
constexpr double kTailSeconds = 0.6;         // further silence after the last gap
// A file of one aya's own (as recitation archives have them): a short silence before
// and after its one tone.
constexpr double kOwnFileLeadSeconds = 0.05;
constexpr double kOwnFileTailSeconds = 0.1;

enum class SoundKind { Mp3, Wav };

struct ToneTrack {
  QString file;                     // below the data folder, e.g. "snd/078.mp3"
  std::vector<double> toneSeconds;  // one tone per aya, in order
  SoundKind kind = SoundKind::Mp3;
  // One aya's own file: one tone between short silences (kOwnFile...), and its aya's
  // stretch is the whole decoded file, from 0 to its length.
  bool ownFile = false;
};

// Where an aya's tone starts and ends in the decoded stream, in seconds.
struct AyaStretch {
  double start = 0;
  double end = 0;
};

// The length of an aya's tone: half a second and 30 ms a letter, at most 6 s.
double toneSeconds(int letters);

// The pitch of the k-th tone of a track (Hz).
double tonePitch(int k);

// The length of the decoded stream of an MP3 file as GStreamer plays it (every frame's
// samples, the decoders' delay included), counted from its frame headers; 0 when the
// bytes hold no MPEG audio frame.
double mp3DecodedSeconds(const QByteArray& bytes);

// Makes and writes every track (several at a time) and returns, per track, the stretch of
// each aya. A track that cannot be made is reported to `out` (and its stretches are still
// those the file would have).
std::vector<std::vector<AyaStretch>> writeToneTracks(Writer& out, const std::vector<ToneTrack>& tracks);

}  // namespace zumirel::content::quran
