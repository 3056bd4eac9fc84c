// The three Flash games' movies, checked as learn checks a movie before it plays it.
#pragma once

#include "check/context.h"

namespace zumirel::check {

// Each movie is there and a whole Flash movie: its header, its length, what it inflates to.
void checkMovies(Context& context);

}  // namespace zumirel::check
