/*
 * Finds the wanted aya files in a folder or a zip archive and maps each lower-case layout name to
 * a file on disk. A folder's files are used where they lie. A zip archive is read twice: once
 * through its headers alone, to add up what it claims, and once more to unpack the wanted entries
 * while counting the bytes that really come out. A problem with one entry goes to notTaken and
 * reading goes on, while one that spoils the whole source sets error and ends it.
 */
#include "recitation/source.h"

#include "platform/paths.h"
#include "recitation/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <optional>

namespace zumirel::recitation {

namespace {

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, ArchiveFree>;

// The seekable zip reader goes by the archive's central directory, so it needs a real file rather
// than a stream. The error text is copied into `why` before `a` is freed on return; `why` must not
// be null.
Archive openZip(const QString& path, QString* why) {
  Archive a(archive_read_new());
  archive_read_support_format_zip_seekable(a.get());
  if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 1 << 16) != ARCHIVE_OK) {
    *why = QStringLiteral("it is neither a folder nor a zip archive that can be read (%1)")
               .arg(QString::fromLocal8Bit(archive_error_string(a.get())));
    return nullptr;
  }
  return a;
}

QString entryName(archive_entry* e) {
  if (const char* utf8 = archive_entry_pathname_utf8(e)) return QString::fromUtf8(utf8);
  if (const char* raw = archive_entry_pathname(e)) return QString::fromLocal8Bit(raw);
  return {};
}

// An empty word stands for a regular file. The hard link is asked for first, as it is told by the
// entry's link target and not by its file type.
QString kindWord(archive_entry* e) {
  if (archive_entry_hardlink(e) != nullptr) return QStringLiteral("a hard link");
  switch (archive_entry_filetype(e)) {
    case AE_IFLNK:
      return QStringLiteral("a symbolic link");
    case AE_IFDIR:
      return QStringLiteral("a folder");
    case AE_IFREG:
      return {};
    default:
      return QStringLiteral("a device or other special file");
  }
}

// The data of the current entry, no more than `limit` bytes: an entry that unpacks to more
// stops there, so that a few bytes that inflate to gigabytes never take the disk.
bool readEntry(archive* a, qint64 limit, const QString& bound, QByteArray& bytes, QString* why) {
  char buffer[1 << 16];
  la_ssize_t n;
  while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) {
    // Tested before the append, so `bytes` never grows past `limit`, while an entry of just
    // `limit` bytes passes. On false `bytes` may hold a part of the data, which the caller must
    // drop.
    if (bytes.size() + n > limit) {
      *why = QStringLiteral("it unpacks to more than the %1 bytes %2").arg(limit).arg(bound);
      return false;
    }
    bytes.append(buffer, n);
  }
  if (n < 0) {
    *why = QStringLiteral("cannot be unpacked (%1)").arg(QString::fromLocal8Bit(archive_error_string(a)));
    return false;
  }
  return true;
}

// What the zip archive at `path` claims, before anything is unpacked: no more than
// `maxEntries` entries and `maxBytes` bytes unpacked; false (and why) when it claims more
// or is damaged.
bool checkZipClaims(const QString& path, qint64 maxBytes, int maxEntries, QString* why) {
  Archive a = openZip(path, why);
  if (!a) return false;
  qint64 bytes = 0;
  int entries = 0;
  archive_entry* e = nullptr;
  int r;
  while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
    ++entries;
    // An entry that states no size adds nothing here; takeZipEntry counts its real bytes later.
    if (archive_entry_size_is_set(e)) bytes += archive_entry_size(e);
    if (entries > maxEntries || bytes > maxBytes) {
      *why = QStringLiteral(
                 "the archive claims more than %1 entries or more than %2 MiB unpacked, more than a "
                 "recitation of part 30 needs; nothing of it was unpacked")
                 .arg(maxEntries)
                 .arg(maxBytes >> 20);
      return false;
    }
    archive_read_data_skip(a.get());
  }
  if (r != ARCHIVE_EOF) {
    *why = QStringLiteral("the zip archive is damaged (%1)").arg(QString::fromLocal8Bit(archive_error_string(a.get())));
    return false;
  }
  return true;
}

// The data of the current entry `e` of `a`, the aya's file `name`; or nothing when it is
// not taken (told in `out.notTaken`: it is then named as missing with the rest).
std::optional<QByteArray> unpackAyaFile(archive* a, archive_entry* e, const QString& name, SourceFiles& out) {
  const qint64 claimed = archive_entry_size_is_set(e) ? archive_entry_size(e) : -1;
  if (claimed > kMaxFileBytes) {
    out.notTaken << QStringLiteral("%1: claims %2 MiB, more than the %3 MiB an aya's file may have")
                        .arg(name)
                        .arg(claimed >> 20)
                        .arg(kMaxFileBytes >> 20);
    return std::nullopt;
  }
  QByteArray bytes;
  QString why;
  const bool sized = claimed >= 0;
  // A stated size has already passed the test against kMaxFileBytes, so it is the tighter limit:
  // an entry that claims 1000 bytes is refused at the 1001st, and one that claims 0 may give none.
  if (!readEntry(a, sized ? claimed : kMaxFileBytes,
                 sized ? QStringLiteral("it claims") : QStringLiteral("an aya's file may have"), bytes, &why)) {
    out.notTaken << QStringLiteral("%1: %2").arg(name, why);
    return std::nullopt;
  }
  return bytes;
}

