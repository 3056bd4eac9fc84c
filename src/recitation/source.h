// The recitation archive a user gives: a folder or a zip archive holding one MP3 file per
// aya, named by surah and aya in three digits each ("078001.mp3"; "001001.mp3" is the
// basmala). Only plain names in that layout that are regular files are ever taken; zip
// entries are unpacked into a folder of the caller's, never anywhere else.
#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace zumirel::recitation {

// "SSSAAA.mp3".
QString layoutName(int surah, int aya);
// Whether `name` is a layout name (".mp3" in any letter case); gives its surah and aya.
bool parseLayoutName(const QString& name, int* surah = nullptr, int* aya = nullptr);

// What a zip archive may claim at most, before anything of it is unpacked.
inline constexpr qint64 kMaxArchiveBytes = qint64(2) << 30;  // 2 GiB uncompressed
inline constexpr int kMaxArchiveEntries = 20000;
// What one file may unpack to: each entry stops at what it claims, and at this.
inline constexpr qint64 kMaxFileBytes = qint64(64) << 20;

struct SourceFiles {
  QString error;                 // when the source cannot be used at all
  QMap<QString, QString> files;  // layout name (lower case) -> file on disk
  // Entries that were not taken, each with the reason ("../x.mp3: names a path").
  QStringList notTaken;
  // Layout names that the source holds as something other than a regular file.
  QStringList notFiles;
};

// The files named in `wanted` (lower-case layout names) that `source` holds. A zip
// archive's are unpacked into `unpackFolder`.
SourceFiles readSource(const QString& source, const QSet<QString>& wanted, const QString& unpackFolder,
                       qint64 maxBytes = kMaxArchiveBytes, int maxEntries = kMaxArchiveEntries);

}  // namespace zumirel::recitation
