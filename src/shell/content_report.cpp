/*
 * Each report adds a line to the shell's pending list unless the same line already waits there.
 * The first one also starts a zero-delay timer, whose flush empties the list into one message.
 */
#include "shell/content_report.h"

#include "platform/msgbox.h"
#include "shell/folders.h"
#include "shell/shell.h"

#include <QTimer>

namespace zumirel {

namespace {
constexpr int kListedFiles = 12;
}  // namespace

QString contentFailureText(const QStringList& lines) {
  QString text = QStringLiteral(
      "تعذّر فتح بعض ملفات المحتوى، وسيستمر البرنامج بدونها.\n"
      "Some content files could not be used; the program goes on without them:\n");
  for (int i = 0; i < lines.size() && i < kListedFiles; ++i) text += QStringLiteral("\n") + lines[i];
  // With 15 lines, the first 12 are listed and this adds "(3 more)".
  if (lines.size() > kListedFiles) text += QStringLiteral("\n… (%1 more)").arg(lines.size() - kListedFiles);
  return text;
}

void reportContentFailure(Shell& shell, const QString& path, const QString& why) {
  Shell::ContentReport& report = shell.contentReport;
  const QString line = why.isEmpty() ? path : path + QStringLiteral(" (") + why + ')';
  if (!report.pending.contains(line)) report.pending.append(line);
  if (!report.scheduled) {
    report.scheduled = true;
    QTimer::singleShot(0, shell.context(), [&shell] { flushContentReport(shell); });
  }
}

void flushContentReport(Shell& shell) {
  Shell::ContentReport& report = shell.contentReport;
  report.scheduled = false;
  if (report.pending.isEmpty()) return;
  // The list is emptied before the box opens, so a failure reported meanwhile waits for a message
  // of its own.
  const QStringList lines = std::exchange(report.pending, {});
  platform::msgBox(contentFailureText(lines), kProductTitle, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

}  // namespace zumirel
