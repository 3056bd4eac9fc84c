#include "learn/activity_screens.h"

#include "games/games_menu.h"
#include "games/puzzle_screen.h"
#include "games/shadow_game.h"
#include "lessons/letters/letters_lesson.h"
#include "lessons/numbers/numbers_lesson.h"
#include "reader/quran_reader.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/shell.h"

namespace zumirel {

using activities::Group;

Screen* makeActivityScreen(Group group, const Folders& folders, GamesState& games) {
  switch (group) {
    case Group::MainMenu:
      return new MainMenu(folders);
    case Group::Letters:
      return new LettersLesson(folders);
    case Group::Numbers:
      return new NumbersLesson(folders);
    case Group::Reader:
      return new QuranReader(folders);
    case Group::Puzzle:
      return new PuzzleScreen(folders, games);
    case Group::ShadowGame:
      return new ShadowGame(folders);
    case Group::GamesMenu:
      return new GamesMenu(folders);
    case Group::WholeContent:
      return nullptr;
  }
  return nullptr;
}

namespace {

MainMenuEntry entryOf(Group group, GamesState& games) {
  switch (group) {
    case Group::Reader:
      return [](MainMenu& menu) { QuranReader::openFrom(menu); };
    case Group::GamesMenu:
      return [&games](MainMenu& menu) { GamesMenu::showOver(menu, games); };
    default:
      return [group, &games](MainMenu& menu) { openActivity(&menu, makeActivityScreen(group, menu.folders(), games)); };
  }
}

}  // namespace

void plugActivitiesIn(Shell& shell, GamesState& games) {
  for (const activities::Activity& a : activities::kActivities)
    if (a.button) shell.setMainMenuEntry(*a.button, entryOf(a.group, games));
}

}  // namespace zumirel
