/*
 * Joins fixed folder names and extensions to a number and returns the path as text. It opens no
 * file and checks no range, so callers must pass letters and panels counted from 1.
 */
#include "lessons/lesson_content.h"

namespace zumirel::lessons {

namespace {
// QString::number ignores the locale and adds no padding, so 7 gives "7", not "07".
QString num(int n) { return QString::number(n); }
}  // namespace

QString letterPicture(int letter) { return QStringLiteral("chars/") + num(letter) + QStringLiteral(".JPG"); }

QString largeLetterPicture(int letter) { return QStringLiteral("chars_large/") + num(letter) + QStringLiteral(".bmp"); }

QString letterSound(int letter) { return QStringLiteral("snd/chars/") + num(letter) + QStringLiteral(".wav"); }

QString panelNamePicture(int panel, int letter) {
  return QStringLiteral("names_") + num(panel) + '/' + num(letter) + QStringLiteral(".bmp");
}

QString panelPositionPicture(int panel, int letter) {
  return QStringLiteral("Exam_") + num(panel) + '/' + num(letter) + QStringLiteral(".bmp");
}

QString panelWordSound(int panel, int letter) {
  return QStringLiteral("snd/chars/") + num(panel) + '/' + num(letter) + QStringLiteral(".wav");
}

QStringList letterContentFiles() {
  QStringList files;
  // Gives 28 x (3 + 3 x 3) = 336 names. A path function added above reaches this list only when
  // these loops call it.
  for (int letter = 1; letter <= kLetterCount; ++letter) {
    files << letterPicture(letter) << largeLetterPicture(letter) << letterSound(letter);
    for (int panel = 1; panel <= kPanelCount; ++panel)
      files << panelNamePicture(panel, letter) << panelPositionPicture(panel, letter) << panelWordSound(panel, letter);
  }
  return files;
}

}  // namespace zumirel::lessons
