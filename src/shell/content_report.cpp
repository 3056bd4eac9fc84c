#include "shell/content_report.h"

#include "platform/msgbox.h"
#include "shell/folders.h"
#include "shell/shell.h"

#include <QTimer>

namespace zumirel {

namespace {
QStringList& pending() { return Shell::instance().contentReport.pending; }
bool& scheduled() { return Shell::instance().contentReport.scheduled; }
constexpr int kListedFiles = 12;
}  // namespace

QString contentFailureText(const QStringList& lines) {
  QString text = QStringLiteral(
      "تعذّر فتح بعض ملفات المحتوى، وسيستمر البرنامج بدونها.\n"
      "Some content files could not be used; the program goes on without them:\n");
  for (int i = 0; i < lines.size() && i < kListedFiles; ++i) text += QStringLiteral("\n") + lines[i];
  if (lines.size() > kListedFiles) text += QStringLiteral("\n… (%1 more)").arg(lines.size() - kListedFiles);
  return text;
}

void reportContentFailure(const QString& path, const QString& why) {
  const QString line = why.isEmpty() ? path : path + QStringLiteral(" (") + why + ')';
  if (!pending().contains(line)) pending().append(line);
  if (!scheduled()) {
    scheduled() = true;
    QTimer::singleShot(0, [] { flushContentReport(); });
  }
}

void flushContentReport() {
  scheduled() = false;
  if (pending().isEmpty()) return;
  const QStringList lines = std::exchange(pending(), {});
  platform::msgBox(contentFailureText(lines), kProductTitle, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

}  // namespace zumirel
