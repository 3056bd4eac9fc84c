#include "shell/intro.h"

#include "platform/stage.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/skin.h"
#include "shell/splash.h"

#include <QMouseEvent>

namespace zumirel {

Intro::Intro(const Folders& folders) : Screen(folders, QSize(434, 240), Qt::black) {
  placeFirstHoverButton(QRect(140, 55, 54, 38));
  setBackground(splashPicture());
  Timer1.setInterval(1100);
  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, &Intro::leaveIntro);
  Timer1.start();
}

void Intro::leaveIntro() {
  if (left_) return;
  left_ = true;
  Timer1.stop();
  closeScreen(this);
  showScreen(new MainMenu(folders()));
}

void Intro::mousePressEvent(QMouseEvent* e) {
  Dragging = true;
  pressed_ = e->button();
  if (platform::Stage* stage = platform::stageOf(this)) {
    const QPoint inside = e->globalPosition().toPoint() - stage->pos();
    GrabX = inside.x();
    GrabY = inside.y();
  }
}

void Intro::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void Intro::mouseMoveEvent(QMouseEvent* e) {
  if (Dragging) {
    if (platform::Stage* stage = platform::stageOf(this)) {
      stage->move(e->globalPosition().toPoint() - QPoint(GrabX, GrabY));
    }
  }
  clearButtonHover(*this);
}

void Intro::mouseReleaseEvent(QMouseEvent* e) {
  Dragging = false;
  const bool click = pressed_ == e->button() &&
                     (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) &&
                     rect().contains(e->position().toPoint());
  pressed_ = Qt::NoButton;
  if (click) leaveIntro();
}

}  // namespace zumirel
