/*
 * Builds the relative paths of the numbers' pictures and sounds as text, without opening a file.
 * The number goes into the name unchanged and counts from 0, so a button's index can be passed as
 * it is.
 */
#include "lessons/numbers/numbers_content.h"

namespace zumirel::lessons {

namespace {
QString num(int n) { return QString::number(n); }
}  // namespace

QString numberPicture(int number) { return QStringLiteral("tavesh/") + num(number) + QStringLiteral(".bmp"); }

QString largeNumberPicture(int number) {
  return QStringLiteral("tavesh_large/") + num(number) + QStringLiteral(".bmp");
}

QString numberSound(int number) { return QStringLiteral("snd/tavesh/") + num(number) + QStringLiteral(".wav"); }

QString applePicture() { return QStringLiteral("apple.bmp"); }

QString countClickSound() { return QStringLiteral("snd/tavesh/click.wav"); }

QStringList numberContentFiles() {
  // The apple and the click are shared by all numbers, so they are listed once, ahead of the loop:
  // 2 + 11 x 3 = 35 names.
  QStringList files{applePicture(), countClickSound()};
  for (int number = 0; number < kNumberCount; ++number)
    files << numberPicture(number) << largeNumberPicture(number) << numberSound(number);
  return files;
}

}  // namespace zumirel::lessons
