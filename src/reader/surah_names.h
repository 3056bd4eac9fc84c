// The surahs of the part the reader holds, in reading order, by the names its surah
// selector lists and its content database gives.
#pragma once

#include <QStringList>

namespace zumirel::reader {

const QStringList& surahNames();

}  // namespace zumirel::reader
