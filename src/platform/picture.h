// Loading content pictures (JPEG and Windows bitmaps) by a content path.
//
// Beside a content picture "X.jpg" (any extension), "X@2x.jpg" and "X@3x.jpg" may hold
// the same picture at two and three times its pixels, for dense displays. The loader
// takes the variant that fits the display density (the stage's scale times the monitor's
// device pixel ratio): the smallest variant at least as dense as the display, else the
// densest there is; the picture itself at a density of 1 or less. A variant comes with
// its device pixel ratio set, so that its size in design pixels (deviceIndependentSize)
// is the picture's own. A variant that cannot be read, or whose size is not 2 or 3 times
// the picture's within one pixel, gives way to the picture itself.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace zumirel::platform {

// A variant that was found but could not be used: its file and the reason.
struct PictureVariantFailure {
  QString path;  // empty: no variant failed
  QString why;
};

// Loads the picture at `path` (letter-case aside) for the display's density. On failure
// returns a null picture and puts the reason in `why` when given. A variant that could
// not be used, when the picture itself could, is told in `variantFailure`.
QPixmap loadPictureFile(const QString& path, QString* why = nullptr, PictureVariantFailure* variantFailure = nullptr);

// The same for a display of `density` device pixels to the design pixel.
QPixmap loadPictureFileFor(double density, const QString& path, QString* why = nullptr,
                           PictureVariantFailure* variantFailure = nullptr);

// A picture decoded for a density, not yet made a pixmap: what may be done on any thread.
struct DecodedPicture {
  QImage image;   // null when the picture cannot be had
  int ratio = 1;  // the variant taken: 1, 2 or 3
  QString why;    // why the picture cannot be had
  PictureVariantFailure variantFailure;
};
DecodedPicture decodePictureFileFor(double density, const QString& path);
// The pictures at `paths` decoded side by side for the display's density, in their order.
std::vector<DecodedPicture> decodePictureFiles(const QStringList& paths);
// The decoded picture made a pixmap of its density, as loadPictureFile gives it.
QPixmap shownPicture(DecodedPicture decoded, QString* why = nullptr, PictureVariantFailure* variantFailure = nullptr);

// Pictures decoded ahead of their load, each on a thread of its own: a later load (on any
// thread) whose files hold the very bytes a picture was decoded from, and take the same
// variant, is given that picture without decoding again (waiting for it when its decoding
// still runs). Only a picture that decodes without trouble is given: any other load goes
// its own way and says what it says. Each group keeps at most `most` pictures, the least
// recently used going first; a group of pictures taken once (a screen's skin read while
// the screen before it shows) lets each go when a load takes it.
enum class AheadUse { Kept, TakenOnce };
// The picture `name` of a folder that will hold `files` (names and bytes, letter case
// aside), for the display's density.
void decodeAhead(const QString& name, const std::vector<std::pair<QString, QByteArray>>& files, const QString& group,
                 int most);
// The picture file at `path` and its variants as they are now, for `density` (the
// display's when none is given).
void decodeFileAhead(const QString& path, const QString& group, int most, AheadUse use = AheadUse::Kept,
                     std::optional<double> density = std::nullopt);
// How many pictures the group holds, decoded or being decoded.
int picturesAheadIn(const QString& group);
// Lets go of the group's pictures (waiting for a decoding that still runs).
void forgetPicturesAhead(const QString& group);

// How many loads have been given a picture decoded ahead, since the program started.
int picturesTakenAhead();

// The density pictures are loaded for: Stage::monitorScale() times the primary monitor's
// device pixel ratio, or the density set by overrideDisplayDensity.
double displayDensity();

// Makes every later load take `density` (the tests' displays); nullopt: the display's.
void overrideDisplayDensity(std::optional<double> density);

}  // namespace zumirel::platform
