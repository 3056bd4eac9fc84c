// The three sample games, each a complete movie.
#pragma once

#include <QByteArray>

namespace swf {

QByteArray TargetsGame();    // games/1.swf
QByteArray FishermanGame();  // games/2.swf
QByteArray ShapesGame();     // games/3.swf

}  // namespace swf
