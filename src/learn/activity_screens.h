// How the activities of the table (shell/activities.h) open: their screens, made here for
// learn and for the tools that draw or measure the screens, and what the main menu's
// buttons do with them. A lesson's screen is made by the maker it gives from its own
// folder (lessons/lesson_screens.h); the other activities are named here.
#pragma once

#include "games/games_state.h"
#include "shell/activities.h"
#include "shell/folders.h"

namespace zumirel {

class Screen;
class Shell;

// A new screen of the activity, with the program's shell and folders, not shown yet (the
// games menu's chooses nothing); null for WholeContent.
Screen* makeActivityScreen(activities::Group group, Shell& shell, const Folders& folders, GamesState& games);

// Plugs every activity with a button on the main menu into `shell`: the lessons take the
// main menu's place, the reader opens from it (or tells why it cannot), the games menu
// shows over it. `games` is shared by the games for the run.
void plugActivitiesIn(Shell& shell, GamesState& games);

}  // namespace zumirel
