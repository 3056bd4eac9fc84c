// The Flash player program (zumirel-flash) seen from learn: it is started hidden, loads its
// page and starts the Flash runtime, plays one movie in the games window when asked, and
// ends when the child leaves the game. learn itself never loads the web engine.
//
// The two talk over the program's standard input and output, one line at a time:
//   learn to player:  "play <movie path>", "ping", "leave" (as the back button), "quit"
//   player to learn:  "ready", "shown", "first-frame", "left", "pong", "error <text>"
// Each side ignores lines it does not know and lines longer than kFlashLineMax bytes. The
// player plays only movies below the games folder it was started for.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>

#include <vector>

class QTimer;

namespace zumirel::platform {

inline constexpr int kFlashLineMax = 4096;

// The lines of the other side, as its bytes come: a line longer than kFlashLineMax is
// dropped whole.
class FlashLines {
 public:
  // The lines completed by `bytes`, without their line ends.
  std::vector<QByteArray> take(const QByteArray& bytes);

 private:
  QByteArray buffer_;
  bool skipping_ = false;  // inside an over-long line
};

class FlashPlayerProcess : public QObject {
  Q_OBJECT
 public:
  enum class State {
    NotStarted,
    Starting,  // started, not yet ready
    Waiting,   // ready, no movie asked for
    Playing,   // a movie asked for
    Ended,     // the process has ended (or is being ended)
  };

  // A player for the movies below `gamesFolder`.
  explicit FlashPlayerProcess(const QString& gamesFolder, QObject* parent = nullptr);
  // Ends the process (and every process it started) if it still runs.
  ~FlashPlayerProcess() override;

  // Starts the program, hidden. False (and stopped() told) when it cannot be started.
  bool start();
  // Shows the games window playing the movie at `path` (the process is started first when
  // it has not been).
  void play(const QString& path);
  // Leaves the game as the child does with the back button.
  void leave();
  // Ends the player: it is asked to quit, and killed when it does not within the answer time.
  void end();

  State state() const { return state_; }
  bool readyToPlay() const { return state_ == State::Starting || state_ == State::Waiting; }
  qint64 processId() const;

  // How long the player may take to answer (to start, to draw the first frame, to answer a
  // ping) before it counts as hung and is killed; tests shorten it.
  static void setAnswerTime(int ms);
  static int answerTime();
  // The player program; the file "zumirel-flash" beside the running program unless set (tests).
  static void setProgram(const QString& path);
  static QString program();

 signals:
  void ready();
  void shown();
  void firstFrame();
  // The child left the game; the process ends by itself.
  void left();
  // The player ended while playing without the child leaving: it crashed, was killed, hung
  // (and was killed), or could not be started. `why` is for the log.
  void stopped(const QString& why);
  // The process has gone (every way).
  void ended();

 private:
  void send(const QByteArray& line);
  void readLines();
  void handle(const QByteArray& line);
  void expectAnswer();
  void answered();
  void onFinished(int code, QProcess::ExitStatus status);
  void killAll();
  void fail(const QString& why);

  QString gamesFolder_;
  QProcess process_;
  FlashLines lines_;
  State state_ = State::NotStarted;
  bool hasLeft_ = false;
  bool told_ = false;  // stopped() or left() told
  bool firstFrameSeen_ = false;
  qint64 pid_ = 0;
  bool reaped_ = false;  // the process has ended and its group was cleared
  int awaited_ = 0;      // answers awaited
  QString why_;
  QTimer* answerTimer_;
  QTimer* pingTimer_;
};

}  // namespace zumirel::platform
