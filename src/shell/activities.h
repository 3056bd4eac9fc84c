// The activities of learn, described once: every screen the main menu leads to (and the
// main menu itself), with the button that opens it, its skin, the content files it names
// and its heading in the content check's report. Qt Core only, so that the content check
// reads it without the screens; learn plugs in how each one opens
// (learn/activity_screens.h). Adding an activity: a row here, its screen in its own
// folder, its opening in activity_screens.cpp; a lesson gives its screen's maker from its
// own folder instead (lessons/lesson_screens.h).
#pragma once

#include "games/games_content.h"
#include "lessons/lesson_content.h"
#include "lessons/numbers/numbers_content.h"
#include "shell/skins.h"

#include <QStringList>

#include <iterator>
#include <optional>

namespace zumirel::activities {

// The activities in the order the content check reports on them (each one's group of
// findings), and last what concerns the content folder as a whole rather than one screen.
enum class Group { MainMenu, Letters, Numbers, Reader, Puzzle, ShadowGame, GamesMenu, WholeContent };

struct Activity {
  Group group;
  const char* id;     // for tools ("main_menu"): the check's JSON "screen", the sweep's tests
  const char* title;  // a heading for people ("Main menu")
  const char* who;    // in a sentence, after "the" ("main menu")
  // Where the child opens it: the main menu's button, or the games menu's entry (its
  // own screen routes them); none for the main menu.
  std::optional<Group> openedFrom;
  std::optional<skins::MainMenuButton> button;
  const skins::Skin* skin;  // its skin below "graphic/"; null when the screen is drawn
  // Who uses the skin, in the check's sentences, when it serves more than this activity
  // (the activities after it with the same skin are checked with it); null: "the " + who.
  const char* skinUsers;
  // The content files it names, relative to the data folder; null when it names none
  // besides its skin, or when the check reads them on its own (the reader's database,
  // pages and recitation; the Flash games' movies).
  QStringList (*contentFiles)();
};

inline constexpr Activity kActivities[] = {
    {Group::MainMenu, "main_menu", "Main menu", "main menu", std::nullopt, std::nullopt, &skins::kMainMenu, nullptr,
     nullptr},
    {Group::Letters, "letters", "Letters lesson", "letters lesson", Group::MainMenu, skins::MainMenuButton::Letters,
     &skins::kLessons, "the letters and numbers lessons, which share this skin,", &lessons::letterContentFiles},
    {Group::Numbers, "numbers", "Numbers lesson", "numbers lesson", Group::MainMenu, skins::MainMenuButton::Numbers,
     &skins::kLessons, nullptr, &lessons::numberContentFiles},
    {Group::Reader, "reader", "Quran reader", "Quran reader", Group::MainMenu, skins::MainMenuButton::Reader,
     &skins::kReader, nullptr, nullptr},
    {Group::Puzzle, "puzzle", "Picture puzzle", "picture puzzle", Group::GamesMenu, std::nullopt, &skins::kPuzzle,
     nullptr, &games::puzzlePictureFiles},
    {Group::ShadowGame, "shadow_game", "Shadow game", "shadow game", Group::GamesMenu, std::nullopt,
     &skins::kShadowGame, nullptr, &games::shadowGameFiles},
    {Group::GamesMenu, "games_menu", "Games menu and Flash games", "games menu", Group::MainMenu,
     skins::MainMenuButton::Games, nullptr, nullptr, nullptr},
};

// The row of `group` (not WholeContent).
constexpr const Activity& activity(Group group) { return kActivities[static_cast<int>(group)]; }

constexpr bool rowsInGroupOrder() {
  for (int i = 0; i < int(std::size(kActivities)); ++i)
    if (static_cast<int>(kActivities[i].group) != i) return false;
  return static_cast<int>(Group::WholeContent) == int(std::size(kActivities));
}
static_assert(rowsInGroupOrder(), "row i of kActivities describes Group i; WholeContent follows the last row");

// The activity that the main menu's `button` opens; null for the menu's own buttons.
constexpr const Activity* openedBy(skins::MainMenuButton button) {
  for (const Activity& a : kActivities)
    if (a.button == button) return &a;
  return nullptr;
}

// Whether the skin of `row` is checked with an earlier row's (shared skins).
constexpr bool skinSharedWithEarlier(const Activity& row) {
  for (const Activity& a : kActivities) {
    if (&a == &row) return false;
    if (a.skin && a.skin == row.skin) return true;
  }
  return false;
}

}  // namespace zumirel::activities
