// The voices and sounds of the sample content: espeak-ng speaks vowelled Arabic, sox makes
// short effects; both run as programs of their own (no shell), and their output is
// trimmed, levelled and written as 16-bit mono PCM WAV, the same bytes on every run.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace zumirel::content {

class Writer;

struct SpeechJob {
  QString file;  // below the data folder, e.g. "snd/chars/1.wav"
  QString text;  // fully vowelled Arabic
};

// Speaks every job with espeak-ng's Arabic voice, several at a time, and writes the files.
void speak(Writer& out, const std::vector<SpeechJob>& jobs);

// Writes a short sound made by sox's synth from `synth` (e.g. {"0.08", "sine", "1200"})
// followed by `effects`.
void synthesize(Writer& out, const QString& file, const QStringList& synth, const QStringList& effects);

// Runs sox (found on PATH) with `arguments`, which make it write 16-bit little-endian mono
// raw samples at `rate` to its standard output, and writes them as the WAV file `file`.
// sox's output options for the raw samples that soxToWav takes: `rate` Hz, 16-bit signed
// little-endian, mono; the output file follows them.
QStringList soxRawOutput(int rate);

void soxToWav(Writer& out, const QString& file, const QStringList& arguments, int rate);

// A 16-bit mono PCM WAV file of `samples` at `rate`.
QByteArray wavFile(const std::vector<std::int16_t>& samples, int rate);

// Cuts the silence before and after the sound (leaving a short pause) and brings its
// peak to a fixed level.
std::vector<std::int16_t> trimAndLevel(const std::vector<std::int16_t>& samples, int rate);

}  // namespace zumirel::content
