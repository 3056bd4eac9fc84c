// The reader without its screen: the content tables, the aya the reader stands on and
// every move over them. The screen draws what the model holds (the page picture, the
// underlines, the selectors' texts) and recites the current aya; each move says what
// it changed.
//
// The reader's selectors can be typed into: a move that the user asks for through them
// is given what they show (the surah named, the aya or page number), converted at the
// screen's edge.
#pragma once

#include "reader/quran_db.h"
#include "reader/user_voices.h"

#include <QFlags>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zumirel::reader {

// The recitation file that a row's sound file name points to, relative to the data folder
// ("sNd/..."; '\\' taken as '/'): a name from the database is a path inside the sound
// folder and never leaves it, so a name that would (or that names nothing) gives "".
QString recitationFileOf(const QString& soundName);

enum class Step { Previous, Next };

enum class Change {
  Aya = 0x1,    // the reader stands on another row
  Page = 0x2,   // on another page than before
  Sound = 0x4,  // with another sound file than before
};
Q_DECLARE_FLAGS(Changes, Change)

// The pages of the part, as the page selector lists them.
inline constexpr int kFirstPage = 582;
inline constexpr int kLastPage = 604;
// The number of the last aya of the part (of its last surah).
inline constexpr int kLastAyaOfPart = 6;
// The underlines of an aya: 15 at most, numbered from 1.
inline constexpr int kAyaLines = 15;
// A press on the page hits an aya's underline from this far above it to this far below
// it (twips).
inline constexpr int kHitAbove = 570;
inline constexpr int kHitBelow = 100;

// One underline of the current aya on its page, in twips from the page's corner.
struct AyaLine {
  int number;  // 1 to kAyaLines
  int left;
  int top;
  int width;
  friend bool operator==(const AyaLine&, const AyaLine&) = default;
};

class ReaderModel {
 public:
  ReaderModel() = default;
  // Stands on the first row of qrn, the first row of ayas giving the aya count.
  explicit ReaderModel(QuranTables tables);

  bool isOpen() const { return rows_.isOpen(); }
  const QuranTables& tables() const { return tables_; }

  // The current position: the current row of qrn as numbers and texts.
  const QString& surah() const { return surah_; }
  int aya() const { return aya_; }
  int page() const { return page_; }
  int pageTop() const { return pageTop_; }                 // twips: where the page picture's top is placed
  const QString& soundFile() const { return soundFile_; }  // as the database names it
  double ayaStart() const { return ayaStart_; }            // seconds into the sound file
  double ayaEnd() const { return ayaEnd_; }
  const QString& ayaText() const { return ayaText_; }
  // The current aya's underlines, by number.
  std::vector<AyaLine> ayaLines() const;

  // The page the reader stood on when the last move began.
  int pageLeft() const { return pageLeft_; }
  // What the last move changed.
  Changes lastChanges() const { return lastChanges_; }
  // The sound file changed since the recitation last took it (soundFileTaken).
  bool soundFileChanged() const { return soundFileChanged_; }
  void soundFileTaken() { soundFileChanged_ = false; }

  // The aya count of `surah` from table ayas, its first row or (`last`) its last; when
  // the surah is not there, the count found before stands.
  int ayaCountOf(const QString& surah, bool last = false);

  // False when a step that way has no row to leave from.
  bool canStep(Step step) const;

  // Moves. Each one begins a move (pageLeft, lastChanges) and returns what it changed; a
  // search that finds nothing leaves the reader where it was.
  // Aya 1 of the surah named (spaces around the name aside).
  Changes moveToSurah(const QString& name);
  // Aya `aya` of the surah named; no aya when the number given is none.
  Changes moveToAya(const QString& surah, std::optional<int> aya);
  // The first aya of page `page`.
  Changes moveToPage(std::optional<int> page);
  // The row before or after; nothing when there is none (nullopt when nothing was begun).
  std::optional<Changes> stepAya(Step step);
  // From surah `from`: the first row of the next surah, or the first aya of the surah
  // before; nullopt when `from` is not in the table.
  std::optional<Changes> stepSurah(const QString& from, Step step);
  // The aya whose underline band holds `twips` on the current page; nullopt (and no move)
  // when the point is on none. Where bands overlap, the underline nearest below the point
  // wins (the nearest above when none is below); equal distances go to the row stored
  // first.
  std::optional<Changes> moveToAyaAt(QPoint twips);
  // The recitation following: the next row, from the last round to the first.
  Changes followRecitation();
  // What followRecitation would move to, without moving: that row's sound file (as the
  // database names it) and the aya's start in it; nothing when no row is current.
  struct Recited {
    QString soundFile;
    double start = 0;
  };
  std::optional<Recited> nextRecited() const;

  // Recites with a voice of the user's: each aya it has is its file from start to end,
  // the others as the database says; null for the database's own voice. The current aya
  // takes the voice at once (as a new sound file).
  void useVoice(std::shared_ptr<const UserVoice> voice);
  const UserVoice* voice() const { return voice_.get(); }

  // Back to where the last move began, as if that move had changed nothing: for a move
  // onto a page that cannot be shown.
  void undoMove();

  // The page beside `shownPage` that a page step goes to; nullopt at the part's ends.
  static std::optional<qint64> pageBeside(double shownPage, Step step);

 private:
  void beginMove();
  Changes endMove();
  // Reads the current row into the position, noting a new page or sound file.
  void readRow();
  // The sound file of the row under `row`, and the aya's stretch in it.
  struct Stretch {
    QString soundFile;
    double start = 0;
    double end = 0;
  };
  Stretch stretchAt(const Cursor& row) const;
  void search(const Criteria& criteria, bool last = false);
  // Finds the row of `surah` (by any of its spellings) that also meets `criteria`.
  static bool findSurah(Cursor& cursor, const QString& surah, Criteria criteria, bool last);
  void searchSurah(const QString& surah, const Criteria& criteria, bool last = false);

  QuranTables tables_;
  Cursor rows_;       // over qrn
  Cursor ayaCounts_;  // over ayas

  QString surah_;
  int aya_ = 0;
  int page_ = -1;  // none read yet
  int pageTop_ = 0;
  QString soundFile_;
  double ayaStart_ = 0;
  double ayaEnd_ = 0;
  QString ayaText_;
  int ayaCount_ = 0;

  // Where the last move began.
  struct Position {
    Cursor rows;
    QString surah;
    int aya = 0;
    int page = -1;
    int pageTop = 0;
    QString soundFile;
    double ayaStart = 0;
    double ayaEnd = 0;
    QString ayaText;
    bool soundFileChanged = false;
  };
  Position here() const;
  Position moveStart_;

  int pageLeft_ = -1;
  int rowLeft_ = -1;
  Changes lastChanges_;
  bool soundFileChanged_ = false;
  std::shared_ptr<const UserVoice> voice_;
};

}  // namespace zumirel::reader

Q_DECLARE_OPERATORS_FOR_FLAGS(zumirel::reader::Changes)
