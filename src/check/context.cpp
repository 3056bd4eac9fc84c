#include "check/context.h"

#include "platform/paths.h"
#include "platform/picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

namespace zumirel::check {

namespace {

bool entryExists(const QString& path, int* error = nullptr) {
  struct stat st;
  if (::lstat(QFile::encodeName(path).constData(), &st) == 0) return true;
  if (error) *error = errno;
  return false;
}

// `name` with the case of every letter folded as QString::compare(..., Qt::CaseInsensitive)
// folds it: two names compare equal letter case aside exactly when these are equal.
QString folded(const QString& name) {
  QList<uint> letters = name.toUcs4();
  for (uint& c : letters) c = QChar::toCaseFolded(char32_t(c));
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(letters.constData()), letters.size());
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

const QString kLoopingFile =
    QStringLiteral("It is a link that leads round in a loop (to itself or through other links), so it names no file.");

}  // namespace

Context::Context(QString root, Progress& progress) : root_(std::move(root)), progress_(progress) {}

Context::Listing Context::listing(const QString& folder) const {
  std::lock_guard<std::mutex> lock(listingsLock_);
  auto it = listings_.find(folder);
  if (it == listings_.end()) {
    Listing listing;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // The same listing, in the same order, as the programs' resolver reads.
    listing.names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : listing.names) {
      const QString key = folded(entry);
      if (!listing.byFolded.contains(key)) listing.byFolded.insert(key, entry);
    }
    if (listing.names.isEmpty()) {
      if (DIR* d = ::opendir(QFile::encodeName(dir.path()).constData()))
        ::closedir(d);
      else
        listing.error = errno;
    }
    it = listings_.insert(folder, std::move(listing));
  }
  return *it;
}

QString Context::entryOf(const QString& folder, const QString& name) const {
  return listing(folder).byFolded.value(folded(name));
}

int Context::listingError(const QString& folder) const { return listing(folder).error; }

std::vector<Context::CaseTwins> Context::caseTwins() const {
  std::vector<CaseTwins> found;
  std::set<std::pair<dev_t, ino_t>> seen;
  std::vector<QString> folders = {root_};  // on disk, ending in '/'; the next one last
  while (!folders.empty()) {
    const QString folder = folders.back();
    folders.pop_back();
    struct stat st;
    // A link that leads round in a loop gives ELOOP; one back to a folder gone through
    // already names a folder seen.
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    if (!seen.insert({st.st_dev, st.st_ino}).second) continue;
    const Listing listed = listing(folder);
    const QString relative = relativeOf(folder);
    QHash<QString, qsizetype> groupOf;  // folded name to its place in `found`
    std::vector<QString> below;
    for (const QString& name : listed.names) {
      const QString key = folded(name);
      if (const QString first = listed.byFolded.value(key); first != name) {
        auto group = groupOf.find(key);
        if (group == groupOf.end()) {
          group = groupOf.insert(key, qsizetype(found.size()));
          found.push_back({relative, {first}});
        }
        found[size_t(*group)].names << name;
      }
      const QString path = folder + name;
      if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)) below.push_back(path + '/');
    }
    folders.insert(folders.end(), below.rbegin(), below.rend());
  }
  return found;
}

// As platform::resolvePath, with the listings kept.
QString Context::resolve(const QString& relative) const {
  return platform::resolvePath(root_ + relative,
                               [this](const QString& folder, const QString& name) { return entryOf(folder, name); });
}

bool Context::folderExists(const QString& relative) const {
  const QString found = resolve(relative);
  return !found.isEmpty() && QFileInfo(found).isDir();
}

bool Context::plainFileExists(const QString& relative) const {
  const QString found = resolve(relative);
  return !found.isEmpty() && QFileInfo(found).isFile();
}

QString Context::relativeOf(const QString& path) const {
  if (path.startsWith(root_)) return path.mid(root_.size());
  return QDir(root_).relativeFilePath(path);
}

QString Context::relativeEntry(const QString& path) const {
  const QString relative = relativeOf(path);
  if (relative.isEmpty() || relative == QLatin1String("/")) return QStringLiteral(".");
  return relative.endsWith('/') ? relative.chopped(1) : relative;
}

