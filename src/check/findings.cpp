/*
 * Collects what the checks find and condenses it for the report. Findings arrive in the order of
 * the checks; those recorded by blockedBy() carry the wanted file in `below` until
 * gatherBlockedFolders() folds them into one finding per screen, problem and folder.
 * replaceMissing() does the like for files whose whole folder is absent, from a list that runs
 * parallel to the findings. RowFindings caps how many bad rows of one file are listed singly, and
 * adds the count of the rest when it is destroyed.
 */
#include "check/findings.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace zumirel::check {

QString screenId(Screen screen) {
  // WholeContent is no activity, so it is answered before the activity table is asked.
  if (screen == Screen::WholeContent) return QStringLiteral("whole_content");
  return QLatin1String(activities::activity(screen).id);
}

QString screenTitle(Screen screen) {
  if (screen == Screen::WholeContent) return QStringLiteral("The whole content folder");
  return QLatin1String(activities::activity(screen).title);
}

QString problemId(Problem problem) {
  switch (problem) {
    case Problem::Missing:
      return QStringLiteral("missing");
    case Problem::Damaged:
      return QStringLiteral("damaged");
    case Problem::LinkLoop:
      return QStringLiteral("link_loop");
    case Problem::NoPermission:
      return QStringLiteral("no_permission");
    case Problem::NotAFile:
      return QStringLiteral("not_a_file");
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new Problem lacks an id.
  return {};
}

void Findings::add(Screen screen, Problem problem, const QString& file, const QString& detail) {
  all_.push_back({screen, problem, file, detail});
}

void Findings::blockedBy(Screen screen, Problem problem, const QString& folder, const QString& below,
                         const QString& detail) {
  // A non-empty `below` is what marks the finding for gathering; with an empty one it would pass
  // as an ordinary finding.
  all_.push_back({screen, problem, folder, detail, below});
}

void Findings::gatherBlockedFolders() {
  // Counted in a pass of its own, because the one finding that stays takes the place of the first
  // and must already give the full number.
  std::map<std::tuple<Screen, Problem, QString>, int> filesBelow;
  for (const Finding& f : all_)
    if (!f.below.isEmpty()) ++filesBelow[{f.screen, f.problem, f.file}];

  std::vector<Finding> kept;
  std::map<std::tuple<Screen, Problem, QString>, bool> told;
  for (Finding& f : all_) {
    if (f.below.isEmpty()) {
      kept.push_back(std::move(f));
      continue;
    }
    const auto key = std::make_tuple(f.screen, f.problem, f.file);
    if (told[key]) continue;
    told[key] = true;
    const int n = filesBelow[key];
    const QString why = f.problem == Problem::LinkLoop
                            ? QStringLiteral(
                                  "This folder is a link that leads round in a loop (to itself or through "
                                  "other links), so it holds nothing")
                            : QStringLiteral("There is no permission to look into this folder");
    const QString what = f.problem == Problem::LinkLoop ? QStringLiteral("reached") : QStringLiteral("read");
    QString detail;
    // A single file keeps its own detail. With three files blocked by one folder, the text gives
    // the number 3 and the first name, and the separate details are dropped.
    if (n == 1)
      detail = QStringLiteral("%1: the file \"%2\" the screen takes from it cannot be %3.").arg(why, f.below, what) +
               (f.detail.isEmpty() ? QString() : ' ' + f.detail);
    else
      detail = QStringLiteral("%1: the %2 files the screen takes from it cannot be %3 (the first is \"%4\").")
                   .arg(why, QString::number(n), what, f.below);
    // `below` is left empty, so gathering a second time passes this finding through unchanged.
    kept.push_back({f.screen, f.problem, f.file, detail});
  }
  all_ = std::move(kept);
}

// `folderOf` needs one entry for each finding, in the same order, with an empty one for a finding
// to leave alone. It must therefore be built after the last add or gathering, as both change the
// positions.
void Findings::replaceMissing(const std::vector<QString>& folderOf) {
  std::map<std::pair<Screen, QString>, int> filesIn;
  for (size_t i = 0; i < all_.size(); ++i)
    if (!folderOf[i].isEmpty()) ++filesIn[{all_[i].screen, folderOf[i]}];

  std::vector<Finding> kept;
  std::map<std::pair<Screen, QString>, bool> told;
  for (size_t i = 0; i < all_.size(); ++i) {
    Finding f = all_[i];
    if (folderOf[i].isEmpty()) {
      kept.push_back(std::move(f));
      continue;
    }
    const auto key = std::make_pair(f.screen, folderOf[i]);
    const int n = filesIn[key];
    // One file alone stays under its own name with a remark about the folder; from two on, a
    // finding for the folder replaces them at the place of the first.
    if (n == 1) {
      f.detail += QStringLiteral(" Its folder \"%1\" is missing as well.").arg(folderOf[i]);
      kept.push_back(std::move(f));
    } else if (!told[key]) {
      told[key] = true;
      kept.push_back({f.screen, Problem::Missing, folderOf[i],
                      QStringLiteral("The folder is not there, and with it the %1 files the screen takes from it "
                                     "(the first is \"%2\").")
                          .arg(n)
                          .arg(f.file)});
    }
  }
  all_ = std::move(kept);
}

std::vector<Finding> Findings::sorted() const {
  std::vector<Finding> out = all_;
  // The stable sort keeps the order of discovery within a screen; the screens follow their enum
  // order.
  std::stable_sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) { return a.screen < b.screen; });
  return out;
}

RowFindings::RowFindings(Findings& findings, Screen screen, QString file, QString what, int limit)
    : findings_(findings), screen_(screen), file_(std::move(file)), what_(std::move(what)), limit_(limit) {}

RowFindings::~RowFindings() {
  // With a limit of 5 and 8 bad rows, 5 are listed and this adds "3 more rows". The object must be
  // gone before the findings are read, or that line is not among them.
  if (count_ > limit_)
    findings_.damaged(screen_, file_,
                      QStringLiteral("%1 more rows where %2 (not listed one by one).").arg(count_ - limit_).arg(what_));
}

void RowFindings::add(const QString& detail) {
  // Counts past the limit as well, since the destructor needs the true number.
  if (++count_ <= limit_) findings_.damaged(screen_, file_, detail);
}

}  // namespace zumirel::check
