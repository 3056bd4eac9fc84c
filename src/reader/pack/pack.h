// Page packs: a small container of named files one after the other behind an index.
//
//   offset 0   int16  EntryCount   number of index entries (at least 1)
//   offset 2   int32  TotalLength  length of the whole file in bytes
//   offset 6   EntryCount entries of 24 bytes:
//                int32 DataSize, int32 DataPosition (from 1), 16 bytes EntryName
//                (single-byte characters, padded at the end with spaces)
// All numbers little-endian. Entry data is stored unchanged wherever its entry says.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace zumirel::reader {

struct PackEntry {
  QString name;
  qint32 size = 0;
  qint32 position = 0;  // from 1
};

enum class PackResult { Extracted, Invalid, Failed };

// Reads the index of the pack held in `bytes`. False when the pack is not valid: its
// length differs from TotalLength, it has no entries, its index runs past its end, an
// entry's data lies outside it, the entries' sizes add up to more than the data behind
// the index, or a name is not a plain file name.
bool readPackIndex(const QByteArray& bytes, std::vector<PackEntry>* entries);

// Unpacks every entry of the pack at `packPath` into `targetFolder` + entry name
// (`targetFolder` is absolute and ends with '/'; any other target is refused), overwriting
// plain files of the same name. Each entry is written under a temporary name in the target
// folder and renamed into place once whole, so an entry that cannot be written leaves
// nothing of itself behind; a link, pipe or folder of the entry's name is never written
// through or replaced. A pack that is not valid (or not a plain file, or larger than
// 64 MiB) shows "This is not a valid file format." (title "Invalid File") and writes
// nothing; any other failure shows "Error " + number + ": " + description (title
// "Warning", error icon), and entries already written stay. Always returns to the caller.
PackResult extractPackFile(const QString& packPath, const QString& targetFolder);

// Why a pack could not be unpacked.
struct PackFailure {
  int error = 0;         // the system's error number; 0 for a pack that is not valid
  bool writing = false;  // the pack was read and is valid: writing into the target failed
  // The target folder has no room left (full, over quota, or over the file size allowed).
  bool noRoom() const;
};

// extractPackFile without any message: the names of the entries written whole go to
// `written` (also when a later one fails), and the reason of a failure to `failure`.
PackResult unpackPackFile(const QString& packPath, const QString& targetFolder, QStringList* written,
                          PackFailure* failure);

// The entries of the pack at `packPath` (names and bytes, in index order) read into
// memory as unpacking reads them, writing and saying nothing; false for a pack that
// cannot be read or is not valid.
bool readPackEntries(const QString& packPath, std::vector<std::pair<QString, QByteArray>>* files);

}  // namespace zumirel::reader
