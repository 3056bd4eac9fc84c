// A Flash player that plays nothing, for tests that look at the games window around it.
#pragma once

#include "platform/flash_player.h"

#include <QWidget>

namespace testing_support {

struct SilentFlashPlayer : zumirel::platform::FlashPlayer {
  explicit SilentFlashPlayer(QWidget* parent) : view(new QWidget(parent)) {}
  QWidget* widget() override { return view; }
  void setMovie(const QString& path) override { movie_ = path; }
  QString movie() const override { return movie_; }
  void play() override {}
  QStringList refusedRequests() const override { return {}; }
  QWidget* view;
  QString movie_;
};

}  // namespace testing_support
