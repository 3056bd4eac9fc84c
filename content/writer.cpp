#include "writer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>
#include <vector>

namespace zumirel::content {

Writer::Writer(QString root) : root_(std::move(root)) {
  if (!root_.endsWith('/')) root_ += '/';
}

bool Writer::file(const QString& relative, const QByteArray& bytes) {
  const QString full = root_ + relative;
  for (qsizetype slash = relative.indexOf('/'); slash > 0; slash = relative.indexOf('/', slash + 1))
    paths_.insert(relative.left(slash));
  paths_.insert(relative);
  QFile existing(full);
  if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() && existing.readAll() == bytes) {
    ++unchanged_;
    return true;
  }
  existing.close();
  QDir().mkpath(QFileInfo(full).path());
  QSaveFile out(full);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    std::fprintf(stderr, "content: cannot write %s\n", qPrintable(full));
    ++failed_;
    return false;
  }
  ++written_;
  return true;
}

QByteArray encodePicture(const QImage& image, const QString& name) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QString ext = QFileInfo(name).suffix().toLower();
  if (ext == QLatin1String("bmp")) {
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
  } else if (ext == QLatin1String("png")) {
    // The pixels a bitmap would hold, compressed as tightly as PNG goes.
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "PNG", 0);
  } else {
    static const QRegularExpression variant(QStringLiteral("@[23]x\\.[^./]+$"));
    const int quality = variant.match(name).hasMatch() ? kVariantJpegQuality : 92;
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", quality);
  }
  return bytes;
}

bool Writer::picture(const QString& relative, const QImage& image) {
  return file(relative, encodePicture(image, relative));
}

bool Writer::text(const QString& relative, const QString& text) {
  QString crlf = text;
  crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\n', QStringLiteral("\r\n"));
  return file(relative, crlf.toUtf8());
}

int Writer::removeCaseTwins() {
  QSet<QString> foldedPaths;
  for (const QString& path : paths_) foldedPaths.insert(path.toCaseFolded());
  int removed = 0;
  // Only the folders written into are looked at; links are never followed.
  std::vector<QString> folders = {QString()};
  while (!folders.empty()) {
    const QString folder = folders.back();
    folders.pop_back();
    const QFileInfoList entries =
        QDir(root_ + folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
      const QString relative = folder + entry.fileName();
      if (paths_.contains(relative)) {
        if (entry.isDir() && !entry.isSymLink()) folders.push_back(relative + '/');
        continue;
      }
      if (!foldedPaths.contains(relative.toCaseFolded())) continue;
      const bool gone = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                            : QFile::remove(entry.filePath());
      if (gone) {
        std::fprintf(stderr, "content: took away %s, an earlier run's spelling of a name written now\n",
                     qPrintable(entry.filePath()));
        ++removed;
      } else {
        fail(QStringLiteral("cannot take away %1, which differs only in letter case from a name written now")
                 .arg(entry.filePath()));
      }
    }
  }
  return removed;
}

void Writer::later(std::function<void(Writer&)> job) { later_.push_back(std::move(job)); }

void Writer::finish() {
  for (size_t i = 0; i < later_.size(); ++i) {
    const std::function<void(Writer&)> job = later_[i];  // a job may keep more
    job(*this);
  }
  later_.clear();
}

void Writer::fail(const QString& message) {
  std::fprintf(stderr, "content: %s\n", qPrintable(message));
  ++failed_;
}

}  // namespace zumirel::content
