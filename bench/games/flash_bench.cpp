// The Flash games, measured in one run on the sample content as learn runs them: the
// player program started while the games menu is open, a click on each Flash game, then
// - click to first frame: to the player's "first-frame", and to the movie's colours on the
//   screen (the X server's picture of the whole screen);
// - the proportional memory (PSS) of this process and every process below it (the player
//   and its web engine) with the movie playing;
// - after leaving: how long until the tree is back within 20 MiB of what it was at the
//   main menu before the first game (at most 2 s are waited).
//   bench_flash [SHOTS_FOLDER]          (under X, e.g. xvfb-run -a -s "-screen 0 1280x1024x24" bench_flash)
#include "games/games_menu.h"
#include "platform/flash_process.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/stage.h"
#include "process_memory.h"
#include "shell/folders.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/shell.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// `of` summed over this process and every process started below it; `count` counts them.
long treeKiB(const QString& pid, long (*of)(const QString&), int* count = nullptr) {
  long total = std::max(0L, of(pid));
  if (count) ++*count;
  for (const QString& task :
       QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(pid, task));
    if (!children.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& child : children.readAll().split(' '))
      if (!child.trimmed().isEmpty()) total += treeKiB(QString::fromLatin1(child.trimmed()), of, count);
  }
  return total;
}

// The middle of the screen as the X server shows it now.
QImage middleOfScreen() {
  QScreen* monitor = QGuiApplication::primaryScreen();
  const QRect area = monitor->geometry();
  return monitor->grabWindow(0, area.width() / 4, area.height() / 4, area.width() / 2, area.height() / 2).toImage();
}

// The movie on the screen: the middle of the screen is clearly coloured (neither the
// black of the window nor a grey) and most of it differs from every picture in `before`
// (the menus as they were shown before the click).
// `white` counts the pictures on the way that were mostly white (a blank page).
bool movieOnScreen(const std::vector<QImage>& before, int* white, QImage* firstWhite) {
  const QImage shot = middleOfScreen();
  int coloured = 0, all = 0, light = 0;
  std::vector<int> differing(before.size(), 0);
  for (int y = 0; y < shot.height(); y += 16)
    for (int x = 0; x < shot.width(); x += 16, ++all) {
      const QRgb c = shot.pixel(x, y);
      light += qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235;
      coloured += std::abs(qRed(c) - qGreen(c)) + std::abs(qGreen(c) - qBlue(c)) + std::abs(qRed(c) - qBlue(c)) > 60;
      for (size_t i = 0; i < before.size(); ++i) {
        const QRgb b = before[i].pixel(x, y);
        differing[i] +=
            std::abs(qRed(c) - qRed(b)) + std::abs(qGreen(c) - qGreen(b)) + std::abs(qBlue(c) - qBlue(b)) > 60;
      }
    }
  if (white && light * 2 > all && (*white)++ == 0 && firstWhite)
    *firstWhite = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  if (!all || coloured * 20 <= all) return false;
  for (int d : differing)
    if (d * 2 < all) return false;
  return true;
}

void wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool waitUntil(const std::function<bool()>& done, int ceilingMs) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ceilingMs) wait(2);
  return done();
}

