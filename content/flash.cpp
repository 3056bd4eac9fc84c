// The sample Flash games, written as the SWF writer makes them.
#include "sample_games.h"
#include "sections.h"
#include "writer.h"

namespace content {

void WriteFlashGames(Writer& out) {
  for (const auto& [name, movie] : swf::SampleGames()) out.file(name, movie);
}

}  // namespace content
