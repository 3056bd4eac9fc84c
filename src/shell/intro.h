// The intro: a small splash window shown at start for 1100 ms or until a click, then the
// main menu. Its borderless window can be dragged with any mouse button.
#pragma once

#include "shell/screen.h"
#include "shell/window_drag.h"

#include <QTimer>

namespace zumirel {

// The group of pictures the main menu's skin is decoded ahead in while the intro shows.
inline QString mainMenuSkinAhead() { return QStringLiteral("main menu skin"); }

class Intro : public Screen {
  Q_OBJECT
 public:
  Intro(Shell& shell, const Folders& folders);

  // Runs out 1100 ms after the intro opened: the intro leaves by itself.
  QTimer leaveTimer;

  // Leaves the intro for the main menu; only the first call acts.
  void openMainMenu();
  bool hasLeft() const { return left_; }

 protected:
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  WindowDrag drag_{this};
  // The button of the press a release may end as a click.
  Qt::MouseButton pressedButton_ = Qt::NoButton;
  bool left_ = false;
};

}  // namespace zumirel
