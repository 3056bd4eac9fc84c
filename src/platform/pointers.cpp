#include "platform/pointers.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zumirel::platform {

namespace {

// A hand with the index finger pointing up, its fingertip at (tipX, 0), drawn into a
// 32 x 32 picture with an outline colour, a fill and a cuff colour.
QPixmap drawHand(int tipX, QColor outline, QColor fill, QColor cuff, bool smooth) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, smooth);
  const qreal x = tipX - 2.5;
  QPainterPath hand;
  // index finger
  hand.addRoundedRect(QRectF(x, 0.5, 5, 15), 2.5, 2.5);
  // the other three fingers, folded
  hand.addRoundedRect(QRectF(x + 4.5, 9, 4.5, 9), 2, 2);
  hand.addRoundedRect(QRectF(x + 8.5, 10, 4.5, 9), 2, 2);
  hand.addRoundedRect(QRectF(x + 12.5, 11.5, 4, 8), 2, 2);
  // palm and thumb
  hand.addRoundedRect(QRectF(x - 1, 12, 17.5, 13), 4, 4);
  hand.addRoundedRect(QRectF(x - 5.5, 13.5, 7, 4.5), 2, 2);
  hand = hand.simplified();
  p.setPen(QPen(outline, 1.2));
  p.setBrush(fill);
  p.drawPath(hand);
  // knuckle lines
  p.setPen(QPen(outline, 1));
  p.drawLine(QPointF(x + 9, 13), QPointF(x + 9, 17));
  p.drawLine(QPointF(x + 13, 14), QPointF(x + 13, 18));
  // cuff
  p.setPen(QPen(outline, 1.2));
  p.setBrush(cuff);
  p.drawRect(QRectF(x + 0.5, 25, 15, 6));
  return pm;
}

}  // namespace

QCursor hoverHandPointer() {
  static const QCursor cursor(drawHand(3, Qt::black, Qt::white, Qt::white, false), 3, 0);
  return cursor;
}

QCursor lessonHandPointer() {
  static const QCursor cursor(drawHand(12, QColor(0, 0, 0), Qt::white, QColor(0, 0, 255), true), 12, 1);
  return cursor;
}

QCursor pageHandPointer() {
  static const QCursor cursor(drawHand(12, QColor(0, 0, 128), QColor(255, 248, 235), QColor(0, 64, 255), true), 12, 1);
  return cursor;
}

}  // namespace zumirel::platform
