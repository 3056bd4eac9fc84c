/*
 * Checks what the Quran reader lives on: the two tables of its database, the page packs, the
 * recitation sounds and the voice's name. checkDatabase has to run first, since it loads the
 * tables and gathers the pages and sounds the later checks work through. soundFiles then hands out
 * the sounds to decode, and checkRecitation takes the results back in that same order. checkPages
 * measures the pictures inside the packs before it holds the line segments of the table against
 * them. Either table may be null after a failed load, so a method that reads one depends on a test
 * made by itself or by its caller.
 */
#include "check/quran_checks.h"

#include "platform/ini.h"
#include "platform/jet/jet_reader.h"
#include "platform/paths.h"
#include "reader/pack/pack.h"
#include "reader/quran_db.h"
#include "reader/reader_model.h"
#include "reader/surah_names.h"
#include "reader/voice_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace zumirel::check {

namespace {

const QString kDatabase = QStringLiteral("txt/dbqrn.mdb");
const QString kPackFolder = QStringLiteral("m_pic");
const QString kSoundFolder = QStringLiteral("sNd");
constexpr int kSegments = 15;
// The table places line segments in twips, 1440 to an inch, which is 15 to a pixel at 96 pixels an
// inch: a picture 800 pixels wide spans 12000 twips.
constexpr double kTwipsPerPixel = 15;
// The reader counts an aya as ended 0.02 s before the end its row gives, so an end up to
// that much past the end of the sound is still reached.
constexpr double kEndTolerance = 0.02;
// No page pack is anywhere near this size; a bigger file is not read whole.
constexpr qint64 kLargestPack = 64 * 1024 * 1024;

// Gives 53 names: four, then three for each of the 15 segments (rect1_top to rect15_width), then
// four more. The list serves the report of lacking columns; the other checks ask has() for the
// columns they need.
QStringList qrnColumns() {
  QStringList columns = {QStringLiteral("soura"), QStringLiteral("aya"), QStringLiteral("pic"),
                         QStringLiteral("qpic_pos")};
  for (int k = 1; k <= kSegments; ++k)
    for (const char* what : {"top", "left", "width"})
      columns << QStringLiteral("rect%1_%2").arg(k).arg(QLatin1String(what));
  columns << QStringLiteral("sound_ZRQ") << QStringLiteral("pos_start_ZRQ_MO") << QStringLiteral("pos_end_ZRQ_MO")
          << QStringLiteral("txt_tash");
  return columns;
}

const QStringList kAyasColumns = {QStringLiteral("soura"), QStringLiteral("aya_count")};

const QStringList& surahNames() { return reader::surahNames(); }

using reader::surahIndex;

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString seconds(double s) { return QString::number(s, 'f', 2) + QStringLiteral(" s"); }

// Why readPackIndex refuses a pack, in words.
QString packTrouble(const QByteArray& bytes) {
  const qsizetype length = bytes.size();
  // The header takes 6 bytes, a count of 2 and a total length of 4. Anything shorter must stop
  // here, because the lines below read all six.
  if (length < 6) return QStringLiteral("It is only %1 bytes long, too short for a page pack's header.").arg(length);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  // Both numbers are stored lowest byte first and are put together byte by byte, so the result
  // does not depend on the machine's own byte order. The bytes 03 00 give a count of 3.
  const qint16 count = qint16(quint16(p[0]) | quint16(p[1]) << 8);
  const qint32 total = qint32(quint32(p[2]) | quint32(p[3]) << 8 | quint32(p[4]) << 16 | quint32(p[5]) << 24);
  // A total moderately above the real length is taken for a pack cut short, a wildly larger one
  // for a file that is no pack. For a file of 1000 bytes the border is total / 4 > 2024: a total
  // of 5000 counts as cut off, 8100 as no header.
  if (total <= 0 || (total > length && total / 4 > length + 1024))
    return QStringLiteral(
        "It is not a page pack: its first bytes are no pack header. The reader refuses it "
        "(\"This is not a valid file format.\").");
  if (total != length)
    return QStringLiteral(
               "It is %1 bytes long, but its header says %2 bytes: %3. The reader refuses it "
               "(\"This is not a valid file format.\").")
        .arg(length)
        .arg(total)
        .arg(length < total ? QStringLiteral("it has been cut off")
                            : QStringLiteral("it has bytes that do not belong to it"));
  // Reached only when the lengths agree. The count is signed, so the bytes FF FF read as -1 and
  // end up here too.
  if (count < 1) return QStringLiteral("Its index has no entries.");
  return QStringLiteral(
      "Its index is damaged: an entry lies outside the file or is not named as a plain file. The "
      "reader refuses it (\"This is not a valid file format.\").");
}

// The breaks of the aya order within one surah: only the first is told, with the number of
// further ones, since one row put in the wrong place breaks the order twice or three times.
class SurahBreaks {
 public:
  // Keeps a reference, so the RowFindings passed in has to outlive this object.
  explicit SurahBreaks(RowFindings& order) : order_(order) {}
  void add(const QString& detail) {
    if (breaks_++ == 0) first_ = detail;
  }
  // Tells the surah's breaks, if any, and starts on the next surah.
  void tell() {
    // However many breaks a surah has, they become one finding: three breaks give the text of the
    // first and "at 2 more places".
    if (breaks_ > 0)
      order_.add(
          first_ +
          (breaks_ > 1
               ? QStringLiteral(" The order of this surah breaks at %1 more places after this one.").arg(breaks_ - 1)
               : QString()));
    // Resetting the count is enough to start afresh, because the next break added then overwrites
    // the old text.
    breaks_ = 0;
  }

