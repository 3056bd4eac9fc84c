// What the check found: each finding belongs to the screen that would suffer from it,
// names one file or folder relative to the content folder, and says in plain words what
// is wrong with it.
#pragma once

#include "shell/activities.h"

#include <QString>

#include <vector>

namespace zumirel::check {

// The screens of learn, in the order the report lists them, and last what concerns the
// content folder as a whole rather than one screen: the groups of the table of activities.
using Screen = activities::Group;

// A name for tools ("main_menu") and a heading for people ("Main menu").
QString screenId(Screen screen);
QString screenTitle(Screen screen);

// What is wrong with a file: it is not there, it is there but damaged, it is a link that
// leads round in a loop, there is no permission to read it (or to look into its folder),
// or what stands under its name is no file at all (a folder, a pipe, a device, a socket).
enum class Problem { Missing, Damaged, LinkLoop, NoPermission, NotAFile };
QString problemId(Problem problem);

struct Finding {
  Screen screen;
  Problem problem;
  QString file;    // relative to the content folder, '/' between folders
  QString detail;  // what is wrong and what it does to the screen, in plain words
  // When `file` is a folder that cannot be looked into: the file below it that the screen
  // wanted (relative to the content folder); empty otherwise.
  QString below = {};
};

class Findings {
 public:
  void add(Screen screen, Problem problem, const QString& file, const QString& detail);
  void missing(Screen screen, const QString& file, const QString& detail) {
    add(screen, Problem::Missing, file, detail);
  }
  void damaged(Screen screen, const QString& file, const QString& detail) {
    add(screen, Problem::Damaged, file, detail);
  }
  // The file `below` cannot be reached because of its folder `folder` (a link loop, or no
  // permission to look into it); `detail` says what the file's absence does.
  void blockedBy(Screen screen, Problem problem, const QString& folder, const QString& below, const QString& detail);
  void add(const Finding& finding) { all_.push_back(finding); }

  // Missing files whose folder is missing as well are told as one missing folder when
  // there are several of them; a single one says that its folder is missing.
  // `folderExists(relative)` tells whether a folder of the content folder is there.
  template <typename Exists>
  void gatherMissingFolders(Exists folderExists);

  // The files a screen cannot reach because of one folder are told as one finding about
  // that folder, with their number.
  void gatherBlockedFolders();

  // In screen order, and within a screen in the order they were found.
  std::vector<Finding> sorted() const;
  bool empty() const { return all_.empty(); }

 private:
  void replaceMissing(const std::vector<QString>& folderOf);
  std::vector<Finding> all_;
};

// A run of findings of one kind about the rows of a table: the first `limit` are told
// one by one, the rest in one closing finding with their number.
class RowFindings {
 public:
  RowFindings(Findings& findings, Screen screen, QString file, QString what, int limit = 8);
  ~RowFindings();
  RowFindings(const RowFindings&) = delete;
  RowFindings& operator=(const RowFindings&) = delete;

  void add(const QString& detail);
  int count() const { return count_; }

 private:
  Findings& findings_;
  Screen screen_;
  QString file_;
  QString what_;
  int limit_;
  int count_ = 0;
};

template <typename Exists>
void Findings::gatherMissingFolders(Exists folderExists) {
  // For every missing file: the outermost folder on its way that is not there (empty
  // when all its folders are there).
  std::vector<QString> folderOf(all_.size());
  for (size_t i = 0; i < all_.size(); ++i) {
    if (all_[i].problem != Problem::Missing) continue;
    const QString& file = all_[i].file;
    for (qsizetype slash = file.indexOf('/'); slash > 0; slash = file.indexOf('/', slash + 1)) {
      const QString folder = file.left(slash);
      if (!folderExists(folder)) {
        folderOf[i] = folder;
        break;
      }
    }
  }
  replaceMissing(folderOf);
}

}  // namespace zumirel::check
