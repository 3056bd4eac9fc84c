#include "sections.h"

#include "numbers.h"

namespace zumirel::content {

std::vector<Section> allSections() {
  return {
      {QStringLiteral("sources and licences"), writeNotices},
      {QStringLiteral("main menu skin"), writeMainMenuSkin},
      {QStringLiteral("lessons skin"), writeLessonsSkin},
      {QStringLiteral("letters pictures"), writeLetterPictures},
      {QStringLiteral("letters voices"), writeLetterSounds},
      {QStringLiteral("numbers pictures"), writeNumberPictures},
      {QStringLiteral("numbers voices and click"), writeNumberSounds},
      {QStringLiteral("puzzle and shadow game"), writeGamesContent},
      {QStringLiteral("flash games"), writeFlashGames},
  };
}

}  // namespace zumirel::content
