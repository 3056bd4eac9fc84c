// Folders that a test turns into a file system of its own: a small tmpfs that fills up, or
// a read-only view of the folder. Mounting takes the rights the project's machines give
// their tests (root); where they are not given, the mount says why and the test skips.
// The mount is taken down with the object.
#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

namespace testing_support {

class TestMount {
 public:
  // A tmpfs of `bytes` over the (existing, empty) folder `at`.
  static std::unique_ptr<TestMount> tmpfs(const QString& at, qint64 bytes, QString* why) {
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    return mount(at, "tmpfs", "tmpfs", 0, options.constData(), why);
  }

  // The folder `at`, from now on read-only (its files stay as they are).
  static std::unique_ptr<TestMount> readOnly(const QString& at, QString* why) {
    const QByteArray path = QFile::encodeName(at);
    std::unique_ptr<TestMount> bound = mount(at, path.constData(), nullptr, MS_BIND, nullptr, why);
    if (!bound) return nullptr;
    if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      *why = QStringLiteral("a read-only remount is refused: ") + QString::fromLocal8Bit(std::strerror(errno));
      return nullptr;
    }
    return bound;
  }

  ~TestMount() { ::umount2(path_.constData(), MNT_DETACH); }
  TestMount(const TestMount&) = delete;
  TestMount& operator=(const TestMount&) = delete;

 private:
  explicit TestMount(QByteArray path) : path_(std::move(path)) {}

  static std::unique_ptr<TestMount> mount(const QString& at, const char* source, const char* type, unsigned long flags,
                                          const char* options, QString* why) {
    const QByteArray path = QFile::encodeName(at);
    if (::mount(source, path.constData(), type, flags, options) != 0) {
      *why = QStringLiteral("this machine does not let the test mount a file system (%1, uid %2)")
                 .arg(QString::fromLocal8Bit(std::strerror(errno)))
                 .arg(::getuid());
      return nullptr;
    }
    return std::unique_ptr<TestMount>(new TestMount(path));
  }

  QByteArray path_;
};

// Fills the file system of `folder` with the file `name` until no byte more fits.
inline bool fillUp(const QString& folder, const QString& name) {
  const int fd = ::open(QFile::encodeName(folder + name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const QByteArray block(4096, 'x');
  while (::write(fd, block.constData(), size_t(block.size())) > 0) {
  }
  while (::write(fd, "x", 1) == 1) {  // the last bytes that fit
  }
  const bool full = errno == ENOSPC;
  ::close(fd);
  return full;
}

// A limit on the size of the files this process writes: a write past it fails with
// EFBIG (the signal it would raise is ignored), through the same path as a full disk, and
// on any machine. Lifted by lift() or with the object.
class FileSizeLimit {
 public:
  FileSizeLimit() { ::getrlimit(RLIMIT_FSIZE, &before_); }
  ~FileSizeLimit() { lift(); }
  bool set(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before_;
    small.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    return set_;
  }
  void lift() {
    if (!set_) return;
    ::setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, SIG_DFL);
    set_ = false;
  }

 private:
  struct rlimit before_ {};
  bool set_ = false;
};

}  // namespace testing_support
