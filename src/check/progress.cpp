/*
 * Keeps a count of finished steps and, when shown, draws it as one line on stderr that is
 * rewritten in place. A step raises the count first and then draws under a lock, which finish
 * takes as well to wipe the line.
 */
#include "check/progress.h"

#include "check/findings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace zumirel::check {

namespace {
constexpr int kBarWidth = 30;
constexpr int kNameWidth = 36;
constexpr auto kRedrawEvery = std::chrono::milliseconds(40);
}  // namespace

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

Progress::Progress(bool shown) : shown_(shown) {}

Progress::~Progress() { finish(); }

void Progress::addTotal(int steps) { total_ += steps; }

void Progress::step(const QString& what) {
  ++done_;
  if (shown_) draw(what, false);
}

void Progress::draw(const QString& what, bool force) {
  std::lock_guard<std::mutex> lock(drawing_);
  const auto now = std::chrono::steady_clock::now();
  // A redraw within 40 ms of the last is dropped; the count has risen already, so a later one
  // catches up.
  if (!force && drawn_ && now - lastDraw_ < kRedrawEvery) return;
  lastDraw_ = now;
  drawn_ = true;
  const int total = std::max(1, int(total_));
  // Steps beyond the total stay at 100%. With 7 of 20 done, 7 * 30 / 20 fills 10 cells and the
  // line says 35%.
  const int done = std::min(int(done_), total);
  const int filled = done * kBarWidth / total;
  QString name = printable(what);
  if (name.size() > kNameWidth) name = QStringLiteral("…") + name.right(kNameWidth - 1);
  const QString line = QStringLiteral("\r\033[K[%1%2] %3% %4")
                           .arg(QString(filled, QChar('#')), QString(kBarWidth - filled, QChar('.')))
                           .arg(done * 100 / total, 3)
                           .arg(name);
  std::fputs(line.toLocal8Bit().constData(), stderr);
  std::fflush(stderr);
}

void Progress::finish() {
  if (!shown_) return;
  std::lock_guard<std::mutex> lock(drawing_);
  if (!drawn_) return;
  drawn_ = false;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

}  // namespace zumirel::check
