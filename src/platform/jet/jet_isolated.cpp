/*
 * Reads a Jet database in a helper process, so that a crash or an endless loop on a damaged file
 * becomes an error result instead of taking the program down. LoadJetTablesApart() sends the
 * request over a socket pair, closes its sending side, collects the answer until the helper closes
 * its own, then reaps the helper and judges the outcome. RunJetHelper() is the other end: it reads
 * to the end of the input, loads the tables and writes one answer. The same deadline is handed to
 * sending, receiving and reaping.
 */
#include "platform/jet/jet_isolated.h"

#include "platform/jet/jet_wire.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

constexpr qint64 kRequestLimit = 1 << 20;

JetResult Failure(JetError error, QString detail) {
  JetResult r;
  r.error = error;
  r.detail = std::move(detail);
  return r;
}

QString ErrorText(int number) { return QString::fromLocal8Bit(std::strerror(number)); }

// Kept from going below zero, since poll() takes a negative time as waiting without end.
int Remaining(const QDeadlineTimer& deadline) { return int(std::max<qint64>(0, deadline.remainingTime())); }

// Waits until `fd` is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, Remaining(deadline));
    // A closed or broken socket counts as ready too; the send or recv that follows then reports
    // what happened.
    if (n > 0) return true;
    if (n == 0) return false;
    // After a signal the wait goes on with the time that is left, so interruptions do not stretch
    // the deadline.
    if (errno != EINTR) return false;
  }
}

bool SendAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    if (!WaitFor(fd, POLLOUT, deadline)) return false;
    // If the helper has died, MSG_NOSIGNAL makes this an error return; a SIGPIPE could end the
    // whole program.
    const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// All means that the helper closed its side, not that the answer is well formed; Broken is a
// failed poll, send or recv.
enum class Received { All, TooMuch, Late, Broken };

Received ReceiveAll(int fd, QByteArray& into, const QDeadlineTimer& deadline) {
  char chunk[64 * 1024];
  for (;;) {
    if (!WaitFor(fd, POLLIN, deadline)) return deadline.hasExpired() ? Received::Late : Received::Broken;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return Received::Broken;
    if (n == 0) return Received::All;
    // Tested before appending, so the collected answer never grows beyond the limit.
    if (into.size() + n > kJetHelperAnswerLimit) return Received::TooMuch;
    into.append(chunk, n);
  }
}

// Reaps the helper, killing it first when it has not ended by the deadline.
int Reap(pid_t pid, const QDeadlineTimer& deadline, bool* killed) {
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return status;
    // waitpid() has no time limit of its own, so it is asked about once a millisecond until the
    // deadline.
    if (deadline.hasExpired()) break;
    ::usleep(1000);
  }
  *killed = true;
  ::kill(pid, SIGKILL);
  // After SIGKILL the wait may block; without it the ended helper would stay behind as a zombie.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Starts the helper with both ends of `fd` as its standard input and output, its errors
// thrown away, no other descriptor and every signal as by default.
int Spawn(const QByteArray& program, int fd, pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, fd, 0);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Descriptors opened elsewhere in the program without close-on-exec would otherwise be
  // inherited. The socket lives on as 0 and 1, copied by the actions before this one.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // Blocked and ignored signals are passed on through exec, so both are reset for the helper.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // The program name is the only argument: the path and password go over the socket and do not
  // show in the process list.
  char* argv[] = {const_cast<char*>(program.constData()), nullptr};
  // The error number is the return value here, not errno.
  const int e = posix_spawn(pid, program.constData(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return e;
}

}  // namespace

JetResult LoadJetTablesApart(const QString& helperProgram, const QString& path, const QString& password,
                             const QStringList& tableNames, int timeLimitMs) {
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile()) return Failure(JetError::Missing, QStringLiteral("%1: no such file").arg(path));
  const QByteArray request = jetwire::EncodeRequest({info.absoluteFilePath(), password, tableNames});

  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return Failure(JetError::HelperFailed, QStringLiteral("%1: no socket for the helper: %2").arg(path, ErrorText(errno)));
  pid_t pid = 0;
  // The helper's end is closed here right after the start; while this process held a copy, recv
  // would never see the end of the answer.
  const int spawned = Spawn(QFile::encodeName(helperProgram), ends[1], &pid);
  ::close(ends[1]);
  if (spawned != 0) {
    ::close(ends[0]);
    return Failure(JetError::HelperFailed,
                   QStringLiteral("%1: the helper %2 cannot be started: %3").arg(path, helperProgram, ErrorText(spawned)));
  }

  const QDeadlineTimer deadline(timeLimitMs);
  QByteArray answer;
  Received received = Received::Broken;
  // Closing the sending side afterwards is what tells the helper that the request is complete, as
  // it reads until end of file.
  if (SendAll(ends[0], request, deadline)) {
    ::shutdown(ends[0], SHUT_WR);
    received = ReceiveAll(ends[0], answer, deadline);
  }
  ::close(ends[0]);
  // After Broken the helper is not killed at once, so that its own exit status can still tell the
  // cause.
  if (received == Received::Late || received == Received::TooMuch) ::kill(pid, SIGKILL);
  bool late = false;  // still running at the deadline, so killed there
  const int status = Reap(pid, deadline, &late);

  const QString seconds = QString::number(timeLimitMs / 1000.0);
  // Comes before the signal test: a helper killed for being late also ends on SIGKILL and would
  // pass for a crash. Both conditions count, as one killed above may be reaped without setting
  // late.
  if (received == Received::Late || late)
    return Failure(JetError::Damaged, QStringLiteral("%1: not read within %2 s").arg(path, seconds));
  if (received == Received::TooMuch)
    return Failure(JetError::Damaged, QStringLiteral("%1: the helper's answer is larger than any database's").arg(path));
  if (WIFSIGNALED(status))
    return Failure(JetError::Damaged, QStringLiteral("%1: reading it ended on signal %2").arg(path).arg(WTERMSIG(status)));
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return Failure(JetError::Damaged, QStringLiteral("%1: reading it ended with code %2").arg(path).arg(WEXITSTATUS(status)));
  std::optional<JetResult> result = received == Received::All ? jetwire::DecodeAnswer(answer) : std::nullopt;
  if (!result) return Failure(JetError::Damaged, QStringLiteral("%1: the helper gave no answer in its format").arg(path));
  // Callers can match tables to the requested names by count only on success; a result with an
  // error passes through as it is.
  if (result->error == JetError::None && result->tables.size() != size_t(tableNames.size()))
    return Failure(JetError::Damaged, QStringLiteral("%1: the helper gave other tables than were asked").arg(path));
  return std::move(*result);
}

// Returns 0 once an answer is written, even one that carries a load error; 2 for a request that is
// unreadable, too long or malformed; 3 when writing fails. It keeps no time limit, which is left
// to the calling process.
int RunJetHelper(int in, int out) {
  QByteArray request;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 2;
    if (n == 0) break;
    if (request.size() + n > kRequestLimit) return 2;
    request.append(chunk, n);
  }
  const std::optional<jetwire::Request> asked = jetwire::DecodeRequest(request);
  if (!asked) return 2;
  const QByteArray answer = jetwire::EncodeAnswer(LoadJetTables(asked->path, asked->password, asked->tableNames));
  qsizetype done = 0;
  while (done < answer.size()) {
    const ssize_t n = ::write(out, answer.constData() + done, size_t(answer.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 3;
    done += n;
  }
  return 0;
}

}  // namespace platform
