#include "tone_track.h"

#include "speech.h"
#include "writer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

namespace zumirel::content::quran {

namespace {

constexpr double kVolume = 0.22;
constexpr double kFadeIn = 0.04;
constexpr double kFadeOut = 0.09;

qint64 samples(double seconds) { return qint64(std::llround(seconds * kToneRate)); }
QString inSamples(qint64 n) { return QString::number(n) + 's'; }

struct Plan {
  std::vector<qint64> starts, lengths;  // per tone, in samples of the made sound
  qint64 total = 0;
};

Plan planOf(const ToneTrack& track) {
  Plan plan;
  qint64 at = samples(kLeadSeconds);
  for (double seconds : track.toneSeconds) {
    const qint64 n = std::max<qint64>(samples(seconds), samples(kFadeIn + kFadeOut) + 1);
    plan.starts.push_back(at);
    plan.lengths.push_back(n);
    at += n + samples(kGapSeconds);
  }
  plan.total = at + samples(kTailSeconds);
  return plan;
}

// sox's arguments for the whole track: one effects chain per tone, the chains joined by
// ":" so that their sounds follow each other; silences come from padding. The samples go
// into the file `output`: read back from a file, a track is whole however busy the machine.
QStringList soxArguments(const ToneTrack& track, const Plan& plan, const QString& output) {
  // The null input runs at the output's rate, so that lengths in samples ("Ns") are exact.
  QStringList args = {QStringLiteral("-R"), QStringLiteral("-D"), QStringLiteral("-r"), QString::number(kToneRate),
                      QStringLiteral("-c"), QStringLiteral("1"),  QStringLiteral("-n")};
  args << soxRawOutput(kToneRate) << output;
  for (size_t k = 0; k < plan.starts.size(); ++k) {
    if (k > 0) args << QStringLiteral(":");
    const qint64 n = plan.lengths[k];
    const qint64 before = k == 0 ? plan.starts[0] : 0;
    qint64 after = samples(kGapSeconds);
    if (k + 1 == plan.starts.size()) after += samples(kTailSeconds);
    args << QStringLiteral("synth") << inSamples(n) << QStringLiteral("sine")
         << QString::number(tonePitch(int(k)), 'f', 2) << QStringLiteral("fade") << QStringLiteral("h")
         << inSamples(samples(kFadeIn)) << inSamples(n) << inSamples(samples(kFadeOut)) << QStringLiteral("vol")
         << QString::number(kVolume) << QStringLiteral("pad") << inSamples(before) << inSamples(after);
  }
  return args;
}

QStringList lameArguments() {
  // Raw 16-bit mono in, MPEG-2 layer III at 22050 Hz, 32 kbit/s constant, no tags.
  return {QStringLiteral("-r"),
          QStringLiteral("-s"),
          QStringLiteral("22.05"),
          QStringLiteral("--bitwidth"),
          QStringLiteral("16"),
          QStringLiteral("--signed"),
          QStringLiteral("--little-endian"),
          QStringLiteral("-m"),
          QStringLiteral("m"),
          QStringLiteral("--cbr"),
          QStringLiteral("-b"),
          QStringLiteral("32"),
          QStringLiteral("--resample"),
          QStringLiteral("22.05"),
          QStringLiteral("-q"),
          QStringLiteral("2"),
          QStringLiteral("-t"),
          QStringLiteral("--noreplaygain"),
          QStringLiteral("--quiet"),
          QStringLiteral("-"),
          QStringLiteral("-")};
}

struct Made {
  QByteArray bytes;
  QString error;
};

Made make(const ToneTrack& track, const Plan& plan, const QString& sox, const QString& lame) {
  Made made;
  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    made.error = QStringLiteral("no scratch folder for %1").arg(track.file);
    return made;
  }
  const QString rawPath = scratch.filePath(QStringLiteral("track.raw"));
  QProcess synth;
  synth.setStandardOutputFile(QProcess::nullDevice());
  synth.start(sox, soxArguments(track, plan, rawPath));
  synth.closeWriteChannel();
  if (!synth.waitForFinished(120000) || synth.exitStatus() != QProcess::NormalExit || synth.exitCode() != 0) {
    made.error =
        QStringLiteral("sox did not make %1: %2").arg(track.file, QString::fromLocal8Bit(synth.readAllStandardError()));
    return made;
  }
  QFile rawFile(rawPath);
  const QByteArray raw = rawFile.open(QIODevice::ReadOnly) ? rawFile.readAll() : QByteArray();
  if (raw.size() != plan.total * 2) {
    made.error =
        QStringLiteral("sox made %1 samples for %2, not %3").arg(raw.size() / 2).arg(track.file).arg(plan.total);
    return made;
  }
  if (track.kind == SoundKind::Wav) {
    std::vector<std::int16_t> samples(size_t(raw.size() / 2));
    for (size_t i = 0; i < samples.size(); ++i) {
      samples[i] =
          std::int16_t(quint16(quint8(raw[qsizetype(2 * i)])) | quint16(quint8(raw[qsizetype(2 * i + 1)])) << 8);
    }
    made.bytes = wavFile(samples, kToneRate);
    return made;
  }
  QProcess encode;
  encode.start(lame, lameArguments());
  if (!encode.waitForStarted(30000)) {
    made.error = QStringLiteral("lame did not start for %1").arg(track.file);
    return made;
  }
  encode.write(raw);
  encode.closeWriteChannel();
  if (!encode.waitForFinished(120000) || encode.exitStatus() != QProcess::NormalExit || encode.exitCode() != 0) {
    made.error = QStringLiteral("lame did not encode %1: %2")
                     .arg(track.file, QString::fromLocal8Bit(encode.readAllStandardError()));
    return made;
  }
  made.bytes = encode.readAllStandardOutput();
  if (made.bytes.isEmpty()) made.error = QStringLiteral("lame gave nothing for %1").arg(track.file);
  return made;
}

}  // namespace

