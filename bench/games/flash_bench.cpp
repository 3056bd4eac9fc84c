// The Flash games, measured in one run on the sample content: from the click on a Flash
// entry to the movie's first frame drawn, and the memory of the program and of the web
// engine's processes with a movie playing, against the main menu alone.
//   bench_flash
#include "games/flash_game_window.h"
#include "games/games_menu.h"
#include "platform/paths.h"
#include "shell/folders.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

namespace {

long residentKiB(const QString& pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

// This process and every process started below it.
long treeResidentKiB(const QString& pid) {
  long total = residentKiB(pid);
  for (const QString& task :
       QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(pid, task));
    if (!children.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& child : children.readAll().split(' '))
      if (!child.trimmed().isEmpty()) total += treeResidentKiB(QString::fromLatin1(child.trimmed()));
  }
  return total;
}

bool drawn(QWidget* w) {
  const QImage shot = w->grab().toImage();
  for (int y = 0; y < shot.height(); y += 8)
    for (int x = 0; x < shot.width(); x += 8)
      if (qGray(shot.pixel(x, y)) > 24) return true;
  return false;
}

void wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  const zumirel::Folders folders = zumirel::Folders::ofProgram(zumirel::platform::programFolder());
  zumirel::GamesState games;
  const QString self = QString::number(::getpid());
  auto* menu = new zumirel::MainMenu(folders);
  zumirel::showScreen(menu);
  wait(300);
  const long menuKiB = treeResidentKiB(self);

  for (int game = 1; game <= 3; ++game) {
    games.flashGame = game;
    QElapsedTimer t;
    t.start();
    zumirel::FlashGameWindow* player = zumirel::FlashGameWindow::openOver(*menu, games);
    while (t.elapsed() < 30000 && !(player->player() && drawn(player->player()->widget()))) wait(10);
    const double firstFrame = t.elapsed();
    wait(1000);
    std::printf(
        "games/%d.swf: click to first frame drawn %.0f ms; memory with the movie playing %.1f MiB "
        "(this process %.1f MiB), the main menu alone %.1f MiB\n",
        game, firstFrame, treeResidentKiB(self) / 1024.0, residentKiB(self) / 1024.0, menuKiB / 1024.0);
    player->onBack();
    // Outside the program's event loop the window's deferred deletion is run by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    wait(2000);
    std::printf("  after leaving: %.1f MiB\n", treeResidentKiB(self) / 1024.0);
  }
  return 0;
}
