#include "check/context.h"

#include "platform/paths.h"
#include "platform/picture.h"

#include <QDir>
#include <QFileInfo>

namespace zumirel::check {

Context::Context(QString root, Progress& progress) : root_(std::move(root)), progress_(progress) {}

QString Context::resolve(const QString& relative) const { return platform::resolvePath(root_ + relative); }

bool Context::folderExists(const QString& relative) const {
  const QString found = resolve(relative);
  return !found.isEmpty() && QFileInfo(found).isDir();
}

QString Context::relativeOf(const QString& path) const {
  if (path.startsWith(root_)) return path.mid(root_.size());
  return QDir(root_).relativeFilePath(path);
}

QString Context::requireFile(Screen screen, const QString& relative, const QString& missingDetail) {
  const QString found = resolve(relative);
  if (found.isEmpty()) {
    findings_.missing(screen, relative, missingDetail);
    return {};
  }
  const QFileInfo info(found);
  if (!info.isFile()) {
    findings_.damaged(screen, relativeOf(found), QStringLiteral("This is a folder, not a file. ") + missingDetail);
    return {};
  }
  if (info.size() == 0) {
    findings_.damaged(screen, relativeOf(found), QStringLiteral("The file is empty. ") + missingDetail);
    return {};
  }
  return found;
}

std::optional<QSize> Context::decodePicture(const QString& path, QString* why) {
  const QPixmap picture = platform::loadPictureFile(path, why);
  if (picture.isNull()) return std::nullopt;
  return picture.size();
}

std::optional<QSize> Context::checkPicture(Screen screen, const QString& relative, const QString& missingDetail) {
  const QString found = requireFile(screen, relative, missingDetail);
  progress_.step(relative);
  if (found.isEmpty()) return std::nullopt;
  QString why;
  const std::optional<QSize> size = decodePicture(found, &why);
  if (!size)
    findings_.damaged(screen, relativeOf(found),
                      QStringLiteral("The picture cannot be read (%1).")
                          .arg(why.isEmpty() ? QStringLiteral("no reason given") : why));
  return size;
}

}  // namespace zumirel::check
