/*
 * Builds the names of the games' content files relative to the data folder, which the caller puts
 * in front. Nothing here looks at the disk or checks a number against its range.
 */
#include "games/games_content.h"

namespace zumirel::games {

QString puzzlePictureName(int index) { return QString::number(index) + QStringLiteral(".JPG"); }

QString puzzlePictureFile(const QString& name) { return QStringLiteral("pic_puzzle/") + name; }

QStringList puzzlePictureFiles() {
  QStringList files;
  for (int i = 0; i < kPuzzlePictureCount; ++i) files << puzzlePictureFile(puzzlePictureName(i));
  return files;
}

QString shadowGamePicture(int number) { return QStringLiteral("graphic/games/zell/%1.bmp").arg(number); }

QString shadowGameSound() { return QStringLiteral("snd/Cone2.wav"); }

QStringList shadowGameFiles() {
  QStringList files{shadowGameSound()};
  // Counts from 1, unlike the puzzle pictures, so picture n stands at index n, after the sound at
  // 0.
  for (int n = 1; n <= kShadowPairCount; ++n) files << shadowGamePicture(n);
  return files;
}

QString flashGameMovie(int game) { return QStringLiteral("games/%1.swf").arg(game); }

}  // namespace zumirel::games