 private:
  RowFindings& order_;
  QString first_;
  int breaks_ = 0;
};

// The entry of `entries` named `name` (letter case aside), or null.
const reader::PackEntry* entryNamed(const std::vector<reader::PackEntry>& entries, const QString& name) {
  // When two entries differ only in letter case, the earlier one in the index wins.
  const auto e =
      std::find_if(entries.begin(), entries.end(), [&](const reader::PackEntry& e) { return sameText(e.name, name); });
  // The pointer leads into the caller's vector and holds only as long as that vector is neither
  // changed nor destroyed.
  return e == entries.end() ? nullptr : &*e;
}

}  // namespace

// Until openTables finds the file, the database goes by its expected path, so that findings have a
// name to give.
QuranCheck::QuranCheck(Context& context) : context_(context), database_(kDatabase) {}

// Also false when the table qrn is not loaded, so a caller that got true may use qrn_ without
// testing it for null.
bool QuranCheck::has(const QString& column) const { return qrn_ && qrn_->column(column) >= 0; }

// Rows count from 0 in the code and from 1 in the report, so row 0 is told as "row 1". Needs qrn_
// to be loaded.
QString QuranCheck::rowName(size_t row) const {
  return QStringLiteral("row %1 (surah %2, aya %3)")
      .arg(row + 1)
      .arg(qrn_->value(row, QStringLiteral("soura")).text(), qrn_->value(row, QStringLiteral("aya")).text());
}

// Names only the first and the last row of the list, so the list should be in table order, and the
// ayas between need not follow on one another.
QString QuranCheck::rowSpan(const std::vector<size_t>& rows) const {
  if (rows.empty()) return {};
  auto name = [this](size_t row) {
    return qrn_->value(row, QStringLiteral("soura")).text() + ' ' + qrn_->value(row, QStringLiteral("aya")).text();
  };
  if (rows.size() == 1) return name(rows.front());
  return QStringLiteral("%1 to %2").arg(name(rows.front()), name(rows.back()));
}

QString QuranCheck::rowsName(const std::vector<size_t>& rows) const {
  // Packs that belong to no row come here with an empty list, possibly without any table loaded;
  // answering before qrn_ is touched is what makes that work.
  if (rows.empty()) return QStringLiteral("no aya");
  if (rows.size() == 1) return QStringLiteral("aya %1").arg(rowSpan(rows));
  return QStringLiteral("%1 ayas, %2").arg(rows.size()).arg(rowSpan(rows));
}

// Loads both tables at once and falls back to one at a time when a table is lacking. True means
// that at least one of qrn_ and ayas_ is set, so the caller still has to test which.
bool QuranCheck::openTables() {
  const Context::Lookup lookup = context_.lookUp(kDatabase);
  const QString found = lookup.found;
  if (found.isEmpty()) {
    // Only a plain absence, for which the lookup gives no reason of its own, gets the sentence
    // saying that the database is not there. With a reason given, the detail just adds what the
    // file is and what its loss does.
    const bool absent = lookup.problem == Problem::Missing && lookup.why.isEmpty();
    Context::tell(context_.findings(), Screen::Reader, kDatabase, lookup,
                  absent ? QStringLiteral("The reader's content database is not there: the Quran reader cannot open.")
                         : QStringLiteral("It is the reader's content database: the Quran reader cannot open."));
    return false;
  }
  // From here on the findings name the database by the path it was really found at.
  database_ = context_.relativeOf(found);
  const QString password = reader::contentDatabasePassword();
  platform::JetResult result =
      platform::loadJetTables(found, password, {QStringLiteral("qrn"), QStringLiteral("ayas")});
  Findings& findings = context_.findings();
  switch (result.error) {
    case platform::JetError::None:
      // The tables come back in the order they were asked for, qrn first and ayas second; changing
      // the request above means changing these indexes as well.
      qrn_ = std::make_shared<const platform::Table>(std::move(result.tables.at(0)));
      ayas_ = std::make_shared<const platform::Table>(std::move(result.tables.at(1)));
      return true;
    case platform::JetError::Missing:
      findings.missing(Screen::Reader, kDatabase, QStringLiteral("The reader's content database is not there."));
      return false;
    case platform::JetError::NotJet:
      findings.damaged(Screen::Reader, database_,
                       QStringLiteral("It is not an Access (Jet) database: the Quran reader cannot open."));
      return false;
    case platform::JetError::WrongPassword: {
      // The settings are opened just for the name of their file, so that the message can say where
      // the password is set. The password itself does not go into the report.
      const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zumirel"),
                               QStringLiteral("learn"));
      const QString setting =
          password == QLatin1String(reader::kDefaultContentPassword)
              ? QStringLiteral("the reader's setting is the default, the password of the shipped database")
              : QStringLiteral("the reader's setting is reader/contentDatabasePassword in %1").arg(settings.fileName());
      findings.damaged(Screen::Reader, database_,
                       QStringLiteral("The reader's password setting does not open it: the database has another "
                                      "password (%1). The Quran reader cannot open.")
                           .arg(setting));
      return false;
    }
    case platform::JetError::Damaged:
      findings.damaged(Screen::Reader, database_,
                       QStringLiteral("The database is damaged and cannot be read (%1): the Quran reader cannot open.")
                           .arg(result.detail));
      return false;
    // The one case that leaves the switch without returning; the loop below depends on that.
    case platform::JetError::NoSuchTable:
      break;
  }
  // One of the tables is missing: tell which, and check the other on its own.
  for (const QString& name : {QStringLiteral("qrn"), QStringLiteral("ayas")}) {
    // A table that loads on its own is kept, so that its columns and contents are still checked
    // although the other one is reported.
    platform::JetResult one = platform::loadJetTables(found, password, {name});
    if (one.error == platform::JetError::None) {
      (name == QLatin1String("qrn") ? qrn_ : ayas_) =
          std::make_shared<const platform::Table>(std::move(one.tables.at(0)));
    } else {
      findings.damaged(
          Screen::Reader, database_,
          QStringLiteral("It has no table \"%1\", which the reader reads: the Quran reader cannot open.").arg(name));
    }
  }
  return qrn_ || ayas_;
}

