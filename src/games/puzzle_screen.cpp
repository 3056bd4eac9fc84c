/*
 * Hosts the puzzle board in a skinned screen and maps the skin buttons to navigation, choosing a
 * picture and starting. The chosen name lives in the GamesState passed in, while the picture
 * itself goes to the board, which cuts it on start.
 */
#include "games/puzzle_screen.h"

#include "games/picture_chooser.h"
#include "shell/folders.h"
#include "shell/navigation.h"
#include "shell/skin.h"
#include "shell/skins.h"

namespace zumirel {

using skins::PuzzleButton;

PuzzleScreen::PuzzleScreen(Shell& shell, const Folders& folders, GamesState& games)
    : Screen(shell, folders, QSize(800, 600), QColor(128, 128, 128)), games_(games) {
  skinName = QLatin1String(skins::kPuzzle.folder);
  board = new games::PuzzleBoard(this);
  // The board's own height, so that its status line shows under the tiles.
  board->setGeometry(43, 85, 720, 422);
  loadScreenSkin(*this);
  raiseSkinButtons(*this);
}

void PuzzleScreen::onSkinButton(int index) {
  switch (static_cast<PuzzleButton>(index)) {
    case PuzzleButton::MinimizeAndExit:
    case PuzzleButton::Minimize:
    case PuzzleButton::Home:
      navigateStandard(*this, static_cast<PuzzleButton>(index), PuzzleButton::Home);
      return;
    case PuzzleButton::ChoosePicture:
      choosePicture();
      return;
    case PuzzleButton::Start:
      start();
      return;
  }
}

void PuzzleScreen::choosePicture() {
  runModalScreen(new PictureChooser(shell(), folders(), games_), true);
  if (games_.puzzlePicture.isEmpty()) return;  // nothing chosen yet: the board stays
  const QPixmap picture = loadContentPicture(puzzlePicturePath(folders(), games_.puzzlePicture));
  // A picture that fails to load leaves the board's current one in place.
  if (!picture.isNull()) board->setMyPicture(picture);
}

void PuzzleScreen::start() {
  // The counts come before the cut, which reads them. With no picture, cutTiles only shows its
  // message, and before any cut the shuffle has no tiles to swap.
  board->setRowCount(3);
  board->setColCount(3);
  board->cutTiles();
  board->shuffleTiles();
}

}  // namespace zumirel
