// Writing page packs (the format is described in reader/pack/pack.h).
#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace zumirel::content {

// A pack of the given files, in order, data right after the index. Names are at most
// 16 single-byte characters.
QByteArray makePack(const std::vector<std::pair<QString, QByteArray>>& files);

}  // namespace zumirel::content
