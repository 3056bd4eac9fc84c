#include "reader/recitation_follower.h"

#include <algorithm>

namespace zumirel::reader {

using State = RecitationPlayback::PlayState;
using platform::SoundTrouble;

TimerClock::TimerClock(std::function<void()> wake) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [wake = std::move(wake)] { wake(); });
}

RecitationFollower::RecitationFollower(ReaderModel& model, RecitationPlayback& player, RecitationClock& clock,
                                       QString dataFolder)
    : model_(model), player_(player), clock_(clock), dataFolder_(std::move(dataFolder)) {}

QString RecitationFollower::soundPath(const QString& soundName) const {
  if (const UserVoice* voice = model_.voice(); voice && voice->lengths.contains(soundName))
    return voice->folder + soundName;
  const QString relative = recitationFileOf(soundName);
  return relative.isEmpty() ? QString() : dataFolder_ + relative;
}

void RecitationFollower::takeRecitationFile() { recitationFile_ = soundPath(model_.soundFile()); }

void RecitationFollower::recite() {
  watch(true);
  model_.soundFileTaken();
  // A file that could not be played is opened afresh: it may be back, or whole, by now.
  if (player_.fileName() != recitationFile_ || player_.playState() == State::Closed ||
      player_.trouble() != SoundTrouble::None)
    player_.setFileName(recitationFile_);
  player_.stop();
  player_.setCurrentPosition(model_.ayaStart());
  player_.play();
  if (stopsShort()) {
    watch(false);
    return;
  }
  prepareNextFile();
  scheduleNextLook();
}

void RecitationFollower::stop() {
  player_.stop();
  watch(false);
}

void RecitationFollower::pauseOrResume() {
  if (player_.playState() == State::Closed) return;
  if (player_.playState() == State::Paused)
    player_.play();
  else
    player_.pause();
  watch(!watching_);
  scheduleNextLook();
}

void RecitationFollower::watch(bool on) {
  watching_ = on;
  if (!on) {
    clock_.cancel();
  } else if (!clock_.isWaking()) {
    clock_.wakeIn(0);
  }
}

void RecitationFollower::scheduleNextLook() {
  if (!watching_) return;
  int delay = kFinePollMs;
  const std::optional<double> position = player_.currentPosition();
  if (position && player_.playState() == State::Playing) {
    const double left = model_.ayaEnd() - kEndTolerance - *position - kWakeBefore;
    if (left > 0) delay = std::clamp(int(left * 1000), kFinePollMs, kLongestSleepMs);
  } else if (position && player_.endOfStream()) {
    delay = kFinePollMs;  // the file has just ended: the next look moves on (or says it was cut short)
  } else {
    delay = kLongestSleepMs;  // nothing moves: look again now and then
  }
  clock_.wakeIn(delay);
}

void RecitationFollower::tellOnce(const QString& key, const RecitationProblem& problem) {
  if (told_.insert(key).second) emit this->problem(problem);
}

bool RecitationFollower::stopsShort() {
  const QString file = player_.fileName();
  switch (player_.trouble()) {
    case SoundTrouble::None:
      return cutShort();
    case SoundTrouble::CannotOpen:
      tellOnce(QStringLiteral("open:") + file, {RecitationProblem::Kind::CannotOpen, file, {}, 0, 0});
      return true;
    case SoundTrouble::CannotPlay:
      tellOnce(QStringLiteral("play:") + file, {RecitationProblem::Kind::CannotPlay, file, {}, 0, 0});
      return true;
    case SoundTrouble::NoDecoder: {
      const QString missing = player_.missingPlugin();
      tellOnce(QStringLiteral("decoder:") + missing, {RecitationProblem::Kind::NoDecoder, file, missing, 0, 0});
      return true;
    }
  }
  return false;
}

bool RecitationFollower::cutShort() {
  if (!player_.endOfStream()) return false;
  // The file ended before the aya did: it was cut short.
  const double at = player_.currentPosition().value_or(0);
  if (model_.ayaEnd() - kEndTolerance <= at) return false;
  const QString file = player_.fileName();
  tellOnce(QStringLiteral("short:") + file, {RecitationProblem::Kind::CutShort, file, {}, at, model_.ayaEnd()});
  return true;
}

bool RecitationFollower::waitsForFileEnd() const {
  // An aya that ends where its file ends (a file per aya, as recitation archives have
  // them) is heard to the file's last sound: the next file starts once this one has ended.
  if (player_.endOfStream()) return false;
  const double length = player_.length();
  return length > 0 && model_.ayaEnd() >= length - kEndTolerance;
}

void RecitationFollower::checkAyaEnd() {
  if (!watching_) return;
  // Nothing more will be heard of this aya: the watch ends, and the next recite tries again.
  if (stopsShort()) {
    watch(false);
    return;
  }
  const std::optional<double> position = player_.currentPosition();
  if (!position || model_.ayaEnd() - kEndTolerance > *position || waitsForFileEnd()) {
    player_.setEnabled(false);
    scheduleNextLook();
    return;
  }
  followNextAya();
}

void RecitationFollower::followNextAya() {
  // The aya has ended: on to the next one, from the last round to the first.
  model_.followRecitation();
  takeRecitationFile();
  if (model_.lastChanges().testFlag(Change::Page)) emit pageTurned();
  emit ayaChanged();
  player_.setEnabled(false);
  if (model_.soundFileChanged()) switchFile();
  emit ayaFollowed();
  // Last: the screen has moved on before the next file is opened.
  prepareNextFile();
  scheduleNextLook();
}

void RecitationFollower::switchFile() {
  // The next file was made ready while this one played: it starts at once. Otherwise (it
  // could not be prepared, or is not the one prepared) it is opened now.
  if (player_.preparedFileName() == recitationFile_ && player_.playPrepared(recitationFile_)) {
    model_.soundFileTaken();
    return;
  }
  player_.stop();
  watch(false);
  player_.setFileName(recitationFile_);
  player_.setCurrentPosition(model_.ayaStart());
  player_.play();
  watch(true);
  model_.soundFileTaken();
}

void RecitationFollower::prepareNextFile() {
  // Only when the recitation moves on to another file after this aya.
  const std::optional<ReaderModel::Recited> next = model_.nextRecited();
  const QString path = next ? soundPath(next->soundFile) : QString();
  if (path.isEmpty() || path == recitationFile_) return;
  player_.prepareNext(path, next->start);
}

}  // namespace zumirel::reader
