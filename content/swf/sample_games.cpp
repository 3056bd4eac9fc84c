#include "sample_games.h"

#include "sample_games_parts.h"

namespace zumirel::swf {

std::vector<std::pair<QString, QByteArray>> sampleGames() {
  return {
      {QStringLiteral("games/1.swf"), targetsGame()},
      {QStringLiteral("games/2.swf"), fishermanGame()},
      {QStringLiteral("games/3.swf"), shapesGame()},
  };
}

}  // namespace zumirel::swf
