// The splash picture of the intro (and of the installer front): 434 x 240, carried by
// the program itself.
#pragma once

#include <QPixmap>

namespace zumirel {

QPixmap splashPicture();

}  // namespace zumirel
