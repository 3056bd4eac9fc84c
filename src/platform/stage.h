// The stage: the window that shows one design-size screen (laid out in design pixels),
// scaled uniformly to the largest size that fits and centred on black. Input reaches the
// screen in design pixels.
#pragma once

#include <QApplication>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <functional>
#include <optional>

class QGraphicsProxyWidget;

namespace zumirel::platform {

class Stage : public QGraphicsView {
  Q_OBJECT
 public:
  enum class Mode {
    FullScreen,  // fills the monitor; kept full screen whenever it is not minimized
    Window,      // a borderless window of the screen's size times the monitor's scale
    Dialog,      // the same with a title bar and a close box only
  };

  // Takes ownership of `screen`, whose size is its design size.
  Stage(QWidget* screen, Mode mode);
  ~Stage() override;

  QWidget* screen() const { return screen_; }
  Mode mode() const { return mode_; }
  double scale() const { return scale_; }

  // Shows the stage in its mode: full screen (whatever state it was left in: normal, in
  // front and active), or with its top-left corner at `at` (global pixels), centred on the
  // monitor when none is given. A borderless window (the Window mode) is not shown in the
  // task bar. Message boxes and modal windows that still wait for an answer stay in front
  // of a stage presented after them.
  void present(std::optional<QPoint> at = std::nullopt);

  // Makes the stage's window on the window system now, hidden, where its presenting would
  // make it (covering the monitor, for a full screen): a stage made ahead of its showing
  // is then presented without that wait.
  void makeWindowAhead();

  // The scale that fits a design size into the available area of the primary monitor.
  // (Defined here, so that the picture loader can use it without the stage's code.)
  static double monitorScale(QSize designSize = QSize(800, 600)) {
    const QScreen* monitor = QGuiApplication::primaryScreen();
    if (!monitor || designSize.isEmpty()) return 1.0;
    const QSize avail = monitor->size();
    const double s = std::min(double(avail.width()) / designSize.width(), double(avail.height()) / designSize.height());
    return s > 0 ? s : 1.0;
  }

  // Called when the window system asks the stage to close (not when the program closes
  // it); the handler decides. Without a handler the stage closes.
  std::function<void()> onCloseRequest;

  // Shows the stage modal over every other window and returns when it has closed.
  void runModal(std::optional<QPoint> at = std::nullopt);

 signals:
  void closed();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void changeEvent(QEvent*) override;
  bool viewportEvent(QEvent*) override;
  void closeEvent(QCloseEvent*) override;

 private:
  friend void closeStage(Stage* stage);
  void fit();
  void keepWaitingWindowsInFront();

  QPointer<QWidget> screen_;
  QGraphicsProxyWidget* proxy_ = nullptr;
  Mode mode_;
  double scale_ = 1.0;
  bool closingByProgram_ = false;
  const uchar* picturesMemoryBroughtIn_ = nullptr;  // the window picture's memory last brought in
};

// Closes and destroys a stage from the program's side (no close request is raised).
void closeStage(Stage* stage);

// The visible stage presented last (the one the child looks at), or null. Inline, over a
// property each stage carries, so that the message boxes need nothing else of the stage.
inline constexpr char kPresentedProperty[] = "zumirelPresented";
inline QWidget* frontStage() {
  QWidget* front = nullptr;
  qint64 newest = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const qint64 presented = w->property(kPresentedProperty).toLongLong();
    if (w->isVisible() && presented > newest) {
      newest = presented;
      front = w;
    }
  }
  return front;
}

// The stage that shows `screen`, or null.
Stage* stageOf(const QWidget* screen);

}  // namespace zumirel::platform
