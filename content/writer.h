// Writing the files of the sample "data" folder. A file is rewritten only when its bytes
// change, so a second run leaves every file (and its time stamp) as it was; an entry left
// from an earlier run under another letter case of a name written now is taken away.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

namespace zumirel::content {

class Writer {
 public:
  explicit Writer(QString root);

  const QString& root() const { return root_; }

  // Writes `bytes` to root + `relative`, making folders. Returns false on failure.
  bool file(const QString& relative, const QByteArray& bytes);
  // Windows bitmap (24 bits) or JPEG (quality 92), chosen by the extension.
  bool picture(const QString& relative, const QImage& image);
  bool text(const QString& relative, const QString& text);
  // Reports a part of the content that could not be made; the run then ends non-zero.
  void fail(const QString& message);

  // Keeps `job` (the drawing of pictures at 2x and 3x) for finish(). Every 1x picture is
  // drawn before any larger one: text drawn at the larger sizes leaves Qt's font caches
  // in another state, and a 1x picture drawn after it could come out a shade different
  // from the one the builder always made.
  void later(std::function<void(Writer&)> job);
  // Runs the kept jobs in the order they came (and any they keep in turn).
  void finish();

  // Takes away every entry of the output whose name equals one written in this run
  // letter case aside but is spelt otherwise (a folder with all it holds): left from an
  // earlier run that spelt it so, it would stand beside the new one, and the two cannot
  // live together on a disk that ignores letter case. Returns how many were taken away.
  int removeCaseTwins();

  int written() const { return written_; }
  int unchanged() const { return unchanged_; }
  int failed() const { return failed_; }

 private:
  QString root_;
  QSet<QString> paths_;
  std::vector<std::function<void(Writer&)>> later_;  // every file written or left unchanged, and its folders, relative
  int written_ = 0;
  int unchanged_ = 0;
  int failed_ = 0;
};

// The JPEG quality of the pictures at 2x and 3x: their pixels are two and three times
// smaller on the screen, where the finer loss of a lower quality does not show, and they
// hold most of the content's bytes.
inline constexpr int kVariantJpegQuality = 82;

// The variants of the bitmaps (PNG) are reduced to a palette of at most 256 colours,
// dithered: drawn emoji and shapes of a few thousand colours, whose every pixel then takes
// one byte instead of three, half the bytes in the package. The quality (libimagequant's,
// 0 to 100) is its highest: the quantiser keeps as many colours as the drawing needs, up
// to 256; at lower ones the soft gradients of the emoji show in steps.
inline constexpr int kVariantPngQuality = 100;

// A PNG of `image` with a palette (8 bits an index, opaque), its rows unfiltered and
// compressed with libdeflate's strongest level. `quality` is libimagequant's, 0 to 100:
// how close the palette must keep the picture. The same picture gives the same bytes on
// every run and machine. Empty when the picture cannot be encoded.
QByteArray encodePalettePng(const QImage& image, int quality);

// Encodes a picture as a Windows bitmap, a PNG or a JPEG, by the name's extension (a JPEG
// at 2x or 3x, "X@2x.jpg", at kVariantJpegQuality; a PNG with a palette, at
// kVariantPngQuality).
QByteArray encodePicture(const QImage& image, const QString& name);

}  // namespace zumirel::content
