// Helpers shared by the tests: scratch folders, message-box capture, writing pictures
// and text files, running the event loop for a while.
#pragma once

#include "platform/msgbox.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <ostream>
#include <vector>

// Readable values in test failures.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline std::ostream& operator<<(std::ostream& os, const QPoint& p) {
  return os << '(' << p.x() << ", " << p.y() << ')';
}
inline std::ostream& operator<<(std::ostream& os, const QSize& s) { return os << s.width() << 'x' << s.height(); }
inline std::ostream& operator<<(std::ostream& os, const QRect& r) { return os << r.topLeft() << ' ' << r.size(); }

namespace testing_support {

// Seconds a wall-clock bound of a test may add in the sanitizer build, where every
// start of a sound pipeline takes several times as long; 0 in the plain build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kSanitizerSlack = 0.8;
#else
inline constexpr double kSanitizerSlack = 0.0;
#endif

// A scratch folder that is removed at the end of the test; path() ends in '/'.
class ScratchFolder {
 public:
  ScratchFolder();
  QString path() const { return dir_.path() + '/'; }
  // Writes a file below the folder, making its parent folders.
  QString write(const QString& relative, const QByteArray& bytes) const;
  // Writes a picture (format from the extension: .bmp, .jpg, .png) of a size and colour.
  QString writePicture(const QString& relative, QSize size, QColor color = Qt::red) const;
  QString makeFolder(const QString& relative) const;

 private:
  QTemporaryDir dir_;
};

// Captures every message box while alive, answering with `answer`.
class MessageBoxes {
 public:
  explicit MessageBoxes(zumirel::platform::MsgAnswer answer = zumirel::platform::MsgAnswer::Ok);
  ~MessageBoxes();
  const std::vector<zumirel::platform::MsgBoxRequest>& shown() const { return shown_; }
  void setAnswer(zumirel::platform::MsgAnswer answer) { answer_ = answer; }
  void clear() { shown_.clear(); }

 private:
  std::vector<zumirel::platform::MsgBoxRequest> shown_;
  zumirel::platform::MsgAnswer answer_;
};

// Runs the event loop for `ms` milliseconds.
void pump(int ms = 0);

// The folder of the source tree and of the built programs (set by CTest).
QString sourceDir();
QString binDir();

// Copies the content folder `from` (ending in "/") to `to`, leaving out the pictures' 2x and
// 3x variants (nine tenths of the sample's bytes), for tests that need a copy to change.
bool copyContentWithoutVariants(const QString& from, const QString& to);

}  // namespace testing_support
