// Sound effects: the multimedia device each screen has, driven by commands.
#pragma once

#include <QString>

#include <memory>

namespace zumirel::platform {

namespace sound {
class Stream;
}

class EffectDevice {
 public:
  EffectDevice();
  ~EffectDevice();
  EffectDevice(const EffectDevice&) = delete;
  EffectDevice& operator=(const EffectDevice&) = delete;

  // "close", "open" (the file named by setFileName) or "play", in any letter case; other
  // commands are ignored. A file that cannot be opened plays nothing and says nothing.
  void setCommand(const QString& command);
  void setFileName(const QString& fileName);
  QString fileName() const;

  // Of the open sound, in seconds; the length is 0 while unknown.
  double position() const;
  double length() const;
  // True once nothing more will be heard: the sound reached its end, failed, or nothing
  // is open. The end is the stream's own end, not the position reaching the length (an
  // MP3 reports no length until it has played a while).
  bool isFinished() const;

 private:
  std::unique_ptr<sound::Stream> stream_;
  QString fileName_;
};

// Plays `path` on `device` from its start and returns at once: closes, sets the file,
// opens, plays. A sound still playing on the device is cut off.
void playEffect(EffectDevice& device, const QString& path);

}  // namespace zumirel::platform
