// A picture the loader has no memory for is told as such, not as a damaged file: the
// loader runs in a process whose address space is cut (tests/platform/
// picture_under_memory_limit.cpp).
#include "test_support.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

using testing_support::ScratchFolder;

namespace {

constexpr int kSide = 4000;  // 61 MiB shown, within the loader's bounds

// A sound JPEG of kSide x kSide pixels in colour (shown at four bytes a pixel).
QByteArray largeJpeg() {
  QImage image(kSide, kSide, QImage::Format_RGB32);
  image.fill(QColor(30, 140, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 50);
  return bytes;
}

// The same file with its header whole and its scan naming a coding table it does not
// hold: the decoder gives up on it.
QByteArray damagedJpeg() {
  QByteArray bytes = largeJpeg();
  const qsizetype scan = bytes.indexOf(QByteArray("\xFF\xDA", 2));
  if (scan < 0) return {};
  bytes[scan + 6] = char(0x33);  // the first component's tables: 3 and 3, never defined
  return bytes;
}

struct Load {
  int exitCode = -1;
  QString said;
};

Load loadUnderLimit(const QString& picture, int headroomMib) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.start(ZUMIREL_PICTURE_UNDER_MEMORY_LIMIT, {picture, QString::number(headroomMib)});
  if (!p.waitForFinished(60000)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
}

}  // namespace

TEST(PictureMemory, APictureWithoutMemoryForItIsToldAsSuchNotAsDamaged) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a limit on the address space cannot hold under the address sanitizer, whose shadow memory "
                  "alone exceeds it";
#endif
  ScratchFolder dir;
  const QString sound = dir.write("pages/large.jpg", largeJpeg());
  const QByteArray damaged = damagedJpeg();
  ASSERT_FALSE(damaged.isEmpty());
  const QString spoilt = dir.write("pages/damaged.jpg", damaged);
  const QString size = QString("%1 x %1").arg(kSide);
  struct Case {
    const char* what;
    QString picture;
    int headroomMib;  // 0: no limit
    int exitCode;
    QStringList saidHas;
    QString saidLacks;
  };
  const Case cases[] = {
      {"a sound picture, memory short", sound, 32, 1, {"not loaded: ", "not enough memory", size}, {}},
      {"the same picture, memory enough", sound, 0, 0, {"loaded " + size}, {}},
      {"a damaged picture, memory enough", spoilt, 0, 1, {"not loaded: "}, "memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Load load = loadUnderLimit(c.picture, c.headroomMib);
    EXPECT_EQ(load.exitCode, c.exitCode) << load.said;
    for (const QString& words : c.saidHas) EXPECT_TRUE(load.said.contains(words)) << load.said;
    if (!c.saidLacks.isEmpty()) {
      EXPECT_FALSE(load.said.contains(c.saidLacks)) << load.said;
    }
  }
}
