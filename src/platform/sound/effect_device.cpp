/*
 * Turns text commands into calls on one stream that the device owns for its whole life. The file
 * name is only stored until an "open" command reads it.
 */
#include "platform/sound/effect_device.h"

#include "platform/sound/stream.h"

namespace zumirel::platform {

EffectDevice::EffectDevice() : stream_(std::make_unique<sound::Stream>()) {}
EffectDevice::~EffectDevice() = default;

void EffectDevice::setCommand(const QString& command) {
  const QString c = command.trimmed().toLower();
  if (c == QLatin1String("close")) stream_->close();
  if (c == QLatin1String("open")) stream_->open(fileName_);
  if (c == QLatin1String("play")) stream_->play();
}

void EffectDevice::setFileName(const QString& fileName) { fileName_ = fileName; }
QString EffectDevice::fileName() const { return fileName_; }
// A caller cannot tell "no position" from the very start, since both give 0.
double EffectDevice::position() const { return stream_->position().value_or(0); }
double EffectDevice::length() const { return stream_->length(); }
bool EffectDevice::isFinished() const { return stream_->finished(); }

void playEffect(EffectDevice& device, const QString& path) {
  device.setCommand(QStringLiteral("close"));
  device.setFileName(path);
  // The name must be set before this, as "open" takes whatever name is stored at that moment.
  device.setCommand(QStringLiteral("open"));
  device.setCommand(QStringLiteral("play"));
}

}  // namespace zumirel::platform
