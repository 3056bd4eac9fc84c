/*
 * Goes through the Flash games in number order, lets the platform's movie check judge each movie
 * that is found, and records an unplayable one as damage to the games menu.
 */
#include "check/movie_checks.h"

#include "games/games_content.h"
#include "platform/flash/movie_check.h"

namespace zumirel::check {

void checkMovies(Context& context) {
  for (int game = 1; game <= games::kFlashGameCount; ++game) {
    const QString name = games::flashGameMovie(game);
    context.progress().step(name);
    const QString found = context.requireFile(
        Screen::GamesMenu, name,
        QStringLiteral("Flash game %1 of the games menu cannot start without its movie.").arg(game));
    if (found.isEmpty()) continue;
    const platform::MovieCheck movie = platform::checkMovie(found);
    if (movie.playable) continue;
    QString why = movie.trouble;
    // The reason opens the finding's sentence, hence the capital; an empty one has no first
    // character to raise.
    if (!why.isEmpty()) why[0] = why[0].toUpper();
    context.findings().damaged(
        Screen::GamesMenu, context.relativeOf(found),
        QStringLiteral("%1. Flash game %2 cannot be played: the games menu tells the child so.").arg(why).arg(game));
  }
}

}  // namespace zumirel::check
