#include "sample_games.h"

namespace swf {

std::vector<std::pair<QString, QByteArray>> SampleGames() { return {}; }

}  // namespace swf
