/*
 * Lays out the puzzle pictures as a grid of clickable thumbnails and records the one clicked. The
 * constructor places and loads them; a click stores that picture's file name in the shared
 * GamesState and closes the window. Closing it any other way writes nothing here, so an earlier
 * choice stands.
 */
#include "games/picture_chooser.h"

#include "games/games_content.h"
#include "platform/pointers.h"
#include "shell/folders.h"
#include "shell/navigation.h"

#include <cmath>

namespace zumirel {

QString puzzlePicturePath(const Folders& folders, const QString& name) {
  return folders.data + games::puzzlePictureFile(name);
}

PictureChooser::PictureChooser(Shell& shell, const Folders& folders, GamesState& games)
    : Screen(shell, folders, QSize(646, 523), QColor(128, 128, 128)),
      thumbnails(new platform::ImageControl(this), platform::copyImageControl,
                 [this](platform::ImageControl* c, int i) {
                   connect(c, &platform::ImageControl::clicked, this, [this, i] { onThumbnail(i); });
                 }),
      games_(games) {
  // The window is made large enough for the whole grid of thumbnails.
  setWindowTitle(QStringLiteral("اختيار صورة"));
  skinButtons[0]->hide();
  platform::ImageControl* first = thumbnails[0];
  first->setStretch(true);
  first->setSingleBorder(true);
  first->setCursor(platform::lessonHandPointer());
  // Twips (15 to the pixel): 30, 15 with 2370 x 2565; neighbours 50 twips apart.
  const auto px = [](int twips) { return int(std::lround(twips / 15.0)); };
  for (int i = 0; i < games::kPuzzlePictureCount; ++i) {
    platform::ImageControl* c = i == 0 ? first : thumbnails.load(i);
    // Column is i % 4 and row is i / 4. Picture 5 is column 1, row 1: left 2450 twips gives 163
    // pixels, top 2630 gives 175, size 158 x 171.
    c->setGeometry(px(30 + 2420 * (i % 4)), px(15 + 2615 * (i / 4)), px(2370), px(2565));
    c->show();
    c->setPicture(loadContentPicture(puzzlePicturePath(folders, games::puzzlePictureName(i))));
  }
}

void PictureChooser::onThumbnail(int index) {
  games_.puzzlePicture = games::puzzlePictureName(index);
  closeScreen(this);
}

}  // namespace zumirel
