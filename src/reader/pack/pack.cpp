#include "reader/pack/pack.h"

#include "platform/msgbox.h"
#include "platform/paths.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zumirel::reader {

namespace {

constexpr int kHeaderSize = 6;
constexpr int kEntrySize = 24;
constexpr int kNameSize = 16;
// A pack holds the pictures of one page; one larger than this is not read into memory.
constexpr qint64 kLargestPack = qint64(64) << 20;

qint32 int32At(const QByteArray& b, qsizetype at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
  return qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
}

qint16 int16At(const QByteArray& b, qsizetype at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
  return qint16(quint16(p[0]) | quint16(p[1]) << 8);
}

void showInvalid() {
  platform::msgBox(QStringLiteral("This is not a valid file format."), QStringLiteral("Invalid File"),
                   platform::MsgButtons::Ok, platform::MsgIcon::None);
}

PackResult showFailure(int number) {
  platform::msgBox(QStringLiteral("Error %1: %2").arg(number).arg(QString::fromLocal8Bit(std::strerror(number))),
                   QStringLiteral("Warning"), platform::MsgButtons::Ok, platform::MsgIcon::Error);
  return PackResult::Failed;
}

// Reads the whole pack, refusing what is not a plain file.
int readWhole(const QString& path, QByteArray* bytes, bool* regular) {
  *regular = true;
  const QString found = platform::resolvePath(path);
  if (found.isEmpty()) return ENOENT;
  const int fd = ::open(QFile::encodeName(found).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return e;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  if (!S_ISREG(st.st_mode) || st.st_size > kLargestPack) {
    *regular = false;
    ::close(fd);
    return 0;
  }
  bytes->resize(qsizetype(st.st_size));
  qsizetype done = 0;
  while (done < bytes->size()) {
    const ssize_t n = ::read(fd, bytes->data() + done, size_t(bytes->size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return e;
    }
    if (n == 0) break;
    done += n;
  }
  bytes->resize(done);
  ::close(fd);
  return 0;
}

int writeAll(int fd, const char* data, qsizetype size) {
  qsizetype done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size_t(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += n;
  }
  return 0;
}

// Writes `data` as the file `name` of `folder`: under a temporary name first, renamed into
// place once whole. Never through a link planted in the folder, nor into a pipe or a
// folder of that name: those stay as they are and the entry is not written.
int writeWhole(const QString& folder, const QString& name, const char* data, qsizetype size) {
  const QByteArray path = QFile::encodeName(folder + name);
  struct stat st;
  if (::lstat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISLNK(st.st_mode)) return ELOOP;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    return ENXIO;
  }
  QByteArray temporary = QFile::encodeName(folder) + '.' + QFile::encodeName(name) + ".XXXXXX";
  // mkostemp creates the file afresh (O_EXCL), owner-only, and follows no link.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int error = writeAll(fd, data, size);
  if (::close(fd) != 0 && error == 0) error = errno;
  // rename replaces a plain file of the name, or a link planted there since, never its target.
  if (error == 0 && ::rename(temporary.constData(), path.constData()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.constData());
  return error;
}

}  // namespace

bool readPackIndex(const QByteArray& bytes, std::vector<PackEntry>* entries) {
  entries->clear();
  const qsizetype length = bytes.size();
  if (length < kHeaderSize) return false;
  const qint16 count = int16At(bytes, 0);
  const qint32 total = int32At(bytes, 2);
  if (total != length || count < 1) return false;
  if (kHeaderSize + qsizetype(count) * kEntrySize > length) return false;
  // The entries together hold no more than the pack's data: a few bytes cannot unpack
  // into gigabytes by naming the same data again and again.
  const qint64 dataBytes = length - kHeaderSize - qint64(count) * kEntrySize;
  qint64 unpacked = 0;
  for (int i = 0; i < count; ++i) {
    const qsizetype at = kHeaderSize + qsizetype(i) * kEntrySize;
    PackEntry e;
    e.size = int32At(bytes, at);
    e.position = int32At(bytes, at + 4);
    QByteArray raw = bytes.mid(at + 8, kNameSize);
    while (!raw.isEmpty() && (raw.back() == ' ' || raw.back() == '\0')) raw.chop(1);
    e.name = QString::fromLatin1(raw);
    if (!platform::isPlainFileName(e.name)) return false;
    if (e.size < 0 || e.position < 1 || qint64(e.position) - 1 + e.size > length) return false;
    unpacked += e.size;
    if (unpacked > dataBytes) return false;
    entries->push_back(std::move(e));
  }
  return true;
}

bool PackFailure::noRoom() const { return writing && (error == ENOSPC || error == EDQUOT || error == EFBIG); }

PackResult unpackPackFile(const QString& packPath, const QString& targetFolder, QStringList* written,
                          PackFailure* failure) {
  written->clear();
  *failure = {};
  // Only into a folder named in full: never into the folder the program was started from.
  if (!targetFolder.startsWith('/') || !targetFolder.endsWith('/')) {
    failure->error = EINVAL;
    failure->writing = true;
    return PackResult::Failed;
  }
  QByteArray bytes;
  bool regular = true;
  if (const int error = readWhole(packPath, &bytes, &regular)) {
    failure->error = error;
    return PackResult::Failed;
  }
  std::vector<PackEntry> entries;
  if (!regular || !readPackIndex(bytes, &entries)) return PackResult::Invalid;
  for (const PackEntry& e : entries) {
    if (const int error = writeWhole(targetFolder, e.name, bytes.constData() + e.position - 1, e.size)) {
      failure->error = error;
      failure->writing = true;
      return PackResult::Failed;
    }
    if (!written->contains(e.name)) written->append(e.name);
  }
  return PackResult::Extracted;
}

bool readPackEntries(const QString& packPath, std::vector<std::pair<QString, QByteArray>>* files) {
  files->clear();
  QByteArray bytes;
  bool regular = true;
  std::vector<PackEntry> entries;
  if (readWhole(packPath, &bytes, &regular) != 0 || !regular || !readPackIndex(bytes, &entries)) return false;
  for (const PackEntry& e : entries) files->emplace_back(e.name, bytes.mid(e.position - 1, e.size));
  return true;
}

PackResult extractPackFile(const QString& packPath, const QString& targetFolder) {
  QStringList written;
  PackFailure failure;
  const PackResult result = unpackPackFile(packPath, targetFolder, &written, &failure);
  if (result == PackResult::Invalid) showInvalid();
  if (result == PackResult::Failed) showFailure(failure.error);
  return result;
}

}  // namespace zumirel::reader
