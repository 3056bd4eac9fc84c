/*
 * Makes WAV files by running espeak-ng and sox as child processes and reports failures to the
 * Writer. speak() keeps several espeak-ng processes going and takes their results in job order
 * through readPcm16Mono(), trimAndLevel() and wavFile(). synthesize() builds sox's arguments and
 * leaves the run to soxToWav(), which wraps the raw samples as they come, without trimming or
 * levelling.
 */
#include "speech.h"

#include "writer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

namespace zumirel::content {

namespace {

constexpr int kSpeechRate = 22050;  // espeak-ng's own rate; effects are made at it too
// Words a minute: two thirds of espeak's default 175, slow enough for a small child to hear
// every syllable, not so slow that the vowels drag.
constexpr int kSpeechSpeed = 115;
constexpr int kPeak = 29000;  // about 1 dB below full scale

// The casts to quint8 matter where char is signed: a byte of 0x80 or more would otherwise spread
// its sign into the higher bytes.
quint32 le32(const char* p) {
  return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 | quint32(quint8(p[3])) << 24;
}
quint16 le16(const char* p) { return quint16(quint8(p[0]) | quint8(p[1]) << 8); }

void put32(QByteArray& b, quint32 v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}
void put16(QByteArray& b, quint16 v) {
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}

// The samples of a 16-bit mono PCM WAV file (espeak-ng's output), or empty on any fault.
// espeak-ng may leave the sizes of the header unset; the data runs to the end of the file.
std::vector<std::int16_t> readPcm16Mono(const QByteArray& wav, int* rate) {
  if (wav.size() < 44 || std::memcmp(wav.constData(), "RIFF", 4) != 0 ||
      std::memcmp(wav.constData() + 8, "WAVE", 4) != 0)
    return {};
  qsizetype at = 12;
  bool format = false;
  while (at + 8 <= wav.size()) {
    const char* chunk = wav.constData() + at;
    const quint32 size = le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= wav.size()) {
      // Format code 1 (PCM), one channel, 16 bits a sample; anything else is refused, since the
      // data is read below as plain 16-bit values.
      if (le16(chunk + 8) != 1 || le16(chunk + 10) != 1 || le16(chunk + 22) != 16) return {};
      *rate = int(le32(chunk + 12));
      format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!format) return {};
      const qsizetype begin = at + 8;
      // A stated size beyond the file, such as 0xFFFFFFFF, is cut to the bytes present; halving
      // drops an odd last byte.
      const qsizetype length = std::min<qsizetype>(size, wav.size() - begin) / 2;
      std::vector<std::int16_t> samples(static_cast<size_t>(length));
      for (qsizetype i = 0; i < length; ++i) samples[size_t(i)] = std::int16_t(le16(wav.constData() + begin + 2 * i));
      return samples;
    }
    // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
    at += 8 + qsizetype(size) + (size & 1);
  }
  return {};
}

// job points into the vector given to speak(), which must stay unchanged while the process runs.
struct Running {
  std::unique_ptr<QProcess> process;
  const SpeechJob* job;
  QString wav;
};

}  // namespace

QByteArray wavFile(const std::vector<std::int16_t>& samples, int rate) {
  QByteArray b;
  const quint32 data = quint32(samples.size() * 2);
  b.append("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8, plus the data. Three
  // samples give 6 data bytes, a size of 42 and a file of 50 bytes.
  put32(b, 36 + data);
  b.append("WAVEfmt ", 8);
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, quint32(rate));
  put32(b, quint32(rate * 2));
  put16(b, 2);
  put16(b, 16);
  b.append("data", 4);
  put32(b, data);
  for (std::int16_t s : samples) put16(b, quint16(s));
  return b;
}

