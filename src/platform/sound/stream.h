// One sound file in a playbin: the part the effect device and the recitation player share.
#pragma once

#include "platform/sound/pcm_copy.h"
#include "platform/sound/sound_trouble.h"

#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace zumirel::platform::sound {

class Stream {
 public:
  Stream() = default;
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Closes what is open, then opens `path` (letter-case aside), pausing at its start
  // without waiting. False, and nothing open, when there is no such file.
  bool open(const QString& path);
  // Stops and lets go of the file. The pipeline goes to NULL: after an error, READY would
  // leave it unable to play the next file.
  void close();
  void play();
  void pause();
  // Exact position: the sound heard starts at `seconds`.
  void seek(double seconds);

  // Seconds into the file; nothing when no file is open or it failed. Where GStreamer
  // has no answer (right after a seek, while changing state) the last good value or the
  // seek target stands.
  std::optional<double> position();
  // Seconds; 0 while unknown.
  double length();

  // Why nothing (more) is heard of the file last given to open: set by open, and by
  // GStreamer's errors while the file plays. None when nothing is wrong.
  SoundTrouble trouble() const;
  // With SoundTrouble::NoDecoder: what is missing, as GStreamer describes it ("MPEG-1 Layer 3
  // (MP3) decoder").
  QString missingPlugin() const;

  bool isOpen() const { return playbin_ != nullptr && open_; }
  bool ended() const { return ended_; }
  bool failed() const { return failed_; }
  // Nothing open, the end reached or an error: nothing more will be heard.
  bool finished() const { return !isOpen() || ended_ || failed_; }

 private:
  static GstBusSyncReply onMessage(GstBus* bus, GstMessage* message, gpointer stream);
  bool ensurePlaybin();
  void noteError(GstMessage* message);
  void setTrouble(SoundTrouble trouble, const QString& missingPlugin = {});
  void setState(GstState state);

  GstElement* playbin_ = nullptr;
  bool open_ = false;
  PlayableFile file_;
  double lastPosition_ = 0;
  double length_ = 0;
  // Set on the streaming threads by the bus, read here.
  std::atomic<bool> ended_{false};
  std::atomic<bool> failed_{false};
  QString path_;  // the file last given to open, as found
  mutable std::mutex troubleMutex_;
  SoundTrouble trouble_ = SoundTrouble::None;  // guarded by troubleMutex_, as are the two below
  QString missingPlugin_;
  bool pluginMissed_ = false;  // a missing-plugin message came before the error
};

}  // namespace zumirel::platform::sound
