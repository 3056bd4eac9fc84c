#include "platform/stage.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace zumirel::platform {

namespace {

// Marks the stage as the one presented last (see frontStage).
void notePresented(Stage* stage) {
  static qint64 presentations = 0;
  stage->setProperty(kPresentedProperty, ++presentations);
}

// The X11 connection, when the program runs on X11.
xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The atoms of `names`, asked for together: one round trip to the X server for them all.
template <size_t N>
std::array<xcb_atom_t, N> x11Atoms(xcb_connection_t* c, const char* const (&names)[N]) {
  std::array<xcb_intern_atom_cookie_t, N> asked;
  for (size_t i = 0; i < N; ++i) asked[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(names[i])), names[i]);
  std::array<xcb_atom_t, N> atoms;
  for (size_t i = 0; i < N; ++i) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, asked[i], nullptr);
    atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
  }
  return atoms;
}

// On X11: asks the task bar and the pager to leave the window out. Set before the window is
// mapped (a window manager takes the states away when the window is hidden); Qt keeps the
// states it finds there when it adds its own.
void keepOutOfTaskbar(QWidget* window) {
  xcb_connection_t* c = x11Connection();
  if (!c || window->isVisible()) return;
  const auto atoms = x11Atoms(c, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE"});
  const xcb_atom_t states[] = {atoms[0], atoms[1]};
  xcb_change_property(c, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()), atoms[2], XCB_ATOM_ATOM, 32, 2, states);
  xcb_flush(c);
}

// On X11: a window minimized by the program keeps "start iconic" in its hints after the
// window manager restored it, and a window manager then maps it minimized the next time it
// is shown (after it was hidden). Before it is shown again: start normal.
void startNormalWhenShown(QWidget* window) {
  xcb_connection_t* c = x11Connection();
  if (!c || window->isVisible() || !window->testAttribute(Qt::WA_WState_Created)) return;
  const auto w = xcb_window_t(window->winId());
  constexpr uint32_t kStateHint = 1u << 1, kNormalState = 1;
  constexpr int kHintWords = 9;  // flags, input, initial state, icon pixmap, window, x, y, mask, group
  uint32_t hints[kHintWords] = {};
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintWords), nullptr);
  if (reply && reply->format == 32) {
    const int words = std::min(kHintWords, xcb_get_property_value_length(reply) / 4);
    std::memcpy(hints, xcb_get_property_value(reply), size_t(words) * 4);
  }
  std::free(reply);
  hints[0] |= kStateHint;
  hints[2] = kNormalState;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, kHintWords, hints);
  xcb_flush(c);
}

// The windows that wait for an answer (message boxes, modal stages), the one that takes
// input last.
std::vector<QWidget*> waitingWindows(const QWidget* except) {
  std::vector<QWidget*> waiting;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != except && w->isVisible() && w->isModal()) waiting.push_back(w);
  QWidget* active = QApplication::activeModalWidget();
  std::stable_partition(waiting.begin(), waiting.end(), [active](QWidget* w) { return w != active; });
  return waiting;
}

// The window's picture (shared with the X server) is fresh memory each time it is made anew,
// for a new window size: the first paint of a window as large as the monitor would bring
// it in page by page, a page fault each. A few threads bring it in side by side first,
// reading it only. Returns the picture's memory.
const uchar* bringInWindowPicture(QWidget* window, const uchar* broughtIn) {
  QBackingStore* store = window->backingStore();
  const auto* picture = store ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
  if (!picture || picture->constBits() == broughtIn) return broughtIn;
  const uchar* bits = picture->constBits();
  const qsizetype bytes = picture->sizeInBytes();
  constexpr qsizetype kPage = 4096, kWorthThreads = qsizetype(2) << 20, kThreads = 4;
  if (bytes < kWorthThreads) return bits;
  std::vector<std::thread> readers;
  const qsizetype share = (bytes / kThreads + kPage - 1) / kPage * kPage;
  for (qsizetype from = 0; from < bytes; from += share)
    readers.emplace_back([bits, from, to = std::min(bytes, from + share)] {
      for (qsizetype at = from; at < to; at += kPage) (void)*static_cast<const volatile uchar*>(bits + at);
    });
  for (std::thread& reader : readers) reader.join();
  return bits;
}

}  // namespace

