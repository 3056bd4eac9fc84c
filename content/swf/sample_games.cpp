#include "sample_games.h"

#include "sample_games_parts.h"

namespace swf {

std::vector<std::pair<QString, QByteArray>> SampleGames() {
  return {
      {QStringLiteral("games/1.swf"), TargetsGame()},
      {QStringLiteral("games/2.swf"), FishermanGame()},
      {QStringLiteral("games/3.swf"), ShapesGame()},
  };
}

}  // namespace swf
