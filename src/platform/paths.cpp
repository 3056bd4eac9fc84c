#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zumirel::platform {

QString withTrailingSeparator(const QString& reportedFolder) {
  if (reportedFolder.endsWith('/')) return reportedFolder;
  return reportedFolder + '/';
}

QString programFolder() { return withTrailingSeparator(QCoreApplication::applicationDirPath()); }

namespace {

bool entryExists(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The first entry of `folder`, in name order, whose name equals `name` letter case aside.
QString listedEntry(const QString& folder, const QString& name) {
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  const QStringList names =
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& entry : names)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  return {};
}

}  // namespace

QString resolvePath(const QString& path) { return resolvePath(path, listedEntry); }

QString resolvePath(const QString& path, const FindEntry& findEntry) {
  if (path.isEmpty()) return {};
  if (entryExists(path)) return path;

  const bool absolute = path.startsWith('/');
  const QStringList parts = path.split('/', Qt::SkipEmptyParts);
  QString current = absolute ? QStringLiteral("/") : QString();
  for (int i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    const QString exact = current + part;
    QString next;
    if (part == QLatin1String(".") || part == QLatin1String("..") || entryExists(exact)) {
      next = exact;
    } else {
      const QString name = findEntry(current, part);
      if (name.isEmpty()) return {};
      next = current + name;
    }
    current = (i + 1 < parts.size()) ? next + '/' : next;
  }
  if (path.endsWith('/') && !current.endsWith('/')) current += '/';
  return current;
}

bool plainFileExists(const QString& path) {
  const QString found = resolvePath(path);
  if (found.isEmpty()) return false;
  return QFileInfo(found).isFile();
}

bool isPlainFileName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (QChar c : name) {
    if (c == '/' || c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  }
  return true;
}

namespace {

// A folder is ours when it is a real folder (not a link), owned by us, closed to
// everybody else and open to us for writing; an owned folder with wider rights is
// narrowed.
bool isOwnPrivateFolder(const QByteArray& path) {
  struct stat st;
  if (::lstat(path.constData(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) return false;
  // A folder on a file system mounted read-only is no place for the pages.
  return ::access(path.constData(), W_OK | X_OK) == 0;
}

// The private folder inside `base` (an existing folder, ending in '/'), or empty.
QString privateFolderIn(const QString& base) {
  const QByteArray named = QFile::encodeName(base + QStringLiteral("zumirel-%1").arg(::getuid()));
  if (::mkdir(named.constData(), 0700) == 0 || errno == EEXIST) {
    if (isOwnPrivateFolder(named)) return QFile::decodeName(named) + '/';
  }
  QByteArray pattern = named + "-XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr && isOwnPrivateFolder(pattern)) return QFile::decodeName(pattern) + '/';
  return {};
}

// The folder named by the environment variable `name` when it is set to a full path,
// else `fallback`.
QString folderFromEnvironment(const char* name, const QString& fallback) {
  const QString named = qEnvironmentVariable(name);
  return named.isEmpty() ? fallback : named;
}

}  // namespace

QString privateTempFolder(QStringList* tried) {
  const QString home = qEnvironmentVariable("HOME");
  const QString candidates[] = {
      folderFromEnvironment("TMPDIR", QStringLiteral("/tmp")),
      qEnvironmentVariable("XDG_RUNTIME_DIR"),
      folderFromEnvironment("XDG_CACHE_HOME", home.startsWith('/') ? home + QStringLiteral("/.cache") : QString()),
  };
  if (tried) tried->clear();
  for (const QString& named : candidates) {
    if (named.isEmpty()) continue;
    if (tried) tried->append(named);
    // Only a folder named in full that is there already: a folder that is missing is
    // never made, and never taken for the root or the current folder.
    if (!named.startsWith('/')) continue;
    const QString base = QFileInfo(named).canonicalFilePath();
    if (base.isEmpty() || !QFileInfo(base).isDir()) continue;
    const QString folder = privateFolderIn(withTrailingSeparator(base));
    if (!folder.isEmpty()) return folder;
  }
  return {};
}

void forgetTempPathThatNamesNoFolder() {
  if (!qEnvironmentVariableIsSet("TMPDIR")) return;
  const QString named = qEnvironmentVariable("TMPDIR");
  const QFileInfo folder(named);
  if (named.isEmpty() || folder.isRelative() || !folder.isDir()) qunsetenv("TMPDIR");
}

}  // namespace zumirel::platform
