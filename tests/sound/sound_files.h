// Sound files for the sound tests and the sound benchmark, made with sox and lame.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <ostream>
#include <vector>

namespace sound_files {

enum class Format { Pcm8Wav, Pcm16Wav, ImaAdpcmWav, MsAdpcmWav, CbrMp3, VbrMp3 };

const char* formatName(Format format);
inline void PrintTo(Format format, std::ostream* out) { *out << formatName(format); }

// Runs `program` with `arguments`, no shell between; true when it exits with 0.
bool run(const QString& program, const QStringList& arguments);

// Writes a 16-bit mono PCM WAV file `seconds` long at `rate` from sox's synth arguments
// ({"sine", "440"}, {"whitenoise"}), 6 dB below full scale, the same on every run.
// Returns `path`, or an empty string when sox fails.
QString makeSource(const QString& path, int rate, double seconds, const QStringList& synth);

// Writes `source` (from makeSource) to `path` in `format`; `path` or an empty string.
QString encode(const QString& source, Format format, const QString& path);

// The samples of a file made by makeSource.
std::vector<std::int16_t> readSamples(const QString& source);

}  // namespace sound_files
