/*
 * Turns lists of tone lengths into sound files and into the times at which the tones are heard. A
 * Plan in whole samples is the common ground: planOf() makes it, soxArguments() renders it, make()
 * checks sox's output against its total, and writeToneTracks() derives the returned stretches from
 * it. Worker threads run sox, and lame for MP3, and leave their results in slots; the calling
 * thread then hands these to the Writer in track order.
 */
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
  // Positions in the sound before encoding; the MP3 delay is added later, in writeToneTracks().
  std::vector<qint64> starts, lengths;  // per tone, in samples of the made sound
  qint64 total = 0;
};

qint64 leadOf(const ToneTrack& track) { return samples(track.ownFile ? kOwnFileLeadSeconds : kLeadSeconds); }
qint64 gapOf(const ToneTrack& track) { return samples(track.ownFile ? kOwnFileTailSeconds : kGapSeconds); }
qint64 tailOf(const ToneTrack& track) { return track.ownFile ? 0 : samples(kTailSeconds); }

// Lays the tones out one after another. In a normal track, a tone of 0.8 s starts at 11025 and
// lasts 17640 samples; the gap of 6615 moves the cursor to 35280, where a second tone would start.
// Without one, the tail of 13230 makes the total 48510.
Plan planOf(const ToneTrack& track) {
  Plan plan;
  qint64 at = leadOf(track);
  for (double seconds : track.toneSeconds) {
    // A tone must hold both fades without overlap. sox gets the fades rounded one by one, while
    // here their sum is rounded, which can differ by a sample: hence the + 1.
    const qint64 n = std::max<qint64>(samples(seconds), samples(kFadeIn + kFadeOut) + 1);
    plan.starts.push_back(at);
    plan.lengths.push_back(n);
    at += n + gapOf(track);
  }
  plan.total = at + tailOf(track);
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
    // Later chains need no padding in front, as the gap follows the tone before them. Pads and
    // tones together must add up to plan.total.
    const qint64 before = k == 0 ? plan.starts[0] : 0;
    qint64 after = gapOf(track);
    if (k + 1 == plan.starts.size()) after += tailOf(track);
    // The tone's length is also the fade's stop position, so the sound dies away exactly at its
    // last sample. pad comes last, so that n still measures the bare tone.
    args << QStringLiteral("synth") << inSamples(n) << QStringLiteral("sine")
         << QString::number(tonePitch(int(k)), 'f', 2) << QStringLiteral("fade") << QStringLiteral("h")
         << inSamples(samples(kFadeIn)) << inSamples(n) << inSamples(samples(kFadeOut)) << QStringLiteral("vol")
         << QString::number(kVolume) << QStringLiteral("pad") << inSamples(before) << inSamples(after);
  }
  return args;
}

// The closing dashes are standard input and output, which make() feeds and reads. The rates must
// change together with kToneRate.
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
  // A folder for this call alone, so the fixed name track.raw cannot clash between workers. It is
  // removed on every return.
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
  // Two bytes a sample: 48510 planned samples need 97020 bytes. A file that could not be opened
  // counts as empty and ends here too.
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
  // write() queues the data, and waitForFinished() moves it to lame while collecting the output.
  // Closing the channel lets the queue drain first, then gives lame its end of input.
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

// Steps from header to header, starting at byte 0, and stops at the first bytes that are not a
// Layer III header. The sum is divided by the last frame's rate, so one rate throughout is
// assumed.
double mp3DecodedSeconds(const QByteArray& bytes) {
  // Layer III only; bit rates in kbit/s by index, for MPEG-1 and for MPEG-2 and 2.5.
  static const int rates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int rates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const int sampleRates[] = {44100, 48000, 32000};
  qint64 decoded = 0;
  int rate = 0;
  qsizetype at = 0;
  while (at + 4 <= bytes.size()) {
    const auto b = [&](int k) { return quint8(bytes[at + k]); };
    const int version = (b(1) >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (b(1) >> 1) & 3;    // 1: layer III
    const int bitrateIndex = b(2) >> 4;
    const int rateIndex = (b(2) >> 2) & 3;
    // These tests also keep the lookups in range: bit rate index 15 and sample rate index 3 have
    // no table entry, and bit rate index 0 gives no length to step by.
    if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0 || version == 1 || layer != 1 || bitrateIndex == 0 ||
        bitrateIndex == 15 || rateIndex == 3)
      break;
    const bool mpeg1 = version == 3;
    rate = sampleRates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    const int frameSamples = mpeg1 ? 1152 : 576;
    const int kbits = (mpeg1 ? rates1 : rates2)[bitrateIndex];
    // Frame length in bytes, rounded down, plus the padding byte if flagged. At 22050 Hz and 32
    // kbit/s: 72 * 32 * 1000 / 22050 = 104, or 105 with padding.
    at += frameSamples / 8 * kbits * 1000 / rate + ((b(2) >> 1) & 1);
    decoded += frameSamples;
  }
  return rate == 0 ? 0 : double(decoded) / rate;
}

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
    // A first tone planned at sample 11025 is heard at 12130 in an MP3, about 0.55 s, but at 0.5 s
    // in a WAV.
    const qint64 shift = track.kind == SoundKind::Mp3 ? kMp3DelaySamples : 0;
    std::vector<AyaStretch> list;
    for (size_t k = 0; k < plan.starts.size(); ++k) {
      list.push_back(
          {double(plan.starts[k] + shift) / kToneRate, double(plan.starts[k] + plan.lengths[k] + shift) / kToneRate});
    }
    stretches.push_back(std::move(list));
  }

  // The stretches are complete by now, so they are returned even when a program is missing.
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
  // The counter hands out each index once, so a slot of made has a single writer. made has its
  // full size beforehand, and tracks and plans are only read, so no lock is needed; the joins come
  // before made is read.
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
    // An aya's own file is recited whole: to the end of its decoded stream.
    if (tracks[i].ownFile && !stretches[i].empty()) {
      // The planned length stands when the file could not be made. A finished MP3 is measured
      // instead, as it consists of whole frames, which the plan does not account for.
      double length = double(plans[i].total + (tracks[i].kind == SoundKind::Mp3 ? kMp3DelaySamples : 0)) / kToneRate;
      if (made[i].error.isEmpty())
        length =
            tracks[i].kind == SoundKind::Mp3 ? mp3DecodedSeconds(made[i].bytes) : double(plans[i].total) / kToneRate;
      stretches[i] = {{0, length}};
    }
  }
  return stretches;
}

}  // namespace zumirel::content::quran
