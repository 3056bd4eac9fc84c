// The three sample games, each a complete movie.
#pragma once

#include <QByteArray>

namespace zumirel::swf {

QByteArray targetsGame();    // games/1.swf
QByteArray fishermanGame();  // games/2.swf
QByteArray shapesGame();     // games/3.swf

}  // namespace zumirel::swf
