// The controls the screens are built from: image controls, rectangle outlines, labels
// and control arrays grown at run time. All positions are design pixels.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <vector>

namespace zumirel::platform {

// A picture control. Stretched, it draws its picture scaled to its size; not stretched,
// it takes the size of each picture put into it. With no picture it draws nothing.
// Press and release of the left or the right button over the control is a click; a
// fast second press counts as a press again (children click quickly).
class ImageControl : public QWidget {
  Q_OBJECT
 public:
  explicit ImageControl(QWidget* parent = nullptr);

  void setStretch(bool stretch);
  bool stretch() const { return stretch_; }
  void setSingleBorder(bool border);
  bool singleBorder() const { return border_; }
  void setBackColor(const QColor& color);  // invalid colour: transparent

  void setPicture(const QPixmap& picture);
  void clearPicture() { setPicture(QPixmap()); }
  const QPixmap& picture() const { return picture_; }
  bool hasPicture() const { return !picture_.isNull(); }

  // Takes over the settings of `other` (for copies in a control array): stretch,
  // border, colour, pointer, picture, size; the copy starts hidden.
  void copySettingsFrom(const ImageControl& other);

 signals:
  void mouseDown(Qt::MouseButton button, QPoint pos);
  void mouseMoved(Qt::MouseButtons buttons, QPoint pos);
  void mouseUp(Qt::MouseButton button, QPoint pos);
  void clicked(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QPixmap picture_;
  QColor back_;
  bool stretch_ = false;
  bool border_ = false;
  Qt::MouseButton pressed_ = Qt::NoButton;
};

// A rectangle outline of a colour and a border width, drawn inside its bounds; it lets
// every mouse event through to what lies below.
class OutlineShape : public QWidget {
 public:
  OutlineShape(QColor color, int borderWidth, QWidget* parent = nullptr);
  void setColor(const QColor& color);
  QColor color() const { return color_; }
  int borderWidth() const { return width_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor color_;
  int width_;
};

// A text label on a transparent background that lets mouse events through.
QLabel* makeLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& color,
                  Qt::Alignment alignment = Qt::AlignCenter);

// Makes the label's font smaller, when needed, until its text fits its width on one line,
// down to `oneLineFloor` pixels; a text that needs a smaller font is wrapped at its spaces
// onto as many lines as the label's height holds, in the largest font that fits, down to
// `wrappedFloor` pixels (where a text too long even for that stays, its end cut).
void fitFontToWidth(QLabel* label, int oneLineFloor = 8, int wrappedFloor = 8);

// An indexed collection of controls. Member 0 is made with the screen; further members
// are copies made at run time. `wire` runs for every member when it joins, so the
// screen can connect its events with the member's index.
template <class T>
class ControlArray {
 public:
  using Wire = std::function<void(T*, int)>;
  using Copy = std::function<T*(const T&)>;

  ControlArray(T* first, Copy copy, Wire wire = {}) : copy_(std::move(copy)), wire_(std::move(wire)) {
    members_.push_back(first);
    if (wire_) wire_(first, 0);
  }

  T* operator[](int index) const { return exists(index) ? members_[size_t(index)] : nullptr; }
  bool exists(int index) const {
    return index >= 0 && size_t(index) < members_.size() && members_[size_t(index)] != nullptr;
  }
  int upperBound() const { return int(members_.size()) - 1; }

  // Creates member `index` as a copy of member 0 (hidden); an existing member is kept.
  T* load(int index) {
    if (index < 0) return nullptr;
    if (exists(index)) return members_[size_t(index)];
    if (size_t(index) >= members_.size()) members_.resize(size_t(index) + 1, nullptr);
    T* made = copy_(*members_[0]);
    made->hide();
    members_[size_t(index)] = made;
    if (wire_) wire_(made, index);
    return made;
  }

 private:
  std::vector<T*> members_;
  Copy copy_;
  Wire wire_;
};

// The usual copy of an image control: a sibling with the same settings.
ImageControl* copyImageControl(const ImageControl& proto);

}  // namespace zumirel::platform