void QuranCheck::checkColumns() {
  auto missingOf = [](const platform::Table& table, const QStringList& wanted) {
    QStringList missing;
    for (const QString& c : wanted)
      if (table.column(c) < 0) missing << c;
    return missing;
  };
  for (const auto& [table, wanted] : {std::pair{qrn_, qrnColumns()}, std::pair{ayas_, kAyasColumns}}) {
    // A table that did not load has been reported by openTables already.
    if (!table) continue;
    const QStringList missing = missingOf(*table, wanted);
    if (!missing.isEmpty())
      context_.findings().damaged(Screen::Reader, database_,
                                  QStringLiteral("Table \"%1\" lacks the column%2 the reader reads: %3.")
                                      .arg(table->name, missing.size() == 1 ? QString() : QStringLiteral("s"),
                                           missing.join(QStringLiteral(", "))));
    // Asked apart from the columns: a table that lacks columns and is empty besides gets two
    // findings.
    if (table->rows.empty())
      context_.findings().damaged(
          Screen::Reader, database_,
          QStringLiteral("Table \"%1\" holds no rows: the Quran reader has nothing to show.").arg(table->name));
  }
}

// Walks qrn once in table order and remembers the surahs begun so far, the current one and the
// last valid aya number in it. A misplaced surah is told at once; broken aya numbers are collected
// per surah and told when the next surah begins or the rows end.
void QuranCheck::checkOrder() {
  if (!has(QStringLiteral("soura")) || !has(QStringLiteral("aya"))) return;
  RowFindings unknown(context_.findings(), Screen::Reader, database_,
                      QStringLiteral("the surah name is not one the surah selector lists"));
  RowFindings order(context_.findings(), Screen::Reader, database_,
                    QStringLiteral("the rows are out of reading order"));
  SurahBreaks breaks(order);
  std::set<int> seen;
  int surah = -1;
  // Zero means that no aya of this surah has been accepted yet, which makes aya 1 the one expected
  // next.
  double lastAya = 0;
  for (size_t row = 0; row < qrn_->rows.size(); ++row) {
    const QString name = qrn_->value(row, QStringLiteral("soura")).text();
    const int index = surahIndex(name);
    if (index < 0) {
      unknown.add(QStringLiteral("In table \"qrn\", %1 names the surah \"%2\", which the surah selector does not list: "
                                 "the reader never finds this aya by its surah.")
                      .arg(rowName(row), name));
      // The current surah and aya stay as they are, so the rows after a stray name are compared as
      // if that row were not there.
      continue;
    }
    if (index != surah) {
      // The old surah's breaks go out before the new surah is judged, which keeps the findings in
      // row order.
      breaks.tell();
      if (const QString trouble = surahOrderTrouble(row, name, index, surah, seen); !trouble.isEmpty())
        order.add(trouble);
      // Entered only after surahOrderTrouble has looked at the set; any earlier and each surah
      // would seem to begin for the second time.
      seen.insert(index);
      surah = index;
      lastAya = 0;
    }
    const platform::Value aya = qrn_->value(row, QStringLiteral("aya"));
    const double n = aya.number();
    // Refuses an empty cell, numbers below 1 and fractions such as 2.5.
    if (aya.isNull() || n < 1 || n != std::floor(n)) {
      breaks.add(QStringLiteral("In table \"qrn\", %1: the aya number \"%2\" is not a whole number from 1.")
                     .arg(rowName(row), aya.text()));
      // The last valid number stays in force, so 4, 0, 5 counts as one break and not as two.
      continue;
    }
    if (const QString trouble = ayaOrderTrouble(row, name, aya, lastAya); !trouble.isEmpty()) breaks.add(trouble);
    // Counting goes on from the number found, even when it was out of order. The ayas 1, 2, 4, 3,
    // 5 thus break three times: at 4, at 3 and at 5.
    lastAya = n;
  }
  // No further surah follows the last one to set off its report, so it is told here.
  breaks.tell();
  tellAbsentSurahs(seen);
}

QString QuranCheck::surahOrderTrouble(size_t row, const QString& name, int index, int previous,
                                      const std::set<int>& seen) const {
  // Asked before the comparison of positions, since a surah that returns often has a lower index
  // too and would get the less fitting message. A surah already seen also means that `previous` is
  // a valid index.
  if (seen.count(index))
    return QStringLiteral(
               "In table \"qrn\", %1: surah %2 begins again after surah %3; the rows of a surah must "
               "stand together, in reading order.")
        .arg(rowName(row), name, surahNames()[previous]);
  // Only a step backwards is trouble here. A jump from index 2 to index 5 passes, and
  // tellAbsentSurahs names the surahs between if they have no rows anywhere.
  if (previous >= 0 && index < previous)
    return QStringLiteral(
               "In table \"qrn\", %1: surah %2 comes after surah %3, which the surah selector lists "
               "after it; the recitation would run in the wrong order.")
        .arg(rowName(row), name, surahNames()[previous]);
  return {};
}

