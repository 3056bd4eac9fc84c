// The picture puzzle: a child picks one of twelve pictures in the chooser, presses start,
// and drags the nine shuffled tiles of the board into place.
#pragma once

#include "games/puzzle_board.h"
#include "shell/screen.h"

namespace zumirel {

// The file name of the picture chosen last in the chooser ("0.JPG" to "11.JPG"); empty
// until the first choice, kept for the rest of the run.
extern QString ChosenPuzzlePicture;

class PuzzleScreen : public Screen {
  Q_OBJECT
 public:
  PuzzleScreen();
  void onSkinButton(int index) override;

  games::PuzzleBoard* myPuzzle1;
};

// The picture chooser: twelve thumbnails in 3 rows of 4; a click chooses and closes.
class PictureChooser : public Screen {
  Q_OBJECT
 public:
  PictureChooser();
  void img_Click(int index);

  platform::ControlArray<platform::ImageControl> img;
};

}  // namespace zumirel
