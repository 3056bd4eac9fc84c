// The picture chooser of the picture puzzle: twelve thumbnails in 3 rows of 4; a click
// chooses and closes.
#pragma once

#include "games/games_state.h"
#include "platform/controls.h"
#include "shell/screen.h"

namespace zumirel {

class PictureChooser : public Screen {
  Q_OBJECT
 public:
  // The chosen picture's file name is written to `games`.
  PictureChooser(Shell& shell, const Folders& folders, GamesState& games);
  void onThumbnail(int index);

  platform::ControlArray<platform::ImageControl> thumbnails;

 private:
  GamesState& games_;
};

// The path of the puzzle picture `name` ("0.JPG" to "11.JPG").
QString puzzlePicturePath(const Folders& folders, const QString& name);

}  // namespace zumirel
