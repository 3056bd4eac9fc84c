/*
 * Looks up content files the way the programs do, and turns whatever stands in the way into
 * findings with a reason in plain words. A name is first resolved with letter case aside; a name
 * that resolves is then looked at on disk, and one that does not is walked part by part to learn
 * what stopped it. Both paths end in a Lookup, which counts as a success only when `found` is
 * filled, and tell() turns the others into findings. The picture checks build on this by decoding
 * the file and then its denser variants. Resolving and the search for case twins share one store
 * of folder listings, filled on demand and kept for the life of the object, so later changes on
 * disk to a listed folder go unnoticed.
 */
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
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <variant>

namespace zumirel::check {

namespace {

// Uses lstat, so a link counts as an entry even when its target is gone or it loops; following it
// is left to the later stat. `error` is written only on failure.
bool entryExists(const QString& path, int* error = nullptr) {
  struct stat st;
  if (::lstat(QFile::encodeName(path).constData(), &st) == 0) return true;
  if (error) *error = errno;
  return false;
}

// `name` with the case of every letter folded as QString::compare(..., Qt::CaseInsensitive)
// folds it: two names compare equal letter case aside exactly when these are equal.
QString folded(const QString& name) {
  // Goes by whole code points, not UTF-16 units, so that letters stored as surrogate pairs are
  // folded too. "sNd" and "SND" both give "snd".
  QList<uint> letters = name.toUcs4();
  for (uint& c : letters) c = QChar::toCaseFolded(char32_t(c));
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(letters.constData()), letters.size());
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

const QString kLoopingFile =
    QStringLiteral("It is a link that leads round in a loop (to itself or through other links), so it names no file.");

// What stands under a file's name when it is no plain file, in plain words.
QString notAFileReason(mode_t mode) {
  if (S_ISDIR(mode)) return QStringLiteral("This is a folder, not a file.");
  if (S_ISFIFO(mode)) return QStringLiteral("This is a named pipe (FIFO), not a file.");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("This is a device, not a file.");
  if (S_ISSOCK(mode)) return QStringLiteral("This is a socket, not a file.");
  return QStringLiteral("This is not a file.");
}

// `lookup` of the file `found` (a name that resolves) that cannot be looked at: stat gave `error`.
Context::Lookup unreachable(Context::Lookup lookup, int error, const QString& found) {
  // The entry itself resolved, so the error speaks of what lies behind it: ENOENT here means that
  // the link's target is gone, not that the name is.
  if (error == ELOOP) {
    lookup.problem = Problem::LinkLoop;
    lookup.why = kLoopingFile;
  } else if (error == EACCES) {
    lookup.problem = Problem::NoPermission;
    lookup.why = QStringLiteral("There is no permission to reach the file this link names.");
  } else if (error == ENOENT) {
    lookup.problem = Problem::Missing;
    lookup.why = QStringLiteral("It is a link to \"%1\", which is not there.").arg(QFile::symLinkTarget(found));
  } else {
    lookup.problem = Problem::Damaged;
    lookup.why = QStringLiteral("It cannot be looked at (%1).").arg(systemError(error));
  }
  return lookup;
}

// `lookup` of a plain file that cannot be opened: open gave `error`.
Context::Lookup unreadable(Context::Lookup lookup, int error) {
  if (error == EACCES || error == EPERM) {
    lookup.problem = Problem::NoPermission;
    lookup.why = QStringLiteral("There is no permission to read the file.");
  } else {
    // `problem` stays as the caller set it; lookAtFound has made it Damaged by then.
    lookup.why = QStringLiteral("It cannot be read (%1).").arg(systemError(error));
  }
  return lookup;
}

}  // namespace

Context::Context(QString root, platform::TerminalProgress& progress) : root_(std::move(root)), progress_(progress) {}

// The lock is held while the folder is read, so two threads asking for the same folder do not both
// list it. The result is a copy, taken before the lock is released: a reference into the hash
// could dangle once another insertion moves its entries.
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
      // The first name wins: with "sNd" listed before "snd", the key "snd" leads to "sNd" and the
      // later name is reachable only by its exact spelling.
      if (!listing.byFolded.contains(key)) listing.byFolded.insert(key, entry);
    }
    // entryList gives an empty list both for an empty folder and for one that cannot be read.
    // Opening the folder tells them apart, and errno is kept for listingError().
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

