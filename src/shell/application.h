// learn's application settings, made once at start, before the first window: its name,
// the message boxes' standard buttons in Arabic, and that it ends only through its screens.
#pragma once

namespace zumirel {

void setUpLearnApplication();

}  // namespace zumirel
