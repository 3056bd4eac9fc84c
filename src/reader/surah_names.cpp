/*
 * Turns an accepted spelling of a surah's name into its place in one fixed list, and answers the
 * other questions from that place. surahIndex does the matching; standardSurahName, shownSurahName
 * and spellingsOf call it first and hand back the given name when it finds nothing.
 */
#include "reader/surah_names.h"

#include <array>

namespace zumirel::reader {

namespace {

// The other spellings content or a child may give, beside the standard name of the same
// surah.
struct OlderSpelling {
  const char16_t* standard;
  const char16_t* older;
};
constexpr std::array<OlderSpelling, 3> kOlderSpellings = {{
    {u"الأعلى", u"الأعلي"},
    {u"الضحى", u"الضحي"},
    {u"النبإ", u"النبأ"},
}};

// This spelling also stands in kOlderSpellings, so a shown name still leads back to index 0.
constexpr char16_t kShownFirstSurah[] = u"النبأ";

}  // namespace

const QStringList& surahNames() {
  // The order carries meaning: index plus kFirstSurahNumber is the surah's number, so "الضحى" at
  // 15 is surah 93.
  static const QStringList names = {
      "النبإ",   "النازعات", "عبس",      "التكوير", "الانفطار", "المطففين", "الانشقاق", "البروج", "الطارق", "الأعلى",
      "الغاشية", "الفجر",    "البلد",    "الشمس",   "الليل",    "الضحى",    "الشرح",    "التين",  "العلق",  "القدر",
      "البينة",  "الزلزلة",  "العاديات", "القارعة", "التكاثر",  "العصر",    "الهمزة",   "الفيل",  "قريش",   "الماعون",
      "الكوثر",  "الكافرون", "النصر",    "المسد",   "الإخلاص",  "الفلق",    "الناس"};
  return names;
}

// An older spelling is first swapped for the standard one, then the list is searched: "الضحي"
// becomes "الضحى" and gives 15. Spaces are not trimmed.
int surahIndex(const QString& name) {
  QString standard = name;
  for (const OlderSpelling& s : kOlderSpellings) {
    if (name.compare(QString::fromUtf16(s.older), Qt::CaseInsensitive) == 0) standard = QString::fromUtf16(s.standard);
  }
  const QStringList& names = surahNames();
  for (qsizetype i = 0; i < names.size(); ++i) {
    if (names[i].compare(standard, Qt::CaseInsensitive) == 0) return int(i);
  }
  return -1;
}

QString standardSurahName(const QString& name) {
  const int index = surahIndex(name);
  return index < 0 ? name : surahNames()[index];
}

QString shownSurahName(const QString& name) {
  const int index = surahIndex(name);
  if (index < 0) return name;
  return index == 0 ? QString::fromUtf16(kShownFirstSurah) : surahNames()[index];
}

QStringList spellingsOf(const QString& name) {
  const int index = surahIndex(name);
  if (index < 0) return {name};
  QStringList spellings = {surahNames()[index]};
  for (const OlderSpelling& s : kOlderSpellings) {
    if (spellings.front() == QString::fromUtf16(s.standard)) spellings << QString::fromUtf16(s.older);
  }
  return spellings;
}

}  // namespace zumirel::reader
