// Start-up of learn (linked and plugged as learn is): time from process start to the main menu's first paint (the
// intro's wait taken out) and the resident memory at the main menu, each against a bare Qt program that shows one empty
// 800 x 600 window, measured in the same run; and, for reference, against a bare window that covers the monitor as the
// main menu does; and learn's resident memory once the menu has made, while it waits, the reader a click opens.
//   bench_startup            runs the three modes 5 times each and prints the figures
#include "learn/activity_screens.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "process_memory.h"
#include "shell/folders.h"
#include "shell/intro.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/shell.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// Seconds since this process started (from /proc: the start time in clock ticks since boot).
double secondsSinceProcessStart() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  const double startTicks = fields.value(19).toDouble();  // field 22 of the whole line
  timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec + now.tv_nsec / 1e9 - startTicks / double(sysconf(_SC_CLK_TCK));
}

// At the first paint: the time and the resident memory; then, once `settled` (looked at
// every 10 ms, for at most 3 s), the resident memory again.
class FirstPaint : public QObject {
 public:
  std::function<bool()> settled = [] { return true; };
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      QTimer::singleShot(0, [this] {
        std::printf("%.4f %ld ", secondsSinceProcessStart(), bench::residentKiB());
        waitUntilSettled(300);
      });
      o->removeEventFilter(this);
    }
    return false;
  }

 private:
  void waitUntilSettled(int looksLeft) {
    if (looksLeft > 0 && !settled()) {
      QTimer::singleShot(10, [this, looksLeft] { waitUntilSettled(looksLeft - 1); });
      return;
    }
    std::printf("%ld\n", bench::residentKiB());
    std::fflush(stdout);
    ::_exit(0);
  }
};

enum class Mode { Learn, Bare, BareFullScreen };

int runChild(Mode mode, int argc, char** argv) {
  if (mode == Mode::Learn) zumirel::platform::useOneMemoryPool();  // as learn
  zumirel::Shell shell;  // as learn's: made before the application, which it outlives
  QApplication app(argc, argv);
  FirstPaint probe;
  if (mode == Mode::Learn) {
    const zumirel::Folders folders = zumirel::Folders::ofProgram(zumirel::platform::programFolder());
    // Linked and plugged as learn is, so that every library learn loads at start is counted.
    zumirel::GamesState games;
    zumirel::plugActivitiesIn(shell, games);
    probe.settled = [&shell] { return shell.hasScreenAhead(); };  // what the menu makes while it waits
    auto* intro = new zumirel::Intro(shell, folders);
    zumirel::showWindowScreen(intro);
    // The intro's wait taken out: leave at once, then wait for the menu's first paint.
    QTimer::singleShot(0, [&probe] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* intro = qobject_cast<zumirel::Intro*>(w)) intro->openMainMenu();
      for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<zumirel::MainMenu*>(w)) w->installEventFilter(&probe);
    });
    (void)intro;
  } else {
    auto* window = new QWidget;
    window->resize(800, 600);
    window->installEventFilter(&probe);
    if (mode == Mode::BareFullScreen) {
      // Without a window manager the full-screen request is not honoured (the window would
      // stay 800 x 600): cover the monitor as learn's stages do.
      if (const QScreen* monitor = QGuiApplication::primaryScreen()) window->setGeometry(monitor->geometry());
      window->showFullScreen();
    } else
      window->show();
  }
  return app.exec();
}

struct Figures {
  double seconds;
  long kib;
  long waitingKib;  // once the menu has made what it makes while it waits
};

Figures runOnce(const QString& self, const QString& mode) {
  QProcess child;
  child.start(self, {mode});
  child.waitForFinished(30000);
  const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
  return {parts.value(0).toDouble(), parts.value(1).toLong(), parts.value(2).toLong()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    const std::string mode = argv[1];
    if (mode == "learn") return runChild(Mode::Learn, argc, argv);
    if (mode == "bare") return runChild(Mode::Bare, argc, argv);
    if (mode == "bare-full-screen") return runChild(Mode::BareFullScreen, argc, argv);
  }

  QCoreApplication app(argc, argv);
  const QString self = QCoreApplication::applicationFilePath();
  std::vector<Figures> learn, bare, bareFull;
  for (int i = 0; i < 5; ++i) {
    bare.push_back(runOnce(self, QStringLiteral("bare")));
    learn.push_back(runOnce(self, QStringLiteral("learn")));
    bareFull.push_back(runOnce(self, QStringLiteral("bare-full-screen")));
  }
  auto median = [](std::vector<Figures> v, auto key) {
    std::sort(v.begin(), v.end(), [&](const Figures& a, const Figures& b) { return key(a) < key(b); });
    return key(v[v.size() / 2]);
  };
  const double ls = median(learn, [](const Figures& f) { return f.seconds; });
  const double bs = median(bare, [](const Figures& f) { return f.seconds; });
  const double lk = median(learn, [](const Figures& f) { return double(f.kib); });
  const double bk = median(bare, [](const Figures& f) { return double(f.kib); });
  std::printf("start to main menu's first paint: learn %.1f ms, bare Qt window %.1f ms, ratio %.2f\n", ls * 1000,
              bs * 1000, bs > 0 ? ls / bs : 0);
  std::printf("resident memory at first paint:   learn %.1f MiB, bare Qt window %.1f MiB, ratio %.2f\n", lk / 1024,
              bk / 1024, bk > 0 ? lk / bk : 0);
  const double lw = median(learn, [](const Figures& f) { return double(f.waitingKib); });
  std::printf("resident memory once the menu has made the reader ahead: learn %.1f MiB, ratio %.2f\n", lw / 1024,
              bk > 0 ? lw / bk : 0);
  const double fs = median(bareFull, [](const Figures& f) { return f.seconds; });
  const double fk = median(bareFull, [](const Figures& f) { return double(f.kib); });
  std::printf("against a bare window covering the monitor (%.1f ms, %.1f MiB): time ratio %.2f, memory ratio %.2f\n",
              fs * 1000, fk / 1024, fs > 0 ? ls / fs : 0, fk > 0 ? lk / fk : 0);
  return 0;
}
