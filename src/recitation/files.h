// The file work of adding and removing a voice: every file is written beside its place
// and put there with one rename (a link in its place is replaced, never written
// through), the reasons of failures are the system's, and what a run that was killed
// left behind is recognised by its name and taken away by the next run.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zumirel::recitation {

// The suffix of a file being written, before it is renamed into its place.
inline const QString kPartSuffix = QStringLiteral(".voice-part");

// The system's reason for `error` (an errno value), saying so when the disk is full.
QString systemReason(int error);

// Writes `bytes` to `path`: into `path` + kPartSuffix, then renamed over `path`. On failure
// nothing is left of the new file and `why` says why.
bool writeReplacing(const QString& path, const QByteArray& bytes, QString* why);

// Reads the regular file `path` whole (never through a link); false with the reason.
bool readRegularFile(const QString& path, QByteArray* bytes, QString* why);

// Keeps the entry `from` as `to`: a link as a link to the same place, a file as a copy of
// its bytes. `to` appears whole or not at all.
bool keepEntry(const QString& from, const QString& to, QString* why);

// Whether `path` is a symbolic link; its target in `target`.
bool isLink(const QString& path, QString* target = nullptr);

// Holds the data folder for this run, so that no two runs work on it at once. The lock is
// on the folder itself (no file is made for it) and ends with the process, however it
// ends.
class FolderLock {
 public:
  explicit FolderLock(const QString& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Another run holds the folder.
  bool busy() const { return busy_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
};

// A name for a private folder of this process in `temp` ("recitation-<pid>-XXXXXX").
QString unpackFolderTemplate(const QString& temp);

// Takes away the unpack folders in `temp` of runs whose process has ended; their names.
QStringList removeDeadUnpackFolders(const QString& temp);

// Takes away what an interrupted add leaves in the data folder's `txt` and `sound`
// folders (either may be empty: none): the new database beside the old one and the files
// that were being written; their paths.
QStringList removeInterruptedWrites(const QString& txt, const QString& sound);

}  // namespace zumirel::recitation
