// The Flash games, measured in one run on the sample content: from the click on a Flash
// entry to the movie's first frame drawn, and the memory of the program and of the web
// engine's processes with a movie playing, against the main menu alone.
//   bench_flash
#include "games/frm_games.h"
#include "games/frm_sub.h"
#include "platform/paths.h"
#include "shell/globals.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

long ResidentKiB(const QString& pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

// This process and every process started below it.
long TreeResidentKiB(const QString& pid) {
  long total = ResidentKiB(pid);
  for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(pid, task));
    if (!children.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& child : children.readAll().split(' '))
      if (!child.trimmed().isEmpty()) total += TreeResidentKiB(QString::fromLatin1(child.trimmed()));
  }
  return total;
}

bool Drawn(QWidget* w) {
  const QImage shot = w->grab().toImage();
  for (int y = 0; y < shot.height(); y += 8)
    for (int x = 0; x < shot.width(); x += 8)
      if (qGray(shot.pixel(x, y)) > 24) return true;
  return false;
}

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  zumirel::InitFolders(platform::ProgramFolder());
  const QString self = QString::number(::getpid());
  auto* menu = new zumirel::frm_main();
  zumirel::ShowScreen(menu);
  Wait(300);
  const long menuKiB = TreeResidentKiB(self);

  for (int game = 1; game <= 3; ++game) {
    zumirel::ChosenFlashGame = int16_t(game);
    QElapsedTimer t;
    t.start();
    zumirel::frm_games* player = zumirel::frm_games::OpenOver(*menu);
    while (t.elapsed() < 30000 && !(player->ShockwaveFlash1() && Drawn(player->ShockwaveFlash1()->widget()))) Wait(10);
    const double firstFrame = t.elapsed();
    Wait(1000);
    std::printf("games/%d.swf: click to first frame drawn %.0f ms; memory with the movie playing %.1f MiB "
                "(this process %.1f MiB), the main menu alone %.1f MiB\n",
                game, firstFrame, TreeResidentKiB(self) / 1024.0, ResidentKiB(self) / 1024.0, menuKiB / 1024.0);
    player->Command1_Click();
    // Outside the program's event loop the window's deferred deletion is run by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Wait(2000);
    std::printf("  after leaving: %.1f MiB\n", TreeResidentKiB(self) / 1024.0);
  }
  return 0;
}
