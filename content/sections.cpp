/*
 * Keeps the lessons' parts in a list sorted by group and joins their sections with the fixed ones
 * into one running order; allSections() copies what has been added by then, so parts must be added
 * before it is called.
 */
#include "sections.h"

#include <algorithm>

namespace zumirel::content {

namespace {
// A static inside a function exists from its first use, whichever source file's initialiser runs
// first.
std::vector<LessonPart>& addedLessonParts() {
  static std::vector<LessonPart> parts;  // made on the first part's call, before main()
  return parts;
}
}  // namespace

bool addLessonPart(LessonPart part) {
  std::vector<LessonPart>& parts = addedLessonParts();
  // upper_bound lands behind parts of an equal group, so the list stays sorted and equals keep the
  // order of their adding.
  const auto after = std::upper_bound(parts.begin(), parts.end(), part.group,
                                      [](activities::Group g, const LessonPart& p) { return g < p.group; });
  parts.insert(after, std::move(part));
  return true;
}

const std::vector<LessonPart>& lessonParts() { return addedLessonParts(); }

std::vector<Section> allSections() {
  std::vector<Section> sections = {
      {QStringLiteral("sources and licences"), writeNotices}, {QStringLiteral("main menu skin"), writeMainMenuSkin},
      {QStringLiteral("lessons skin"), writeLessonsSkin},
  };
  for (const LessonPart& part : lessonParts())
    sections.insert(sections.end(), part.sections.begin(), part.sections.end());
  sections.push_back({QStringLiteral("puzzle and shadow game"), writeGamesContent});
  sections.push_back({QStringLiteral("flash games"), writeFlashGames});
  return sections;
}

}  // namespace zumirel::content
