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

}  // namespace

Outcome tryFirstAya(const QString& dataFolder, const QString& password) {
  Outcome out;
  out.code = 1;
  const QString data = platform::withTrailingSeparator(dataFolder);
  QString why;
  reader::QuranTables tables = reader::openQuranTables(data + QStringLiteral("txt/dbqrn.mdb"), password, &why);
  if (!tables.qrn) {
    out.errors << QStringLiteral("the content database cannot be read: %1").arg(why);
    return out;
  }
  const reader::ReaderModel model(tables);
  const QString name = model.soundFile();
  const QString relative = reader::recitationFileOf(name);
  if (relative.isEmpty()) {
    out.errors << QStringLiteral("%1 %2: the sound file's name \"%3\" is not a name inside the sound folder")
                      .arg(model.surah())
                      .arg(model.aya())
                      .arg(name);
    return out;
  }
  const QString named = data + relative;
  const QString found = platform::resolvePath(named);
  const QString file = found.isEmpty() ? named : found;
  const double start = model.ayaStart();
  const double end = model.ayaEnd();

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
  player.setFileName(file);
  player.setCurrentPosition(start);
  player.play();
  // Until the stretch's end (or the file's, when the aya runs to it), with room for a
  // machine under load: twice the stretch and ten seconds more.
  const double stretch = end > start ? end - start : 0;
  const qint64 allowedMs = qint64((2 * stretch + 10) * 1000);
  QElapsedTimer clock;
  clock.start();
  bool reachedEnd = false;
  while (clock.elapsed() < allowedMs) {
    QCoreApplication::processEvents();
    if (player.trouble() != platform::SoundTrouble::None) break;
    const std::optional<double> at = player.currentPosition();
    if (player.endOfStream() || (end > start && at && *at >= end)) {
      reachedEnd = true;
      break;
    }
    QThread::msleep(10);
  }
  const std::optional<double> at = player.currentPosition();
  player.stop();
  player.setFileName(QString());
  platform::setNullOutputListener({});

  const double dbfs = peak > 0 ? 20 * std::log10(peak / 32768.0) : -INFINITY;
  const QString where = QStringLiteral("%1 %2 (%3, %4 s to %5 s)")
                            .arg(model.surah())
                            .arg(model.aya())
                            .arg(relative)
                            .arg(start, 0, 'f', 2)
                            .arg(end, 0, 'f', 2);
  if (const QString trouble = troubleText(player); !trouble.isEmpty()) {
    out.errors << QStringLiteral("%1: %2").arg(where, trouble);
    return out;
  }
  if (!reachedEnd) {
    out.errors << QStringLiteral("%1: the recitation stopped at %2 s").arg(where).arg(at.value_or(start), 0, 'f', 2);
    return out;
  }
  // As loud as a recitation must get somewhere to count as sound: the bar of `add`.
  if (!(peak / 32768.0 >= kSilentBelow)) {
    out.errors << QStringLiteral("%1: nothing reached %2 dBFS (loudest %3 dBFS)")
                      .arg(where)
                      .arg(20 * std::log10(kSilentBelow), 0, 'f', 0)
                      .arg(dbfs, 0, 'f', 1);
    return out;
  }
  out.said << QStringLiteral("recited %1 on the null output: %2 frames, loudest %3 dBFS")
                  .arg(where)
                  .arg(frames.load())
                  .arg(dbfs, 0, 'f', 1);
  out.code = 0;
  return out;
}

}  // namespace zumirel::recitation
