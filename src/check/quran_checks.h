// The Quran reader's content: the database "txt/dbqrn.mdb", the page packs in "m_pic"
// and the recitation sound files in "sNd", each against what the reader reads of them.
#pragma once

#include "check/context.h"
#include "check/sound_probe.h"
#include "platform/table.h"

#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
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
  void checkRecitation(const std::vector<SoundResult>& results);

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

  bool openTables();
  void checkColumns();
  void checkOrder();
  void checkCounts();
  void notePagesAndSounds();
  void checkPack(Page& page);
  void checkPackFile(Page& page, const QString& relative, Findings& findings);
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
