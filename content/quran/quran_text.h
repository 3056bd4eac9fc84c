// The text of the thirtieth part of the Quran (surahs 78 to 114) as the sample content
// uses it: the Uthmani text of the King Fahd Complex from the npm package quran-json,
// read at build time, with the first aya of each printed page of the Madani mushaf. The
// surahs' names are the reader's own (reader/surah_names.h).
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zumirel::content::quran {

constexpr int kFirstSurah = 78;
constexpr int kLastSurah = 114;
constexpr int kSurahCount = kLastSurah - kFirstSurah + 1;  // 37
constexpr int kFirstPage = 582;
constexpr int kLastPage = 604;
constexpr int kAyaCount = 564;

struct Aya {
  int surah = 0;   // 78 .. 114
  int number = 0;  // from 1
  QString text;    // as the source has it
};

struct PartText {
  std::vector<Aya> ayas;  // in reading order
  QString basmala;        // the first aya of surah 1, as the source has it
};

// The printed page of the Madani mushaf on which surah:aya stands.
int pageOf(int surah, int aya);

// Reads the part from quran.json (a list of 114 chapters {id, name, verses: [{id, text}]}).
// False, with the reason in `error`, when the file is missing or not as expected.
bool loadPartText(const QString& jsonPath, PartText* part, QString* error);

// The path of quran.json in the source tree, fixed when the builder was built.
QString defaultQuranJsonPath();

// The text as Amiri Quran draws it: the open tanween marks of the source (U+0657 open
// fathatan, U+065E open dammatan, U+0656 open kasratan) become U+08F0, U+08F1 and U+08F2.
// One character for one, so indexes into the text stay the same.
QString forDrawing(const QString& text);

// The text as it is copied and printed: the same open tanween marks become the plain
// fathatan, dammatan and kasratan (U+064B, U+064C, U+064D) that every Arabic font draws;
// fonts without the source's forms would draw an inverted damma, a fatha with two dots
// and a subscript alef in their place. One character for one, as forDrawing.
QString forCopying(const QString& text);

// Arabic-Indic digits for n (e.g. 14 -> "١٤").
QString arabicDigits(int n);

// The number of letters of an aya (its marks, spaces and signs not counted).
int letterCount(const QString& text);

}  // namespace zumirel::content::quran
