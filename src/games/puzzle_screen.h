// The picture puzzle: a child picks one of twelve pictures in the chooser, presses start,
// and drags the nine shuffled tiles of the board into place.
#pragma once

#include "games/games_state.h"
#include "games/puzzle_board.h"
#include "shell/screen.h"

namespace zumirel {

class PuzzleScreen : public Screen {
  Q_OBJECT
 public:
  PuzzleScreen(const Folders& folders, GamesState& games);
  void onSkinButton(int index) override;

  games::PuzzleBoard* myPuzzle1;

 private:
  GamesState& games_;
};

// The picture chooser: twelve thumbnails in 3 rows of 4; a click chooses and closes.
class PictureChooser : public Screen {
  Q_OBJECT
 public:
  // The chosen picture's file name is written to `games`.
  PictureChooser(const Folders& folders, GamesState& games);
  void img_Click(int index);

  platform::ControlArray<platform::ImageControl> img;

 private:
  GamesState& games_;
};

// The path of the puzzle picture `name` ("0.JPG" to "11.JPG").
QString puzzlePicturePath(const Folders& folders, const QString& name);

}  // namespace zumirel
