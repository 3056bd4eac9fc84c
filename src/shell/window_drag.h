// Dragging a borderless window with any mouse button: from the press to the release, the
// window's stage follows the pointer, holding it at the place inside the window where the
// button went down. The intro and setup's window feed it their mouse events.
#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

namespace zumirel {

class WindowDrag {
 public:
  // `window`: the widget whose stage is dragged.
  explicit WindowDrag(QWidget* window) : window_(window) {}

  // A button went down (a double click counts as a press): the drag starts.
  void press(const QMouseEvent& event);
  // The pointer moved: while dragging, the stage follows it.
  void move(const QMouseEvent& event);
  // A button came up: the drag ends.
  void release() { dragging_ = false; }

  bool isDragging() const { return dragging_; }

 private:
  QWidget* window_;
  bool dragging_ = false;
  // The pointer's place inside the stage (window pixels) when the button went down.
  QPoint grab_;
};

}  // namespace zumirel