Stage::Stage(QWidget* screen, Mode mode) : screen_(screen), mode_(mode) {
  if (mode == Mode::Dialog) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  } else if (mode == Mode::Window) {
    // A small window that belongs to the program's full screens: not a task of its own.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  } else {
    setWindowFlag(Qt::FramelessWindowHint);
  }
  setWindowTitle(screen->windowTitle());
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setBackgroundBrush(Qt::black);
  setRenderHint(QPainter::SmoothPixmapTransform);
  setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
  setAlignment(Qt::AlignCenter);
  setMouseTracking(true);
  // The view paints its whole area (black, then the screen): the viewport's own fill first
  // would be painted over at once.
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  auto* scene = new QGraphicsScene(this);
  scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(screen->size())));
  proxy_ = scene->addWidget(screen);
  // The screen is painted straight onto the scaled view every time, never through a
  // cache of its design size: pictures of a device pixel ratio are drawn from their own
  // pixels and text at the device's resolution.
  proxy_->setCacheMode(QGraphicsItem::NoCache);
  setCacheMode(QGraphicsView::CacheNone);
  setScene(scene);
  setProperty("zumirelStage", true);
  screen->setProperty("zumirelStageOf", QVariant::fromValue<QObject*>(this));
  if (mode_ != Mode::FullScreen) {
    scale_ = monitorScale();  // the scale of the full screens, so every window matches
    setFixedSize((QSizeF(screen->size()) * scale_).toSize());
  }
}

Stage::~Stage() = default;

void Stage::present(std::optional<QPoint> at) {
  notePresented(this);
  // A window made for this showing (by the task bar's hint) needs no care of a state left
  // behind: that care goes first.
  startNormalWhenShown(this);
  if (mode_ == Mode::Window) keepOutOfTaskbar(this);
  if (mode_ == Mode::FullScreen) {
    // Without a window manager the full-screen request is not honoured: cover the
    // monitor ourselves as well.
    if (const QScreen* monitor = QGuiApplication::primaryScreen()) setGeometry(monitor->geometry());
    // Whatever state it was left in (minimized, restored by the window manager, hidden):
    // full screen, in front and taking input.
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
    showFullScreen();
    raise();
    activateWindow();
  } else if (at) {
    move(*at);
    show();
  } else {
    if (const QScreen* monitor = QGuiApplication::primaryScreen()) {
      const QRect area = monitor->geometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
  }
  fit();
  if (!isModal()) keepWaitingWindowsInFront();
}

void Stage::makeWindowAhead() {
  if (isVisible() || testAttribute(Qt::WA_WState_Created)) return;
  if (mode_ == Mode::FullScreen) {
    if (const QScreen* monitor = QGuiApplication::primaryScreen()) setGeometry(monitor->geometry());
  }
  create();
}

void Stage::keepWaitingWindowsInFront() {
  // A message box or a modal window shown before this stage still waits for the child:
  // it stays over the stage (a window manager keeps a transient window over its parent;
  // without one, only raising it does).
  const std::vector<QWidget*> waiting = waitingWindows(this);
  for (QWidget* w : waiting) {
    if (QWindow* handle = w->windowHandle(); handle && handle != windowHandle() && !handle->transientParent())
      handle->setTransientParent(windowHandle());
    w->raise();
  }
  if (!waiting.empty()) waiting.back()->activateWindow();
}

void Stage::fit() {
  if (!screen_) return;
  const QSize design = screen_->size();
  const QSize area = viewport()->size();
  if (design.isEmpty() || area.isEmpty()) return;
  scale_ = std::min(double(area.width()) / design.width(), double(area.height()) / design.height());
  setTransform(QTransform::fromScale(scale_, scale_));
  centerOn(QRectF(QPointF(0, 0), QSizeF(design)).center());
}

void Stage::resizeEvent(QResizeEvent* e) {
  QGraphicsView::resizeEvent(e);
  fit();
}

bool Stage::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::Paint) picturesMemoryBroughtIn_ = bringInWindowPicture(this, picturesMemoryBroughtIn_);
  return QGraphicsView::viewportEvent(e);
}

void Stage::changeEvent(QEvent* e) {
  QGraphicsView::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange && mode_ == Mode::FullScreen) {
    const Qt::WindowStates state = windowState();
    if (!(state & Qt::WindowMinimized) && !(state & Qt::WindowFullScreen) && isVisible()) {
      showFullScreen();
    }
  }
}

void Stage::closeEvent(QCloseEvent* e) {
  if (closingByProgram_ || !onCloseRequest) {
    e->accept();
    emit closed();
    return;
  }
  e->ignore();
  onCloseRequest();
}

void Stage::runModal(std::optional<QPoint> at) {
  setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  connect(this, &Stage::closed, &loop, &QEventLoop::quit);
  connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
  present(at);
  if (isVisible()) loop.exec();
}

void closeStage(Stage* stage) {
  if (!stage) return;
  stage->closingByProgram_ = true;
  if (stage->isVisible())
    stage->close();
  else
    emit stage->closed();
  stage->hide();
  if (QWidget* screen = stage->screen()) screen->hide();
  stage->deleteLater();
}

Stage* stageOf(const QWidget* screen) {
  if (!screen) return nullptr;
  return qobject_cast<Stage*>(screen->property("zumirelStageOf").value<QObject*>());
}

}  // namespace zumirel::platform
