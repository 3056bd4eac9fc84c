// The reader's recitation: the current aya's stretch of its sound file, and the watch for
// the aya's end that follows the ayas while the player plays on.
#include "platform/ini.h"
#include "platform/msgbox.h"
#include "reader/quran_reader.h"
#include "reader/surah_names.h"
#include "shell/content_report.h"
#include "shell/folders.h"

#include <QTimer>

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
  if (const reader::UserVoice* voice = model_.voice(); voice && voice->lengths.contains(name))
    return voice->folder + name;
  const QString relative = reader::recitationFileOf(name);
  return relative.isEmpty() ? QString() : folders().data + relative;
}

void QuranReader::takeRecitationFile() { recitationFile_ = soundPath(model_.soundFile()); }

void QuranReader::reciteChosenAya() {
  takeRecitationFile();
  recite();
}

void QuranReader::recite() {
  watchAyaEnd(true);
  model_.soundFileTaken();
  // A file that could not be played is opened afresh: it may be back, or whole, by now.
  if (recitation.fileName() != recitationFile_ ||
      recitation.playState() == platform::RecitationPlayer::PlayState::Closed ||
      recitation.trouble() != platform::SoundTrouble::None)
    recitation.setFileName(recitationFile_);
  recitation.stop();
  recitation.setCurrentPosition(model_.ayaStart());
  recitation.play();
  if (recitationStopsShort()) {
    watchAyaEnd(false);
    return;
  }
  prepareNextFile();
  scheduleAyaEndCheck();
}

void QuranReader::prepareNextFile() {
  // Only when the recitation moves on to another file after this aya.
  const std::optional<reader::ReaderModel::Recited> next = model_.nextRecited();
  const QString path = next ? soundPath(next->soundFile) : QString();
  if (path.isEmpty() || path == recitationFile_) return;
  recitation.prepareNext(path, next->start);
}

void QuranReader::tellOnce(const QString& key, const std::function<void()>& tell) {
  if (recitationTold_.insert(key).second) tell();
}

bool QuranReader::recitationStopsShort() {
  using platform::SoundTrouble;
  const QString file = recitation.fileName();
  switch (recitation.trouble()) {
    case SoundTrouble::None:
      break;
    case SoundTrouble::CannotOpen:
      tellOnce(QStringLiteral("open:") + file, [&] { reportContentFailure(file, QStringLiteral("cannot be opened")); });
      return true;
    case SoundTrouble::CannotPlay:
      tellOnce(QStringLiteral("play:") + file,
               [&] { reportContentFailure(file, QStringLiteral("damaged: it cannot be played")); });
      return true;
    case SoundTrouble::NoDecoder: {
      const QString missing = recitation.missingPlugin();
      tellOnce(QStringLiteral("decoder:") + missing, [&] {
        // Shown from the event loop: the watch that found it is done by then.
        QTimer::singleShot(0, this, [missing, file] {
          platform::msgBox(QStringLiteral("لا يمكن تشغيل التلاوة: ينقص أحد مكوّنات GStreamer.\n"
                                          "The recitation cannot be played: GStreamer has no %1 installed.\n%2")
                               .arg(missing, file),
                           kProductTitle, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        });
      });
      return true;
    }
  }
  if (!recitation.endOfStream()) return false;
  // The file ended before the aya did: it was cut short.
  const double at = recitation.currentPosition().value_or(0);
  if (model_.ayaEnd() - kEndTolerance <= at) return false;
  tellOnce(QStringLiteral("short:") + file, [&] {
    reportContentFailure(file, QStringLiteral("cut short: it ends at %1\u00a0s, before the aya's end at %2\u00a0s")
                                   .arg(at, 0, 'f', 1)
                                   .arg(model_.ayaEnd(), 0, 'f', 1));
  });
  return true;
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
  } else if (position && recitation.endOfStream()) {
    delay = kFinePollMs;  // the file has just ended: the next check moves on (or says it was cut short)
  } else {
    delay = kLongestSleepMs;  // nothing moves: look again now and then
  }
  ayaEndWatch_.start(delay);
}

bool QuranReader::waitsForFileEnd() {
  // An aya that ends where its file ends (a file per aya, as recitation archives have
  // them) is heard to the file's last sound: the next file starts once this one has ended.
  if (recitation.endOfStream()) return false;
  const double length = recitation.length();
  return length > 0 && model_.ayaEnd() >= length - kEndTolerance;
}

void QuranReader::checkAyaEnd() {
  if (!watchingAyaEnd_) return;
  // Nothing more will be heard of this aya: the watch ends, and the next recite tries again.
  if (recitationStopsShort()) {
    watchAyaEnd(false);
    return;
  }
  const std::optional<double> position = recitation.currentPosition();
  if (!position || model_.ayaEnd() - kEndTolerance > *position || waitsForFileEnd()) {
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
  surahSelector->setText(reader::shownSurahName(model_.surah()));
  // The aya shown before was the last of the list: the surah has changed.
  if (platform::leadingNumber(ayaSelector->text()) == ayaSelector->listCount()) refillAyaSelectorFromFirst();
  ayaSelector->setText(QString::number(model_.aya()));
  showCurrentPageInSelector();
  placePageTop();
  recitation.setEnabled(false);
  if (model_.soundFileChanged()) {
    // The next file was made ready while this one played: it starts at once. Otherwise
    // (it could not be prepared, or is not the one prepared) it is opened now.
    if (recitation.preparedFileName() == recitationFile_ && recitation.playPrepared(recitationFile_)) {
      model_.soundFileTaken();
    } else {
      recitation.stop();
      watchAyaEnd(false);
      recitation.setFileName(recitationFile_);
      recitation.setCurrentPosition(model_.ayaStart());
      recitation.play();
      watchAyaEnd(true);
      model_.soundFileTaken();
    }
  }
  if (onAyaFollowed) onAyaFollowed();
  // Last: the screen has moved on before the next file is opened.
  prepareNextFile();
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
