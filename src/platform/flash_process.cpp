/*
 * Runs the player program as a child process and turns its output lines into state changes and
 * signals. Bytes pass from readLines() through FlashLines to handle(), which moves state_ on and
 * settles the answers that are owed. awaited_ counts those answers and one timer watches over
 * them; while none is owed, a regular ping asks for one, so that a player hanging in a quiet time
 * is noticed too. Failures meet in fail(), and told_ keeps a game from being reported both as left
 * and as stopped.
 */
#include "platform/flash_process.h"

#include "platform/paths.h"

#include <QTimer>

#include <signal.h>
#include <unistd.h>

namespace zumirel::platform {

namespace {

int& answerTimeSetting() {
  static int ms = 10000;
  return ms;
}

QString& programSetting() {
  static QString path;
  return path;
}

}  // namespace

std::vector<QByteArray> FlashLines::take(const QByteArray& bytes) {
  // Output may break off anywhere in a line, so the rest waits in buffer_: "rea" gives nothing,
  // then "dy\npo" gives "ready" and keeps "po".
  std::vector<QByteArray> lines;
  buffer_ += bytes;
  qsizetype start = 0;
  for (qsizetype end; (end = buffer_.indexOf('\n', start)) >= 0; start = end + 1) {
    if (!skipping_ && end - start <= kFlashLineMax) lines.push_back(buffer_.mid(start, end - start));
    skipping_ = false;
  }
  buffer_.remove(0, start);
  if (buffer_.size() > kFlashLineMax) {  // an over-long line: dropped to its end
    buffer_.clear();
    skipping_ = true;
  }
  return lines;
}

void FlashPlayerProcess::setAnswerTime(int ms) { answerTimeSetting() = ms > 0 ? ms : 10000; }
int FlashPlayerProcess::answerTime() { return answerTimeSetting(); }
void FlashPlayerProcess::setProgram(const QString& path) { programSetting() = path; }
QString FlashPlayerProcess::program() {
  return programSetting().isEmpty() ? programFolder() + QStringLiteral("zumirel-flash") : programSetting();
}

FlashPlayerProcess::FlashPlayerProcess(const QString& gamesFolder, QObject* parent)
    : QObject(parent), gamesFolder_(gamesFolder), answerTimer_(new QTimer(this)), pingTimer_(new QTimer(this)) {
  answerTimer_->setSingleShot(true);
  connect(answerTimer_, &QTimer::timeout, this, [this] {
    qWarning("flash: the player did not answer within %d ms; it is ended", answerTime());
    killAll();
    fail(QStringLiteral("no answer"));
  });
  connect(pingTimer_, &QTimer::timeout, this, [this] {
    if (awaited_ == 0) {
      send("ping");
      expectAnswer();
    }
  });
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Its own process group, so that the engine's processes below it end with it.
  process_.setChildProcessModifier([] { ::setpgid(0, 0); });
  connect(&process_, &QProcess::readyReadStandardOutput, this, &FlashPlayerProcess::readLines);
  connect(&process_, &QProcess::finished, this, &FlashPlayerProcess::onFinished);
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
      fail(QStringLiteral("cannot start %1: %2").arg(program(), process_.errorString()));
      state_ = State::Ended;
      emit ended();
    }
  });
}

FlashPlayerProcess::~FlashPlayerProcess() {
  // Cut off first, so that the end of the process runs no handler and emits nothing from an object
  // being destroyed.
  disconnect(&process_, nullptr, this, nullptr);
  killAll();
  if (process_.state() != QProcess::NotRunning) process_.waitForFinished(2000);
}

qint64 FlashPlayerProcess::processId() const { return pid_; }

bool FlashPlayerProcess::start() {
  // The program is started once for each object: after its end, start() only returns false.
  if (state_ != State::NotStarted) return state_ != State::Ended;
  state_ = State::Starting;
  process_.start(program(), {QStringLiteral("--games"), gamesFolder_});
  if (!process_.waitForStarted(5000)) {
    // errorOccurred may have handled the failure during the wait already; ended() must not be
    // emitted twice.
    if (state_ != State::Ended) {
      fail(QStringLiteral("cannot start %1: %2").arg(program(), process_.errorString()));
      state_ = State::Ended;
      emit ended();
    }
    return false;
  }
  pid_ = process_.processId();
  expectAnswer();  // "ready"
  // An answer time of 10000 ms gives a ping every 5000 ms; one of 300 ms gives 200, the floor.
  pingTimer_->start(std::max(200, answerTime() / 2));
  return true;
}

