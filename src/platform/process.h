// Ending the process and starting programs.
#pragma once

#include <functional>

namespace platform {

// Ends the process at once: no window's close or unload handling runs.
[[noreturn]] void EndProcessNow(int code = 0);

// Tests observe an immediate end instead of having the test program end: with a hook
// set, RequestEndProcess calls it and returns; without, it ends the process.
void SetEndProcessHook(std::function<void()> hook);
void RequestEndProcess();

}  // namespace platform
