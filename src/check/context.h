// What every check works with: the content folder, the findings so far, the progress bar,
// and the ways the programs look at a file (letter case aside, pictures with the
// programs' own picture loader).
#pragma once

#include "check/findings.h"
#include "platform/terminal.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace zumirel::check {

class Context {
 public:
  // `root` is the content folder, ending in '/'.
  Context(QString root, platform::TerminalProgress& progress);

  const QString& root() const { return root_; }
  Findings& findings() { return findings_; }
  platform::TerminalProgress& progress() { return progress_; }

  // The file as it is on disk (letter case aside), or empty when there is none: the same
  // answer as the programs' resolver (platform::resolvePath), with each folder listed
  // once per run.
  QString resolve(const QString& relative) const;
  // True when `relative` names a folder of the content folder (letter case aside).
  bool folderExists(const QString& relative) const;
  // True when `relative` names a plain file (letter case aside), as the programs count
  // it (platform::plainFileExists).
  bool plainFileExists(const QString& relative) const;

  // What looking up the file `relative` gives: the file on disk when it can be read, or
  // what is wrong with it.
  struct Lookup {
    QString found;  // on disk, when the file is there, readable and not empty
    Problem problem = Problem::Missing;
    QString entry;        // what is wrong, relative to the content folder as spelt on disk
    bool folder = false;  // `entry` is a folder on the way to the file
    QString why;          // in plain words; empty for a file that is simply not there
  };
  Lookup lookUp(const QString& relative) const;
  // Adds the finding for a lookup that found nothing usable: `relative` is the name the
  // screen asked for, `detail` what the file's absence does to the screen.
  static void tell(Findings& findings, Screen screen, const QString& relative, const Lookup& lookup,
                   const QString& detail);
  // The name of an existing path relative to the content folder, as spelt on disk.
  QString relativeOf(const QString& path) const;

  // Finds the file `relative` as the screens do and tells when it is missing, is not a
  // plain file, cannot be read or is empty. Returns its path on disk, or empty.
  QString requireFile(Screen screen, const QString& relative, const QString& missingDetail);

  // Checks that the picture `relative` is there and decodes with the programs' own
  // loader; gives its size when it does.
  std::optional<QSize> checkPicture(Screen screen, const QString& relative, const QString& missingDetail);

  // Decodes the picture file at `path` (on disk); gives its size, or nothing and the
  // reason in `why`.
  static std::optional<QSize> decodePicture(const QString& path, QString* why);

  // Pictures of the screen's own density: beside "X.jpg", "X@2x.jpg" and "X@3x.jpg" may
  // hold the same picture at 2 and 3 times its pixels in width and height. The programs
  // take the one that fits the screen and show the 1x picture when it cannot be used.
  static constexpr int kVariantFactors[] = {2, 3};
  // "a/X@2x.jpg" for "a/X.jpg" and 2.
  static QString variantName(const QString& relative, int factor);
  // Empty when `variant` is `factor` times `picture` in width and height within one pixel,
  // else what is wrong: "must be 1600 x 1200 pixels (twice the 800 x 600 of the 1x
  // picture), within one pixel, but it is 1500 x 1125", and the density whose size it
  // has when it has one.
  static QString variantSizeTrouble(QSize variant, QSize picture, int factor);
  // What a screen shows in place of a variant that cannot be used: `whoShows` ("the
  // programs show the 1x picture") the picture `picture` blown up, and `what` ("the
  // picture") is soft; one sentence.
  static QString variantFallback(const QString& whoShows, const QString& picture, const QString& what);

  // Entries of one folder whose names are equal letter case aside ("snd" and "sNd").
  struct CaseTwins {
    QString folder;     // relative to the content folder, ending in '/'; empty: the content folder
    QStringList names;  // in the order the programs' resolver goes through them
  };
  // Every such group in the whole content tree, folder by folder in name order: links to
  // folders are followed, each folder is listed once (a link back to a folder already
  // gone through, or leading round in a loop, is not followed again), and a folder that
  // cannot be listed is passed by.
  std::vector<CaseTwins> caseTwins() const;

 private:
  // A folder's entries, listed once: each name's letters with their case folded, to the
  // first name in the order the programs' resolver goes through them.
  struct Listing {
    QStringList names;  // every entry, in the resolver's order
    QHash<QString, QString> byFolded;
    int error = 0;  // errno of listing the folder, 0 when it could be listed
  };
  // The listing of `folder` (ending in '/'), made on first use.
  Listing listing(const QString& folder) const;
  // The name in `folder` (ending in '/') that equals `name` letter case aside, or empty.
  QString entryOf(const QString& folder, const QString& name) const;
  // errno of listing `folder`, 0 when it could be listed.
  int listingError(const QString& folder) const;
  QString relativeEntry(const QString& path) const;
  // The steps of lookUp. A name that does not resolve: what on the way to it stops it.
  Lookup whyNotFound(const QString& relative) const;
  // The entry `part` of the folder `current` (ending in '/') on disk, letter case aside;
  // or, when the way ends there, what ends it (`missing`: simply not there).
  std::variant<QString, Lookup> entryOnTheWay(const QString& current, const QString& part, const Lookup& missing) const;
  // The folder the entry `next` of `current` is, ending in '/'; or what ends the way there.
  std::variant<QString, Lookup> folderOnTheWay(const QString& current, const QString& next,
                                               const Lookup& missing) const;
  // The folder `folder` on the way that cannot be gone through: a link loop or no permission.
  Lookup folderTrouble(Problem problem, const QString& folder) const;
  // A name that resolves to `found`: whether it is a plain file that can be read.
  Lookup lookAtFound(const QString& found) const;
  // The variant `name` (relative) on disk, as the programs' resolver finds it, or empty.
  QString findVariant(const QString& name) const;
  // The name of the variant of `relative` at `factor` that the folder holds (its own
  // format first, then PNG); empty when it holds none.
  QString variantBeside(const QString& relative, int factor) const;
  // Checks the variants of the picture `relative`, found at `found` and of `size`.
  void checkVariants(Screen screen, const QString& relative, const QString& found, QSize size);

  QString root_;
  Findings findings_;
  platform::TerminalProgress& progress_;
  mutable std::mutex listingsLock_;
  mutable QHash<QString, Listing> listings_;
};

}  // namespace zumirel::check
