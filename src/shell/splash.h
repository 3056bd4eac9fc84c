// The splash picture of the intro (and of the installer front): 434 x 240, carried by
// the program itself as the build drew it (shell/splash_drawing.h), so that showing it
// starts no font machinery.
#pragma once

#include <QPixmap>

namespace zumirel {

QPixmap splashPicture();

}  // namespace zumirel
