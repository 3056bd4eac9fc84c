// The intro: a small splash window shown at start for 1100 ms or until a click, then the
// main menu. Its borderless window can be dragged with any mouse button.
#pragma once

#include "shell/screen.h"

#include <QTimer>

namespace zumirel {

class Intro : public Screen {
  Q_OBJECT
 public:
  explicit Intro(const Folders& folders);

  QTimer Timer1;

  // Leaves the intro for the main menu; only the first call acts.
  void leaveIntro();
  bool hasLeft() const { return left_; }

 protected:
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  bool Dragging = false;
  // Pointer position inside the window (window pixels) when the button went down.
  int GrabX = 0;
  int GrabY = 0;
  Qt::MouseButton pressed_ = Qt::NoButton;
  bool left_ = false;
};

}  // namespace zumirel
