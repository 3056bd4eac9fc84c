// The picture puzzle: a child picks one of twelve pictures in the chooser, presses start,
// and drags the nine shuffled tiles of the board into place.
#pragma once

#include "games/mypuzzle.h"
#include "shell/screen.h"

namespace zumirel {

// The file name of the picture chosen last in the chooser ("0.JPG" to "11.JPG"); empty
// until the first choice, kept for the rest of the run.
extern QString ChosenPuzzlePicture;

class frm_pic_puzzle : public Screen {
  Q_OBJECT
 public:
  frm_pic_puzzle();
  void image1_Click(int index) override;

  games::myPuzzle* myPuzzle1;
};

// The picture chooser: twelve thumbnails in 3 rows of 4; a click chooses and closes.
class frm_chose : public Screen {
  Q_OBJECT
 public:
  frm_chose();
  void img_Click(int index);

  platform::ControlArray<platform::ImageControl> img;
};

}  // namespace zumirel
