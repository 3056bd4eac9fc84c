// The main of the shell's tests on a real X server: starts an X server of its own (Xvfb),
// with a window manager (openbox) when given --window-manager, then learn's application on
// it, then the tests. The display is the first free one the server finds, or one of
// ZUMIREL_TEST_X_DISPLAYS ("51-59": the first of them that is free) when that is set.
#include "shell/application.h"
#include "x11_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// An X server or window manager the tests started; ended (by its pid) with the object.
struct Started {
  QProcess process;
  ~Started() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) process.kill();
    process.waitForFinished(3000);
  }
};

bool startServer(Started& server, const QStringList& displays, QString* display) {
  const QStringList common = {"-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
  if (displays.isEmpty()) {
    // The server picks a free display and says which on its output.
    server.process.start("Xvfb", QStringList{"-displayfd", "1"} + common);
    if (!server.process.waitForStarted(5000)) return false;
    QByteArray said;
    QElapsedTimer t;
    t.start();
    while (!said.contains('\n') && t.elapsed() < 20000 && server.process.waitForReadyRead(1000))
      said += server.process.readAllStandardOutput();
    if (!said.contains('\n')) return false;
    *display = ':' + QString::fromLatin1(said.trimmed());
    return true;
  }
  for (const QString& n : displays) {
    server.process.start("Xvfb", QStringList{':' + n} + common);
    if (!server.process.waitForStarted(5000)) return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && server.process.state() == QProcess::Running && !QFile::exists("/tmp/.X11-unix/X" + n))
      QThread::msleep(50);
    if (server.process.state() == QProcess::Running && QFile::exists("/tmp/.X11-unix/X" + n)) {
      *display = ':' + n;
      return true;
    }
    server.process.waitForFinished(3000);  // taken: the next one
  }
  return false;
}

// The display numbers of ZUMIREL_TEST_X_DISPLAYS ("51-59" or "51,52").
QStringList allowedDisplays() {
  const QString named = qEnvironmentVariable("ZUMIREL_TEST_X_DISPLAYS");
  QStringList out;
  for (const QString& part : named.split(',', Qt::SkipEmptyParts)) {
    const QStringList range = part.split('-');
    const int from = range[0].toInt(), to = range.size() > 1 ? range[1].toInt() : from;
    for (int n = from; n <= to && n >= 0; ++n) out << QString::number(n);
  }
  return out;
}

// Waits until a window manager has said it runs (its check window on the root).
bool windowManagerRuns(const QString& display) {
  xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
  if (xcb_connection_has_error(c)) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t check = x11::atom(c, "_NET_SUPPORTING_WM_CHECK");
  bool runs = false;
  QElapsedTimer t;
  t.start();
  while (!runs && t.elapsed() < 20000) {
    runs = !x11::property(c, root, check, XCB_ATOM_WINDOW).isEmpty();
    if (!runs) QThread::msleep(50);
  }
  xcb_disconnect(c);
  return runs;
}

}  // namespace

bool x11::gWindowManager = false;

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window-manager") == 0)
      x11::gWindowManager = true;
    else
      args.push_back(argv[i]);
  }
  int count = int(args.size());
  args.push_back(nullptr);  // argv[argc], as the system gives it
  ::testing::InitGoogleTest(&count, args.data());

  Started server, manager;
  QString display;
  if (!startServer(server, allowedDisplays(), &display)) {
    std::fprintf(stderr, "x11 tests: no X server could be started (Xvfb, scripts/setup.sh installs it)\n");
    return 1;
  }
  qputenv("DISPLAY", display.toLatin1());
  qputenv("QT_QPA_PLATFORM", "xcb");
  if (x11::gWindowManager) {
    manager.process.start("openbox", {"--sm-disable"});
    if (!manager.process.waitForStarted(5000) || !windowManagerRuns(display)) {
      std::fprintf(stderr, "x11 tests: the window manager (openbox, scripts/setup.sh installs it) did not start\n");
      return 1;
    }
  }
  std::printf("x11 tests on display %s%s\n", qPrintable(display), x11::gWindowManager ? " with openbox" : "");
  int result;
  {
    QApplication app(count, args.data());
    zumirel::setUpLearnApplication();
    result = RUN_ALL_TESTS();
  }
  return result;
}
