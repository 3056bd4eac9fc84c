/*
 * Draws the picture and outline controls and prepares text labels for the screens. The setters
 * store a value and ask for a repaint, and the paint handlers draw from the stored values alone.
 * An image control turns Qt mouse events into signals, sharing the pressed button between press
 * and release so that it can recognise a click. Labels are built by one function and can then have
 * their font fitted to their size by another.
 */
#include "platform/controls.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace zumirel::platform {

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt reports moves only while a button is held.
  setMouseTracking(true);
  setAttribute(Qt::WA_NoMousePropagation);
}

void ImageControl::setStretch(bool stretch) {
  stretch_ = stretch;
  update();
}

void ImageControl::setSingleBorder(bool border) {
  border_ = border;
  update();
}

void ImageControl::setBackColor(const QColor& color) {
  back_ = color;
  update();
}

void ImageControl::setPicture(const QPixmap& picture) {
  picture_ = picture;
  if (!stretch_ && !picture_.isNull()) {
    // The border takes one pixel on each side: a 100 by 80 picture makes a bordered control of 102
    // by 82. The size is worked out only here, so the border and stretch settings have to come
    // before the picture.
    const int frame = border_ ? 2 : 0;
    resize(picture_.deviceIndependentSize().toSize() + QSize(frame, frame));
  }
  update();
}

void ImageControl::copySettingsFrom(const ImageControl& other) {
  stretch_ = other.stretch_;
  border_ = other.border_;
  back_ = other.back_;
  // Assigned directly, since setPicture could resize the control; the size comes from `other`
  // below.
  picture_ = other.picture_;
  setCursor(other.cursor());
  resize(other.size());
  setEnabled(other.isEnabled());
  setLayoutDirection(other.layoutDirection());
  update();
}

void ImageControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect inner = rect();
  if (back_.isValid()) p.fillRect(inner, back_);
  if (border_) {
    p.setPen(Qt::black);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, so both are reduced
    // by one to keep the right and bottom edges visible.
    p.drawRect(inner.adjusted(0, 0, -1, -1));
    inner.adjust(1, 1, -1, -1);
  }
  if (picture_.isNull()) return;
  if (stretch_) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(inner, picture_);
  } else {
    p.drawPixmap(inner.topLeft(), picture_);
  }
}

void ImageControl::mousePressEvent(QMouseEvent* e) {
  pressed_ = e->button();
  emit mouseDown(e->button(), e->position().toPoint());
}

// Qt sends this in place of the second press; without it the second release would find no pressed
// button and raise no click.
void ImageControl::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void ImageControl::mouseMoveEvent(QMouseEvent* e) { emit mouseMoved(e->buttons(), e->position().toPoint()); }

void ImageControl::mouseReleaseEvent(QMouseEvent* e) {
  const Qt::MouseButton button = e->button();
  const bool over = rect().contains(e->position().toPoint());
  const bool wasPressed = pressed_ == button;
  if (wasPressed) pressed_ = Qt::NoButton;
  emit mouseUp(button, e->position().toPoint());
  if (wasPressed && over && (button == Qt::LeftButton || button == Qt::RightButton)) emit clicked(button);
}

ImageControl* copyImageControl(const ImageControl& proto) {
  auto* made = new ImageControl(proto.parentWidget());
  made->copySettingsFrom(proto);
  made->move(proto.pos());
  return made;
}

OutlineShape::OutlineShape(QColor color, int borderWidth, QWidget* parent)
    : QWidget(parent), color_(color), width_(borderWidth) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OutlineShape::setColor(const QColor& color) {
  color_ = color;
  update();
}

void OutlineShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  for (int i = 0; i < width_; ++i) {
    // Each ring lies one pixel further in. For a width of 5 the ring widths are 4, 2, 0, then -2,
    // which ends the loop however thick the border.
    const QRect ring = r.adjusted(i, i, -i - 1, -i - 1);
    if (ring.width() < 0 || ring.height() < 0) break;
    p.setPen(color_);
    p.drawRect(ring);
  }
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& color,
                  Qt::Alignment alignment) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  label->setAlignment(alignment);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setLayoutDirection(Qt::RightToLeft);
  return label;
}

void fitFontToWidth(QLabel* label, int oneLineFloor, int wrappedFloor) {
  QFont font = label->font();
  const int room = label->width() - 4;
  const QString text = label->text();
  label->setWordWrap(false);
  // This is -1 for a font sized in points, so the label's font must be sized in pixels.
  const int largest = font.pixelSize();
  const auto fitsOnOneLine = [&](int size) {
    font.setPixelSize(size);
    return QFontMetrics(font).horizontalAdvance(text) <= room;
  };
  int size = largest;
  while (size > oneLineFloor && !fitsOnOneLine(size)) --size;
  // The loop stops at the floor without measuring it, so that size is tested here.
  if (size > oneLineFloor || fitsOnOneLine(size)) {
    font.setPixelSize(size);
    label->setFont(font);
    return;
  }
  // Below the floor a line is hard to read: the text wraps onto more lines instead, as
  // large as the label's height lets them be.
  const auto fitsWrapped = [&](int size) {
    font.setPixelSize(size);
    // The height is practically unlimited, so the result tells how tall the wrapped text is; its
    // width can still exceed the room when a single word is too long.
    const QRect needed =
        QFontMetrics(font).boundingRect(QRect(0, 0, room, 1 << 20), int(label->alignment()) | Qt::TextWordWrap, text);
    return needed.width() <= room && needed.height() <= label->height();
  };
  size = largest;
  while (size > wrappedFloor && !fitsWrapped(size)) --size;
  font.setPixelSize(size);
  label->setFont(font);
  label->setWordWrap(true);
}

}  // namespace zumirel::platform
