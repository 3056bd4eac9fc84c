/*
 * Writes, copies and removes the entries of a data folder with plain system calls. writeReplacing
 * and keepEntry build the new entry under the kPartSuffix name and hand it to renameInto, which
 * swaps it in or deletes it, so a reader sees the old entry or the new one and no half-written
 * one. FolderLock keeps a second run out, and the two remove functions at the end find leftovers
 * by name patterns that must stay in step with the names used for writing.
 */
#include "recitation/files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace zumirel::recitation {

namespace {

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// Takes the errno as a value, so a caller can save it before a cleanup call changes it, and
// returns false so that the caller can return the result directly.
bool fail(QString* why, int error) {
  if (why) *why = systemReason(error);
  return false;
}

// Writes all of `bytes` to `fd`; 0 or the errno of the failure.
int writeAll(int fd, const QByteArray& bytes) {
  // One write may take only a part: of 10000 bytes it may accept 4096, and the next round then
  // asks for the other 5904. A call broken by a signal is repeated; a return of 0 becomes EIO, or
  // the loop could spin for ever.
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += n;
  }
  return 0;
}

// Puts `part`, made whole, in the place of `path` with one rename.
bool renameInto(const QByteArray& part, const QString& path, QString* why) {
  if (::rename(part.constData(), encoded(path).constData()) == 0) return true;
  // Saved first, because unlink may overwrite errno.
  const int error = errno;
  ::unlink(part.constData());
  return fail(why, error);
}

// Removes the regular files and links in `folder` whose names match `pattern`.
QStringList removeMatching(const QString& folder, const QRegularExpression& pattern) {
  QStringList removed;
  // An empty path would make QDir list the current directory.
  if (folder.isEmpty()) return removed;
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QString& name : names) {
    if (!pattern.match(name).hasMatch()) continue;
    const QString path = QDir(folder).filePath(name);
    struct stat st;
    // QDir::System also lists broken links, sockets and pipes, so the kind is checked again with
    // lstat. For a link, unlink takes the link and leaves its target.
    if (::lstat(encoded(path).constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
    if (::unlink(encoded(path).constData()) == 0) removed << path;
  }
  return removed;
}

}  // namespace

QString systemReason(int error) {
  const QString text = QString::fromLocal8Bit(std::strerror(error));
  if (error == ENOSPC || error == EDQUOT) return QStringLiteral("the disk is full: ") + text;
  return text;
}

bool writeReplacing(const QString& path, const QByteArray& bytes, QString* why) {
  const QByteArray part = encoded(path + kPartSuffix);
  ::unlink(part.constData());  // a part left by an interrupted run, or a link in its place
  // O_EXCL makes the open fail if anything has appeared under this name since the unlink, a link
  // included.
  const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return fail(why, errno);
  int error = writeAll(fd, bytes);
  // A file system may report a failed write only at close; an earlier error from writeAll is kept,
  // being the first cause.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(part.constData());
    return fail(why, error);
  }
  return renameInto(part, path, why);
}

bool readRegularFile(const QString& path, QByteArray* bytes, QString* why) {
  const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(why, errno);
  struct stat st;
  // Asks about the open descriptor, not the path, so the entry checked is the one that is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (why) *why = QStringLiteral("it is not a file");
    return false;
  }
  QFile file;
  const bool read = file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
  if (read) *bytes = file.readAll();
  // readAll returns what it has got when a read fails, so the error state has to be asked for too;
  // `bytes` may then hold a part of the file.
  if (!read || file.error() != QFileDevice::NoError) {
    if (why) *why = file.errorString();
    return false;
  }
  return true;
}

bool isLink(const QString& path, QString* target) {
  struct stat st;
  if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  if (target) {
    // readlink adds no end mark, so the buffer is cut to the length it returns.
    QByteArray buffer(4096, '\0');
    const ssize_t n = ::readlink(encoded(path).constData(), buffer.data(), size_t(buffer.size()));
    *target = n > 0 ? QFile::decodeName(buffer.left(n)) : QString();
  }
  return true;
}

bool keepEntry(const QString& from, const QString& to, QString* why) {
  QString target;
  if (isLink(from, &target)) {
    // symlink refuses a name that exists, so the link is made under the part name, cleared first,
    // and then renamed over `to`.
    const QByteArray part = encoded(to + kPartSuffix);
    ::unlink(part.constData());
    if (target.isEmpty() || ::symlink(encoded(target).constData(), part.constData()) != 0) return fail(why, errno);
    return renameInto(part, to, why);
  }
  QByteArray bytes;
  return readRegularFile(from, &bytes, why) && writeReplacing(to, bytes, why);
}

FolderLock::FolderLock(const QString& folder) {
  fd_ = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // LOCK_NB returns at once instead of waiting. Only a lock held elsewhere sets busy_; a folder
  // that cannot be opened leaves busy_ false and fd_ at -1, with no lock held.
  if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    busy_ = errno == EWOULDBLOCK;
    ::close(fd_);
    fd_ = -1;
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

// `temp` must end with a slash, as the name is joined on directly: "/tmp/" and process 4321 give
// "/tmp/recitation-4321-XXXXXX".
QString unpackFolderTemplate(const QString& temp) {
  return temp + QStringLiteral("recitation-%1-XXXXXX").arg(::getpid());
}

QStringList removeDeadUnpackFolders(const QString& temp) {
  static const QRegularExpression pattern(QStringLiteral("^recitation-([0-9]+)-[^/]{6}$"));
  QStringList removed;
  if (temp.isEmpty()) return removed;
  const QStringList names = QDir(temp).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QString& name : names) {
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch()) continue;
    const pid_t pid = pid_t(m.captured(1).toLongLong());
    // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does, under
    // another user. A number too large to convert becomes 0 and counts as alive, so its folder
    // stays.
    const bool alive = pid == ::getpid() || pid <= 0 || ::kill(pid, 0) == 0 || errno == EPERM;
    if (alive) continue;
    QDir folder(QDir(temp).filePath(name));
    if (folder.removeRecursively()) removed << folder.path();
  }
  return removed;
}

// Nothing here asks whether the writer still runs, so call it only while no other run works on
// these folders. The patterns match "078001.mp3.voice-part" but not "078001.mp3", and leave the
// kept "dbqrn.mdb.before-voice" alone.
QStringList removeInterruptedWrites(const QString& txt, const QString& sound) {
  static const QRegularExpression database(
      QStringLiteral("^dbqrn\\.mdb\\.(new-voice(\\.[A-Za-z0-9]{6})?|before-voice\\.part|"
                     "(voice-files|before-voice)\\.voice-part)$"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression sounds(
      QStringLiteral("^([0-9]{6}\\.mp3|voice_name\\.txt|voice_name\\.txt\\.before-voice)\\.voice-part$"),
      QRegularExpression::CaseInsensitiveOption);
  return removeMatching(txt, database) + removeMatching(sound, sounds);
}

}  // namespace zumirel::recitation
