// Moving between the screens of learn: showing a screen on its stage, closing one,
// home, minimize and exit. Each transition shows the new screen first and closes the
// old one afterwards. The open screens are kept in the screen's shell (Screen::shell()).
#pragma once

#include "shell/shell.h"
#include "shell/skins.h"

#include <QPoint>

#include <functional>
#include <optional>

namespace zumirel {

class Screen;
class MainMenu;

// Shows `screen` full screen on a stage of its own; the stage owns it from now on.
void showScreen(Screen* screen);

// Puts `screen` on a full-screen stage of its own and makes the stage's window, hidden, so
// that a later showScreen presents it at once. Until then the screen is not open; the
// stage owns it, and deleting the stage deletes both (Shell::keepScreenAhead).
void stageAhead(Screen* screen);

// Deletes `screen`, which was never shown (or null), with the stage made ahead for it when
// it has one.
void deleteUnshownScreen(Screen* screen);

// Shows `screen` as a borderless window of its own size (scaled like the full screens),
// centred on the monitor.
void showWindowScreen(Screen* screen);

// Shows `screen` modal over the other screens, as a window with a title bar and a close
// box (`titled`) or a borderless one, at `at` (global pixels) or centred, and returns when
// it has been closed.
void runModalScreen(Screen* screen, bool titled, std::optional<QPoint> at = std::nullopt);

// Shows `screen` modal over the other screens, as a window with a title bar and a close
// box, and returns at once; the screen closes itself (or the child closes its window).
void showModalScreen(Screen* screen);

// Runs the screen's unload handling, then closes and destroys it.
void closeScreen(Screen* screen);

// Minimizes the stage of `screen`; the program keeps running.
void minimizeScreen(Screen* screen);

// Shows a new main menu, then closes and destroys `from`.
void goHome(Screen* from);

// Opens an activity from the main menu: shows `activity`, then closes the main menu.
void openActivity(Screen* mainMenu, Screen* activity);

// Ends the program at once; no screen's unload handling runs.
void exitProgram();

// Minimizes the stage of `screen`, then ends the program.
void minimizeAndExit(Screen* screen);

// The shared rows of the navigation table of a skin whose first buttons are
// MinimizeAndExit and Minimize (the main menu's, the lessons', the games'): those two and
// `home`. Returns true when `button` was one of them.
template <class Button>
bool navigateStandard(Screen& screen, Button button, Button home) {
  if (button == Button::MinimizeAndExit) {
    minimizeAndExit(&screen);
    return true;
  }
  if (button == Button::Minimize) {
    minimizeScreen(&screen);
    return true;
  }
  if (button == home) {
    goHome(&screen);
    return true;
  }
  return false;
}

// The number of screens of `shell` that are open now.
int openScreenCount(const Shell& shell);

}  // namespace zumirel
