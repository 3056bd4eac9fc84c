// The parts of the sample content, each writing its files below the data folder.
#pragma once

#include "art.h"
#include "shell/activities.h"

#include <QString>

#include <functional>
#include <vector>

namespace zumirel::content {

class Writer;

struct Section {
  QString name;
  std::function<void(Writer&)> write;
};

// Every part of the sample content, in the order they are written: the lessons' parts
// after the skins, in the order of the table of activities.
std::vector<Section> allSections();

// A lesson's part of the sample content, in the builder's folder of the lesson
// (content/lessons/<lesson>/): its sections, and the face of the button that opens it on
// the main menu (its row's button in the table of activities).
struct LessonPart {
  activities::Group group;
  ButtonFace mainMenuFace;
  std::vector<Section> sections;
};
// Adds a lesson's part (each part calls it once, from a namespace-scope initialiser).
// Returns true, for that initialiser.
bool addLessonPart(LessonPart part);
// The lessons' parts added, in the order of the table of activities.
const std::vector<LessonPart>& lessonParts();

void writeMainMenuSkin(Writer& out);
void writeNotices(Writer& out);
void writeLessonsSkin(Writer& out);
void writeGamesContent(Writer& out);
void writeFlashGames(Writer& out);

}  // namespace zumirel::content
