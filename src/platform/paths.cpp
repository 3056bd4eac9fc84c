#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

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

QString leftToRight(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }

QStringList densityVariantNames(const QString& path, int factor) {
  const qsizetype slash = path.lastIndexOf('/');
  const qsizetype dot = path.lastIndexOf('.');
  const qsizetype at = dot > slash + 1 ? dot : path.size();
  const QString stem = path.left(at) + QStringLiteral("@%1x").arg(factor);
  const QString extension = path.mid(at);
  QStringList names = {stem + extension};
  if (!extension.isEmpty() && extension.compare(QLatin1String(".png"), Qt::CaseInsensitive) != 0)
    names << stem + QStringLiteral(".png");
  return names;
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

// A runtime folder is the user's when it is a real folder (not a link) named in full,
// owned by the user and open to nobody else (mode 0700).
bool isUsersRuntimeFolder(const QByteArray& path) {
  struct stat st;
  return path.startsWith('/') && ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
}

// The user's runtime folder ($XDG_RUNTIME_DIR) as it was when the program was loaded,
// before the toolkit could make a missing one.
struct RuntimeFolderAtStart {
  QByteArray named;       // empty when the variable was not set
  bool usersOwn = false;  // it was there, and the user's (isUsersRuntimeFolder)
};

const RuntimeFolderAtStart& runtimeFolderAtStart() {
  static const RuntimeFolderAtStart atStart = [] {
    RuntimeFolderAtStart folder;
    if (const char* named = std::getenv("XDG_RUNTIME_DIR")) folder.named = named;
    folder.usersOwn = isUsersRuntimeFolder(folder.named);
    return folder;
  }();
  return atStart;
}

// Noted as the program is loaded, before main runs.
[[maybe_unused]] const bool kRuntimeFolderNoted = (runtimeFolderAtStart(), true);

// The runtime folder that forgetTempPathThatNamesNoFolder took out of the environment.
QString& forgottenRuntimeFolder() {
  static QString named;
  return named;
}

// The runtime folder named now: $XDG_RUNTIME_DIR, or the one it named when it was taken
// out of the environment.
QString runtimeFolderNamed() {
  if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) return qEnvironmentVariable("XDG_RUNTIME_DIR");
  return forgottenRuntimeFolder();
}

// Whether the runtime folder `named` may hold the private folder: the user's own
// (isUsersRuntimeFolder) and, when it is the one named at start, the user's own already
// then: a folder made since (by the toolkit, at its start) is not taken. A runtime folder
// that the program named itself later is judged as it is.
bool runtimeFolderUsable(const QString& named) {
  if (!forgottenRuntimeFolder().isEmpty() && named == forgottenRuntimeFolder()) return false;
  const QByteArray path = QFile::encodeName(named);
  const RuntimeFolderAtStart& atStart = runtimeFolderAtStart();
  if (path == atStart.named && !atStart.usersOwn) return false;
  return isUsersRuntimeFolder(path);
}

}  // namespace

QString privateTempFolder(QStringList* tried) {
  const QString home = qEnvironmentVariable("HOME");
  enum Kind { Temporary, Runtime, Cache };
  const std::pair<Kind, QString> candidates[] = {
      {Temporary, folderFromEnvironment("TMPDIR", QStringLiteral("/tmp"))},
      {Runtime, runtimeFolderNamed()},
      {Cache,
       folderFromEnvironment("XDG_CACHE_HOME", home.startsWith('/') ? home + QStringLiteral("/.cache") : QString())},
  };
  if (tried) tried->clear();
  for (const auto& [kind, named] : candidates) {
    if (named.isEmpty()) continue;
    if (tried) tried->append(named);
    // Only a folder named in full that is there already: a folder that is missing is
    // never made, and never taken for the root or the current folder.
    if (!named.startsWith('/')) continue;
    if (kind == Runtime && !runtimeFolderUsable(named)) continue;
    const QString base = QFileInfo(named).canonicalFilePath();
    if (base.isEmpty() || !QFileInfo(base).isDir()) continue;
    const QString folder = privateFolderIn(withTrailingSeparator(base));
    if (!folder.isEmpty()) return folder;
  }
  return {};
}

void forgetTempPathThatNamesNoFolder() {
  if (qEnvironmentVariableIsSet("TMPDIR")) {
    const QString named = qEnvironmentVariable("TMPDIR");
    const QFileInfo folder(named);
    if (named.isEmpty() || folder.isRelative() || !folder.isDir()) qunsetenv("TMPDIR");
  }
  // The toolkit makes a missing runtime folder when it starts; the folder it names is
  // kept in mind for the private folder's list of places looked in, and never taken.
  if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    const QString named = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo folder(named);
    if (named.isEmpty() || folder.isRelative() || !folder.isDir()) {
      forgottenRuntimeFolder() = named;
      qunsetenv("XDG_RUNTIME_DIR");
    }
  }
}

}  // namespace zumirel::platform
