#include "recitation/try_aya.h"

#include "platform/paths.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/recitation_player.h"
#include "reader/quran_db_open.h"
#include "reader/reader_model.h"
#include "recitation/loudness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace zumirel::recitation {

namespace {

QString troubleText(const platform::RecitationPlayer& player) {
  switch (player.trouble()) {
    case platform::SoundTrouble::None:
      return {};
    case platform::SoundTrouble::CannotOpen:
      return QStringLiteral("the sound file cannot be opened");
    case platform::SoundTrouble::NoDecoder:
      return QStringLiteral("GStreamer has no %1").arg(player.missingPlugin());
    case platform::SoundTrouble::CannotPlay:
      return QStringLiteral("GStreamer cannot play the sound file");
  }
  return {};
}

// The aya the reader opens on: where it is told as ("عبس 1 (sNd/…, 0.00 s to 4.20 s)"),
// its sound file and its stretch of it.
struct FirstAya {
  QString where;
  QString file;
  double start = 0;
  double end = 0;
};

// The aya the reader opens on in the data folder `data` (ending in '/'); nothing when the
// database cannot be read or names no sound file inside the sound folder (told in `why`).
std::optional<FirstAya> firstAya(const QString& data, const QString& password, QString* why) {
  QString trouble;
  reader::QuranTables tables = reader::openQuranTables(data + QStringLiteral("txt/dbqrn.mdb"), password, &trouble);
  if (!tables.qrn) {
    *why = QStringLiteral("the content database cannot be read: %1").arg(trouble);
    return std::nullopt;
  }
  const reader::ReaderModel model(tables);
  const QString name = model.soundFile();
  const QString relative = reader::recitationFileOf(name);
  if (relative.isEmpty()) {
    *why = QStringLiteral("%1 %2: the sound file's name \"%3\" is not a name inside the sound folder")
               .arg(model.surah())
               .arg(model.aya())
               .arg(name);
    return std::nullopt;
  }
  FirstAya aya;
  const QString named = data + relative;
  const QString found = platform::resolvePath(named);
  aya.file = found.isEmpty() ? named : found;
  aya.start = model.ayaStart();
  aya.end = model.ayaEnd();
  aya.where = QStringLiteral("%1 %2 (%3, %4 s to %5 s)")
                  .arg(model.surah())
                  .arg(model.aya())
                  .arg(relative)
                  .arg(aya.start, 0, 'f', 2)
                  .arg(aya.end, 0, 'f', 2);
  return aya;
}

// What reciting an aya on the null output gave.
struct Recited {
  QString trouble;  // the player's, in words; empty when it had none
  bool reachedEnd = false;
  std::optional<double> at;  // where the player was at the end
  int peak = 0;              // the loudest sample
  long long frames = 0;      // played
};

// Recites `aya` through the reader's recitation player on the null output, in real time,
// until the stretch's end (or the file's, when the aya runs to it), with room for a
// machine under load: twice the stretch and ten seconds more.
Recited recite(const FirstAya& aya) {
  platform::setNullAudioOutput(true);
  std::atomic<int> peak{0};
  std::atomic<long long> frames{0};
  platform::setNullOutputListener([&](const platform::PlayedBlock& block) {
    int loudest = 0;
    for (std::size_t i = 0; i < block.frames * std::size_t(std::max(block.channels, 1)); ++i)
      loudest = std::max(loudest, std::abs(int(block.samples[i])));
    if (loudest > peak) peak = loudest;
    frames += static_cast<long long>(block.frames);
  });

  platform::RecitationPlayer player;
  player.setFileName(aya.file);
  player.setCurrentPosition(aya.start);
  player.play();
  const double stretch = aya.end > aya.start ? aya.end - aya.start : 0;
  const qint64 allowedMs = qint64((2 * stretch + 10) * 1000);
  QElapsedTimer clock;
  clock.start();
  Recited recited;
  while (clock.elapsed() < allowedMs) {
    QCoreApplication::processEvents();
    if (player.trouble() != platform::SoundTrouble::None) break;
    const std::optional<double> at = player.currentPosition();
    if (player.endOfStream() || (aya.end > aya.start && at && *at >= aya.end)) {
      recited.reachedEnd = true;
      break;
    }
    QThread::msleep(10);
  }
  recited.at = player.currentPosition();
  player.stop();
  player.setFileName(QString());
  platform::setNullOutputListener({});
  recited.trouble = troubleText(player);
  recited.peak = peak;
  recited.frames = frames;
  return recited;
}

}  // namespace

Outcome tryFirstAya(const QString& dataFolder, const QString& password) {
  Outcome out;
  out.code = 1;
  QString why;
  const std::optional<FirstAya> aya = firstAya(platform::withTrailingSeparator(dataFolder), password, &why);
  if (!aya) {
    out.errors << why;
    return out;
  }
  const Recited recited = recite(*aya);
  const double dbfs = recited.peak > 0 ? 20 * std::log10(recited.peak / 32768.0) : -INFINITY;
  if (!recited.trouble.isEmpty()) {
    out.errors << QStringLiteral("%1: %2").arg(aya->where, recited.trouble);
    return out;
  }
  if (!recited.reachedEnd) {
    out.errors << QStringLiteral("%1: the recitation stopped at %2 s")
                      .arg(aya->where)
                      .arg(recited.at.value_or(aya->start), 0, 'f', 2);
    return out;
  }
  // As loud as a recitation must get somewhere to count as sound: the bar of `add`.
  if (!(recited.peak / 32768.0 >= kSilentBelow)) {
    out.errors << QStringLiteral("%1: nothing reached %2 dBFS (loudest %3 dBFS)")
                      .arg(aya->where)
                      .arg(20 * std::log10(kSilentBelow), 0, 'f', 0)
                      .arg(dbfs, 0, 'f', 1);
    return out;
  }
  out.said << QStringLiteral("recited %1 on the null output: %2 frames, loudest %3 dBFS")
                  .arg(aya->where)
                  .arg(recited.frames)
                  .arg(dbfs, 0, 'f', 1);
  out.code = 0;
  return out;
}

}  // namespace zumirel::recitation
