// What the fuzz targets share: a scratch folder of their own (one per process, as
// libFuzzer's -jobs and -fork run many), writing an input to a file there, and a broken
// rule that stops the run so that libFuzzer keeps the input.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzzing {

// The folder, ending in '/'; removed when the run ends normally.
inline const QString& scratch() {
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zumirel-fuzz-XXXXXX"));
  static const QString path = dir.path() + '/';
  return path;
}

// Writes the input to `relative` below the scratch folder and returns its path.
inline QString writeInput(const QString& relative, const std::uint8_t* data, size_t size) {
  const QString path = scratch() + relative;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::abort();
  }
  file.write(reinterpret_cast<const char*>(data), qint64(size));
  return path;
}

// A rule of the reader that the input broke.
#define FUZZ_REQUIRE(condition)                                                         \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      std::fprintf(stderr, "%s:%d: broken rule: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (0)

}  // namespace fuzzing
