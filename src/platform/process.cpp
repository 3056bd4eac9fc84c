#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {
std::function<void()>& Hook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void EndProcessNow(int code) {
  std::fflush(nullptr);
  ::_exit(code);
}

void SetEndProcessHook(std::function<void()> hook) { Hook() = std::move(hook); }

void RequestEndProcess() {
  if (Hook()) {
    Hook()();
    return;
  }
  EndProcessNow(0);
}

}  // namespace platform