// Returns an empty vector when no sample is louder than the threshold, which speak() treats as a
// failure. At 22050 Hz it keeps up to 661 samples before the first loud one and up to 1323 after
// the last.
std::vector<std::int16_t> trimAndLevel(const std::vector<std::int16_t>& samples, int rate) {
  constexpr int kThreshold = 400;  // about 1 % of full scale
  const auto loud = [](std::int16_t s) { return std::abs(int(s)) > kThreshold; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  if (first == samples.end()) return {};
  // base() of the reverse search points one past the last loud sample, so `to` is an exclusive
  // end.
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  const qsizetype lead = rate * 30 / 1000, tail = rate * 60 / 1000;
  const qsizetype from = std::max<qsizetype>(0, (first - samples.begin()) - lead);
  const qsizetype to = std::min<qsizetype>(qsizetype(samples.size()), (last - samples.begin()) + tail);
  int peak = 1;
  for (qsizetype i = from; i < to; ++i) peak = std::max(peak, std::abs(int(samples[size_t(i)])));
  // Works both ways: a peak of 14500 doubles the sound, one above kPeak lowers it.
  const double gain = double(kPeak) / peak;
  std::vector<std::int16_t> out;
  out.reserve(size_t(to - from));
  const qsizetype fade = rate * 5 / 1000;
  const qsizetype n = to - from;
  for (qsizetype i = 0; i < n; ++i) {
    double v = samples[size_t(from + i)] * gain;
    // Distance to the nearer end. The gain runs from 0 at the outermost samples to full after 5
    // ms, so that a cut through sound does not click.
    const qsizetype edge = std::min(i, n - 1 - i);
    if (edge < fade) v *= double(edge) / fade;
    out.push_back(std::int16_t(std::clamp(std::lround(v), -32767L, 32767L)));
  }
  return out;
}

void speak(Writer& out, const std::vector<SpeechJob>& jobs) {
  const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
  if (espeak.isEmpty()) {
    out.fail(QStringLiteral("espeak-ng is not installed: no voices were made"));
    return;
  }
  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    out.fail(QStringLiteral("no scratch folder for the voices"));
    return;
  }
  const size_t parallel = size_t(std::max(2, QThread::idealThreadCount()));
  std::deque<Running> running;
  size_t next = 0;
  auto finish = [&](Running& r) {
    const bool ok = r.process->waitForFinished(60000) && r.process->exitStatus() == QProcess::NormalExit &&
                    r.process->exitCode() == 0;
    QFile f(r.wav);
    int rate = 0;
    const std::vector<std::int16_t> spoken =
        ok && f.open(QIODevice::ReadOnly) ? readPcm16Mono(f.readAll(), &rate) : std::vector<std::int16_t>{};
    // A failed run, an unreadable file and plain silence all arrive here as empty samples and
    // share one error. Empty input returns before the rate, then still 0, is used.
    const std::vector<std::int16_t> trimmed = trimAndLevel(spoken, rate);
    if (trimmed.empty()) {
      out.fail(QStringLiteral("espeak-ng did not speak %1 (%2): %3")
                   .arg(r.job->file, r.job->text, QString::fromLocal8Bit(r.process->readAllStandardError())));
      return;
    }
    out.file(r.job->file, wavFile(trimmed, rate));
  };
  // Fills the free places, then waits for the oldest process. With four places, jobs 0 to 3 start
  // together and job 4 starts once job 0 is finished, so files are written in job order.
  while (next < jobs.size() || !running.empty()) {
    while (next < jobs.size() && running.size() < parallel) {
      // The job's index makes the name unique in the shared folder. scratch is declared before
      // running and so outlives the processes that write there.
      Running r{std::make_unique<QProcess>(), &jobs[next], scratch.filePath(QString::number(next) + ".wav")};
      r.process->setProcessChannelMode(QProcess::SeparateChannels);
      r.process->setStandardOutputFile(QProcess::nullDevice());
      r.process->start(espeak,
                       {QStringLiteral("-v"), QStringLiteral("ar"), QStringLiteral("-s"), QString::number(kSpeechSpeed),
                        QStringLiteral("-b"), QStringLiteral("1"), QStringLiteral("-w"), r.wav, r.job->text});
      running.push_back(std::move(r));
      ++next;
    }
    finish(running.front());
    running.pop_front();
  }
}

void soxToWav(Writer& out, const QString& file, const QStringList& arguments, int rate) {
  const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
  if (sox.isEmpty()) {
    out.fail(QStringLiteral("sox is not installed: %1 was not made").arg(file));
    return;
  }
  QProcess p;
  p.start(sox, arguments);
  const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  const QByteArray raw = p.readAllStandardOutput();
  // A run that ends well but yields not even one sample is a failure too.
  if (!ok || raw.size() < 2) {
    out.fail(QStringLiteral("sox did not make %1: %2").arg(file, QString::fromLocal8Bit(p.readAllStandardError())));
    return;
  }
  std::vector<std::int16_t> samples(static_cast<size_t>(raw.size() / 2));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::int16_t(le16(raw.constData() + 2 * i));
  out.file(file, wavFile(samples, rate));
}

// soxToWav() and make() in the tone tracks decode two bytes a sample, low byte first, without a
// header to check, so these options and that decoding must change together.
QStringList soxRawOutput(int rate) {
  return {QStringLiteral("-r"), QString::number(rate), QStringLiteral("-b"), QStringLiteral("16"),
          QStringLiteral("-c"), QStringLiteral("1"),   QStringLiteral("-e"), QStringLiteral("signed-integer"),
          QStringLiteral("-L"), QStringLiteral("-t"),  QStringLiteral("raw")};
}

void synthesize(Writer& out, const QString& file, const QStringList& synth, const QStringList& effects) {
  // -R: the same output on every run; -D: no dither.
  QStringList args = {QStringLiteral("-R"), QStringLiteral("-D"), QStringLiteral("-n")};
  args << soxRawOutput(kSpeechRate) << QStringLiteral("-") << QStringLiteral("synth");
  args += synth;
  args += effects;
  soxToWav(out, file, args, kSpeechRate);
}

}  // namespace zumirel::content
