// Ending the process and starting programs.
#pragma once

#include <functional>

namespace zumirel::platform {

// Ends the process at once: no window's close or unload handling runs.
[[noreturn]] void endProcessNow(int code = 0);

// Tests observe an immediate end instead of having the test program end: with a hook
// set, requestEndProcess calls it and returns; without, it ends the process.
void setEndProcessHook(std::function<void()> hook);
void requestEndProcess();

}  // namespace zumirel::platform