// Walks the tree depth first with a stack of its own instead of recursion. Device and inode
// identify a folder whatever path led to it, which is what ends the walk when links point back up.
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
    // Holds positions rather than pointers, because `found` may move its elements as it grows.
    QHash<QString, qsizetype> groupOf;  // folded name to its place in `found`
    std::vector<QString> below;
    for (const QString& name : listed.names) {
      const QString key = folded(name);
      // A name that is its own first spelling opens no group. For "Snd", "sNd", "snd" in that
      // order, the second name opens a group holding "Snd" and adds itself, and the third only
      // adds itself.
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
    // Pushed in reverse, as the stack is taken from its end: for "a/" and "b/", "a/" comes off
    // first, and everything below it is done before "b/".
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
  // QFileInfo follows links, so a link to a folder counts as a folder.
  return !found.isEmpty() && QFileInfo(found).isDir();
}

bool Context::plainFileExists(const QString& relative) const {
  const QString found = resolve(relative);
  return !found.isEmpty() && QFileInfo(found).isFile();
}

QString Context::relativeOf(const QString& path) const {
  // Plain prefix cutting relies on root_ ending in '/': with the root "data/", "data/snd/a.wav"
  // gives "snd/a.wav". Paths outside that prefix are worked out by QDir and may begin with "../".
  if (path.startsWith(root_)) return path.mid(root_.size());
  return QDir(root_).relativeFilePath(path);
}

QString Context::relativeEntry(const QString& path) const {
  const QString relative = relativeOf(path);
  // The content folder itself would have an empty name in a finding, so it is shown as ".". Other
  // folders lose their closing slash: "snd/" becomes "snd".
  if (relative.isEmpty() || relative == QLatin1String("/")) return QStringLiteral(".");
  return relative.endsWith('/') ? relative.chopped(1) : relative;
}

Context::Lookup Context::lookUp(const QString& relative) const {
  const QString found = resolve(relative);
  if (found.isEmpty()) return whyNotFound(relative);
  return lookAtFound(found);
}

// Setting `folder` makes tell() file this through blockedBy(), so that many files behind one
// folder can later be gathered into one finding.
Context::Lookup Context::folderTrouble(Problem problem, const QString& folder) const {
  Lookup trouble;
  trouble.problem = problem;
  trouble.entry = relativeEntry(folder);
  trouble.folder = true;
  trouble.why = problem == Problem::LinkLoop ? QStringLiteral("The folder is a link that leads round in a loop.")
                                             : QStringLiteral("There is no permission to look into the folder.");
  return trouble;
}

// Why it is not found: walk the way to it as the resolver does and tell what stops it.
Context::Lookup Context::whyNotFound(const QString& relative) const {
  // The default answer, with the problem Missing and no `why`; both helpers hand it back when the
  // way ends without a more telling reason.
  Lookup missing;
  missing.entry = relative;
  const QStringList parts = relative.split('/', Qt::SkipEmptyParts);
  QString current = root_;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const std::variant<QString, Lookup> entry = entryOnTheWay(current, parts[i], missing);
    if (const Lookup* stop = std::get_if<Lookup>(&entry)) return *stop;
    // The last part is the file itself, so it is not put through the folder test. For "snd/a.wav"
    // only "snd" has to be a folder.
    if (i + 1 == parts.size()) return missing;
    const std::variant<QString, Lookup> folder = folderOnTheWay(current, std::get<QString>(entry), missing);
    if (const Lookup* stop = std::get_if<Lookup>(&folder)) return *stop;
    current = std::get<QString>(folder);
  }
  return missing;
}

std::variant<QString, Context::Lookup> Context::entryOnTheWay(const QString& current, const QString& part,
                                                              const Lookup& missing) const {
  const QString exact = current + part;
  int error = 0;
  // The exact spelling is tried before the listing, so a folder that may be entered but not listed
  // still lets a correctly spelt name through.
  if (part == QLatin1String(".") || part == QLatin1String("..") || entryExists(exact, &error)) return exact;
  // lstat does not follow the last part, so a refusal or a loop comes from the way to it:
  // `current` is to blame, not the entry.
  if (error == EACCES) return folderTrouble(Problem::NoPermission, current);
  if (error == ELOOP) return folderTrouble(Problem::LinkLoop, current);
  if (error != ENOENT) return missing;
  // Only ENOENT gets this far: the exact spelling is absent, but another letter case may be there.
  const QString name = entryOf(current, part);
  if (!name.isEmpty()) return current + name;
  // A folder that can be gone through but not listed hides other spellings.
  if (listingError(current) == EACCES) return folderTrouble(Problem::NoPermission, current);
  return missing;
}