// Takes the current entry `e` of `a` into `out` when it is one of the `wanted` aya files,
// unpacked into `unpackFolder`, `unpacked` counting the bytes so far; false when the
// archive is refused (`out.error` says why).
bool takeZipEntry(archive* a, archive_entry* e, const QSet<QString>& wanted, const QString& unpackFolder,
                  qint64 maxBytes, qint64& unpacked, SourceFiles& out) {
  // Returning true means go on with the next entry, also when this one was passed over; false ends
  // the whole reading.
  const QString name = entryName(e);
  const QString kind = kindWord(e);
  if (!platform::isPlainFileName(name) || name.contains('\\') || name.contains(':')) {
    if (kind != QLatin1String("a folder"))
      out.notTaken << QStringLiteral("%1: names a path, not a plain file name").arg(name);
    return true;
  }
  if (!parseLayoutName(name)) return true;  // other files are no part of the recitation
  const QString key = name.toLower();
  if (!kind.isEmpty()) {
    out.notTaken << QStringLiteral("%1: is %2, not a file").arg(name, kind);
    out.notFiles << key;
    return true;
  }
  if (!wanted.contains(key)) return true;
  // The key ignores letter case, so 078001.mp3 and 078001.MP3 clash. Nothing tells which one is
  // meant, so the archive is refused instead of one being picked.
  if (out.files.contains(key)) {
    out.error = QStringLiteral("the archive holds %1 twice").arg(key);
    return false;
  }
  const std::optional<QByteArray> bytes = unpackAyaFile(a, e, name, out);
  if (!bytes) return true;
  // Counts what was really unpacked, as the claims may be too low or absent. The test comes before
  // the write, so the file that breaks the limit never reaches the disk.
  unpacked += bytes->size();
  if (unpacked > maxBytes) {
    out.error = QStringLiteral("the archive unpacks to more than %1 MiB, more than it claimed").arg(maxBytes >> 20);
    return false;
  }
  const QString target = unpackFolder + '/' + key;
  QString why;
  if (!writeReplacing(target, *bytes, &why)) {
    out.error = QStringLiteral("%1 cannot be unpacked into %2 (%3)").arg(name, unpackFolder, why);
    return false;
  }
  out.files.insert(key, target);
  return true;
}

SourceFiles readZip(const QString& path, const QSet<QString>& wanted, const QString& unpackFolder, qint64 maxBytes,
                    int maxEntries) {
  SourceFiles out;
  if (!checkZipClaims(path, maxBytes, maxEntries, &out.error)) return out;
  Archive a = openZip(path, &out.error);
  if (!a) return out;
  qint64 unpacked = 0;
  archive_entry* e = nullptr;
  int r;
  while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK || r == ARCHIVE_WARN)
    if (!takeZipEntry(a.get(), e, wanted, unpackFolder, maxBytes, unpacked, out)) return out;
  // Files taken before the damage stay in out.files and on disk, so a caller has to look at
  // `error` first.
  if (r != ARCHIVE_EOF)
    out.error =
        QStringLiteral("the zip archive is damaged (%1)").arg(QString::fromLocal8Bit(archive_error_string(a.get())));
  return out;
}

SourceFiles readFolder(const QString& folder, const QSet<QString>& wanted) {
  SourceFiles out;
  const QDir dir(folder);
  for (const QFileInfo& entry :
       dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
    const QString name = entry.fileName();
    if (!parseLayoutName(name)) continue;
    const QString key = name.toLower();
    // The link test is needed beside isFile, which follows a link and would accept one that leads
    // to a regular file.
    if (entry.isSymLink() || !entry.isFile()) {
      out.notTaken << QStringLiteral("%1: is %2, not a file")
                          .arg(name, entry.isSymLink() ? QStringLiteral("a symbolic link")
                                     : entry.isDir()   ? QStringLiteral("a folder")
                                                       : QStringLiteral("a device or other special file"));
      out.notFiles << key;
      continue;
    }
    if (!wanted.contains(key)) continue;
    if (out.files.contains(key)) {
      out.error = QStringLiteral("the folder holds %1 twice, in two letter cases").arg(key);
      return out;
    }
    out.files.insert(key, entry.absoluteFilePath());
  }
  return out;
}

}  // namespace

// Pads with zeros to at least three digits: 78 and 1 give "078001.mp3". A number above 999 would
// widen the name, and parseLayoutName would not take it back.
QString layoutName(int surah, int aya) {
  return QStringLiteral("%1%2.mp3").arg(surah, 3, 10, QLatin1Char('0')).arg(aya, 3, 10, QLatin1Char('0'));
}

// Checks the form only, so "999999.mp3" passes; the `wanted` set decides which ayas count. The
// numbers are written only on a match, and either pointer may be null.
bool parseLayoutName(const QString& name, int* surah, int* aya) {
  static const QRegularExpression pattern(QStringLiteral("^([0-9]{3})([0-9]{3})\\.mp3$"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = pattern.match(name);
  if (!m.hasMatch()) return false;
  if (surah) *surah = m.captured(1).toInt();
  if (aya) *aya = m.captured(2).toInt();
  return true;
}

SourceFiles readSource(const QString& source, const QSet<QString>& wanted, const QString& unpackFolder, qint64 maxBytes,
                       int maxEntries) {
  const QFileInfo info(source);
  if (!info.exists()) {
    SourceFiles out;
    out.error = QStringLiteral("there is no such file or folder");
    return out;
  }
  // What is not a folder is tried as a zip archive, whatever its name ends in. The unpack folder
  // and both limits matter only there.
  if (info.isDir()) return readFolder(info.absoluteFilePath(), wanted);
  return readZip(info.absoluteFilePath(), wanted, unpackFolder, maxBytes, maxEntries);
}

}  // namespace zumirel::recitation
