// The command-line tools' terminal: whether stderr is one, names written so that they
// print on one line as what they are, and a progress bar: one line on stderr, redrawn as
// work is done, and only when stderr is a terminal. Steps may be counted from any thread.
#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>

namespace zumirel::platform {

// `text` with backslashes and control characters (line breaks above all) written as C
// escapes ("\\", "\n", "\x1b"), so that a name prints on one line as what it is.
QString printable(const QString& text);

class TerminalProgress {
 public:
  // `shown` false: counts, draws nothing.
  explicit TerminalProgress(bool shown);
  ~TerminalProgress();

  void addTotal(int steps);
  // One step done; `what` names the file it was about.
  void step(const QString& what);
  // Removes the bar from the terminal.
  void finish();

  int done() const { return done_; }

 private:
  void draw(const QString& what, bool force);

  const bool shown_;
  std::atomic<int> total_{0};
  std::atomic<int> done_{0};
  std::mutex drawing_;
  std::chrono::steady_clock::time_point lastDraw_{};
  bool drawn_ = false;
};

// True when file descriptor 2 is a terminal.
bool stderrIsTerminal();

}  // namespace zumirel::platform
