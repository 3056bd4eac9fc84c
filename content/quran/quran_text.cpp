/*
 * Loads surahs 78 to 114 from a JSON list of chapters, finds the printed page of an aya, and
 * converts or measures aya texts. Loading checks order and completeness as it reads, and the rest
 * of the builder relies on that. Pages come from a fixed table of first ayas, not from the file.
 * The two text conversions share one table of marks and one loop, and differ in the column they
 * take.
 */
#include "quran_text.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <utility>

namespace zumirel::content::quran {

namespace {

// First aya of every page 582 .. 604.
constexpr std::array<std::pair<int, int>, kLastPage - kFirstPage + 1> kPageStarts = {{
    {78, 1},  {78, 31}, {79, 16}, {80, 1}, {81, 1}, {82, 1}, {83, 7},   {83, 35}, {85, 1},  {86, 1},  {87, 16}, {89, 1},
    {89, 24}, {91, 1},  {92, 15}, {95, 1}, {97, 1}, {98, 8}, {100, 10}, {103, 1}, {106, 1}, {109, 1}, {112, 1},
}};

}  // namespace

// Pairs compare by surah, then aya, and the last start not after the given aya wins, so the table
// must stay ascending. For 84:5 that is {83, 35} at index 7: page 589.
int pageOf(int surah, int aya) {
  int page = kFirstPage;
  for (size_t i = 0; i < kPageStarts.size(); ++i) {
    if (std::make_pair(surah, aya) >= kPageStarts[i]) page = kFirstPage + int(i);
  }
  return page;
}

bool loadPartText(const QString& jsonPath, PartText* part, QString* error) {
  QFile file(jsonPath);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read the Quran text %1 (run scripts/setup.sh: npm ci)").arg(jsonPath);
    return false;
  }
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
  const QJsonArray chapters = doc.array();
  // A document that is not an array gives an empty one here, so the size test catches it too.
  if (parse.error != QJsonParseError::NoError || chapters.size() != 114) {
    *error = QStringLiteral("%1 is not the list of 114 chapters").arg(jsonPath);
    return false;
  }
  // Filled locally and moved out at the end, so a failure leaves the caller's part untouched.
  PartText out;
  const QJsonObject first = chapters.at(0).toObject();
  out.basmala =
      first.value(QStringLiteral("verses")).toArray().at(0).toObject().value(QStringLiteral("text")).toString();
  for (int surah = kFirstSurah; surah <= kLastSurah; ++surah) {
    const QJsonObject chapter = chapters.at(surah - 1).toObject();
    if (chapter.value(QStringLiteral("id")).toInt() != surah) {
      *error = QStringLiteral("chapter %1 of %2 is out of place").arg(surah).arg(jsonPath);
      return false;
    }
    const QJsonArray verses = chapter.value(QStringLiteral("verses")).toArray();
    for (int i = 0; i < verses.size(); ++i) {
      const QJsonObject verse = verses.at(i).toObject();
      const QString text = verse.value(QStringLiteral("text")).toString();
      // Ids must run 1, 2, 3 without a gap; a missing id reads as 0 and fails.
      if (verse.value(QStringLiteral("id")).toInt() != i + 1 || text.isEmpty()) {
        *error = QStringLiteral("aya %1:%2 of %3 is missing").arg(surah).arg(i + 1).arg(jsonPath);
        return false;
      }
      out.ayas.push_back({surah, i + 1, text});
    }
  }
  // Catches a chapter cut short at its end, which the id checks cannot notice.
  if (int(out.ayas.size()) != kAyaCount || out.basmala.isEmpty()) {
    *error = QStringLiteral("%1 holds %2 ayas for surahs 78 to 114, not %3")
                 .arg(jsonPath)
                 .arg(out.ayas.size())
                 .arg(kAyaCount);
    return false;
  }
  *part = std::move(out);
  return true;
}

QString defaultQuranJsonPath() { return QStringLiteral(ZUMIREL_QURAN_JSON); }

namespace {

// The open tanween marks of the source and what they become: the marks of Amiri Quran
// and the plain marks of other fonts.
struct TanweenForm {
  char16_t source, drawn, copied;
};
constexpr TanweenForm kTanween[] = {
    {0x0657, 0x08F0, 0x064B},  // open fathatan
    {0x065E, 0x08F1, 0x064C},  // open dammatan
    {0x0656, 0x08F2, 0x064D},  // open kasratan
};

// `form` picks the column. No replacement mark is itself a source mark, so a character changes at
// most once; new rows must keep this.
QString withTanween(const QString& text, char16_t TanweenForm::*form) {
  QString out = text;
  for (QChar& c : out) {
    for (const TanweenForm& t : kTanween) {
      if (c.unicode() == t.source) c = QChar(t.*form);
    }
  }
  return out;
}

}  // namespace

QString forDrawing(const QString& text) { return withTanween(text, &TanweenForm::drawn); }

QString forCopying(const QString& text) { return withTanween(text, &TanweenForm::copied); }

// Needs n of 0 or more: a minus sign would be shifted like a digit.
QString arabicDigits(int n) {
  QString digits = QString::number(n);
  for (QChar& c : digits) c = QChar(0x0660 + (c.unicode() - '0'));
  return digits;
}

int letterCount(const QString& text) {
  return int(std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }));
}

}  // namespace zumirel::content::quran
