// Whether somebody can look at a window: the delivery programs (pradel, the installation
// package) show their message box only then, and report on the terminal always.
#pragma once

namespace zumirel {

// True when there is an X11 or Wayland display and Qt is not told to draw off the screen
// (QT_QPA_PLATFORM "offscreen" or "minimal").
bool hasVisibleDisplay();

}  // namespace zumirel
