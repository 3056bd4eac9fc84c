// The sample Flash games, written as the SWF writer makes them.
#include "sample_games.h"
#include "sections.h"
#include "writer.h"

namespace zumirel::content {

void writeFlashGames(Writer& out) {
  for (const auto& [name, movie] : swf::sampleGames()) out.file(name, movie);
}

}  // namespace zumirel::content
