// Mouse events as a person makes them: a press, moves with the button held, a release.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace mouse {

inline void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, {});
  QApplication::sendEvent(w, &e);
}
inline void press(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::MouseButtons held = Qt::LeftButton) {
  send(w, QEvent::MouseButtonPress, at, b, held);
}
inline void move(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
  send(w, QEvent::MouseMove, at, Qt::NoButton, held);
}
inline void release(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
  send(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
}
// Drags the pointer by `by` from `grab` inside `w`. The widget holds the mouse for the
// whole drag, so every position is given in its own coordinates, as it stands at that
// moment (it may itself move under the pointer).
inline void drag(QWidget* w, QPoint by, QPoint grab = QPoint(5, 5)) {
  const QPoint start = w->pos();
  press(w, grab);
  for (QPoint step : {by / 2, by}) move(w, grab + step - (w->pos() - start));
  release(w, grab + by - (w->pos() - start));
}

}  // namespace mouse
