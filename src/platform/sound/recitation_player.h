// The recitation player of the Quran reader: one file at a time, exact positions in
// seconds, play, pause and stop.
#pragma once

#include "platform/sound/sound_trouble.h"

#include <QString>

#include <memory>
#include <optional>

namespace zumirel::platform {

namespace sound {
class Stream;
}

class RecitationPlayer {
 public:
  enum class PlayState { Closed, Stopped, Playing, Paused };

  RecitationPlayer();
  ~RecitationPlayer();
  RecitationPlayer(const RecitationPlayer&) = delete;
  RecitationPlayer& operator=(const RecitationPlayer&) = delete;

  // Opens the file, stopped at its start (it does not start playing). An empty name closes.
  // A missing or broken file leaves the player silent, with no message: trouble() says
  // why. Each call opens the file afresh, even under the same name.
  void setFileName(const QString& path);
  QString fileName() const;

  // Seconds from the start of the file, with fractions; nothing when no file is open or
  // it could not be played.
  std::optional<double> currentPosition() const;
  // The file's length in seconds, as GStreamer tells it; 0 while unknown.
  double length() const;
  // Exact: what is heard next starts at `seconds`, playing or not.
  void setCurrentPosition(double seconds);

  // Closed until a file is given. After the end of the file (or an error) it is Stopped.
  PlayState playState() const;
  // Plays on from the current position; from the start after the end was reached.
  void play();
  void pause();
  // Pauses and goes back to the start.
  void stop();
  // True once the file has played to its end (until the next seek, play or file).
  bool endOfStream() const;

  // Why the file given is not heard (None while it plays or could play). A file that
  // cannot be opened is known at once, a damaged one or a missing decoder once GStreamer
  // has tried it.
  SoundTrouble trouble() const;
  // With SoundTrouble::NoDecoder, the missing plugin as GStreamer describes it
  // ("MPEG-1 Layer 3 (MP3) decoder").
  QString missingPlugin() const;

  // The next file, made ready while the current one plays: `path` is opened in a second
  // pipeline and paused at `seconds`, so that playPrepared can start it at once at the
  // current file's end. A file already prepared at that place is kept.
  void prepareNext(const QString& path, double seconds);
  // Makes the file prepared under `path` the current one and plays it from where it was
  // prepared; the current file is let go. False, and nothing changed, when no file is
  // prepared under that name or it cannot be played.
  bool playPrepared(const QString& path);
  // Lets go of the prepared file (stop and setFileName do as well).
  void dropPrepared();
  QString preparedFileName() const { return nextName_; }

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }

 private:
  std::unique_ptr<sound::Stream> stream_;
  std::unique_ptr<sound::Stream> next_;  // the prepared file's, or a closed one to reuse
  QString nextName_;
  double nextStart_ = 0;
  QString fileName_;
  PlayState state_ = PlayState::Closed;
  bool enabled_ = true;
};

}  // namespace zumirel::platform
