// The recitation following the ayas, without the screen: it plays the current aya's
// stretch of its sound file, watches for the aya's end, then moves the reader's model on
// to the next aya (from the last round to the first) and keeps the player on it: the same
// file plays on, another file starts at once when it was made ready while the aya before
// played. It tells once per visit what keeps a file from being heard. The screen draws
// what it says (page, markers, selectors) and gives it the player and the clock.
#pragma once

#include "platform/sound/sound_trouble.h"
#include "reader/reader_model.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <set>

namespace zumirel::reader {

// The player the recitation works: one file at a time, positions in seconds (as
// platform::RecitationPlayer has them).
class RecitationPlayback {
 public:
  enum class PlayState { Closed, Stopped, Playing, Paused };

  virtual ~RecitationPlayback() = default;
  // Opens the file (afresh, even under the same name), stopped at its start.
  virtual void setFileName(const QString& path) = 0;
  virtual QString fileName() const = 0;
  // Nothing when no file is open or it cannot be played.
  virtual std::optional<double> currentPosition() const = 0;
  // 0 while unknown.
  virtual double length() const = 0;
  virtual void setCurrentPosition(double seconds) = 0;
  virtual PlayState playState() const = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  // Pauses, goes back to the start and lets go of the prepared file.
  virtual void stop() = 0;
  // The file has played to its end.
  virtual bool endOfStream() const = 0;
  virtual platform::SoundTrouble trouble() const = 0;
  virtual QString missingPlugin() const = 0;
  // The next file, opened and paused at `seconds` while the current one plays.
  virtual void prepareNext(const QString& path, double seconds) = 0;
  // The file prepared under `path` becomes the current one and plays; false (nothing
  // changed) when it is not the one prepared or cannot be played.
  virtual bool playPrepared(const QString& path) = 0;
  virtual QString preparedFileName() const = 0;
  // The player's own controls take no clicks once the recitation follows it.
  virtual void setEnabled(bool enabled) = 0;
};

// When the recitation looks at the player next.
class RecitationClock {
 public:
  virtual ~RecitationClock() = default;
  // The next look in `ms` milliseconds (0: as soon as events allow), in place of the one
  // asked for before.
  virtual void wakeIn(int ms) = 0;
  virtual void cancel() = 0;
  // A look is due.
  virtual bool isWaking() const = 0;
};

// The clock of the event loop: `wake` runs from a single-shot timer.
class TimerClock : public RecitationClock {
 public:
  explicit TimerClock(std::function<void()> wake);
  void wakeIn(int ms) override { timer_.start(ms); }
  void cancel() override { timer_.stop(); }
  bool isWaking() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

// What keeps a recitation file from being heard.
struct RecitationProblem {
  enum class Kind {
    CannotOpen,  // missing or unreadable
    CannotPlay,  // damaged
    NoDecoder,   // GStreamer lacks the plugin `missingPlugin`
    CutShort,    // the file ended at `endsAt`, before the aya's end `ayaEnd`
  };
  Kind kind = Kind::CannotOpen;
  QString file;
  QString missingPlugin;
  double endsAt = 0;
  double ayaEnd = 0;
};

class RecitationFollower : public QObject {
  Q_OBJECT
 public:
  // The end of an aya is taken this early, which covers the time between two looks.
  static constexpr double kEndTolerance = 0.02;
  // Far from the aya's end the follower sleeps until this long before it (at most the
  // longest sleep); near it, and while a file has just ended, it looks every fine poll.
  static constexpr int kFinePollMs = 5;
  static constexpr int kLongestSleepMs = 250;
  static constexpr double kWakeBefore = 0.03;

  // `dataFolder` ends in "/": the content's sound files lie in its "sNd/".
  RecitationFollower(ReaderModel& model, RecitationPlayback& player, RecitationClock& clock, QString dataFolder);

  // The file of a sound file name of the database (or of the user's voice); "" when the
  // name points outside the sound folder.
  QString soundPath(const QString& soundName) const;
  // The current aya's file, as the next recite takes it.
  void takeRecitationFile();
  const QString& recitationFile() const { return recitationFile_; }

  // Plays the current aya from its start and follows the ayas from there.
  void recite();
  void stop();
  // Nothing before a file was given; otherwise pauses or plays on, and the following
  // switches (on after a stop, too).
  void pauseOrResume();
  // The clock's look: moves on when the aya has ended, else asks for the next look.
  void checkAyaEnd();
  bool isWatching() const { return watching_; }

 signals:
  // The following moved the model on to the next aya, in this order: onto another page
  // (pageTurned, only then), then the aya itself (ayaChanged): the screen draws them,
  // and may stop the recitation or undo the move meanwhile. Then the player is on the
  // new aya (ayaFollowed).
  void pageTurned();
  void ayaChanged();
  void ayaFollowed();
  // Said once per visit for each file (for each missing plugin).
  void problem(const zumirel::reader::RecitationProblem& problem);

 private:
  void watch(bool on);
  void scheduleNextLook();
  // True (and said once) when nothing more will be heard of this aya.
  bool stopsShort();
  bool cutShort();
  void tellOnce(const QString& key, const RecitationProblem& problem);
  // An aya that ends where its file ends waits for the file's end.
  bool waitsForFileEnd() const;
  void followNextAya();
  void switchFile();
  // Makes the next aya's sound file ready in the player when it is another file.
  void prepareNextFile();

  ReaderModel& model_;
  RecitationPlayback& player_;
  RecitationClock& clock_;
  QString dataFolder_;
  QString recitationFile_;
  bool watching_ = false;
  std::set<QString> told_;  // what the recitation has said this visit
};

}  // namespace zumirel::reader
