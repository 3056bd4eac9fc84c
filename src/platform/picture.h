// Loading content pictures (JPEG and Windows bitmaps) by a content path.
#pragma once

#include <QPixmap>
#include <QString>

namespace zumirel::platform {

// Loads the picture at `path` (letter-case aside). On failure returns a null picture
// and puts the reason in `why` when given.
QPixmap loadPictureFile(const QString& path, QString* why = nullptr);

}  // namespace zumirel::platform
