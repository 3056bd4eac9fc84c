// zumirel-flash: the Flash games window in a process of its own, started by learn for the
// Flash games (see platform/flash_process.h for the lines the two exchange).
//   zumirel-flash --games GAMES_FOLDER
// It starts hidden: the player's page loads and the Flash runtime starts on an empty movie
// ("ready"). "play <path>" shows the window playing that movie ("shown", then
// "first-frame"); when the child leaves the game (or learn says "leave") it says "left" and
// ends. A movie that is not a file below the games folder is refused ("error", end with 2).
// When the web engine's renderer ends it says "error" and ends with 3. Standard input
// ending (learn has gone) or "quit" ends it.
#include "games/flash_game_window.h"
#include "platform/flash_process.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// The lines to and from learn, on private copies of standard input and output: the
// engine's own output goes to standard error, and its processes inherit neither.
class Channel : public QObject {
 public:
  Channel(const QString& gamesFolder, zumirel::FlashGameWindow* window)
      : gamesFolder_(QDir(gamesFolder).canonicalPath()), window_(window) {
    in_ = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    out_ = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull >= 0) {
      ::dup2(devNull, 0);
      ::close(devNull);
    }
    ::dup2(2, 1);
    ::fcntl(in_, F_SETFL, ::fcntl(in_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(in_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readLines(); });
  }

  void say(const QByteArray& line) {
    const QByteArray all = line.left(zumirel::platform::kFlashLineMax) + '\n';
    qsizetype done = 0;
    while (done < all.size()) {
      const ssize_t n = ::write(out_, all.constData() + done, size_t(all.size() - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += n;
    }
  }

 private:
  void readLines() {
    QByteArray received;
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(in_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) break;
      if (n <= 0) {  // learn has gone
        notifier_->setEnabled(false);
        QCoreApplication::exit(0);
        return;
      }
      received.append(chunk, n);
    }
    for (const QByteArray& line : lines_.take(received)) handle(line);
  }

  void handle(const QByteArray& line) {
    if (line == "ping") {
      say("pong");
    } else if (line == "leave") {
      if (playing_) window_->onBack();
    } else if (line == "quit") {
      QCoreApplication::exit(0);
    } else if (line.startsWith("play ") && !playing_) {
      const QString path = QString::fromUtf8(line.mid(5));
      if (!playable(path)) {
        say("error not a movie of the games folder: " + line.mid(5, 200));
        QCoreApplication::exit(2);  // of no use any more
        return;
      }
      playing_ = true;
      window_->play(path);
      window_->showOverMonitor();
      say("shown");
    }
  }

  // Only files below the games folder are played.
  bool playable(const QString& path) const {
    if (gamesFolder_.isEmpty() || path.isEmpty()) return false;
    const QFileInfo file(path);
    const QString real = file.canonicalFilePath();
    return file.isFile() && real.startsWith(gamesFolder_ + '/');
  }

  QString gamesFolder_;
  zumirel::FlashGameWindow* window_;
  int in_ = -1;
  int out_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  zumirel::platform::FlashLines lines_;
  bool playing_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  zumirel::platform::useLightEngineSettings();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zumirel"));
  QApplication::setQuitOnLastWindowClosed(false);
  QString gamesFolder;
  const QStringList args = QCoreApplication::arguments();
  for (int i = 1; i + 1 < args.size(); ++i)
    if (args[i] == QLatin1String("--games")) gamesFolder = args[i + 1];

  zumirel::FlashGameWindow window;
  Channel channel(gamesFolder, &window);
  QObject::connect(&window, &zumirel::FlashGameWindow::left, &channel, [&] {
    window.hide();
    channel.say("left");
    QCoreApplication::exit(0);
  });
  QObject::connect(&window, &zumirel::FlashGameWindow::playerEvent, &channel,
                   [&](zumirel::platform::FlashPlayerEvent event, const QString& detail) {
                     using zumirel::platform::FlashPlayerEvent;
                     if (event == FlashPlayerEvent::Ready) channel.say("ready");
                     if (event == FlashPlayerEvent::FirstFrame) channel.say("first-frame");
                     if (event == FlashPlayerEvent::RendererEnded) {
                       channel.say("error the engine's renderer ended: " + detail.toUtf8());
                       QCoreApplication::exit(3);
                     }
                   });
  if (!window.player()) {
    // No player: the window can still show why, and the child can leave it.
    channel.say("error the Flash player cannot be started");
    channel.say("ready");
  }
  return app.exec();
}
