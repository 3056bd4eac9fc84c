// A skin folder's files read once, on any thread (a screen may read them while it is
// made): the folder listed once, its places file and button pictures read, taken apart
// or decoded again only when their bytes have changed since the last time.
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace zumirel {

// Counting stops after this many button pictures, however many more a skin holds.
constexpr int kMostSkinButtonPictures = 32767;

// The entries of a folder, listed once.
class ListedFolder {
 public:
  // `folder` ends with '/'; letter case aside, as content paths are.
  explicit ListedFolder(const QString& folder);
  // Whether the folder holds a plain file `name` (letter case aside), as
  // platform::plainFileExists(folder + name) tells; its path on disk to `found`.
  bool holdsFile(const QString& name, QString* found = nullptr) const;

 private:
  QString found_;  // the folder as it is on disk; empty when there is none
  QStringList names_;
  std::vector<bool> files_;  // for each name: a plain file (through a link)
};

// A skin folder's files as they were read (on any thread): nothing for a file that
// could not be read.
struct SkinFiles {
  explicit SkinFiles(const QString& folder) : listed(folder) {}
  ListedFolder listed;
  std::optional<QByteArray> places;
  std::vector<std::optional<QByteArray>> buttons;  // button pictures 1, 2, ... while there
};
SkinFiles readSkinFiles(const QString& folder);

// The value of `key` in section `section` of the INI file `path`, as
// platform::profileString gives it (nothing when there is none, at most 499
// characters), looked up once while the file holds `bytes` (each time without them).
QString keptIniString(const QString& section, const QString& key, const QString& path,
                      const std::optional<QByteArray>& bytes);

// The picture `load` gives for `path`, kept while the file holds `bytes`; a picture
// that could not be had is asked of `load` each time (which says why).
QPixmap keptPicture(const QString& path, const std::optional<QByteArray>& bytes,
                    const std::function<QPixmap(const QString&)>& load);

}  // namespace zumirel
