// Loading content pictures (JPEG and Windows bitmaps) by a content path.
#pragma once

#include <QPixmap>
#include <QString>

namespace platform {

// Loads the picture at `path` (letter-case aside). On failure returns a null picture
// and puts the reason in `why` when given.
QPixmap LoadPictureFile(const QString& path, QString* why = nullptr);

}  // namespace platform