QString QuranCheck::ayaOrderTrouble(size_t row, const QString& surah, const platform::Value& aya,
                                    double lastAya) const {
  // checkOrder lets only whole numbers from 1 through to this point, so comparing doubles for
  // equality is exact.
  const double n = aya.number();
  const double expected = lastAya + 1;
  if (n == expected) return {};
  // Has to come before the test for a gap, because a surah that begins with aya 3 is also above
  // the expected number.
  if (lastAya == 0)
    return QStringLiteral("In table \"qrn\", %1: surah %2 begins with aya %3 instead of aya 1.")
        .arg(rowName(row), surah, aya.text());
  // After aya 3 the expected number is 4: aya 5 gives "aya 4 is missing", aya 7 gives "ayas 4 to 6
  // are missing".
  if (n > expected)
    return QStringLiteral("In table \"qrn\", %1: aya %2 follows aya %3, so %4 missing.")
        .arg(rowName(row), aya.text(), QString::number(lastAya),
             n == expected + 1 ? QStringLiteral("aya %1 is").arg(expected)
                               : QStringLiteral("ayas %1 to %2 are").arg(expected).arg(n - 1));
  // What remains is a number below the expected one, which includes the same aya twice in a row.
  return QStringLiteral(
             "In table \"qrn\", %1: aya %2 comes after aya %3; the ayas of a surah must rise by "
             "one from 1.")
      .arg(rowName(row), aya.text(), QString::number(lastAya));
}

