#include "platform/process_start.h"

#include "platform/paths.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

extern char** environ;

namespace zumirel::platform {

namespace {

QString systemReport(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Writes all of `size` bytes, or as many as the pipe takes; async-signal-safe.
void writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    size -= size_t(n);
  }
}

// What runs between fork and exec may only make async-signal-safe calls.
[[noreturn]] void RunGrandchild(const char* path, char* const argv[], int reportFd) {
  // Dispositions set to "ignore" would survive the exec; the started program gets the
  // defaults and an empty signal mask, as when started from a desktop.
  for (int s = 1; s < NSIG; ++s) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = SIG_DFL;
    ::sigaction(s, &sa, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // No open file of ours (a lock, a socket) reaches the started program.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execve(path, argv, environ);
  const int err = errno;
  writeAll(reportFd, &err, sizeof err);
  ::_exit(127);
}

}  // namespace

bool startProgramDetached(const QString& programFile, QString* why) {
  auto fail = [why](int err) {
    if (why) *why = systemReport(err);
    return false;
  };
  const QByteArray path = QFile::encodeName(programFile);
  if (path.isEmpty()) return fail(ENOENT);
  char* const argv[] = {const_cast<char*>(path.constData()), nullptr};

  // The exec's outcome comes back through a pipe that the exec closes on success.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return fail(errno);

  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
      const int err = errno;
      writeAll(report[1], &err, sizeof err);
      ::_exit(1);
    }
    if (grandchild > 0) ::_exit(0);
    RunGrandchild(path.constData(), argv, report[1]);
  }
  const int forkErr = errno;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::close(report[1]);
  if (child < 0) {
    ::close(report[0]);
    return fail(forkErr);
  }

  int err = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (got == ssize_t(sizeof err)) return fail(err);
  if (why) why->clear();
  return true;
}

QString runningProgramFile() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return QFile::decodeName(QByteArray(buf, int(n)));
}

QString userRuntimeFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (runtime.startsWith('/')) {
    struct stat st;
    if (::lstat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 077) == 0) {
      return withTrailingSeparator(QFile::decodeName(runtime));
    }
  }
  return privateTempFolder();
}

namespace {

// Opens the lock file: a plain file of the user's own, never through a link.
int openLockFile(const QByteArray& path, int flags) {
  const int fd = ::open(path.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

QString lockPath(const QString& name) {
  if (!isPlainFileName(name)) return {};
  const QString folder = userRuntimeFolder();
  return folder.isEmpty() ? QString() : folder + name;
}

}  // namespace

SingleInstanceLock::SingleInstanceLock(const QString& name) : path_(lockPath(name)) {
  if (path_.isEmpty()) return;
  const int fd = openLockFile(QFile::encodeName(path_), O_RDWR | O_CREAT);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    state_ = (errno == EWOULDBLOCK) ? State::HeldByAnother : State::Unavailable;
    ::close(fd);
    return;
  }
  fd_ = fd;
  state_ = State::Taken;
  const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
  if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, pid.constData(), size_t(pid.size()), 0);
}

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

qint64 SingleInstanceLock::holder(const QString& name) {
  const QString path = lockPath(name);
  if (path.isEmpty()) return 0;
  const int fd = openLockFile(QFile::encodeName(path), O_RDONLY);
  if (fd < 0) return 0;
  qint64 pid = 0;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    char buf[32];
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n > 0) {
      bool ok = false;
      pid = QByteArray(buf, int(n)).trimmed().toLongLong(&ok);
      if (!ok || pid <= 0) pid = 0;
    }
  }
  ::close(fd);
  return pid;
}

}  // namespace zumirel::platform