void FlashPlayerProcess::play(const QString& path) {
  if (state_ == State::NotStarted && !start()) return;
  // One movie for each process: a second play() finds Playing and does nothing.
  if (!readyToPlay()) return;
  const bool wasStarting = state_ == State::Starting;
  state_ = State::Playing;
  send("play " + path.toUtf8());
  if (!wasStarting) expectAnswer();  // "first-frame" (a starting player still owes "ready")
}

void FlashPlayerProcess::leave() {
  if (state_ == State::Playing) send("leave");
}

void FlashPlayerProcess::end() {
  if (state_ == State::Ended || state_ == State::NotStarted) {
    state_ = State::Ended;
    return;
  }
  state_ = State::Ended;
  told_ = true;  // ended on purpose: nothing to tell
  pingTimer_->stop();
  send("quit");
  process_.closeWriteChannel();
  answerTimer_->start(answerTime());
}

void FlashPlayerProcess::send(const QByteArray& line) {
  if (process_.state() != QProcess::Running) return;
  process_.write(line + '\n');
}

void FlashPlayerProcess::expectAnswer() {
  // Only the first answer owed starts the clock, so a later question does not push back the
  // deadline of an older one.
  if (awaited_++ == 0) answerTimer_->start(answerTime());
}

void FlashPlayerProcess::answered() {
  // With two owed, the first to come gives the other the full time again; an answer that was not
  // awaited changes nothing.
  if (awaited_ > 0 && --awaited_ == 0)
    answerTimer_->stop();
  else if (awaited_ > 0)
    answerTimer_->start(answerTime());
}

void FlashPlayerProcess::readLines() {
  for (const QByteArray& line : lines_.take(process_.readAllStandardOutput())) handle(line);
}

void FlashPlayerProcess::handle(const QByteArray& line) {
  if (line == "ready") {
    if (state_ == State::Starting) state_ = State::Waiting;
    answered();
    if (state_ == State::Playing && !firstFrameSeen_) expectAnswer();  // asked to play while starting
    emit ready();
  } else if (line == "shown") {
    if (state_ == State::Playing) emit shown();
  } else if (line == "first-frame") {
    // A repeated line must not reach answered(), where it would settle a ping that is still open.
    if (state_ != State::Playing || firstFrameSeen_) return;
    firstFrameSeen_ = true;
    answered();
    emit firstFrame();
  } else if (line == "pong") {
    answered();
  } else if (line == "left") {
    if (state_ != State::Playing || told_) return;
    hasLeft_ = true;
    told_ = true;
    answerTimer_->stop();
    pingTimer_->stop();
    emit left();
  } else if (line.startsWith("error ")) {
    QByteArray text = line.mid(6, 300);
    for (char& c : text)
      if (uchar(c) < 0x20) c = ' ';
    qWarning("flash: the player says: %s", text.constData());
    why_ = QString::fromUtf8(text);
  }
}

void FlashPlayerProcess::fail(const QString& why) {
  // An error line from the player has filled why_ already and says more than an exit code, so it
  // is kept.
  if (why_.isEmpty()) why_ = why;
  // Read before state_ is overwritten, as stopped() is due only when a movie was asked for.
  const bool playing = state_ == State::Playing;
  state_ = State::Ended;
  pingTimer_->stop();
  if (told_) return;
  told_ = true;
  if (playing) emit stopped(why_);
}

void FlashPlayerProcess::onFinished(int code, QProcess::ExitStatus status) {
  answerTimer_->stop();
  pingTimer_->stop();
  if (status == QProcess::CrashExit)
    fail(QStringLiteral("the player ended by a signal"));
  else if (code != 0)
    fail(QStringLiteral("the player ended with %1").arg(code));
  else if (!hasLeft_)
    fail(QStringLiteral("the player ended without the child leaving"));
  state_ = State::Ended;
  // Must come before reaped_ is set: from then on killAll() leaves the group alone, whose number
  // the system may use again.
  killAll();  // whatever of the engine is left
  reaped_ = true;
  emit ended();
}

void FlashPlayerProcess::killAll() {
  // The negative number signals the whole group. pid_ is 0 until the start has succeeded, and
  // kill(0) would hit the caller's own group.
  if (pid_ > 0 && !reaped_) ::kill(-pid_, SIGKILL);
  if (process_.state() != QProcess::NotRunning) process_.kill();
}

}  // namespace zumirel::platform
