// One sound file in a playbin: the part the effect device and the recitation player share.
#pragma once

#include "platform/sound/pcm_copy.h"

#include <QString>

#include <gst/gst.h>

#include <atomic>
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

  bool isOpen() const { return playbin_ != nullptr && open_; }
  bool ended() const { return ended_; }
  bool failed() const { return failed_; }
  // Nothing open, the end reached or an error: nothing more will be heard.
  bool finished() const { return !isOpen() || ended_ || failed_; }

 private:
  static GstBusSyncReply onMessage(GstBus* bus, GstMessage* message, gpointer stream);
  bool ensurePlaybin();
  void setState(GstState state);

  GstElement* playbin_ = nullptr;
  bool open_ = false;
  PlayableFile file_;
  double lastPosition_ = 0;
  double length_ = 0;
  // Set on the streaming threads by the bus, read here.
  std::atomic<bool> ended_{false};
  std::atomic<bool> failed_{false};
};

}  // namespace zumirel::platform::sound
