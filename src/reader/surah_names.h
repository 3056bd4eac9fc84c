// The surahs of the part the reader holds (78 An-Naba to 114 An-Nas), in reading order, by
// their standard names: the names its surah selector lists, the content database's soura
// column holds and the page titles print.
//
// Content made before the names were mended spells two of them with a final yeh
// ("الأعلي", "الضحي"); the reader and the content check take those spellings as the same
// surah, so such a database reads as before while the reader shows the standard name.
// An-Naba is kept as "النبإ" in the content and shown as children's books write it,
// "النبأ"; either spelling names it.
#pragma once

#include <QString>
#include <QStringList>

namespace zumirel::reader {

// The part's first surah by number.
inline constexpr int kFirstSurahNumber = 78;

const QStringList& surahNames();

// The place in surahNames() of the surah that `name` names (by its standard name or an
// older spelling, letter case aside), or -1 when it names none.
int surahIndex(const QString& name);

// The standard name of the surah `name` names; `name` itself when it names none.
QString standardSurahName(const QString& name);

// The name the surah selector shows for the surah `name` names: its standard name, An-Naba
// written "النبأ"; `name` itself when it names none.
QString shownSurahName(const QString& name);

// The spellings the content may give the surah that `name` names, the standard one first;
// just `name` when it names none of the part's surahs.
QStringList spellingsOf(const QString& name);

}  // namespace zumirel::reader
