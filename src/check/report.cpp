#include "check/report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zumirel::check {

QString reportText(const Report& report) {
  if (report.findings.empty())
    return QStringLiteral("%1: all is well. Every file the programs name is there and sound (%2 checks).\n")
        .arg(report.folder)
        .arg(report.checked);
  QString text = QStringLiteral("%1: problems found.\n").arg(report.folder);
  int missing = 0;
  bool first = true;
  Screen screen{};
  for (const Finding& f : report.findings) {
    if (first || f.screen != screen) {
      text += '\n' + screenTitle(f.screen) + '\n';
      screen = f.screen;
      first = false;
    }
    if (f.problem == Problem::Missing) ++missing;
    text += QStringLiteral("  %1 %2: %3\n").arg(problemId(f.problem), -8).arg(f.file, f.detail);
  }
  const int damaged = int(report.findings.size()) - missing;
  text += QStringLiteral("\n%1 problem%2: %3 missing, %4 damaged.\n")
              .arg(report.findings.size())
              .arg(report.findings.size() == 1 ? QString() : QStringLiteral("s"))
              .arg(missing)
              .arg(damaged);
  return text;
}

QByteArray reportJson(const Report& report) {
  QJsonArray findings;
  for (const Finding& f : report.findings)
    findings.append(QJsonObject{{QStringLiteral("screen"), screenId(f.screen)},
                                {QStringLiteral("screen_title"), screenTitle(f.screen)},
                                {QStringLiteral("problem"), problemId(f.problem)},
                                {QStringLiteral("file"), f.file},
                                {QStringLiteral("detail"), f.detail}});
  const QJsonObject root{{QStringLiteral("folder"), report.folder},
                         {QStringLiteral("ok"), report.findings.empty()},
                         {QStringLiteral("checked"), report.checked},
                         {QStringLiteral("findings"), findings}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace zumirel::check
