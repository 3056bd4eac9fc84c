// The Quran reader's content: the database "txt/dbqrn.mdb", the page packs in "m_pic"
// and the recitation sound files in "sNd", each against what the reader reads of them.
#pragma once

#include "check/context.h"
#include "platform/sound/sound_decoding.h"
#include "platform/table.h"
#include "reader/pack/pack.h"

#include <QByteArray>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace zumirel::check {

class QuranCheck {
 public:
  explicit QuranCheck(Context& context);

  // Opens the database with the reader's password setting and checks its tables: the
  // columns, the reading order of the rows, the aya counts; notes the pages and sound
  // files the rows name. Then plans the later steps on the progress bar.
  void checkDatabase();

  // The recitation sound files that the rows name and that are there, to be decoded.
  QStringList soundFiles() const;

  // Every page pack (those the rows name and those in "m_pic"): valid, holding its page
  // picture, which decodes; then every aya's line segments against its page picture.
  void checkPages();

  // The voice's name file "sNd/voice_name.txt", when there: one the reader cannot use is
  // named, as the reader then shows its fixed text.
  void checkVoiceName();

  // With the decoded sounds (`results` in the order of soundFiles()): damaged sound
  // files, and every aya's stretch against its sound file's length.
  void checkRecitation(const std::vector<platform::SoundResult>& results);

 private:
  struct Page {
    QString page;               // as the rows give it
    std::vector<size_t> rows;   // of qrn
    bool named = false;         // named by a row of the database
    std::optional<QSize> size;  // of its picture, when it decodes
  };
  struct Sound {
    QString relative;          // "sNd/" + the name the rows give
    QString found;             // on disk, or empty
    std::vector<size_t> rows;  // of qrn
  };

  // A page pack read whole: its name relative to the content folder as spelt on disk,
  // its bytes and its index.
  struct PackFile {
    QString name;
    QByteArray bytes;
    std::vector<reader::PackEntry> entries;
  };
  // The page pictures of other densities in a pack: the factor and the entry.
  using PackVariants = std::vector<std::pair<int, const reader::PackEntry*>>;

  bool openTables();
  void checkColumns();
  void checkOrder();
  // The steps of checkOrder. What is wrong with the row `row`, where the surah `name`
  // (number `index`) begins after the surah `previous` (-1: none), when the surahs `seen`
  // came already; empty when nothing is.
  QString surahOrderTrouble(size_t row, const QString& name, int index, int previous, const std::set<int>& seen) const;
  // How the row `row` of the surah `surah` breaks the aya order, its aya number `aya` (a
  // whole number from 1) coming after `lastAya` (0: the surah's first row); empty when it
  // follows in order.
  QString ayaOrderTrouble(size_t row, const QString& surah, const platform::Value& aya, double lastAya) const;
  // Tells the surahs that no row of qrn has, all but those `seen`.
  void tellAbsentSurahs(const std::set<int>& seen);
  void checkCounts();
  void notePagesAndSounds();
  void checkPack(Page& page);
  void checkPackFile(Page& page, const QString& relative, Findings& findings);
  // The steps of checkPackFile, each telling what it finds wrong in `findings`. The pack
  // of `page` at `relative`, when it is there, can be read and has a valid index.
  std::optional<PackFile> readPackFile(const Page& page, const QString& relative, Findings& findings);
  // The entry `e` of `pack` unpacked into the temporary folder as the reader unpacks it;
  // the file, or empty when it cannot be unpacked.
  QString unpackEntry(const PackFile& pack, const reader::PackEntry& e, Findings& findings);
  // The page pictures of other densities of `page`, beside its 1x picture `entry`.
  void checkPageVariants(const Page& page, const QString& relative, const PackFile& pack,
                         const reader::PackEntry& entry, const PackVariants& variants, Findings& findings);
  void checkSegments(const Page& page);

  QString rowName(size_t row) const;
  // "عبس 4 to عبس 42" for the first and last of `rows`.
  QString rowSpan(const std::vector<size_t>& rows) const;
  // "39 ayas, عبس 4 to عبس 42".
  QString rowsName(const std::vector<size_t>& rows) const;
  bool has(const QString& column) const;

  Context& context_;
  QString database_;  // relative to the content folder, as spelt on disk
  std::shared_ptr<const platform::Table> qrn_;
  std::shared_ptr<const platform::Table> ayas_;
  std::vector<Page> pages_;
  std::vector<Sound> sounds_;
  QTemporaryDir unpacked_;  // where page pictures are unpacked to be decoded
};

}  // namespace zumirel::check
