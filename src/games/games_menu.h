// The games menu: a small window over the main menu with five games and a close cross.
#pragma once

#include "games/games_state.h"
#include "platform/controls.h"
#include "shell/screen.h"
#include "shell/skins.h"

#include <optional>

namespace zumirel {

class MainMenu;

// The games menu's entries, top to bottom; entry i is skin button i. The last three are
// the Flash games 1 to 3.
enum class GamesMenuEntry { Puzzle, ShadowGame, TargetsGame, Fisherman, ArrangingShapes };
inline constexpr int kGamesMenuEntryCount = 5;

// The Flash game (1 to 3) that `entry` starts; 0 for the puzzle and the shadow game.
int flashGameOf(GamesMenuEntry entry);

class GamesMenu : public Screen {
  Q_OBJECT
 public:
  // The entry chosen (none when the menu is closed) is written to `chosen`.
  GamesMenu(Shell& shell, const Folders& folders, std::optional<GamesMenuEntry>* chosen = nullptr);

  // Shows the games menu modally over `menu` and carries out the entry chosen.
  static void showOver(MainMenu& menu, GamesState& games);

  void onSkinButton(int index) override;
  void onClose();

  platform::ImageControl* closeCross;

 private:
  std::optional<GamesMenuEntry>* chosen_;
};

// The games menu's artwork: a light winter scene with the five captions and a red cross.
QPixmap gamesMenuPicture();

}  // namespace zumirel
