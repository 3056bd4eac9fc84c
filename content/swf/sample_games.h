// The three sample Flash games of the games menu.
#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace zumirel::swf {

// The movies by their file name below the data folder ("games/1.swf" to "games/3.swf").
std::vector<std::pair<QString, QByteArray>> sampleGames();

}  // namespace zumirel::swf
