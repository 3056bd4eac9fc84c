#include "platform/stage.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace zumirel::platform {

Stage::Stage(QWidget* screen, Mode mode) : screen_(screen), mode_(mode) {
  if (mode == Mode::Dialog) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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
  if (mode_ == Mode::FullScreen) {
    // Without a window manager the full-screen request is not honoured: cover the
    // monitor ourselves as well.
    if (const QScreen* monitor = QGuiApplication::primaryScreen()) setGeometry(monitor->geometry());
    showFullScreen();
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
  stage->deleteLater();
}

Stage* stageOf(const QWidget* screen) {
  if (!screen) return nullptr;
  return qobject_cast<Stage*>(screen->property("zumirelStageOf").value<QObject*>());
}

}  // namespace zumirel::platform
