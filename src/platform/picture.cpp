#include "platform/picture.h"

#include "platform/paths.h"

#include <QFileInfo>
#include <QImageReader>

namespace platform {

QPixmap LoadPictureFile(const QString& path, QString* why) {
  const QString found = ResolvePath(path);
  if (found.isEmpty() || !QFileInfo(found).isFile()) {
    if (why) *why = QStringLiteral("file not found");
    return {};
  }
  QImageReader reader(found);
  reader.setDecideFormatFromContent(true);
  // No content picture is larger than a page scan; refuse what would need more memory.
  reader.setAllocationLimit(64);
  QImage image = reader.read();
  if (image.isNull()) {
    if (why) *why = reader.errorString();
    return {};
  }
  return QPixmap::fromImage(std::move(image));
}

}  // namespace platform
