// Writing the files of the sample "data" folder. A file is rewritten only when its bytes
// change, so a second run leaves every file (and its time stamp) as it was.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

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

  int written() const { return written_; }
  int unchanged() const { return unchanged_; }
  int failed() const { return failed_; }

 private:
  QString root_;
  int written_ = 0;
  int unchanged_ = 0;
  int failed_ = 0;
};

// Encodes a picture as a Windows bitmap or a JPEG, by the name's extension.
QByteArray encodePicture(const QImage& image, const QString& name);

}  // namespace zumirel::content
