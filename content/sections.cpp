#include "sections.h"

namespace content {

std::vector<Section> AllSections() {
  return {
      {QStringLiteral("sources and licences"), WriteNotices},
      {QStringLiteral("main menu skin"), WriteMainMenuSkin},
  };
}

}  // namespace content
