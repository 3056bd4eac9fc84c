#include "games/puzzle_screen.h"

#include "platform/pointers.h"
#include "shell/skins.h"
#include "shell/folders.h"
#include "shell/navigation.h"
#include "shell/skin.h"

namespace zumirel {

QString puzzlePicturePath(const Folders& folders, const QString& name) {
  return folders.data + QStringLiteral("pic_puzzle/") + name;
}

PuzzleScreen::PuzzleScreen(const Folders& folders, GamesState& games)
    : Screen(folders, QSize(800, 600), QColor(128, 128, 128)), games_(games) {
  skinName = QLatin1String(skins::kPuzzle.folder);
  myPuzzle1 = new games::PuzzleBoard(this);
  // The board's own height, so that its status line shows under the tiles.
  myPuzzle1->setGeometry(43, 85, 720, 422);
  loadScreenSkin(*this);
  for (int i = 0; i <= skinButtons.upperBound(); ++i)
    if (skinButtons[i]) skinButtons[i]->raise();
}

void PuzzleScreen::onSkinButton(int index) {
  switch (index) {
    case 0:
    case 1:
    case 4:
      navigateStandard(*this, index, 4);
      return;
    case 2: {
      runModalScreen(new PictureChooser(folders(), games_), true);
      if (games_.puzzlePicture.isEmpty()) return;  // nothing chosen yet: the board stays
      const QPixmap picture = loadContentPicture(puzzlePicturePath(folders(), games_.puzzlePicture));
      if (!picture.isNull()) myPuzzle1->setMyPicture(picture);
      return;
    }
    case 3:
      myPuzzle1->setRowCount(3);
      myPuzzle1->setColCount(3);
      myPuzzle1->cutTiles();
      myPuzzle1->shuffleTiles();
      return;
    default:
      return;
  }
}

PictureChooser::PictureChooser(const Folders& folders, GamesState& games)
    : Screen(folders, QSize(646, 523), QColor(128, 128, 128)),
      img(new platform::ImageControl(this), platform::copyImageControl,
          [this](platform::ImageControl* c, int i) {
            connect(c, &platform::ImageControl::clicked, this, [this, i] { img_Click(i); });
          }),
      games_(games) {
  // The window is made large enough for the whole grid of thumbnails.
  setWindowTitle(QStringLiteral("اختيار صورة"));
  skinButtons[0]->hide();
  platform::ImageControl* first = img[0];
  first->setStretch(true);
  first->setSingleBorder(true);
  first->setCursor(platform::lessonHandPointer());
  // Twips (15 to the pixel): 30, 15 with 2370 x 2565; neighbours 50 twips apart.
  const auto px = [](int twips) { return int(std::lround(twips / 15.0)); };
  for (int i = 0; i < 12; ++i) {
    platform::ImageControl* c = i == 0 ? first : img.load(i);
    c->setGeometry(px(30 + 2420 * (i % 4)), px(15 + 2615 * (i / 4)), px(2370), px(2565));
    c->show();
    c->setPicture(loadContentPicture(puzzlePicturePath(folders, QString::number(i) + QStringLiteral(".JPG"))));
  }
}

void PictureChooser::img_Click(int index) {
  games_.puzzlePicture = QString::number(index) + QStringLiteral(".JPG");
  closeScreen(this);
}

}  // namespace zumirel
