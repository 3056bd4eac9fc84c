/*
 * Builds all three games on each call and pairs each movie's bytes with its name from
 * flashGameMovie.
 */
#include "sample_games.h"

#include "games/games_content.h"
#include "sample_games_parts.h"

namespace zumirel::swf {

std::vector<std::pair<QString, QByteArray>> sampleGames() {
  return {
      {games::flashGameMovie(1), targetsGame()},
      {games::flashGameMovie(2), fishermanGame()},
      {games::flashGameMovie(3), shapesGame()},
  };
}

}  // namespace zumirel::swf
