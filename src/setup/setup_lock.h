// The lock that lets one copy of setup run at a time (see platform::SingleInstanceLock).
// The installation package asks it for the running copy, to close its window when done.
#pragma once

namespace zumirel {

inline constexpr char kSetupLockName[] = "zumirel-setup.lock";

}  // namespace zumirel
