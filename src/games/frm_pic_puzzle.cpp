/*
 * Runs the picture puzzle and its chooser. The chooser stores the clicked picture's file name in a
 * global and closes; image1_Click() then loads that picture and gives it to the board. Another
 * button sets the grid, cuts the picture and shuffles the tiles.
 */
#include "games/frm_pic_puzzle.h"

#include "platform/pointers.h"
#include "shell/globals.h"
#include "shell/navigation.h"
#include "shell/skin.h"

namespace zumirel {

QString ChosenPuzzlePicture;

namespace {
QString PuzzlePicturePath(const QString& name) { return DataFolder + QStringLiteral("pic_puzzle/") + name; }
}  // namespace

frm_pic_puzzle::frm_pic_puzzle() : Screen(QSize(800, 600), QColor(128, 128, 128)) {
  Tag = QStringLiteral("games/PUZZLE");
  myPuzzle1 = new games::myPuzzle(this);
  // The board's own height, so that its status line shows under the tiles.
  myPuzzle1->setGeometry(43, 85, 720, 422);
  LoadScreenSkin(*this);
  // The buttons go above the board, which shares the screen with them; empty slots of the array
  // are skipped.
  for (int i = 0; i <= image1.upperBound(); ++i)
    if (image1[i]) image1[i]->raise();
}

void frm_pic_puzzle::image1_Click(int index) {
  switch (index) {
    case 0:
    case 1:
    case 4:
      NavigateStandard(*this, index, 4);
      return;
    case 2: {
      RunModalScreen(new frm_chose(), true);
      if (ChosenPuzzlePicture.isEmpty()) return;  // nothing chosen yet: the board stays
      // If the chooser closes without a click, the earlier name still stands and that picture is
      // loaded again. One that cannot be loaded leaves the board as it was.
      const QPixmap picture = loadContentPicture(PuzzlePicturePath(ChosenPuzzlePicture));
      if (!picture.isNull()) myPuzzle1->setMyPicture(picture);
      return;
    }
    case 3:
      myPuzzle1->setRowCount(3);
      myPuzzle1->setColCount(3);
      myPuzzle1->dividePICTURES();
      myPuzzle1->RandomizePictures();
      return;
    default:
      return;
  }
}

frm_chose::frm_chose()
    : Screen(QSize(646, 523), QColor(128, 128, 128)),
      img(new platform::ImageControl(this), platform::CopyImageControl,
          [this](platform::ImageControl* c, int i) {
            connect(c, &platform::ImageControl::clicked, this, [this, i] { img_Click(i); });
          }) {
  // The window is made large enough for the whole grid of thumbnails.
  setWindowTitle(QStringLiteral("اختيار صورة"));
  image1[0]->hide();
  platform::ImageControl* first = img[0];
  first->setStretch(true);
  first->setSingleBorder(true);
  first->setCursor(platform::LessonHandPointer());
  // Twips (15 to the pixel): 30, 15 with 2370 x 2565; neighbours 50 twips apart.
  const auto px = [](int twips) { return int(std::lround(twips / 15.0)); };
  for (int i = 0; i < 12; ++i) {
    platform::ImageControl* c = i == 0 ? first : img.load(i);
    // Thumbnail 5 is in column 1, row 1: x = 2450 / 15, rounded to 163, y = 2630 / 15, rounded to
    // 175, size 158 x 171. Thumbnail 11 ends at (644, 521), just inside the 646 x 523 window.
    c->setGeometry(px(30 + 2420 * (i % 4)), px(15 + 2615 * (i / 4)), px(2370), px(2565));
    c->show();
    c->setPicture(loadContentPicture(PuzzlePicturePath(QString::number(i) + QStringLiteral(".JPG"))));
  }
}

void frm_chose::img_Click(int index) {
  // Rebuilds the name the constructor loaded for this index, so the grid position and the file
  // number must stay the same.
  ChosenPuzzlePicture = QString::number(index) + QStringLiteral(".JPG");
  CloseScreen(this);
}

}  // namespace zumirel
