// Reciting one aya the way the Quran reader does, on the null output: the check that a
// data folder's recitation plays on this machine (its file is there and GStreamer has the
// decoder), used by `zumirel-recitation try` and by the package's test on a clean system.
#pragma once

#include "recitation/voice.h"

#include <QString>

namespace zumirel::recitation {

// Recites the aya the reader opens on (the first row of table qrn of
// DATA_FOLDER/txt/dbqrn.mdb): its stretch of its sound file in the sound folder, from its
// start to its end, through the reader's recitation player on the null output, in real
// time. It played when the player reached the stretch's end without trouble and a sample
// reached -50 dBFS. Code 0 when it played, 1 when not (errors say why).
Outcome tryFirstAya(const QString& dataFolder, const QString& password);

}  // namespace zumirel::recitation
