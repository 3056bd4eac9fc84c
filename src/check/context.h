// What every check works with: the content folder, the findings so far, the progress bar,
// and the ways the programs look at a file (letter case aside, pictures with the
// programs' own picture loader).
#pragma once

#include "check/findings.h"
#include "check/progress.h"

#include <QSize>
#include <QString>

#include <optional>

namespace zumirel::check {

class Context {
 public:
  // `root` is the content folder, ending in '/'.
  Context(QString root, Progress& progress);

  const QString& root() const { return root_; }
  Findings& findings() { return findings_; }
  Progress& progress() { return progress_; }

  // The file as it is on disk (letter case aside), or empty when there is none.
  QString resolve(const QString& relative) const;
  // True when `relative` names a folder of the content folder (letter case aside).
  bool folderExists(const QString& relative) const;
  // The name of an existing path relative to the content folder, as spelt on disk.
  QString relativeOf(const QString& path) const;

  // Finds the file `relative` as the screens do and tells when it is missing or is not a
  // plain file. Returns its path on disk, or empty.
  QString requireFile(Screen screen, const QString& relative, const QString& missingDetail);

  // Checks that the picture `relative` is there and decodes with the programs' own
  // loader; gives its size when it does.
  std::optional<QSize> checkPicture(Screen screen, const QString& relative, const QString& missingDetail);

  // Decodes the picture file at `path` (on disk); gives its size, or nothing and the
  // reason in `why`.
  static std::optional<QSize> decodePicture(const QString& path, QString* why);

 private:
  QString root_;
  Findings findings_;
  Progress& progress_;
};

}  // namespace zumirel::check
