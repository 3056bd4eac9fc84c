// The picture puzzle: a child picks one of twelve pictures in the chooser, presses start,
// and drags the nine shuffled tiles of the board into place.
#pragma once

#include "games/games_state.h"
#include "games/puzzle_board.h"
#include "shell/screen.h"
#include "shell/skins.h"

namespace zumirel {

class PuzzleScreen : public Screen {
  Q_OBJECT
 public:
  PuzzleScreen(Shell& shell, const Folders& folders, GamesState& games);
  void onSkinButton(int index) override;

  games::PuzzleBoard* board;

 private:
  // Opens the picture chooser; the picture chosen, now or before, becomes the model.
  void choosePicture();
  // Cuts the model into 3 x 3 tiles and shuffles them.
  void start();

  GamesState& games_;
};

}  // namespace zumirel
