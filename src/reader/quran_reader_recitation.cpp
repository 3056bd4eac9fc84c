// The reader's recitation: its follower (reader::RecitationFollower) plays the current
// aya's stretch of its sound file and follows the ayas while the player plays on; the
// screen gives it the player and draws where it has gone.
#include "platform/ini.h"
#include "platform/msgbox.h"
#include "reader/quran_reader.h"
#include "reader/surah_names.h"
#include "shell/content_report.h"

#include <QTimer>

namespace zumirel {

RecitationPlayerPlayback::PlayState RecitationPlayerPlayback::playState() const {
  using Player = platform::RecitationPlayer::PlayState;
  switch (player_.playState()) {
    case Player::Closed:
      return PlayState::Closed;
    case Player::Stopped:
      return PlayState::Stopped;
    case Player::Playing:
      return PlayState::Playing;
    case Player::Paused:
      return PlayState::Paused;
  }
  return PlayState::Closed;
}

void QuranReader::followRecitation() {
  using reader::RecitationFollower;
  connect(&follower_, &RecitationFollower::pageTurned, this, [this] { showTurnedPage(); });
  connect(&follower_, &RecitationFollower::ayaChanged, this, &QuranReader::showFollowedAya);
  connect(&follower_, &RecitationFollower::ayaFollowed, this, [this] {
    if (onAyaFollowed) onAyaFollowed();
  });
  connect(&follower_, &RecitationFollower::problem, this, &QuranReader::tellRecitationProblem);
}

void QuranReader::takeRecitationFile() { follower_.takeRecitationFile(); }

void QuranReader::reciteChosenAya() {
  takeRecitationFile();
  recite();
}

void QuranReader::recite() { follower_.recite(); }

void QuranReader::stopRecitation() { follower_.stop(); }

void QuranReader::pauseOrResume() { follower_.pauseOrResume(); }

void QuranReader::showFollowedAya() {
  hideLineMarkers();
  showLineMarkers();
  surahSelector->setText(reader::shownSurahName(model_.surah()));
  // The aya shown before was the last of the list: the surah has changed.
  if (platform::leadingNumber(ayaSelector->text()) == ayaSelector->listCount()) refillAyaSelectorFromFirst();
  ayaSelector->setText(QString::number(model_.aya()));
  showCurrentPageInSelector();
  placePageTop();
}

void QuranReader::tellRecitationProblem(const reader::RecitationProblem& problem) {
  using Kind = reader::RecitationProblem::Kind;
  const QString& file = problem.file;
  switch (problem.kind) {
    case Kind::CannotOpen:
      reportContentFailure(shell(), file, QStringLiteral("cannot be opened"));
      return;
    case Kind::CannotPlay:
      reportContentFailure(shell(), file, QStringLiteral("damaged: it cannot be played"));
      return;
    case Kind::CutShort:
      reportContentFailure(shell(), file,
                           QStringLiteral("cut short: it ends at %1\u00a0s, before the aya's end at %2\u00a0s")
                               .arg(problem.endsAt, 0, 'f', 1)
                               .arg(problem.ayaEnd, 0, 'f', 1));
      return;
    case Kind::NoDecoder:
      // Shown from the event loop: the look that found it is done by then.
      QTimer::singleShot(0, this, [missing = problem.missingPlugin, file] {
        platform::msgBox(QStringLiteral("لا يمكن تشغيل التلاوة: ينقص أحد مكوّنات GStreamer.\n"
                                        "The recitation cannot be played: GStreamer has no %1 installed.\n%2")
                             .arg(missing, file),
                         kProductTitle, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
      });
      return;
  }
}

}  // namespace zumirel