std::variant<QString, Context::Lookup> Context::folderOnTheWay(const QString& current, const QString& next,
                                                               const Lookup& missing) const {
  struct stat st;
  if (::stat(QFile::encodeName(next).constData(), &st) != 0) {
    // Here the entry itself is the looping link, so it is named, whereas a refusal is put down to
    // the folder that holds it.
    if (errno == ELOOP) return folderTrouble(Problem::LinkLoop, next);
    if (errno == EACCES) return folderTrouble(Problem::NoPermission, current);
    return missing;
  }
  // A plain file in the middle of a path, as in "a.txt/b", ends the way like a name that is not
  // there.
  if (!S_ISDIR(st.st_mode)) return missing;
  return next + '/';
}

// It is there: is it a plain file that can be read?
Context::Lookup Context::lookAtFound(const QString& found) const {
  Lookup result;
  result.entry = relativeEntry(found);
  const QByteArray encoded = QFile::encodeName(found);
  struct stat st;
  if (::stat(encoded.constData(), &st) != 0) return unreachable(result, errno, found);
  // What is no file is told as what it is, and never opened: a pipe would hold the check
  // up until something writes into it, and a device may act on being opened.
  if (!S_ISREG(st.st_mode)) {
    result.problem = Problem::NotAFile;
    result.why = notAFileReason(st.st_mode);
    return result;
  }
  // Set ahead for the two failures below, unreadable and empty. It stays Damaged on success too,
  // so callers must judge a lookup by `found` and never by `problem`.
  result.problem = Problem::Damaged;
  // Opened only to see whether reading is allowed. O_NONBLOCK keeps the call from waiting should a
  // pipe have taken the file's place since the stat.
  const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return unreadable(result, errno);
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
  // Three kinds of trouble: a blocked folder, recorded with the wanted file below it; a file
  // simply not there, recorded under the name asked for; and a file that is there but unusable,
  // recorded as spelt on disk with its reason before the detail.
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

// The picture is decoded in full, not just its header, so damage that makes the loader give up
// shows here. A null pixmap is the sign of failure.
std::optional<QSize> Context::decodePicture(const QString& path, QString* why) {
  const QPixmap picture = platform::loadPictureFile(path, why);
  if (picture.isNull()) return std::nullopt;
  return picture.size();
}

QString Context::variantName(const QString& relative, int factor) {
  const qsizetype dot = relative.lastIndexOf('.');
  // A dot counts as the start of the extension only after at least one character of the file name.
  // "a/X.jpg" is cut before ".jpg", while "a/.x" and "a.b/X" have no extension and get "@2x" at
  // the end.
  const qsizetype at = dot > relative.lastIndexOf('/') + 1 ? dot : relative.size();
  return relative.left(at) + QStringLiteral("@%1x").arg(factor) + relative.mid(at);
}

QString Context::variantSizeTrouble(QSize variant, QSize picture, int factor) {
  // For a 801 x 601 picture and k = 2 the target is 1602 x 1202, so 1603 x 1201 still fits and
  // 1600 x 1202 does not.
  auto fits = [&](int k) {
    return std::abs(variant.width() - k * picture.width()) <= 1 &&
           std::abs(variant.height() - k * picture.height()) <= 1;
  };
  if (fits(factor)) return {};
  QString trouble = QStringLiteral(
                        "must be %1 x %2 pixels (%3 the %4 x %5 of the 1x picture), within one pixel, "
                        "but it is %6 x %7")
                        .arg(factor * picture.width())
                        .arg(factor * picture.height())
                        .arg(factor == 2 ? QStringLiteral("twice") : QStringLiteral("%1 times").arg(factor))
                        .arg(picture.width())
                        .arg(picture.height())
                        .arg(variant.width())
                        .arg(variant.height());
  // Names the first other density whose size matches. A "2x" file of 800 x 600 beside an 800 x 600
  // picture is told to be the size of the 1x picture itself; one of 2400 x 1800, that of a 3x
  // picture.
  for (int k : {1, 2, 3}) {
    if (k == factor || !fits(k)) continue;
    trouble += k == 1 ? QStringLiteral(", the size of the 1x picture itself")
                      : QStringLiteral(", the size of a %1x picture").arg(k);
    break;
  }
  return trouble;
}

// All three texts go in with one arg() call, so a "%2" inside a file name is not taken for a place
// to fill.
QString Context::variantFallback(const QString& whoShows, const QString& picture, const QString& what) {
  return QStringLiteral(
             "On the screens that would take it %1 \"%2\" blown up instead: nothing is missing, but %3 "
             "is soft.")
      .arg(whoShows, picture, what);
}

QString Context::findVariant(const QString& name) const {
  // Most pictures have no variant: the folder's listing tells so without a look at the disk.
  const qsizetype slash = name.lastIndexOf('/');
  const QString folder = slash < 0 ? root_ : resolve(name.left(slash + 1));
  // Empty when the folder does not resolve or holds no such name in any letter case. With no
  // slash, `slash` is -1 and the whole name is looked for in the root.
  if (folder.isEmpty() || entryOf(folder, name.mid(slash + 1)).isEmpty()) return {};
  return resolve(name);
}

// Returns the name as built, not the spelling on disk, so callers resolve it again when they need
// the real file.
QString Context::variantBeside(const QString& relative, int factor) const {
  for (const QString& name : platform::densityVariantNames(relative, factor))
    if (!findVariant(name).isEmpty()) return name;
  return {};
}

void Context::checkVariants(Screen screen, const QString& relative, const QString& found, QSize size) {
  const QString picture = relativeOf(found);
  for (int factor : kVariantFactors) {
    const QString name = variantBeside(relative, factor);
    if (name.isEmpty()) continue;
    // The total grows by one for each variant met, and the step follows at once, so the bar stays
    // in balance without variants being counted beforehand.
    progress_.addTotal(1);
    progress_.step(name);
    const QString fallback =
        variantFallback(QStringLiteral("the programs show the 1x picture"), picture, QStringLiteral("the picture"));
    // The folder holds an entry by this name, but it may still be a folder, a dead link, empty or
    // unreadable.
    const Lookup lookup = lookUp(name);
    if (lookup.found.isEmpty()) {
      tell(findings_, screen, name, lookup, fallback);
      continue;
    }
    QString why;
    const std::optional<QSize> variant = decodePicture(lookup.found, &why);
    // Stays empty for a variant that decodes at the right size, and then nothing is recorded.
    QString trouble;
    if (!variant)
      trouble = QStringLiteral("This %1x picture cannot be read (%2).")
                    .arg(factor)
                    .arg(why.isEmpty() ? QStringLiteral("no reason given") : why);
    else if (const QString wrong = variantSizeTrouble(*variant, size, factor); !wrong.isEmpty())
      trouble = QStringLiteral("This %1x picture %2.").arg(factor).arg(wrong);
    if (!trouble.isEmpty()) findings_.damaged(screen, relativeOf(lookup.found), trouble + ' ' + fallback);
  }
}

std::optional<QSize> Context::checkPicture(Screen screen, const QString& relative, const QString& missingDetail) {
  const Lookup lookup = lookUp(relative);
  // One step per picture, taken whether or not it is found, so the caller has to count each
  // picture once in the total.
  progress_.step(relative);
  if (lookup.found.isEmpty()) {
    // The programs look for the 1x picture first: without it a variant beside it is not
    // taken either.
    QStringList factors, names;
    for (int factor : kVariantFactors) {
      if (const QString name = variantBeside(relative, factor); !name.isEmpty()) {
        // Looked up once more for the spelling on disk, which is what the message shows.
        const QString variant = findVariant(name);
        factors << QStringLiteral("%1x").arg(factor);
        names << '"' + relativeOf(variant) + '"';
      }
    }
    QString detail = missingDetail;
    if (!names.isEmpty()) {
      if (!detail.isEmpty()) detail += ' ';
      detail += names.size() == 1
                    ? QStringLiteral(
                          "Its %1 picture %2 is there, but the programs look for this name first and take "
                          "no variant without it.")
                          .arg(factors.front(), names.front())
                    : QStringLiteral(
                          "Its %1 pictures %2 are there, but the programs look for this name first and "
                          "take no variant without it.")
                          .arg(factors.join(QStringLiteral(" and ")), names.join(QStringLiteral(" and ")));
    }
    tell(findings_, screen, relative, lookup, detail);
    // The variants are only mentioned, not decoded, since there is no 1x size to measure them
    // against.
    return std::nullopt;
  }
  QString why;
  const std::optional<QSize> size = decodePicture(lookup.found, &why);
  if (!size)
    findings_.damaged(screen, relativeOf(lookup.found),
                      QStringLiteral("The picture cannot be read (%1).")
                          .arg(why.isEmpty() ? QStringLiteral("no reason given") : why));
  else
    checkVariants(screen, relative, lookup.found, *size);
  // Trouble with a variant does not change the result: the 1x size is returned as long as that
  // picture decodes.
  return size;
}

}  // namespace zumirel::check
