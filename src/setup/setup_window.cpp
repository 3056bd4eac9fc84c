#include "setup/setup_window.h"

#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/process_start.h"
#include "platform/stage.h"
#include "shell/splash.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zumirel {

namespace {

const QString kCaption = QStringLiteral("برنامج الإعداد");

void fillWith(QWidget& w, QColor color) {
  QPalette palette = w.palette();
  palette.setColor(QPalette::Window, color);
  w.setPalette(palette);
  w.setAutoFillBackground(true);
}

// On X11: asks the task bar and the pager to leave the window out. Set before the window is
// mapped; Qt keeps the states it finds there when it adds its own (such as "above").
void keepOutOfTheTaskBar(QWidget* window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  };
  const xcb_atom_t states[] = {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
  xcb_change_property(c, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()), atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                      2, states);
  xcb_flush(c);
}

}  // namespace

SetupWindow::SetupWindow() {
  setWindowTitle(kCaption);
  setFixedSize(kDesignSize);
  barTrack.setParent(this);
  barTrack.setGeometry(1, 241, kTrackWidth, 18);
  fillWith(barTrack, QColor(224, 224, 224));
  bar.setParent(&barTrack);
  bar.setGeometry(0, -1, 0, 37);
  fillWith(bar, QColor(0, 0, 255));
  // The mouse belongs to the window: the bar's panels pass it through.
  barTrack.setAttribute(Qt::WA_TransparentForMouseEvents);
  barTimer.setInterval(30);
  connect(&barTimer, &QTimer::timeout, this, &SetupWindow::advanceBar);
}

void SetupWindow::advanceBar() {
  if (bar.width() < barTrack.width())
    bar.resize(bar.width() + kBarStep, bar.height());
  else
    bar.resize(0, bar.height());
}

void SetupWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  p.drawPixmap(0, 0, splashPicture());
}

void SetupWindow::mousePressEvent(QMouseEvent* e) { drag_.press(*e); }

void SetupWindow::mouseDoubleClickEvent(QMouseEvent* e) { drag_.press(*e); }

void SetupWindow::mouseMoveEvent(QMouseEvent* e) { drag_.move(*e); }

void SetupWindow::mouseReleaseEvent(QMouseEvent*) { drag_.release(); }

QString packageIn(const QString& appFolder) {
  const QString named = appFolder + QStringLiteral("setup/setup.dat");
  if (QFileInfo::exists(named)) return named;
  const QStringList folders = QDir(appFolder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& folder : folders) {
    if (folder.compare(QLatin1String("setup"), Qt::CaseInsensitive) != 0) continue;
    const QString found = platform::resolvePath(appFolder + folder + QStringLiteral("/setup.dat"));
    if (!found.isEmpty()) return found;
  }
  return named;
}

SetupWindow* startSetup(const QString& reportedProgramFolder) {
  auto* window = new SetupWindow();
  auto* stage = new platform::Stage(window, platform::Stage::Mode::Window);
  // Top-most, borderless and kept out of the task bar; its place and size stay as they are.
  stage->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  keepOutOfTheTaskBar(stage);

  window->programFolder = platform::withTrailingSeparator(reportedProgramFolder);
  const QString package = packageIn(window->programFolder);
  // A package that is not there is reported as missing (a file "setup" in the way would
  // otherwise be reported as a folder that is not one).
  QString error = QString::fromLocal8Bit(std::strerror(ENOENT));
  if (!QFileInfo::exists(package) || !platform::startProgramDetached(package, &error)) {
    delete stage;
    platform::msgBox(QStringLiteral("تعذّر تشغيل برنامج التثبيت\n%1\n%2").arg(package, error), kCaption,
                     platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return nullptr;
  }
  stage->present();
  window->barTimer.start();
  return window;
}

}  // namespace zumirel
