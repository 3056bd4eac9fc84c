/*
 * Turns a finished check into its two output forms, readable text and JSON. Both functions only
 * read the report and share no state. The text is built in one pass that starts a new heading
 * whenever the screen changes, so findings of one screen must lie next to each other or its title
 * is printed again. The closing tally is gathered in that same pass.
 */
#include "check/report.h"

#include "platform/terminal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace zumirel::check {

using platform::printable;

// Names and details are printed escaped: a line break in a name cannot start a line of
// its own, so every finding is one line.
QString reportText(const Report& report) {
  if (report.findings.empty())
    return QStringLiteral("%1: all is well. Every file the programs name is there and sound (%2 checks).\n")
        .arg(printable(report.folder))
        .arg(report.checked);
  QString text = QStringLiteral("%1: problems found.\n").arg(printable(report.folder));
  std::map<Problem, int> counts;
  bool first = true;
  // The starting value may equal the first finding's screen, so `first` is what makes sure the
  // first heading is printed.
  Screen screen{};
  for (const Finding& f : report.findings) {
    if (first || f.screen != screen) {
      text += '\n' + screenTitle(f.screen) + '\n';
      screen = f.screen;
      first = false;
    }
    ++counts[f.problem];
    // The id is padded on the right to 8 columns. File and detail go in with one arg() call, so a
    // "%3" inside a file name is not taken for a place to fill.
    text += QStringLiteral("  %1 %2: %3\n").arg(problemId(f.problem), -8).arg(printable(f.file), printable(f.detail));
  }
  QString more;
  // A kind that never occurred reads as 0 here and is left out, while missing and damaged are
  // always printed: "3 problems: 1 missing, 0 damaged, 2 link loops."
  if (const int loops = counts[Problem::LinkLoop])
    more += QStringLiteral(", %1 link loop%2").arg(loops).arg(loops == 1 ? QString() : QStringLiteral("s"));
  if (const int denied = counts[Problem::NoPermission]) more += QStringLiteral(", %1 without permission").arg(denied);
  if (const int others = counts[Problem::NotAFile])
    more += others == 1 ? QStringLiteral(", 1 not a file") : QStringLiteral(", %1 not files").arg(others);
  text += QStringLiteral("\n%1 problem%2: %3 missing, %4 damaged%5.\n")
              .arg(report.findings.size())
              .arg(report.findings.size() == 1 ? QString() : QStringLiteral("s"))
              .arg(counts[Problem::Missing])
              .arg(counts[Problem::Damaged])
              .arg(more);
  return text;
}

// Names go in unescaped by printable(), as the JSON writer does its own escaping. "ok" is true
// exactly when there are no findings.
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
