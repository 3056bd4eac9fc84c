// The reader's recitation: the current aya's stretch of its sound file, and the monitor
// that follows the ayas while the player plays on.
#include "platform/ini.h"
#include "reader/quran_reader.h"
#include "shell/folders.h"

#include <algorithm>

namespace zumirel {

namespace {
// The end of an aya is taken 0.02 s early, which covers the time between two polls.
constexpr double kEndTolerance = 0.02;
// Far from the aya's end the monitor sleeps until shortly before it; near it, it polls.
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

void QuranReader::file_name() {
  RecitationFile = soundPath(lb_sound);
  positionsBound_ = true;
  Text1 = Data1.Field(QStringLiteral("pos_start_ZRQ_MO")).text();
  Text2 = Data1.Field(QStringLiteral("pos_end_ZRQ_MO")).text();
}

void QuranReader::file_pic_clck() {
  RecitationFile = soundPath(QrnCursor.Field(QStringLiteral("sound_ZRQ")).text());
  positionsBound_ = true;
  Text1 = Data1.Field(QStringLiteral("pos_start_ZRQ_MO")).text();
  Text2 = Data1.Field(QStringLiteral("pos_end_ZRQ_MO")).text();
  startRecitation();
}

void QuranReader::startRecitation() {
  setTimer1Enabled(true);
  SoundChanged = false;
  if (MM.fileName() != RecitationFile || MM.playState() == platform::RecitationPlayer::PlayState::Closed)
    MM.setFileName(RecitationFile);
  MM.stop();
  MM.setCurrentPosition(platform::leadingNumber(Text1));
  MM.play();
  scheduleMonitor();
}

void QuranReader::setTimer1Enabled(bool enabled) {
  timer1Enabled_ = enabled;
  if (!enabled) {
    Timer1.stop();
  } else if (!Timer1.isActive()) {
    Timer1.start(0);
  }
}

void QuranReader::scheduleMonitor() {
  if (!timer1Enabled_) return;
  int delay = kFinePollMs;
  const std::optional<double> position = MM.currentPosition();
  if (position && MM.playState() == platform::RecitationPlayer::PlayState::Playing) {
    const double left = platform::leadingNumber(Text2) - kEndTolerance - *position - kWakeBefore;
    if (left > 0) delay = std::clamp(int(left * 1000), kFinePollMs, kLongestSleepMs);
  } else {
    delay = kLongestSleepMs;  // nothing moves: look again now and then
  }
  Timer1.start(delay);
}

void QuranReader::Timer1_Timer() {
  if (!timer1Enabled_) return;
  const double end = platform::leadingNumber(Text2);
  const std::optional<double> position = MM.currentPosition();
  if (!position || end - kEndTolerance > *position) {
    MM.setEnabled(false);
    scheduleMonitor();
    return;
  }

  // The aya has ended: on to the next row, from the last row round to the first.
  rememberPage();
  Data1.moveNext();
  if (Data1.eof()) Data1.moveFirst();
  afterData1Move();
  QrnCursor.moveNext();
  if (QrnCursor.eof()) QrnCursor.moveFirst();
  file_name();
  get_pic();
  defaultlines();
  do_lines();
  Combo1->setText(Text3);
  if (platform::leadingNumber(Combo2->text()) == Combo2->listCount()) fill_aya();
  Combo2->setText(Label5);
  Combo4->setText(QrnCursor.Field(QStringLiteral("pic")).text());
  setPictureTop(Labtop);
  MM.setEnabled(false);
  if (SoundChanged) {
    MM.stop();
    setTimer1Enabled(false);
    MM.setFileName(RecitationFile);
    MM.setCurrentPosition(platform::leadingNumber(Text1));
    MM.play();
    setTimer1Enabled(true);
    SoundChanged = false;
  }
  if (onMonitorStep) onMonitorStep();
  scheduleMonitor();
}

void QuranReader::pauseOrResume() {
  using State = platform::RecitationPlayer::PlayState;
  if (MM.playState() == State::Closed) return;
  if (MM.playState() == State::Paused)
    MM.play();
  else
    MM.pause();
  setTimer1Enabled(!timer1Enabled_);
  scheduleMonitor();
}

}  // namespace zumirel
