// What the games remember for the rest of the run: the Flash game and the puzzle picture
// chosen last. learn keeps one and hands it to the games menu and the games.
#pragma once

#include <QString>

namespace zumirel {

struct GamesState {
  int flashGame = 0;      // the Flash game chosen last (1 to 3); 0 until the first choice
  QString puzzlePicture;  // the puzzle picture chosen last ("0.JPG" to "11.JPG"); empty until then
};

}  // namespace zumirel
