// The lessons' screens, each made by a maker its lesson gives from its own folder
// (`registerLessonScreen`, run as the program starts), so that the code which opens the
// activities of the table (learn/activity_screens.h) names no lesson.
#pragma once

#include "shell/activities.h"

namespace zumirel {

class Screen;
class Shell;
struct Folders;

namespace lessons {

// Makes a new screen of a lesson, not shown yet.
using ScreenMaker = Screen* (*)(Shell& shell, const Folders& folders);

// Gives the maker of the screen of the lesson `group` (a lesson calls it once, from a
// namespace-scope initialiser of its screen's file). Returns true, for that initialiser.
bool registerLessonScreen(activities::Group group, ScreenMaker make);

// The maker of the screen of `group`; null when no lesson gave one.
ScreenMaker lessonScreenMaker(activities::Group group);

}  // namespace lessons
}  // namespace zumirel
