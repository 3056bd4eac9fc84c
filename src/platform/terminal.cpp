/*
 * Escapes text for one-line output and draws a progress bar on stderr. A step raises an atomic
 * counter first and then draws under a mutex, which also guards the time and state of the last
 * drawing, so threads cannot mix their lines.
 */
#include "platform/terminal.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace zumirel::platform {

namespace {
constexpr int kBarWidth = 30;
constexpr int kNameWidth = 36;
constexpr auto kRedrawEvery = std::chrono::milliseconds(40);
}  // namespace

QString printable(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    switch (u) {
      // Doubled, so that a backslash followed by n in a name stays distinct from a real line
      // break.
      case '\\':
        out += QStringLiteral("\\\\");
        continue;
      case '\n':
        out += QStringLiteral("\\n");
        continue;
      case '\r':
        out += QStringLiteral("\\r");
        continue;
      case '\t':
        out += QStringLiteral("\\t");
        continue;
      default:
        break;
    }
    if (u < 0x20 || (u >= 0x7f && u < 0xa0))
      out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QChar('0'));
    else if (u == 0x2028 || u == 0x2029)  // the line and paragraph separators
      out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QChar('0'));
    else
      out += c;
  }
  return out;
}

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

TerminalProgress::TerminalProgress(bool shown) : shown_(shown) {}

TerminalProgress::~TerminalProgress() { finish(); }

void TerminalProgress::addTotal(int steps) { total_ += steps; }

void TerminalProgress::step(const QString& what) {
  ++done_;
  if (shown_) draw(what, false);
}

void TerminalProgress::draw(const QString& what, bool force) {
  std::lock_guard<std::mutex> lock(drawing_);
  const auto now = std::chrono::steady_clock::now();
  // The first drawing goes through at once; later ones within 40 ms are dropped, but their steps
  // are already counted and show in the next one.
  if (!force && drawn_ && now - lastDraw_ < kRedrawEvery) return;
  lastDraw_ = now;
  drawn_ = true;
  // At least 1, so that the divisions below work before any total is added. Capping done at the
  // total keeps the number of dots from going negative.
  const int total = std::max(1, int(total_));
  const int done = std::min(int(done_), total);
  // With 7 of 20 steps done, 7 * 30 / 20 gives 10 marks and 20 dots, shown as 35%.
  const int filled = done * kBarWidth / total;
  QString name = printable(what);
  if (name.size() > kNameWidth) name = QStringLiteral("…") + name.right(kNameWidth - 1);
  // The name goes in last, so that a "%1" inside it is not taken for a placeholder.
  const QString line = QStringLiteral("\r\033[K[%1%2] %3% %4")
                           .arg(QString(filled, QChar('#')), QString(kBarWidth - filled, QChar('.')))
                           .arg(done * 100 / total, 3)
                           .arg(name);
  std::fputs(line.toLocal8Bit().constData(), stderr);
  std::fflush(stderr);
}

void TerminalProgress::finish() {
  if (!shown_) return;
  std::lock_guard<std::mutex> lock(drawing_);
  // No bar is on the line, so a repeated call, such as the destructor's, erases nothing.
  if (!drawn_) return;
  drawn_ = false;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

}  // namespace zumirel::platform
