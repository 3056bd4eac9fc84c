/*
 * Keeps a cursor over the aya rows and a copy of the current row's values, and moves both
 * together. A move runs from beginMove, which saves the position and clears the change flags,
 * through a find or a step to readRow, which copies the row and raises the page and sound flags,
 * and closes with endMove, which adds the aya flag. Finds by surah try the spellings of the name
 * in turn. One position is saved, so undoMove has to be called before another move begins.
 */
#include "reader/reader_model.h"

#include "platform/ini.h"
#include "reader/surah_names.h"

#include <algorithm>
#include <cmath>

namespace zumirel::reader {

namespace {

using platform::Value;

// A whole number of the database (aya, page, twips) as the reader uses it.
int wholeNumber(const Value& value) { return int(std::clamp(value.number(), -1.0e9, 1.0e9)); }

// Seconds into a sound file, read through their text form as the recitation always took
// them.
double seconds(const Value& value) { return platform::leadingNumber(value.text()); }

// Number 3 and part "top" give "rect3_top".
QString lineColumn(int number, const char* part) {
  return QStringLiteral("rect") + QString::number(number) + QLatin1Char('_') + QLatin1String(part);
}

}  // namespace

// tables_ is declared ahead of the cursors, so it is already filled when they are built from it;
// the parameter has been moved from by then.
ReaderModel::ReaderModel(QuranTables tables)
    : tables_(std::move(tables)), rows_(tables_.qrn), ayaCounts_(tables_.ayas) {
  readRow();
  // Lets an undoMove made before any move come back to this first row, not to an empty position.
  moveStart_ = here();
  ayaCount_ = wholeNumber(ayaCounts_.field(QStringLiteral("aya_count")));
}

// The values are matched to Position's fields by order alone: page_ and pageTop_ swapped would
// still compile.
ReaderModel::Position ReaderModel::here() const {
  return {rows_, surah_, aya_, page_, pageTop_, soundFile_, ayaStart_, ayaEnd_, ayaText_, soundFileChanged_};
}

// Flags are only added here, never cleared, so a move that reads two rows gathers the changes of
// both.
void ReaderModel::readRow() {
  const auto value = [this](const char* column) { return rows_.field(QLatin1String(column)); };
  surah_ = standardSurahName(value("soura").text());
  aya_ = wholeNumber(value("aya"));
  pageTop_ = wholeNumber(value("qpic_pos"));
  ayaText_ = value("txt_tash").text();
  const Stretch stretch = stretchAt(rows_);
  ayaStart_ = stretch.start;
  ayaEnd_ = stretch.end;
  const int page = wholeNumber(value("pic"));
  if (page != page_) {
    page_ = page;
    lastChanges_ |= Change::Page;
  }
  if (stretch.soundFile != soundFile_) {
    soundFile_ = stretch.soundFile;
    lastChanges_ |= Change::Sound;
    // Unlike the flags, this outlasts the move: a later move within the same file does not hide
    // that the file is still to be taken.
    soundFileChanged_ = true;
  }
}

void ReaderModel::beginMove() {
  moveStart_ = here();
  lastChanges_ = {};
  pageLeft_ = page_;
  rowLeft_ = rows_.position();
}

Changes ReaderModel::endMove() {
  // Row positions are compared, not aya numbers: from aya 1 of one surah to aya 1 of another is a
  // change.
  if (rows_.position() != rowLeft_) lastChanges_ |= Change::Aya;
  return lastChanges_;
}

void ReaderModel::search(const Criteria& criteria, bool last) {
  if (last ? rows_.findLast(criteria) : rows_.findFirst(criteria)) readRow();
}

// The criteria are a copy, with a last entry whose value is replaced by each spelling; the first
// spelling that finds a row ends the search. The cursor is passed in because both tables are
// searched this way.
bool ReaderModel::findSurah(Cursor& cursor, const QString& surah, Criteria criteria, bool last) {
  criteria.push_back({QStringLiteral("soura"), Value()});
  for (const QString& spelling : spellingsOf(surah)) {
    criteria.back().second = Value::ofText(spelling);
    if (last ? cursor.findLast(criteria) : cursor.findFirst(criteria)) return true;
  }
  return false;
}

void ReaderModel::searchSurah(const QString& surah, const Criteria& criteria, bool last) {
  if (findSurah(rows_, surah, criteria, last)) readRow();
}

std::vector<AyaLine> ReaderModel::ayaLines() const {
  std::vector<AyaLine> lines;
  for (int k = 1; k <= kAyaLines; ++k) {
    const Value top = rows_.field(lineColumn(k, "top"));
    // A gap does not end the list: with no second underline, numbers 1 and 3 are returned as they
    // are.
    if (top.isNull() || top.text().trimmed().isEmpty()) continue;
    lines.push_back({k, wholeNumber(rows_.field(lineColumn(k, "left"))), wholeNumber(top),
                     wholeNumber(rows_.field(lineColumn(k, "width")))});
  }
  return lines;
}

// Searches with its own cursor, so asking for a count neither moves the reader nor begins a move.
int ReaderModel::ayaCountOf(const QString& surah, bool last) {
  if (findSurah(ayaCounts_, surah, {}, last)) ayaCount_ = wholeNumber(ayaCounts_.field(QStringLiteral("aya_count")));
  return ayaCount_;
}

// Still true on the last row for Next: only stepAya, by trying, finds that no row follows.
bool ReaderModel::canStep(Step step) const { return step == Step::Next ? !rows_.eof() : !rows_.bof(); }

Changes ReaderModel::moveToSurah(const QString& name) {
  beginMove();
  searchSurah(name.trimmed(), {{QStringLiteral("aya"), Value::ofInteger(1)}});
  return endMove();
}

Changes ReaderModel::moveToAya(const QString& surah, std::optional<int> aya) {
  beginMove();
  if (aya) searchSurah(surah, {{QStringLiteral("aya"), Value::ofInteger(*aya)}});
  return endMove();
}

Changes ReaderModel::moveToPage(std::optional<int> page) {
  beginMove();
  if (page) search({{QStringLiteral("pic"), Value::ofInteger(*page)}});
  return endMove();
}

std::optional<Changes> ReaderModel::stepAya(Step step) {
  const bool forward = step == Step::Next;
  const auto atEnd = [&] { return forward ? rows_.eof() : rows_.bof(); };
  if (atEnd()) return std::nullopt;
  beginMove();
  forward ? rows_.moveNext() : rows_.movePrevious();
  // A step past the first or last row has nothing to show: back, and no move.
  if (atEnd()) {
    // The fields were not read past the end, so they match the row again once the cursor is back.
    forward ? rows_.movePrevious() : rows_.moveNext();
    return std::nullopt;
  }
  readRow();
  return endMove();
}

// Starts from the surah given, not from the current row, and relies on the rows of a surah
// standing together.
std::optional<Changes> ReaderModel::stepSurah(const QString& from, Step step) {
  const bool forward = step == Step::Next;
  beginMove();
  // Forward, the first row of the next surah is this surah's last row, one on; back, the
  // last row of the surah before is this surah's first row, one back.
  if (!findSurah(rows_, from.trimmed(), {}, forward)) return std::nullopt;
  if (forward) {
    rows_.moveNext();
    if (rows_.eof()) rows_.moveLast();
  } else {
    rows_.movePrevious();
    if (rows_.bof()) rows_.moveFirst();
  }
  // Has to precede the search below, which takes its name from surah_.
  readRow();
  // Back, the reader goes on to the first aya of the surah before.
  if (!forward) searchSurah(surah_, {});
  return endMove();
}

std::optional<Changes> ReaderModel::moveToAyaAt(QPoint twips) {
  if (!tables_.qrn) return std::nullopt;
  const platform::Table& qrn = *tables_.qrn;
  const double x = twips.x(), y = twips.y();
  // Where the bands of two lines overlap (lines closer than the band is high), the point
  // belongs to the line whose underline is nearest below it: a press on the top of a word
  // picks the word's own line, not the one above. A point below every underline that holds
  // it goes to the nearest of them. Equal distances go to the row stored first.
  std::optional<size_t> hitRow;
  double hitDistance = 0;
  bool hitBelow = false;
  // Reads the table directly, so the cursor stays put until a hit is certain.
  for (size_t row : pageRows(qrn, rows_.field(QStringLiteral("pic")).text())) {
    for (int k = 1; k <= kAyaLines; ++k) {
      const Value top = qrn.value(row, lineColumn(k, "top"));
      const Value left = qrn.value(row, lineColumn(k, "left"));
      const Value width = qrn.value(row, lineColumn(k, "width"));
      if (top.isNull() || left.isNull() || width.isNull() || top.text().trimmed().isEmpty()) continue;
      const double t = top.number(), l = left.number(), w = width.number();
      if (!(l <= x && l + w >= x && t - kHitAbove <= y && t + kHitBelow >= y)) continue;
      const bool below = t >= y;
      const double distance = std::abs(t - y);
      // With underlines at 2000 and 2500, a press at 2050 lies in both bands (1430 to 2100 and
      // 1930 to 2600). The second wins although it is 450 away and the first 50, because it is
      // below the point.
      if (!hitRow || (below && !hitBelow) || (below == hitBelow && distance < hitDistance)) {
        hitRow = row;
        hitDistance = distance;
        hitBelow = below;
      }
    }
  }
  if (!hitRow) return std::nullopt;

  // The hit decides: this aya becomes current.
  beginMove();
  search({{QStringLiteral("aya"), qrn.value(*hitRow, QStringLiteral("aya"))},
          {QStringLiteral("soura"), qrn.value(*hitRow, QStringLiteral("soura"))}});
  return endMove();
}

Changes ReaderModel::followRecitation() {
  beginMove();
  rows_.moveNext();
  if (rows_.eof()) rows_.moveFirst();
  readRow();
  return endMove();
}

// Steps a copy of the cursor, with the same wrap as followRecitation. The two must agree: the
// follower prepares the file named here and starts it only if it is the one then reached.
std::optional<ReaderModel::Recited> ReaderModel::nextRecited() const {
  if (!rows_.isOpen() || rows_.bof() || rows_.eof()) return std::nullopt;
  Cursor next = rows_;
  next.moveNext();
  if (next.eof()) next.moveFirst();
  if (next.bof() || next.eof()) return std::nullopt;
  const Stretch stretch = stretchAt(next);
  return Recited{stretch.soundFile, stretch.start};
}

// A surah outside the part's list, or an aya the voice has no file for, falls through to the
// database's columns.
ReaderModel::Stretch ReaderModel::stretchAt(const Cursor& row) const {
  if (voice_) {
    const int surah = surahIndex(row.field(QStringLiteral("soura")).text());
    const int aya = wholeNumber(row.field(QStringLiteral("aya")));
    if (surah >= 0)
      if (const auto file = voice_->ayaFile(kFirstSurahNumber + surah, aya)) return {file->first, 0, file->second};
  }
  return {row.field(QStringLiteral("sound_ZRQ")).text(), seconds(row.field(QStringLiteral("pos_start_ZRQ_MO"))),
          seconds(row.field(QStringLiteral("pos_end_ZRQ_MO")))};
}

void ReaderModel::useVoice(std::shared_ptr<const UserVoice> voice) {
  voice_ = std::move(voice);
  if (!rows_.isOpen() || rows_.bof() || rows_.eof()) return;
  const Stretch stretch = stretchAt(rows_);
  ayaStart_ = stretch.start;
  ayaEnd_ = stretch.end;
  soundFile_ = stretch.soundFile;
  // Raised even when the name is unchanged, since the same name can now stand for a file in
  // another folder.
  soundFileChanged_ = true;
}

// The voice and the aya count are not part of the saved position and stay as they are.
void ReaderModel::undoMove() {
  rows_ = moveStart_.rows;
  surah_ = moveStart_.surah;
  aya_ = moveStart_.aya;
  page_ = moveStart_.page;
  pageTop_ = moveStart_.pageTop;
  soundFile_ = moveStart_.soundFile;
  ayaStart_ = moveStart_.ayaStart;
  ayaEnd_ = moveStart_.ayaEnd;
  ayaText_ = moveStart_.ayaText;
  soundFileChanged_ = moveStart_.soundFileChanged;
  lastChanges_ = {};
  pageLeft_ = page_;
  rowLeft_ = rows_.position();
}

// Only the end the step heads for is tested: 604 gives nothing forward but 603 back.
std::optional<qint64> ReaderModel::pageBeside(double shownPage, Step step) {
  if (step == Step::Previous) {
    if (shownPage > kFirstPage) return qlonglong(shownPage) - 1;
  } else if (shownPage < kLastPage) {
    return qlonglong(shownPage) + 1;
  }
  return std::nullopt;
}

QString recitationFileOf(const QString& soundName) {
  QString relative = soundName;
  relative.replace('\\', '/');
  const QStringList parts = relative.split('/', Qt::SkipEmptyParts);
  // The leading slash is looked for in the whole name because the split has dropped empty parts.
  // "a\b.mp3" becomes "sNd/a/b.mp3".
  if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || relative.startsWith('/')) return {};
  return QStringLiteral("sNd/") + parts.join('/');
}

}  // namespace zumirel::reader
