#include "shell/intro.h"

#include "platform/stage.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/skin.h"
#include "shell/splash.h"

#include <QMouseEvent>

namespace zumirel {

frm_intro::frm_intro() : Screen(QSize(434, 240), Qt::black) {
  placeFirstHoverButton(QRect(140, 55, 54, 38));
  setBackground(SplashPicture());
  Timer1.setInterval(1100);
  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, &frm_intro::LeaveIntro);
  Timer1.start();
}

void frm_intro::LeaveIntro() {
  if (left_) return;
  left_ = true;
  Timer1.stop();
  CloseScreen(this);
  ShowScreen(new frm_main());
}

void frm_intro::mousePressEvent(QMouseEvent* e) {
  Dragging = true;
  pressed_ = e->button();
  if (platform::Stage* stage = platform::StageOf(this)) {
    const QPoint inside = e->globalPosition().toPoint() - stage->pos();
    GrabX = inside.x();
    GrabY = inside.y();
  }
}

void frm_intro::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void frm_intro::mouseMoveEvent(QMouseEvent* e) {
  if (Dragging) {
    if (platform::Stage* stage = platform::StageOf(this)) {
      stage->move(e->globalPosition().toPoint() - QPoint(GrabX, GrabY));
    }
  }
  ClearButtonHover(*this);
}

void frm_intro::mouseReleaseEvent(QMouseEvent* e) {
  Dragging = false;
  const bool click = pressed_ == e->button() &&
                     (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) &&
                     rect().contains(e->position().toPoint());
  pressed_ = Qt::NoButton;
  if (click) LeaveIntro();
}

}  // namespace zumirel
