/*
 * Reads a skin folder's listing, places file and button pictures, and keeps INI values and loaded
 * pictures for later visits. A kept result is used only while the file's bytes, read anew by the
 * caller, equal those it was stored with. Without bytes nothing is kept and each call loads from
 * the path. The stores are function statics without a lock, so calls belong on one thread.
 */
#include "shell/skin_files.h"

#include "platform/ini.h"
#include "platform/paths.h"
#include "shell/skins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace zumirel {

namespace {

// No skin file read here is larger than a skin's background.
constexpr qint64 kLargestKeptFile = qint64(64) << 20;

// The bytes of the plain file at `found` (a path on disk); nothing when it cannot be read.
std::optional<QByteArray> readFile(const QString& found) {
  QFile file(found);
  // A file of exactly 64 MiB is still read; a larger one counts as unreadable.
  if (found.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kLargestKeptFile) return std::nullopt;
  return file.readAll();
}

bool sameBytes(const QByteArray& a, const QByteArray& b) { return a.size() == b.size() && a == b; }

// The values belong to these bytes and are discarded together when the bytes change.
struct KeptIni {
  QByteArray bytes;
  std::map<std::pair<QString, QString>, QString> values;
};

struct KeptPicture {
  QByteArray bytes;
  QPixmap picture;
};

}  // namespace

// names_ and files_ run in parallel. A folder that does not resolve leaves both empty, so
// holdsFile finds nothing in it.
ListedFolder::ListedFolder(const QString& folder) : found_(platform::resolvePath(folder)) {
  if (found_.isEmpty()) return;
  names_ = QDir(found_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  files_.reserve(size_t(names_.size()));
  for (const QString& name : names_) files_.push_back(QFileInfo(found_ + name).isFile());
}

bool ListedFolder::holdsFile(const QString& name, QString* found) const {
  // The entry of that very name, else the first in name order that differs in letter case only.
  qsizetype entry = names_.indexOf(name);
  for (qsizetype i = 0; entry < 0 && i < names_.size(); ++i)
    if (names_[i].compare(name, Qt::CaseInsensitive) == 0) entry = i;
  // A directory of the exact name gives false even if a file differing only in case exists; found
  // is then left untouched.
  if (entry < 0 || !files_[size_t(entry)]) return false;
  if (found) *found = found_ + names_[entry];
  return true;
}

SkinFiles readSkinFiles(const QString& folder) {
  SkinFiles files(folder);
  QString found;
  if (files.listed.holdsFile(skins::kSkinPlaces, &found)) files.places = readFile(found);
  // Picture n lands at index n - 1, and an unreadable one still takes its place, so later ones do
  // not shift. With pictures 1, 2 and 4 listed, the result has two entries.
  for (int n = 1; n <= kMostSkinButtonPictures && files.listed.holdsFile(skins::skinButtonPicture(n), &found); ++n)
    files.buttons.push_back(readFile(found));
  return files;
}

QString keptIniString(const QString& section, const QString& key, const QString& path,
                      const std::optional<QByteArray>& bytes) {
  const auto read = [&] { return platform::profileString(section, key, path, QString(), 500); };
  if (!bytes) return read();
  static std::map<QString, KeptIni> kept;
  KeptIni& ini = kept[path];
  if (!sameBytes(ini.bytes, *bytes)) ini = {*bytes, {}};
  auto value = ini.values.find({section, key});
  // The bytes only show whether the file changed; a value is read from the path when first asked
  // for, and an empty one is kept too.
  if (value == ini.values.end()) value = ini.values.emplace(std::pair(section, key), read()).first;
  return value->second;
}

QPixmap keptPicture(const QString& path, const std::optional<QByteArray>& bytes,
                    const std::function<QPixmap(const QString&)>& load) {
  if (!bytes) return load(path);
  static std::map<QString, KeptPicture> kept;
  if (auto it = kept.find(path); it != kept.end() && sameBytes(it->second.bytes, *bytes)) return it->second.picture;
  QPixmap picture = load(path);
  // A failure is not kept, and an outdated picture is removed, so the next call tries the file
  // again.
  if (picture.isNull())
    kept.erase(path);
  else
    kept[path] = {*bytes, picture};
  return picture;
}

}  // namespace zumirel
