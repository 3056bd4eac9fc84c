// The reader's recitation: the current aya's stretch of its sound file, and the watch for
// the aya's end that follows the ayas while the player plays on.
#include "platform/ini.h"
#include "reader/quran_reader.h"
#include "shell/folders.h"

#include <algorithm>

namespace zumirel {

namespace {
// The end of an aya is taken 0.02 s early, which covers the time between two checks.
constexpr double kEndTolerance = 0.02;
// Far from the aya's end the watch sleeps until shortly before it; near it, it polls.
constexpr int kFinePollMs = 5;
constexpr int kLongestSleepMs = 250;
constexpr double kWakeBefore = 0.03;
}  // namespace

QString QuranReader::soundPath(const QString& name) const {
  // A name from the database is a path inside the sound folder and never leaves it.
  QString relative = name;
  relative.replace('\\', '/');
  const QStringList parts = relative.split('/', Qt::SkipEmptyParts);
  if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || relative.startsWith('/')) return QString();
  return folders().data + QStringLiteral("sNd/") + parts.join('/');
}

void QuranReader::takeRecitationFile() { recitationFile_ = soundPath(model_.soundFile()); }

void QuranReader::reciteChosenAya() {
  takeRecitationFile();
  recite();
}

void QuranReader::recite() {
  watchAyaEnd(true);
  model_.soundFileTaken();
  if (recitation.fileName() != recitationFile_ ||
      recitation.playState() == platform::RecitationPlayer::PlayState::Closed)
    recitation.setFileName(recitationFile_);
  recitation.stop();
  recitation.setCurrentPosition(model_.ayaStart());
  recitation.play();
  scheduleAyaEndCheck();
}

void QuranReader::stopRecitation() {
  recitation.stop();
  watchAyaEnd(false);
}

void QuranReader::watchAyaEnd(bool on) {
  watchingAyaEnd_ = on;
  if (!on) {
    ayaEndWatch_.stop();
  } else if (!ayaEndWatch_.isActive()) {
    ayaEndWatch_.start(0);
  }
}

void QuranReader::scheduleAyaEndCheck() {
  if (!watchingAyaEnd_) return;
  int delay = kFinePollMs;
  const std::optional<double> position = recitation.currentPosition();
  if (position && recitation.playState() == platform::RecitationPlayer::PlayState::Playing) {
    const double left = model_.ayaEnd() - kEndTolerance - *position - kWakeBefore;
    if (left > 0) delay = std::clamp(int(left * 1000), kFinePollMs, kLongestSleepMs);
  } else {
    delay = kLongestSleepMs;  // nothing moves: look again now and then
  }
  ayaEndWatch_.start(delay);
}

void QuranReader::checkAyaEnd() {
  if (!watchingAyaEnd_) return;
  const std::optional<double> position = recitation.currentPosition();
  if (!position || model_.ayaEnd() - kEndTolerance > *position) {
    recitation.setEnabled(false);
    scheduleAyaEndCheck();
    return;
  }

  // The aya has ended: on to the next one, from the last round to the first.
  model_.followRecitation();
  takeRecitationFile();
  showTurnedPage();
  hideLineMarkers();
  showLineMarkers();
  surahSelector->setText(model_.surah());
  // The aya shown before was the last of the list: the surah has changed.
  if (platform::leadingNumber(ayaSelector->text()) == ayaSelector->listCount()) refillAyaSelectorFromFirst();
  ayaSelector->setText(QString::number(model_.aya()));
  showCurrentPageInSelector();
  placePageTop();
  recitation.setEnabled(false);
  if (model_.soundFileChanged()) {
    recitation.stop();
    watchAyaEnd(false);
    recitation.setFileName(recitationFile_);
    recitation.setCurrentPosition(model_.ayaStart());
    recitation.play();
    watchAyaEnd(true);
    model_.soundFileTaken();
  }
  if (onAyaFollowed) onAyaFollowed();
  scheduleAyaEndCheck();
}

void QuranReader::pauseOrResume() {
  using State = platform::RecitationPlayer::PlayState;
  if (recitation.playState() == State::Closed) return;
  if (recitation.playState() == State::Paused)
    recitation.play();
  else
    recitation.pause();
  watchAyaEnd(!watchingAyaEnd_);
  scheduleAyaEndCheck();
}

}  // namespace zumirel
