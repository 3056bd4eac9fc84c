// The custom mouse pointers of the screens, drawn by the program.
#pragma once

#include <QCursor>

namespace zumirel::platform {

// Small black-and-white hand of the hover buttons, 32 x 32, hot spot (3, 0).
QCursor hoverHandPointer();

// White hand with a blue cuff of the lesson pictures, 32 x 32, hot spot (12, 1).
QCursor lessonHandPointer();

// Pointing hand (index finger up, blue cuff) over the reader's page, 32 x 32,
// hot spot (12, 1).
QCursor pageHandPointer();

}  // namespace zumirel::platform
