/*
 * Sets the scene for tests: files in a temporary folder, a message-box handler that records and
 * answers, and an event loop run by hand. Paths are joined as plain text, so target folders must
 * end in a slash.
 */
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace testing_support {

ScratchFolder::ScratchFolder() = default;

QString ScratchFolder::write(const QString& relative, const QByteArray& bytes) const {
  const QString full = path() + relative;
  QDir().mkpath(QFileInfo(full).path());
  QFile f(full);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(bytes);
  return full;
}

QString ScratchFolder::writePicture(const QString& relative, QSize size, QColor color) const {
  const QString full = path() + relative;
  QDir().mkpath(QFileInfo(full).path());
  QImage img(size, QImage::Format_RGB32);
  img.fill(color);
  const QString ext = QFileInfo(full).suffix().toUpper();
  // The suffix is upper-cased, so .jpg and .JPG agree; one other than JPG or PNG, even .jpeg, is
  // written as BMP.
  img.save(full, ext == QLatin1String("JPG") ? "JPG" : ext == QLatin1String("PNG") ? "PNG" : "BMP");
  return full;
}

QString ScratchFolder::makeFolder(const QString& relative) const {
  QDir().mkpath(path() + relative);
  return path() + relative;
}

MessageBoxes::MessageBoxes(zumirel::platform::MsgAnswer answer) : answer_(answer) {
  // The handler holds this, so the destructor has to remove it; answer_ is read at each call, so
  // setAnswer affects the next box.
  zumirel::platform::setMsgBoxHandler([this](const zumirel::platform::MsgBoxRequest& r) {
    shown_.push_back(r);
    return answer_;
  });
}

MessageBoxes::~MessageBoxes() { zumirel::platform::setMsgBoxHandler({}); }

void pump(int ms) {
  QElapsedTimer t;
  t.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // processEvents called outside a running event loop leaves deleteLater objects alive, so their
    // deletion is sent here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (t.elapsed() < ms);
}

QString sourceDir() { return qEnvironmentVariable("ZUMIREL_SOURCE_DIR"); }
QString binDir() { return qEnvironmentVariable("ZUMIREL_BIN_DIR"); }

bool copyContentWithoutVariants(const QString& from, const QString& to) {
  static const QRegularExpression variant(QStringLiteral("@[23]x\\.[^./]+$"),
                                          QRegularExpression::CaseInsensitiveOption);
  QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (variant.match(path).hasMatch()) continue;
    const QString target = to + QDir(from).relativeFilePath(path);
    // QFile::copy does not overwrite, so an existing target ends the run with false and leaves the
    // files already copied.
    if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(path, target)) return false;
  }
  return true;
}

}  // namespace testing_support
