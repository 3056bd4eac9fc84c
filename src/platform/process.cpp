/*
 * Ends the process through _exit, skipping atexit handlers and static destructors, unless a stored
 * hook takes the request instead.
 */
#include "platform/process.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zumirel::platform {

namespace {
std::function<void()>& installedHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void endProcessNow(int code) {
  // _exit does not write out stdio buffers, so buffered output would be lost without this.
  std::fflush(nullptr);
  ::_exit(code);
}

void setEndProcessHook(std::function<void()> hook) { installedHook() = std::move(hook); }

void requestEndProcess() {
  if (installedHook()) {
    installedHook()();
    return;
  }
  endProcessNow(0);
}

}  // namespace zumirel::platform
