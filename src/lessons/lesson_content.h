// The content files of the letters lesson, relative to the data folder: named once here
// for the lesson itself, the content check and the tests. Needs Qt Core only. (Each other
// lesson lists its own beside its screen.)
#pragma once

#include <QString>
#include <QStringList>

namespace zumirel::lessons {

// ---- The letters lesson: letters 1 to 28, each with three word panels (1 to 3) ----------

inline constexpr int kLetterCount = 28;
inline constexpr int kPanelCount = 3;

QString letterPicture(int letter);       // "chars/<letter>.JPG"
QString largeLetterPicture(int letter);  // "chars_large/<letter>.bmp"
QString letterSound(int letter);         // "snd/chars/<letter>.wav"
// The name picture and the position picture of the word of panel `panel`, and its sound.
QString panelNamePicture(int panel, int letter);      // "names_<panel>/<letter>.bmp"
QString panelPositionPicture(int panel, int letter);  // "Exam_<panel>/<letter>.bmp"
QString panelWordSound(int panel, int letter);        // "snd/chars/<panel>/<letter>.wav"

// Every content file the letters lesson names.
QStringList letterContentFiles();

}  // namespace zumirel::lessons
