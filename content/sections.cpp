#include "sections.h"

namespace content {

std::vector<Section> AllSections() {
  return {
      {QStringLiteral("sources and licences"), WriteNotices},
      {QStringLiteral("main menu skin"), WriteMainMenuSkin},
      {QStringLiteral("lessons skin"), WriteLessonsSkin},
      {QStringLiteral("letters pictures"), WriteLetterPictures},
      {QStringLiteral("letters voices"), WriteLetterSounds},
      {QStringLiteral("numbers pictures"), WriteNumberPictures},
      {QStringLiteral("numbers voices and click"), WriteNumberSounds},
      {QStringLiteral("puzzle and shadow game"), WriteGamesContent},
      {QStringLiteral("flash games"), WriteFlashGames},
  };
}

}  // namespace content
