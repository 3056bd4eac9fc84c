/*
 * Ties the table of activities to the screens behind them. plugActivitiesIn goes through the table
 * and gives the shell a callback for each activity that has a button. The callback does its work
 * only when it is called; groups without a case of their own in entryOf then get a new screen from
 * makeActivityScreen.
 */
#include "learn/activity_screens.h"

#include "games/games_menu.h"
#include "games/puzzle_screen.h"
#include "games/shadow_game.h"
#include "lessons/lesson_screens.h"
#include "reader/quran_reader.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/shell.h"

namespace zumirel {

using activities::Group;

Screen* makeActivityScreen(Group group, Shell& shell, const Folders& folders, GamesState& games) {
  // Lessons are asked first, so the switch sees only groups for which lessonScreenMaker returned
  // null.
  if (const lessons::ScreenMaker makeLesson = lessons::lessonScreenMaker(group)) return makeLesson(shell, folders);
  switch (group) {
    case Group::MainMenu:
      return new MainMenu(shell, folders);
    case Group::Reader:
      return new QuranReader(shell, folders);
    case Group::Puzzle:
      return new PuzzleScreen(shell, folders, games);
    case Group::ShadowGame:
      return new ShadowGame(shell, folders);
    case Group::GamesMenu:
      return new GamesMenu(shell, folders);
    default:  // a lesson that gave no maker, WholeContent
      return nullptr;
  }
}

namespace {

MainMenuEntry entryOf(Group group, GamesState& games) {
  switch (group) {
    case Group::Reader:
      return [](MainMenu& menu) { QuranReader::openFrom(menu); };
    case Group::GamesMenu:
      // games is held by reference, here and in the default case, so the GamesState must still
      // exist whenever an entry is called.
      return [&games](MainMenu& menu) { GamesMenu::showOver(menu, games); };
    default:
      return [group, &games](MainMenu& menu) {
        openActivity(&menu, makeActivityScreen(group, menu.shell(), menu.folders(), games));
      };
  }
}

}  // namespace

void plugActivitiesIn(Shell& shell, GamesState& games) {
  for (const activities::Activity& a : activities::kActivities)
    if (a.button) shell.setMainMenuEntry(*a.button, entryOf(a.group, games));
  // The reader, the slowest screen to make, is made while the menu waits.
  shell.whileMainMenuWaits = [](MainMenu& menu) { QuranReader::makeAheadFor(menu); };
}

}  // namespace zumirel