// Needs the set of the whole table, so it runs after the last row. Surahs whose rows are merely
// misplaced are in the set and are not named.
void QuranCheck::tellAbsentSurahs(const std::set<int>& seen) {
  QStringList absent;
  for (int i = 0; i < surahNames().size(); ++i)
    if (!seen.count(i)) absent << surahNames()[i];
  if (!absent.isEmpty())
    context_.findings().damaged(
        Screen::Reader, database_,
        QStringLiteral("Table \"qrn\" has no rows for %1: %2. Choosing %3 in the surah selector finds nothing.")
            .arg(absent.size() == 1 ? QStringLiteral("the surah") : QStringLiteral("the surahs"),
                 absent.join(QStringLiteral(", ")),
                 absent.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")));
}

// Compares the aya count that ayas gives for a surah with the highest aya number of that surah in
// qrn. Surahs without a row in ayas are gathered into a single finding at the end.
void QuranCheck::checkCounts() {
  if (!ayas_ || ayas_->column(QStringLiteral("soura")) < 0 || ayas_->column(QStringLiteral("aya_count")) < 0) return;
  // The last aya number of each surah in qrn.
  std::map<int, double> lastAya;
  // Without these columns the map stays empty, and only the presence of the rows in ayas is
  // checked.
  if (has(QStringLiteral("soura")) && has(QStringLiteral("aya"))) {
    for (size_t row = 0; row < qrn_->rows.size(); ++row) {
      const int index = surahIndex(qrn_->value(row, QStringLiteral("soura")).text());
      if (index < 0) continue;
      const double n = qrn_->value(row, QStringLiteral("aya")).number();
      // The highest number counts, not that of the last row, so misplaced rows do not falsify it:
      // 1, 2, 4, 3 gives 4. A surah met for the first time starts from 0.
      lastAya[index] = std::max(lastAya[index], n);
    }
  }
  QStringList absent;
  for (int i = 0; i < surahNames().size(); ++i) {
    const QString& surah = surahNames()[i];
    // The row the reader takes: the first by the standard name, else by an older spelling.
    std::optional<size_t> found;
    // The spellings form the outer loop so that a better spelling far down the table beats an
    // older one near the top. Once a row is found, the inner condition ends the remaining rounds
    // at once.
    for (const QString& spelling : reader::spellingsOf(surah))
      for (size_t row = 0; row < ayas_->rows.size() && !found; ++row)
        if (sameText(ayas_->value(row, QStringLiteral("soura")).text(), spelling)) found = row;
    if (!found) {
      absent << surah;
      continue;
    }
    // Kept beside the number so that the message can quote the cell as it stands.
    const QString text = ayas_->value(*found, QStringLiteral("aya_count")).text();
    const double count = platform::leadingNumber(text);
    const auto inQrn = lastAya.find(i);
    if (inQrn == lastAya.end()) continue;  // told with the order of qrn
    if (count != inQrn->second)
      context_.findings().damaged(
          Screen::Reader, database_,
          QStringLiteral("Table \"ayas\" gives surah %1 the aya count \"%2\", but its last aya in "
                         "table \"qrn\" is %3: the aya selector offers the wrong numbers.")
              .arg(surah, text, QString::number(inQrn->second)));
  }
  if (!absent.isEmpty())
    context_.findings().damaged(
        Screen::Reader, database_,
        QStringLiteral("Table \"ayas\" has no row for %1: %2. The aya selector stays empty for %3.")
            .arg(absent.size() == 1 ? QStringLiteral("the surah") : QStringLiteral("the surahs"),
                 absent.join(QStringLiteral(", ")),
                 absent.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")));
}

// Turns the rows into one entry per page pack and one per sound file, each with the rows that use
// it in table order. It also runs without qrn; then only the packs lying in the folder are noted.
void QuranCheck::notePagesAndSounds() {
  Findings& findings = context_.findings();
  if (has(QStringLiteral("pic"))) {
    RowFindings bad(findings, Screen::Reader, database_, QStringLiteral("the page cannot name a page pack"));
    // Maps a lower-case page name to its position in pages_. Positions stay valid while the vector
    // grows, pointers to its elements would not.
    std::map<QString, size_t> index;
    for (size_t row = 0; row < qrn_->rows.size(); ++row) {
      const QString page = qrn_->value(row, QStringLiteral("pic")).text();
      // The test is made on the name with its extension, which is the form checkPack later puts
      // behind the pack folder.
      if (page.isEmpty() || !platform::isPlainFileName(page + QStringLiteral(".jpg"))) {
        bad.add(QStringLiteral("In table \"qrn\", %1 has the page \"%2\", which names no page pack: the reader cannot "
                               "show its page.")
                    .arg(rowName(row), page));
        continue;
      }
      // emplace changes nothing when the name is known, so "12A" and "12a" share one entry,
      // spelled as in the first row that names it.
      auto [at, added] = index.emplace(page.toLower(), pages_.size());
      if (added) pages_.push_back({page, {}, true, std::nullopt});
      pages_[at->second].rows.push_back(row);
    }
  }
  // Packs in the folder that no row names are checked as well.
  if (const QString folder = context_.resolve(kPackFolder); !folder.isEmpty()) {
    // The wildcard ignores letter case, so "5.JPG" is listed too; the four characters cut off
    // below are the extension in either spelling.
    QStringList names = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
      const QString page = name.left(name.size() - 4);
      const bool known =
          std::any_of(pages_.begin(), pages_.end(), [&](const Page& p) { return sameText(p.page, page); });
      // Marked as named by no row and given no rows, so checkPack can say that the pack goes
      // unused and checkSegments finds nothing to compare.
      if (!known) pages_.push_back({page, {}, false, std::nullopt});
    }
  }

  if (has(QStringLiteral("sound_ZRQ"))) {
    RowFindings bad(findings, Screen::Reader, database_, QStringLiteral("the sound file name cannot be used"));
    std::map<QString, size_t> index;
    for (size_t row = 0; row < qrn_->rows.size(); ++row) {
      const QString name = qrn_->value(row, QStringLiteral("sound_ZRQ")).text();
      const QString relative = reader::recitationFileOf(name);
      if (relative.isEmpty()) {
        // An empty result covers two cases, a cell without a name and a name that leads out of the
        // sound folder; the cell's text decides which is told.
        bad.add(name.isEmpty()
                    ? QStringLiteral("In table \"qrn\", %1 names no sound file: the aya cannot be recited.")
                          .arg(rowName(row))
                    : QStringLiteral("In table \"qrn\", %1 names the sound file \"%2\", which lies outside the "
                                     "sound folder \"sNd\": the reader does not play it.")
                          .arg(rowName(row), name));
        continue;
      }
      // Many ayas can be recited from one file. Grouping them means that it is looked up and
      // decoded once, and that a finding can name all its ayas together.
      auto [at, added] = index.emplace(relative.toLower(), sounds_.size());
      if (added) sounds_.push_back({relative, {}, {}});
      sounds_[at->second].rows.push_back(row);
    }
  }
}

// Loads the tables, checks them, notes the pages and sounds, and looks up each sound file.
// soundFiles, checkPages and checkRecitation depend on the lists and paths left here.
void QuranCheck::checkDatabase() {
  context_.progress().addTotal(1);
  const bool opened = openTables();
  context_.progress().step(kDatabase);
  if (opened) {
    checkColumns();
    if (qrn_) {
      checkOrder();
      notePagesAndSounds();
    }
    checkCounts();
  } else {
    // Without the database the packs in the folder are still checked.
    notePagesAndSounds();
  }
  // The path found is kept in the entry; an empty one marks the sound as absent for soundFiles and
  // checkRecitation.
  for (Sound& sound : sounds_) {
    sound.found = context_.requireFile(
        Screen::Reader, sound.relative,
        QStringLiteral("The recitation of %1 is in this file: clicking %2 plays nothing, and the recitation "
                       "stops there.")
            .arg(rowsName(sound.rows),
                 sound.rows.size() == 1 ? QStringLiteral("that aya") : QStringLiteral("those ayas")));
  }
  // The number of packs and sounds is known only now, so the progress total grows at this point,
  // by one step for each.
  context_.progress().addTotal(int(pages_.size() + sounds_.size()));
  // A sound that was not found never gets to the decoder, where the others are counted, so its
  // step is taken here.
  for (const Sound& sound : sounds_)
    if (sound.found.isEmpty()) context_.progress().step(sound.relative);
}

QStringList QuranCheck::soundFiles() const {
  QStringList files;
  // The order is that of sounds_ with the absent ones left out. checkRecitation skips the same
  // entries, and that is how it matches results to sounds.
  for (const Sound& sound : sounds_)
    if (!sound.found.isEmpty()) files << sound.found;
  return files;
}

void QuranCheck::checkPack(Page& page) {
  const QString relative = kPackFolder + '/' + page.page + QStringLiteral(".jpg");
  context_.progress().step(relative);
  // The findings go into a list of their own first, so that the notes made below can be added to
  // them before they are passed on.
  Findings damages;
  checkPackFile(page, relative, damages);
  // A pack that no row names is never opened by the reader, and the finding says so.
  const QString unused = qrn_ && !page.named ? QStringLiteral(
                                                   " No aya of the database lies on this page, so the reader never "
                                                   "opens this pack.")
                                             : QString();
  // "582@2x.jpg" beside the pack of page 582 looks like its 2x page picture, which the
  // reader takes from inside the pack only.
  QString beside;
  // Applies only to packs no row names: a row that asks for a page called "582@2x" makes it a page
  // in its own right.
  if (!page.named) {
    for (int factor : Context::kVariantFactors) {
      const QString suffix = QStringLiteral("@%1x").arg(factor);
      // For "582@2x" and factor 2 the suffix "@2x" is cut off, and the note is made only if a row
      // names page 582.
      if (!page.page.endsWith(suffix, Qt::CaseInsensitive)) continue;
      const QString of = page.page.chopped(suffix.size());
      if (std::any_of(pages_.begin(), pages_.end(), [&](const Page& p) { return p.named && sameText(p.page, of); }))
        beside = QStringLiteral(
                     " The reader takes the %1x page picture of page %2 from inside its pack \"%3/%2.jpg\", as the "
                     "entry \"%2%4.jpg\", never from a file beside it.")
                     .arg(factor)
                     .arg(of, kPackFolder, suffix);
    }
  }
  for (Finding f : damages.sorted()) {
    // With `below` set, the finding is about a folder that blocks the way and not about this pack,
    // so the notes about the pack would be out of place.
    if (f.below.isEmpty()) f.detail += unused + beside;
    context_.findings().add(f);
  }
}

// Reads the pack, finds the page picture and its denser variants, and unpacks and measures the
// page picture. A failure on the way returns early and leaves page.size unset, which makes
// checkSegments pass over the page.
void QuranCheck::checkPackFile(Page& page, const QString& relative, Findings& findings) {
  const std::optional<PackFile> pack = readPackFile(page, relative, findings);
  if (!pack) return;
  const QString picture = page.page + QStringLiteral(".jpg");
  const reader::PackEntry* entry = entryNamed(pack->entries, picture);
  // The page's pictures of the screen's own density, "582@2x.jpg" and "582@3x.jpg", or
  // as PNG ("582@2x.png"), taken in the order the reader looks for them.
  PackVariants variants;
  for (int factor : Context::kVariantFactors) {
    for (const QString& name : platform::densityVariantNames(picture, factor)) {
      // The first name that exists settles the factor, so at most one picture per density is
      // checked, even if the pack holds both a JPG and a PNG.
      if (const reader::PackEntry* e = entryNamed(pack->entries, name)) {
        variants.emplace_back(factor, e);
        break;
      }
    }
  }
  if (entry == nullptr) {
    QStringList held;
    for (const reader::PackEntry& e : pack->entries) held << e.name;
    findings.damaged(
        Screen::Reader, pack->name,
        QStringLiteral("It does not hold the page picture \"%1\" (it holds %2): the reader cannot show page %3.")
                .arg(picture, held.join(QStringLiteral(", ")), page.page) +
            (variants.empty() ? QString()
                              : QStringLiteral(" The reader looks for \"%1\" first and takes no page picture of "
                                               "another density without it.")
                                    .arg(picture)));
    return;
  }
  // The pictures are unpacked as the reader unpacks them and loaded with the same loader.
  const QString unpacked = unpackEntry(*pack, *entry, findings);
  if (unpacked.isEmpty()) return;
  // Stays in the message if the loader fails without giving a reason.
  QString why = QStringLiteral("no reason given");
  // The size is stored in the page because both the variants and the line segments are measured
  // against it.
  page.size = Context::decodePicture(unpacked, &why);
  if (!page.size) {
    findings.damaged(Screen::Reader, pack->name,
                     QStringLiteral("Its page picture \"%1\" cannot be read (%2): the reader cannot show page %3.")
                         .arg(entry->name, why, page.page));
    return;
  }
  checkPageVariants(page, relative, *pack, *entry, variants, findings);
}

std::optional<QuranCheck::PackFile> QuranCheck::readPackFile(const Page& page, const QString& relative,
                                                             Findings& findings) {
  const Context::Lookup lookup = context_.lookUp(relative);
  // These three problems are told with the lookup's own reason. A pack that is simply missing goes
  // on to the message below, which names the page and its ayas.
  if (lookup.problem == Problem::LinkLoop || lookup.problem == Problem::NoPermission ||
      lookup.problem == Problem::NotAFile) {
    Context::tell(findings, Screen::Reader, relative, lookup,
                  QStringLiteral("The reader cannot show the page of %1.").arg(rowsName(page.rows)));
    return std::nullopt;
  }
  const QString found = context_.resolve(relative);
  if (found.isEmpty() || !QFileInfo(found).isFile()) {
    findings.missing(Screen::Reader, relative,
                     QStringLiteral("The page pack of page %1 is not there: the reader cannot show the page of %2.")
                         .arg(page.page, rowsName(page.rows)));
    return std::nullopt;
  }
  PackFile pack;
  pack.name = context_.relativeOf(found);
  QFile file(found);
  // The size is asked before anything is read, because the pack is then loaded into memory as a
  // whole.
  if (QFileInfo(found).size() > kLargestPack) {
    findings.damaged(Screen::Reader, pack.name, QStringLiteral("It is far too large to be a page pack."));
    return std::nullopt;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    findings.damaged(Screen::Reader, pack.name, QStringLiteral("It cannot be read (%1).").arg(file.errorString()));
    return std::nullopt;
  }
  pack.bytes = file.readAll();
  if (!reader::readPackIndex(pack.bytes, &pack.entries)) {
    findings.damaged(Screen::Reader, pack.name, packTrouble(pack.bytes));
    return std::nullopt;
  }
  return pack;
}

// Writes one entry of the pack to a temporary file and gives its path, or an empty string after
// recording why it failed. The same file name serves each time, so the caller has to decode a
// picture before unpacking the next.
QString QuranCheck::unpackEntry(const PackFile& pack, const reader::PackEntry& e, Findings& findings) {
  QFile out(unpacked_.path() + QStringLiteral("/page.jpg"));
  // Positions in the index count from 1: an entry at position 7 starts at byte offset 6. A write
  // that stores fewer bytes than the entry has, as on a full disk, counts as a failure.
  if (!unpacked_.isValid() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(pack.bytes.constData() + e.position - 1, e.size) != e.size) {
    findings.damaged(Screen::Reader, pack.name,
                     QStringLiteral("Its page picture cannot be unpacked into a temporary folder."));
    return {};
  }
  // Closing writes out what is still buffered; the loader opens the file by name and could
  // otherwise see only part of the picture.
  out.close();
  return out.fileName();
}

// Decodes each denser picture and compares its size with the page picture. page.size must be set,
// which checkPackFile makes sure of before it calls this.
void QuranCheck::checkPageVariants(const Page& page, const QString& relative, const PackFile& pack,
                                   const reader::PackEntry& entry, const PackVariants& variants, Findings& findings) {
  for (const auto& [factor, e] : variants) {
    // How many variants there are shows only once the pack is open, so each adds its own step to
    // the total just before taking it.
    context_.progress().addTotal(1);
    context_.progress().step(relative + QStringLiteral(" ") + e->name);
    const QString unpacked = unpackEntry(pack, *e, findings);
    // Unpacking fails because of the temporary folder, not because of this entry; it has been
    // told, and trying further variants would only repeat it.
    if (unpacked.isEmpty()) return;
    QString why = QStringLiteral("no reason given");
    const std::optional<QSize> size = Context::decodePicture(unpacked, &why);
    QString trouble;
    if (!size)
      trouble = QStringLiteral("Its %1x page picture \"%2\" cannot be read (%3).").arg(factor).arg(e->name, why);
    else if (const QString wrong = Context::variantSizeTrouble(*size, *page.size, factor); !wrong.isEmpty())
      trouble = QStringLiteral("Its %1x page picture \"%2\" %3.").arg(factor).arg(e->name, wrong);
    if (!trouble.isEmpty())
      findings.damaged(Screen::Reader, pack.name,
                       trouble + ' ' +
                           Context::variantFallback(QStringLiteral("the reader shows the 1x page picture"), entry.name,
                                                    QStringLiteral("the page")));
  }
}

void QuranCheck::checkSegments(const Page& page) {
  // Without a readable page picture there is nothing to measure against, and the pack has its own
  // finding already.
  if (!page.size) return;
  const double width = page.size->width() * kTwipsPerPixel;
  const double height = page.size->height() * kTwipsPerPixel;
  RowFindings outside(context_.findings(), Screen::Reader, database_,
                      QStringLiteral("a line segment lies outside its page picture"));
  for (size_t row : page.rows) {
    for (int k = 1; k <= kSegments; ++k) {
      const QString n = QStringLiteral("rect%1_").arg(k);
      const platform::Value top = qrn_->value(row, n + QStringLiteral("top"));
      // A blank top means that the row does not use this segment. The later ones are still looked
      // at, so gaps in the numbering do no harm.
      if (top.isNull() || top.text().trimmed().isEmpty()) continue;
      const double t = top.number();
      const double l = qrn_->value(row, n + QStringLiteral("left")).number();
      const double w = qrn_->value(row, n + QStringLiteral("width")).number();
      QStringList wrong;
      if (l < 0) wrong << QStringLiteral("its left edge %1 lies left of the picture").arg(l);
      // A segment may end exactly on the edge. In a picture of 12000 twips, 11000 + 1000 passes,
      // while 11000 + 1500 = 12500 is told.
      if (l + w > width)
        wrong << QStringLiteral("its right edge %1 + %2 = %3 lies right of it").arg(l).arg(w).arg(l + w);
      if (t < 0 || t > height)
        wrong << QStringLiteral("its line at %1 lies %2 it").arg(t).arg(t < 0 ? "above" : "below");
      // One segment can be wrong in several ways at once; they are joined into a single finding.
      if (wrong.isEmpty()) continue;
      outside.add(QStringLiteral("In table \"qrn\", %1: line segment %2 lies outside the picture of page %3 (%4 x %5 "
                                 "twips, %6 x %7 pixels): %8. Its red marker is drawn off the page.")
                      .arg(rowName(row), QString::number(k), page.page)
                      .arg(width)
                      .arg(height)
                      .arg(page.size->width())
                      .arg(page.size->height())
                      .arg(wrong.join(QStringLiteral("; "))));
    }
  }
}

void QuranCheck::checkPages() {
  for (Page& page : pages_) checkPack(page);
  // Packs are checked even without the table, but line segments exist only in its rows.
  // checkSegments reads qrn_ untested and relies on this return.
  if (!qrn_) return;
  for (const Page& page : pages_) checkSegments(page);
}

void QuranCheck::checkVoiceName() {
  const QString relative = kSoundFolder + QStringLiteral("/") + QLatin1String(reader::kVoiceNameFile);
  const QString found = context_.resolve(relative);
  if (found.isEmpty()) return;  // no name: the reader shows its fixed text, as meant
  const QString instead = QStringLiteral(" The reader shows its fixed text instead of the voice's name.");
  // Something was found under the name, but it may be a folder or the like, which is told as such
  // and not read.
  if (const Context::Lookup lookup = context_.lookUp(relative); lookup.problem == Problem::NotAFile) {
    // The sentence begins with a space because it is meant to follow another; standing alone here,
    // it loses it.
    Context::tell(context_.findings(), Screen::Reader, relative, lookup, instead.trimmed());
    return;
  }
  const reader::VoiceName voice = reader::readVoiceNameFile(found);
  const QString name = context_.relativeOf(found);
  using Status = reader::VoiceName::Status;
  switch (voice.status) {
    case Status::Absent:
    // No name file and a usable name are both in order, so neither gives a finding.
    case Status::Named:
      return;
    case Status::TooBig:
      context_.findings().damaged(
          Screen::Reader, name,
          QStringLiteral("It is %1 bytes long, more than the %2 bytes a voice's name file may have: it is not read.")
                  .arg(voice.bytes)
                  .arg(reader::kVoiceNameMaxBytes) +
              instead);
      return;
    case Status::NotUtf8:
      context_.findings().damaged(Screen::Reader, name,
                                  QStringLiteral("It is not UTF-8 text, as the voice's name must be.") + instead);
      return;
    case Status::Empty:
      context_.findings().damaged(Screen::Reader, name,
                                  QStringLiteral("Its first line is empty: it names no voice.") + instead);
      return;
    case Status::Unshowable:
      context_.findings().damaged(Screen::Reader, name,
                                  QStringLiteral("Its first line holds a bidirectional embedding, override or "
                                                 "isolate control, which would show the name out of order.") +
                                      instead);
      return;
    case Status::Unreadable:
      // Filed as a lack of permission, unlike the cases above, which are about what the file
      // contains.
      context_.findings().add(Screen::Reader, Problem::NoPermission, name,
                              QStringLiteral("It cannot be read.") + instead);
      return;
  }
}

// Expects one result for each path soundFiles gave, in that order. It reports the sounds that did
// not decode and checks for the others that each aya's stretch lies within the file.
void QuranCheck::checkRecitation(const std::vector<platform::SoundResult>& results) {
  const bool positions = has(QStringLiteral("pos_start_ZRQ_MO")) && has(QStringLiteral("pos_end_ZRQ_MO"));
  RowFindings stretches(context_.findings(), Screen::Reader, database_,
                        QStringLiteral("an aya's stretch does not lie inside its sound file"));
  size_t next = 0;
  for (const Sound& sound : sounds_) {
    if (sound.found.isEmpty()) continue;
    // The index moves on only for sounds that were found, in step with soundFiles; a list that is
    // too short makes at() throw instead of pairing a sound with a wrong result.
    const platform::SoundResult& result = results.at(next++);
    const QString name = context_.relativeOf(sound.found);
    if (!result.ok) {
      context_.findings().damaged(
          Screen::Reader, name,
          result.why + QStringLiteral(" It holds the recitation of %1.").arg(rowsName(sound.rows)));
      continue;
    }
    // Without the two position columns there are no stretches to compare, but a sound that fails
    // to decode has been told by now.
    if (!positions) continue;
    // Ayas that end too late are collected per file first, since their number decides whether the
    // row or the sound file is blamed.
    std::vector<size_t> pastTheEnd;
    for (size_t row : sound.rows) {
      const QString startText = qrn_->value(row, QStringLiteral("pos_start_ZRQ_MO")).text();
      const QString endText = qrn_->value(row, QStringLiteral("pos_end_ZRQ_MO")).text();
      const double start = platform::leadingNumber(startText);
      const double end = platform::leadingNumber(endText);
      if (start < 0)
        stretches.add(QStringLiteral("In table \"qrn\", %1 starts at %2, before the beginning of %3.")
                          .arg(rowName(row), seconds(start), name));
      else if (!(start < end))
        stretches.add(
            QStringLiteral("In table \"qrn\", %1 starts at %2 and ends at %3 (\"%4\") in %5: it ends before it "
                           "begins, so the reader moves on at once.")
                .arg(rowName(row), seconds(start), seconds(end), endText, name));
      else if (end > result.seconds + kEndTolerance)
        pastTheEnd.push_back(row);
    }
    // A single aya past the end points to its own row. With a sound of 12.30 s, an end at 12.31 is
    // still within the tolerance, while 12.40 gets here.
    if (pastTheEnd.size() == 1) {
      const size_t row = pastTheEnd.front();
      stretches.add(QStringLiteral("In table \"qrn\", %1 ends at %2, past the end of %3, which is %4 long: the "
                                   "recitation stops at this aya and never goes on.")
                        .arg(rowName(row), seconds(qrn_->value(row, QStringLiteral("pos_end_ZRQ_MO")).number()), name,
                             seconds(result.seconds)));
    } else if (pastTheEnd.size() > 1) {
      // Several ayas beyond the end: the sound file is more likely cut off than every one
      // of their rows wrong.
      context_.findings().damaged(
          Screen::Reader, name,
          QStringLiteral(
              "It is %1 long, but in table \"qrn\" of %2, %3 ayas recited from it (%4) end after that, the first "
              "at %5: it seems to be cut off. The recitation stops at %6 and never goes on.")
              .arg(seconds(result.seconds), database_, QString::number(pastTheEnd.size()), rowSpan(pastTheEnd),
                   seconds(qrn_->value(pastTheEnd.front(), QStringLiteral("pos_end_ZRQ_MO")).number()),
                   rowSpan({pastTheEnd.front()})));
    }
  }
}

}  // namespace zumirel::check
