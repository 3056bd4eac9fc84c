// A stand-in for a started program (learn, setup, the installation package). It writes
// what it sees of its own start into the folder named by ZUMIREL_STAND_IN_RECORDS, as
// <pid>.rec:
//   exe=<its program file>      argc=<n>      argv=<each argument, one a line>
//   ancestor=<pid> <program file>   for each process above it, nearest first, up to
//                                   the process that is the tests' program or pid 1
// Then, when ZUMIREL_STAND_IN_HOLD names a file, it waits (at most 30 s) until that file
// exists, and ends: with the exit code that ZUMIREL_STAND_IN_EXIT names (0 without it),
// after writing ZUMIREL_STAND_IN_SAY (when set) on its error output.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

long parentOf(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(all.substr(close + 1));
  std::string state;
  long ppid = 0;
  rest >> state >> ppid;
  return ppid;
}

std::string programFileOf(long pid) {
  char buf[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string("?");
}

}  // namespace

int main(int argc, char** argv) {
  const char* records = std::getenv("ZUMIREL_STAND_IN_RECORDS");
  const char* stopAt = std::getenv("ZUMIREL_STAND_IN_TOP");  // the tests' pid
  if (records) {
    std::ostringstream rec;
    rec << "exe=" << programFileOf(::getpid()) << "\n";
    rec << "argc=" << argc << "\n";
    for (int i = 0; i < argc; ++i) rec << "argv=" << argv[i] << "\n";
    const long top = stopAt ? std::atol(stopAt) : 1;
    // A starter's middle process that is ending while the line is walked has no program
    // file any more, or no entry at all: the walk is made again a moment later, when
    // this process has been handed on to the ancestor above it.
    std::string line;
    for (int attempt = 0; attempt < 50; ++attempt) {
      std::ostringstream walk;
      bool cut = false;
      for (long pid = ::getppid(), steps = 0; pid > 1 && steps < 64; ++steps) {
        const std::string exe = programFileOf(pid);
        walk << "ancestor=" << pid << " " << exe << "\n";
        if (pid == top) break;
        const long parent = parentOf(pid);
        if (exe == "?" || parent == 0) cut = true;
        pid = parent;
      }
      line = walk.str();
      if (!cut) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    rec << line;
    const std::string name = std::string(records) + "/" + std::to_string(::getpid());
    {
      std::ofstream out(name + ".tmp");
      out << rec.str();
    }
    std::rename((name + ".tmp").c_str(), (name + ".rec").c_str());
  }
  if (const char* hold = std::getenv("ZUMIREL_STAND_IN_HOLD")) {
    for (int i = 0; i < 3000 && ::access(hold, F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (const char* say = std::getenv("ZUMIREL_STAND_IN_SAY")) std::fprintf(stderr, "%s\n", say);
  if (const char* code = std::getenv("ZUMIREL_STAND_IN_EXIT")) return std::atoi(code);
  return 0;
}
