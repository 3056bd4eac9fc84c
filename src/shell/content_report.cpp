#include "shell/content_report.h"

#include "platform/msgbox.h"
#include "shell/globals.h"

#include <QTimer>

namespace zumirel {

namespace {
QStringList& Pending() {
  static QStringList pending;
  return pending;
}
bool& Scheduled() {
  static bool scheduled = false;
  return scheduled;
}
constexpr int kListedFiles = 12;
}  // namespace

QString ContentFailureText(const QStringList& lines) {
  QString text = QStringLiteral("تعذّر فتح بعض ملفات المحتوى، وسيستمر البرنامج بدونها.\n"
                                "Some content files could not be used; the program goes on without them:\n");
  for (int i = 0; i < lines.size() && i < kListedFiles; ++i) text += QStringLiteral("\n") + lines[i];
  if (lines.size() > kListedFiles)
    text += QStringLiteral("\n… (%1 more)").arg(lines.size() - kListedFiles);
  return text;
}

void ReportContentFailure(const QString& path, const QString& why) {
  const QString line = why.isEmpty() ? path : path + QStringLiteral(" (") + why + ')';
  if (!Pending().contains(line)) Pending().append(line);
  if (!Scheduled()) {
    Scheduled() = true;
    QTimer::singleShot(0, [] { FlushContentReport(); });
  }
}

void FlushContentReport() {
  Scheduled() = false;
  if (Pending().isEmpty()) return;
  const QStringList lines = std::exchange(Pending(), {});
  platform::MsgBox(ContentFailureText(lines), kProductTitle, platform::MsgButtons::Ok,
                   platform::MsgIcon::Warning);
}

}  // namespace zumirel
