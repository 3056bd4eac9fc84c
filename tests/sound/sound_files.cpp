/*
 * Makes the test sounds by running sox and lame as child processes and reads samples back for
 * comparison. makeSource writes a PCM file, encode turns it into the format under test, and
 * readSamples decodes it to raw samples through a temporary file. All three go through run and
 * report failure by an empty result, so callers must check before using it.
 */
#include "sound_files.h"

#include <QFile>
#include <QProcess>

namespace sound_files {

// The names also become parts of test names, where GoogleTest allows only letters and digits.
const char* formatName(Format format) {
  switch (format) {
    case Format::Pcm8Wav:
      return "Pcm8Wav";
    case Format::Pcm16Wav:
      return "Pcm16Wav";
    case Format::ImaAdpcmWav:
      return "ImaAdpcmWav";
    case Format::MsAdpcmWav:
      return "MsAdpcmWav";
    case Format::CbrMp3:
      return "CbrMp3";
    case Format::VbrMp3:
      return "VbrMp3";
  }
  return "";
}

bool run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  // False as well when the program cannot be started, crashes or takes longer than 120 s.
  return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString makeSource(const QString& path, int rate, double seconds, const QStringList& synth) {
  // -R fixes sox's random numbers, which keeps white noise the same on every run.
  const QStringList arguments =
      QStringList{"-R",     "-n", "-r",    QString::number(rate),   "-c", "1", "-b", "16", "-e",
                  "signed", path, "synth", QString::number(seconds)} +
      synth + QStringList{"gain", "-6"};
  return run("sox", arguments) ? path : QString();
}

QString encode(const QString& source, Format format, const QString& path) {
  QStringList arguments;
  switch (format) {
    case Format::Pcm8Wav:
      arguments = {source, "-b", "8", "-e", "unsigned", path};
      break;
    case Format::Pcm16Wav:
      arguments = {source, path};
      break;
    case Format::ImaAdpcmWav:
      arguments = {source, "-e", "ima-adpcm", path};
      break;
    case Format::MsAdpcmWav:
      arguments = {source, "-e", "ms-adpcm", path};
      break;
    case Format::CbrMp3:
      // Returns here because the arguments collected in the other cases are for sox.
      return run("lame", {"--quiet", "--cbr", "-b", "128", source, path}) ? path : QString();
    case Format::VbrMp3:
      return run("lame", {"--quiet", "-V", "4", source, path}) ? path : QString();
  }
  return run("sox", arguments) ? path : QString();
}

std::vector<std::int16_t> readSamples(const QString& source) {
  const QString raw = source + ".raw";
  if (!run("sox", {source, "-t", "raw", "-e", "signed", "-b", "16", "-L", raw})) return {};
  QFile file(raw);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Low byte first: 0x34, 0x12 gives 0x1234. Without the unsigned casts a low byte such as 0x80
    // would be sign-extended and overwrite the high byte with ones.
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                           static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
  }
  file.remove();
  return samples;
}

}  // namespace sound_files