zumirel::platform::FlashPlayerProcess* player(zumirel::platform::FlashPlayerProcess::State state) {
  for (auto* p : qApp->findChildren<zumirel::platform::FlashPlayerProcess*>())
    if (p->state() == state) return p;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  zumirel::Shell shell;  // as learn's: made before the application, which it outlives
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  zumirel::platform::loadArabicStandardButtons();  // as learn shows its messages
  const zumirel::Folders folders = zumirel::Folders::ofProgram(zumirel::platform::programFolder());
  zumirel::GamesState games;
  const QString self = QString::number(::getpid());
  // With a folder argument, pictures of the screen go there (not for timing runs).
  const QString shotsFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  auto* menu = new zumirel::MainMenu(shell, folders);
  zumirel::showScreen(menu);
  wait(1000);
  const long menuPss = treeKiB(self, bench::pssKiB);
  std::printf("main menu: this process %.1f MiB resident, %.1f MiB PSS\n", bench::residentKiB(self) / 1024.0,
              menuPss / 1024.0);

  using State = zumirel::platform::FlashPlayerProcess::State;
  for (int game = 1; game <= 3; ++game) {
    QElapsedTimer click;
    double readyAfter = 0;
    std::vector<QImage> menus{middleOfScreen()};  // the main menu alone
    // In the games menu: the player started early; once it is ready, the click.
    QTimer::singleShot(0, [&] {
      QElapsedTimer opened;
      opened.start();
      waitUntil([] { return player(State::Waiting) != nullptr; }, 30000);
      readyAfter = opened.elapsed();
      menus.push_back(middleOfScreen());  // with the games menu over it
      click.start();
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* stage = qobject_cast<zumirel::platform::Stage*>(w))
          if (auto* sub = qobject_cast<zumirel::GamesMenu*>(stage->screen()))
            sub->onSkinButton(zumirel::skins::indexOf(zumirel::GamesMenuEntry::TargetsGame) + game - 1);
    });
    zumirel::GamesMenu::showOver(*menu, games);
    zumirel::platform::FlashPlayerProcess* p = player(State::Playing);
    if (!p) {
      std::printf("games/%d.swf: no player\n", game);
      return 1;
    }
    double shown = -1, firstFrame = -1, onScreen = -1;
    QObject::connect(p, &zumirel::platform::FlashPlayerProcess::shown, [&] { shown = click.elapsed(); });
    QObject::connect(p, &zumirel::platform::FlashPlayerProcess::firstFrame, [&] { firstFrame = click.elapsed(); });
    waitUntil([&] { return shown >= 0; }, 30000);
    int whiteFrames = 0;
    QImage firstWhite;
    if (waitUntil([&] { return movieOnScreen(menus, &whiteFrames, &firstWhite); }, 30000)) onScreen = click.elapsed();
    if (!shotsFolder.isEmpty() && !firstWhite.isNull())
      firstWhite.save(QStringLiteral("%1/game%2-white.png").arg(shotsFolder).arg(game));
    waitUntil([&] { return firstFrame >= 0; }, 30000);
    wait(1000);
    if (!shotsFolder.isEmpty())
      QGuiApplication::primaryScreen()->grabWindow(0).save(
          QStringLiteral("%1/game%2-playing.png").arg(shotsFolder).arg(game));
    int processes = 0;
    const long playingPss = treeKiB(self, bench::pssKiB, &processes);
    const long playingRss = treeKiB(self, bench::residentKiB);
    std::printf(
        "games/%d.swf: player ready %.0f ms after the menu opened; click to window shown %.0f ms, to "
        "first-frame %.0f ms, to the movie on the screen %.0f ms (white pictures on the way: %d); playing: PSS %.1f "
        "MiB over %d processes "
        "(resident %.1f MiB), this process %.1f MiB PSS\n",
        game, readyAfter, shown, firstFrame, onScreen, whiteFrames, playingPss / 1024.0, processes, playingRss / 1024.0,
        bench::pssKiB(self) / 1024.0);
    QElapsedTimer left;
    left.start();
    p->leave();
    const bool back = waitUntil([&] { return treeKiB(self, bench::pssKiB) < menuPss + 20 * 1024; }, 2000);
    std::printf("  after leaving: PSS %.1f MiB (%s, %.0f ms; the main menu before the first game: %.1f MiB)\n",
                treeKiB(self, bench::pssKiB) / 1024.0, back ? "within 20 MiB" : "not within 20 MiB in 2 s",
                double(left.elapsed()), menuPss / 1024.0);
    wait(500);
  }
  if (shotsFolder.isEmpty()) return 0;

  // For the pictures only: game 1 again, its player killed; the screen with the message.
  QTimer::singleShot(0, [] {
    waitUntil([] { return player(State::Waiting) != nullptr; }, 30000);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* stage = qobject_cast<zumirel::platform::Stage*>(w))
        if (auto* sub = qobject_cast<zumirel::GamesMenu*>(stage->screen()))
          sub->onSkinButton(zumirel::skins::indexOf(zumirel::GamesMenuEntry::TargetsGame));
  });
  zumirel::GamesMenu::showOver(*menu, games);
  zumirel::platform::FlashPlayerProcess* p = player(State::Playing);
  bool drawn = false;
  QObject::connect(p, &zumirel::platform::FlashPlayerProcess::firstFrame, [&] { drawn = true; });
  waitUntil([&] { return drawn; }, 30000);
  wait(500);
  bool pictured = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (!pictured && modal->inherits("QMessageBox")) {
      wait(300);
      QGuiApplication::primaryScreen()->grabWindow(0).save(shotsFolder + "/stopped-message.png");
      pictured = true;
      modal->close();
    } else if (pictured) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* stage = qobject_cast<zumirel::platform::Stage*>(w))
          if (auto* sub = qobject_cast<zumirel::GamesMenu*>(stage->screen())) {
            poll.stop();
            wait(300);
            QGuiApplication::primaryScreen()->grabWindow(0).save(shotsFolder + "/games-menu-again.png");
            sub->onClose();
          }
    }
  });
  poll.start(50);
  ::kill(pid_t(p->processId()), SIGKILL);
  waitUntil([&] { return !poll.isActive(); }, 30000);
  return 0;
}
