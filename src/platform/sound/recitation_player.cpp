/*
 * Drives the current file's stream and keeps a second one in reserve, so that the next file can be
 * opened and positioned early and then started by swapping the two. The player records its own
 * state and checks it against the stream when asked, because a file can end without any call here.
 * An empty prepared name means that the reserve holds nothing to play.
 */
#include "platform/sound/recitation_player.h"

#include "platform/sound/stream.h"

namespace zumirel::platform {

RecitationPlayer::RecitationPlayer() : stream_(std::make_unique<sound::Stream>()) {}
RecitationPlayer::~RecitationPlayer() = default;

void RecitationPlayer::setFileName(const QString& path) {
  dropPrepared();
  fileName_ = path;
  if (path.isEmpty()) {
    stream_->close();
    state_ = PlayState::Closed;
    return;
  }
  stream_->open(path);
  state_ = PlayState::Stopped;
}

QString RecitationPlayer::fileName() const { return fileName_; }

std::optional<double> RecitationPlayer::currentPosition() const { return stream_->position(); }

double RecitationPlayer::length() const { return stream_->length(); }

void RecitationPlayer::setCurrentPosition(double seconds) { stream_->seek(seconds); }

RecitationPlayer::PlayState RecitationPlayer::playState() const {
  // GStreamer has no stopped state: the player keeps its own, and a file that ended or
  // failed while playing counts as stopped.
  if (state_ == PlayState::Playing && stream_->finished()) return PlayState::Stopped;
  return state_;
}

void RecitationPlayer::play() {
  if (state_ == PlayState::Closed) return;
  // Playing on from the end would give nothing to hear, so an ended file is first sent back to its
  // start.
  if (stream_->ended()) stream_->seek(0);
  stream_->play();
  state_ = PlayState::Playing;
}

void RecitationPlayer::pause() {
  // Asks playState() rather than state_, so a file that has already ended stays Stopped instead of
  // turning Paused.
  if (playState() != PlayState::Playing) return;
  stream_->pause();
  state_ = PlayState::Paused;
}

void RecitationPlayer::stop() {
  dropPrepared();
  if (state_ == PlayState::Closed) return;
  stream_->pause();
  stream_->seek(0);
  state_ = PlayState::Stopped;
}

void RecitationPlayer::prepareNext(const QString& path, double seconds) {
  if (path.isEmpty()) return dropPrepared();
  // Repeated calls with the same file and place cost nothing, while a changed start or a failed
  // stream opens the file again.
  if (next_ && nextName_ == path && nextStart_ == seconds && next_->isOpen() && !next_->failed()) return;
  if (!next_) next_ = std::make_unique<sound::Stream>();
  nextName_ = path;
  nextStart_ = seconds;
  // Opened and prerolled now, while the current file plays on its own threads.
  if (next_->open(path)) next_->seek(seconds);
}

bool RecitationPlayer::playPrepared(const QString& path) {
  // All checks come before the first change, so a refusal leaves the current file and its state as
  // they were.
  if (!next_ || nextName_ != path || !next_->isOpen() || next_->failed() || next_->trouble() != SoundTrouble::None)
    return false;
  std::swap(stream_, next_);
  next_->close();  // the file that ended; its pipeline stays for the next one prepared
  nextName_.clear();
  fileName_ = path;
  stream_->play();
  state_ = PlayState::Playing;
  return true;
}

void RecitationPlayer::dropPrepared() {
  // The stream object itself is kept for reuse by the next prepareNext.
  if (next_ && !nextName_.isEmpty()) next_->close();
  nextName_.clear();
}

bool RecitationPlayer::endOfStream() const { return stream_->ended(); }

SoundTrouble RecitationPlayer::trouble() const { return stream_->trouble(); }

QString RecitationPlayer::missingPlugin() const { return stream_->missingPlugin(); }

}  // namespace zumirel::platform
