// The content files the games name, relative to the data folder: the puzzle pictures, the
// shadow game's coloured pictures and sound, the Flash games' movies. Qt Core only, so that
// the content check and the sample content's tests can list them without the screens.
#pragma once

#include <QString>
#include <QStringList>

namespace zumirel::games {

inline constexpr int kPuzzlePictureCount = 12;  // the chooser's thumbnails, 0 to 11
inline constexpr int kShadowPairCount = 6;      // the shadow game's pictures and shadows
inline constexpr int kFlashGameCount = 3;       // the Flash games, 1 to 3

// The file name of puzzle picture `index` (0 to 11): "0.JPG" to "11.JPG".
QString puzzlePictureName(int index);
// The puzzle picture with the file name `name`.
QString puzzlePictureFile(const QString& name);
// Every puzzle picture.
QStringList puzzlePictureFiles();

// The coloured picture that fills the shadow of picture `number` (1 to 6).
QString shadowGamePicture(int number);
// The sound of a picture dropped on its shadow.
QString shadowGameSound();
// Every content file of the shadow game: the sound, then the pictures.
QStringList shadowGameFiles();

// The movie of Flash game `game` (1 to 3).
QString flashGameMovie(int game);

}  // namespace zumirel::games
