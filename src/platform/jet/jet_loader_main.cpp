// The helper program that loads a Jet database in a process of its own (jet_isolated.h):
// one request on its standard input, the answer on its standard output.
#include "platform/jet/jet_isolated.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZJET_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZJET_ADDRESS_SANITIZER 1
#endif
#endif

int main() {
  // A crash leaves no core file behind: it would be written into the current folder.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  // The helper never outlives the program that asked.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#ifndef ZJET_ADDRESS_SANITIZER
  // Whatever a damaged file makes mdbtools ask for, the helper stays within 2 GiB (the
  // address sanitizer reserves far more than that for itself).
  const rlimit memory{rlim_t(2) << 30, rlim_t(2) << 30};
  setrlimit(RLIMIT_AS, &memory);
#endif
  return platform::RunJetHelper(STDIN_FILENO, STDOUT_FILENO);
}
