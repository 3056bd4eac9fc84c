// The files of learn's screens other than the reader's database and pages: the skins,
// the lessons' and games' pictures and sounds, the puzzle pictures (the Flash movies are in
// movie_checks.h).
#pragma once

#include "check/context.h"

#include <QStringList>

#include <vector>

namespace zumirel::check {

// A sound a screen plays, found on disk, waiting to be decoded.
struct SoundFile {
  Screen screen;
  QString path;  // on disk
};

// Plans the steps of the checks below on the progress bar.
void planScreenChecks(Context& context);

// Every skin of every screen.
void checkSkins(Context& context);

// The lessons', the shadow game's and the puzzle's pictures (decoded here) and sounds
// (only looked for here; returned to be decoded), by the names the screens give.
std::vector<SoundFile> checkScreenFiles(Context& context);

// Names of one folder, anywhere in the content tree, that differ only in letter case: a
// disk that ignores letter case cannot hold them together, and a program takes the one
// its own spelling gives.
void checkCaseTwins(Context& context);

}  // namespace zumirel::check
