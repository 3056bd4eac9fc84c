// The games menu: a small window over the main menu with five games and a close cross.
#pragma once

#include "platform/controls.h"
#include "games/games_state.h"
#include "shell/screen.h"

#include <cstdint>

namespace zumirel {

class MainMenu;

class GamesMenu : public Screen {
  Q_OBJECT
 public:
  // The entry chosen (0 to 4, or -1 when the menu is closed) is written to `chosen`.
  explicit GamesMenu(const Folders& folders, int* chosen = nullptr);

  // Shows the games menu modally over `menu` and carries out the entry chosen.
  static void showOver(MainMenu& menu, GamesState& games);

  void onSkinButton(int index) override;
  void Image2_Click();

  platform::ImageControl* Image2;

 private:
  int* chosen_;
};

// The games menu's artwork: a light winter scene with the five captions and a red cross.
QPixmap gamesMenuPicture();

}  // namespace zumirel
