/*
 * Keeps the pointer's offset from the stage's corner at the press and, during the drag, places the
 * stage at the pointer minus that offset.
 */
#include "shell/window_drag.h"

#include "platform/stage.h"

#include <QMouseEvent>

namespace zumirel {

void WindowDrag::press(const QMouseEvent& event) {
  dragging_ = true;
  if (platform::Stage* stage = platform::stageOf(window_)) grab_ = event.globalPosition().toPoint() - stage->pos();
}

void WindowDrag::move(const QMouseEvent& event) {
  if (!dragging_) return;
  if (platform::Stage* stage = platform::stageOf(window_)) stage->move(event.globalPosition().toPoint() - grab_);
}

}  // namespace zumirel
