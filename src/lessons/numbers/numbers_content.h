// The content files of the numbers lesson, relative to the data folder: named once here
// for the lesson itself, the content check and the tests. Needs Qt Core only.
#pragma once

#include <QString>
#include <QStringList>

namespace zumirel::lessons {

// The numbers 0 to 10.
inline constexpr int kNumberCount = 11;

QString numberPicture(int number);       // "tavesh/<number>.bmp"
QString largeNumberPicture(int number);  // "tavesh_large/<number>.bmp"
QString numberSound(int number);         // "snd/tavesh/<number>.wav"
QString applePicture();                  // "apple.bmp": one apple on the counting board
QString countClickSound();               // "snd/tavesh/click.wav": played for each apple

// Every content file the numbers lesson names.
QStringList numberContentFiles();

}  // namespace zumirel::lessons
