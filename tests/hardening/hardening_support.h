// Helpers of the hardening tests: a scratch copy of a content folder with the program's
// folders pointed into it, snapshots of everything outside the temporary folder, damaged
// files, mouse events and the state of the process.
#pragma once

#include "platform/stage.h"
#include "shell/folders.h"
#include "shell/screen.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>

#include <sys/stat.h>

#include <map>
#include <random>
#include <tuple>

namespace hardening {

// What a snapshot keeps of an entry: enough that any write, creation, removal or change
// of rights shows.
struct EntryState {
  mode_t mode = 0;
  off_t size = 0;
  ino_t inode = 0;
  timespec modified{}, changed{};
  bool operator==(const EntryState& o) const {
    return mode == o.mode && size == o.size && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};
using Snapshot = std::map<QString, EntryState>;

// Every entry below `root` (itself included, as ""), links not followed, leaving out the
// folder `skip` and what it holds.
inline Snapshot take(const QString& root, const QString& skip = {}) {
  Snapshot s;
  const auto add = [&](const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return;
    s[path.mid(root.size())] = {st.st_mode, st.st_size, st.st_ino, st.st_mtim, st.st_ctim};
  };
  add(root);
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!skip.isEmpty() && (path + '/').startsWith(skip)) continue;
    add(path);
  }
  return s;
}

// The entries that differ between two snapshots, one per line.
inline QString differences(const Snapshot& before, const Snapshot& after) {
  QStringList lines;
  for (const auto& [path, state] : after) {
    auto it = before.find(path);
    if (it == before.end())
      lines << "new: " + path;
    else if (!(it->second == state))
      lines << "changed: " + path;
  }
  for (const auto& [path, state] : before)
    if (!after.count(path)) lines << "gone: " + path;
  return lines.join('\n');
}

// Copies the folder `from` to `to` (made), files and folders.
inline bool copyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString target = to + path.mid(from.size());
    if (it.fileInfo().isDir()) {
      if (!QDir().mkpath(target)) return false;
    } else if (!QFile::copy(path, target)) {
      return false;
    }
  }
  return true;
}

inline QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

enum class Damage { Remove, Truncate, Garbage };

inline const char* damageName(Damage d) {
  switch (d) {
    case Damage::Remove:
      return "removed";
    case Damage::Truncate:
      return "truncated";
    case Damage::Garbage:
      return "garbage";
  }
  return "";
}

// Damages the file at `path`: removes it, cuts it to half its length, or replaces every
// byte with noise (the same noise on every run, seeded by the name).
inline bool damageFile(const QString& path, Damage damage) {
  if (damage == Damage::Remove) return QFile::remove(path);
  QByteArray bytes = readAll(path);
  if (damage == Damage::Truncate) return writeAll(path, bytes.left(bytes.size() / 2));
  std::mt19937 noise(unsigned(qHash(QFileInfo(path).fileName())));
  for (char& b : bytes) b = char(noise());
  return writeAll(path, bytes);
}

// Mouse events as a person makes them on a widget.
inline void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, {});
  QApplication::sendEvent(w, &e);
}
inline void click(QWidget* w, QPoint at = QPoint(3, 3)) {
  sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}
inline void hover(QWidget* w) { sendMouse(w, QEvent::MouseMove, QPoint(2, 2), Qt::NoButton, Qt::NoButton); }
// Drags `w` by `by` with the left button.
inline void drag(QWidget* w, QPoint by, QPoint grab = QPoint(5, 5)) {
  const QPoint start = w->pos();
  sendMouse(w, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
  for (QPoint step : {by / 2, by})
    sendMouse(w, QEvent::MouseMove, grab + step - (w->pos() - start), Qt::NoButton, Qt::LeftButton);
  sendMouse(w, QEvent::MouseButtonRelease, grab + by - (w->pos() - start), Qt::LeftButton, Qt::NoButton);
}

// Moves the pointer over every hover button of a screen, as a person looking for one.
inline void hoverEveryButton(zumirel::Screen& s) {
  for (int i = 0; i <= s.skinButtons.upperBound(); ++i)
    if (zumirel::platform::ImageControl* b = s.skinButtons[i]; b && b->isVisible()) hover(b);
}

// Closes every stage and lets the closing run.
inline void closeAllStages() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* stage = qobject_cast<zumirel::platform::Stage*>(w)) zumirel::platform::closeStage(stage);
  testing_support::pump();
}

// The screens of kind T on a stage now.
template <class T>
std::vector<T*> screensOf() {
  std::vector<T*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* stage = qobject_cast<zumirel::platform::Stage*>(w))
      if (auto* s = qobject_cast<T*>(stage->screen()); s && stage->isVisible()) found.push_back(s);
  return found;
}

// The process's resident memory, in kilobytes (VmRSS), and the most address space it has
// had (VmPeak).
inline qint64 statusKilobytes(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

}  // namespace hardening