double toneSeconds(int letters) { return std::min(6.0, 0.5 + 0.03 * letters); }

double tonePitch(int k) {
  // The D major pentatonic scale from D4 to B4: calm, and no two tones clash.
  static const double scale[] = {293.66, 329.63, 369.99, 440.00, 493.88};
  return scale[k % 5];
}

std::vector<std::vector<AyaStretch>> writeToneTracks(Writer& out, const std::vector<ToneTrack>& tracks) {
  std::vector<Plan> plans;
  std::vector<std::vector<AyaStretch>> stretches;
  for (const ToneTrack& track : tracks) {
    plans.push_back(planOf(track));
    const Plan& plan = plans.back();
    const qint64 shift = track.kind == SoundKind::Mp3 ? kMp3DelaySamples : 0;
    std::vector<AyaStretch> list;
    for (size_t k = 0; k < plan.starts.size(); ++k) {
      list.push_back(
          {double(plan.starts[k] + shift) / kToneRate, double(plan.starts[k] + plan.lengths[k] + shift) / kToneRate});
    }
    stretches.push_back(std::move(list));
  }

  const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
  const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
  if (sox.isEmpty() || (lame.isEmpty() && std::any_of(tracks.begin(), tracks.end(),
                                                      [](const ToneTrack& t) { return t.kind == SoundKind::Mp3; }))) {
    out.fail(QStringLiteral("sox and lame are needed for the recitation tracks"));
    return stretches;
  }

  // Each worker makes whole tracks with blocking process calls; the files are written
  // afterwards, in order, on this thread.
  std::vector<Made> made(tracks.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < tracks.size(); i = next++) made[i] = make(tracks[i], plans[i], sox, lame);
  };
  const size_t workers = std::min(tracks.size(), size_t(std::max(2, QThread::idealThreadCount())));
  std::vector<std::thread> pool;
  for (size_t w = 0; w < workers; ++w) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (!made[i].error.isEmpty()) {
      out.fail(made[i].error);
    } else {
      out.file(tracks[i].file, made[i].bytes);
    }
  }
  return stretches;
}

}  // namespace zumirel::content::quran