Context::Lookup Context::lookUp(const QString& relative) const {
  Lookup result;
  result.entry = relative;
  const QString found = resolve(relative);
  if (found.isEmpty()) {
    // Why it is not found: walk the way to it as the resolver does and tell what stops it.
    auto folderTrouble = [&](Problem problem, const QString& folder) {
      result.problem = problem;
      result.entry = relativeEntry(folder);
      result.folder = true;
      result.why = problem == Problem::LinkLoop ? QStringLiteral("The folder is a link that leads round in a loop.")
                                                : QStringLiteral("There is no permission to look into the folder.");
      return result;
    };
    const QStringList parts = relative.split('/', Qt::SkipEmptyParts);
    QString current = root_;
    for (qsizetype i = 0; i < parts.size(); ++i) {
      const QString& part = parts[i];
      const QString exact = current + part;
      QString next;
      int error = 0;
      if (part == QLatin1String(".") || part == QLatin1String("..") || entryExists(exact, &error)) {
        next = exact;
      } else if (error == EACCES) {
        return folderTrouble(Problem::NoPermission, current);
      } else if (error == ELOOP) {
        return folderTrouble(Problem::LinkLoop, current);
      } else if (error == ENOENT) {
        const QString name = entryOf(current, part);
        if (name.isEmpty()) {
          // A folder that can be gone through but not listed hides other spellings.
          if (listingError(current) == EACCES) return folderTrouble(Problem::NoPermission, current);
          return result;
        }
        next = current + name;
      } else {
        return result;
      }
      if (i + 1 == parts.size()) return result;
      struct stat st;
      if (::stat(QFile::encodeName(next).constData(), &st) != 0) {
        if (errno == ELOOP) return folderTrouble(Problem::LinkLoop, next);
        if (errno == EACCES) return folderTrouble(Problem::NoPermission, current);
        return result;
      }
      if (!S_ISDIR(st.st_mode)) return result;
      current = next + '/';
    }
    return result;
  }

  // It is there: is it a plain file that can be read?
  result.entry = relativeEntry(found);
  const QByteArray encoded = QFile::encodeName(found);
  struct stat st;
  if (::stat(encoded.constData(), &st) != 0) {
    const int error = errno;
    if (error == ELOOP) {
      result.problem = Problem::LinkLoop;
      result.why = kLoopingFile;
    } else if (error == EACCES) {
      result.problem = Problem::NoPermission;
      result.why = QStringLiteral("There is no permission to reach the file this link names.");
    } else if (error == ENOENT) {
      result.problem = Problem::Missing;
      result.why = QStringLiteral("It is a link to \"%1\", which is not there.").arg(QFile::symLinkTarget(found));
    } else {
      result.problem = Problem::Damaged;
      result.why = QStringLiteral("It cannot be looked at (%1).").arg(systemError(error));
    }
    return result;
  }
  result.problem = Problem::Damaged;
  if (S_ISDIR(st.st_mode)) {
    result.why = QStringLiteral("This is a folder, not a file.");
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.why = QStringLiteral("This is not a plain file (it is a device, a pipe or a socket).");
    return result;
  }
  const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (error == EACCES || error == EPERM) {
      result.problem = Problem::NoPermission;
      result.why = QStringLiteral("There is no permission to read the file.");
    } else {
      result.why = QStringLiteral("It cannot be read (%1).").arg(systemError(error));
    }
    return result;
  }
  ::close(fd);
  if (st.st_size == 0) {
    result.why = QStringLiteral("The file is empty.");
    return result;
  }
  result.found = found;
  return result;
}

void Context::tell(Findings& findings, Screen screen, const QString& relative, const Lookup& lookup,
                   const QString& detail) {
  if (lookup.folder)
    findings.blockedBy(screen, lookup.problem, lookup.entry, relative, detail);
  else if (lookup.why.isEmpty())
    findings.add(screen, lookup.problem, relative, detail);
  else
    findings.add(screen, lookup.problem, lookup.entry, detail.isEmpty() ? lookup.why : lookup.why + ' ' + detail);
}

QString Context::requireFile(Screen screen, const QString& relative, const QString& missingDetail) {
  const Lookup lookup = lookUp(relative);
  if (lookup.found.isEmpty()) tell(findings_, screen, relative, lookup, missingDetail);
  return lookup.found;
}

std::optional<QSize> Context::decodePicture(const QString& path, QString* why) {
  const QPixmap picture = platform::loadPictureFile(path, why);
  if (picture.isNull()) return std::nullopt;
  return picture.size();
}

std::optional<QSize> Context::checkPicture(Screen screen, const QString& relative, const QString& missingDetail) {
  const QString found = requireFile(screen, relative, missingDetail);
  progress_.step(relative);
  if (found.isEmpty()) return std::nullopt;
  QString why;
  const std::optional<QSize> size = decodePicture(found, &why);
  if (!size)
    findings_.damaged(screen, relativeOf(found),
                      QStringLiteral("The picture cannot be read (%1).")
                          .arg(why.isEmpty() ? QStringLiteral("no reason given") : why));
  return size;
}

}  // namespace zumirel::check
