#include "reader/pack/pack.h"

#include "pack_writer.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using testing_support::MessageBoxes;
using testing_support::ScratchFolder;
using zumirel::reader::extractPackFile;
using zumirel::reader::PackResult;

namespace {

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putInt(QByteArray& b, qsizetype at, qint64 v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
}

const QByteArray kPicture = QByteArray("\xff\xd8\xff\xe0 a page picture", 19);

}  // namespace

class PackTest : public ::testing::Test {
 protected:
  QString target() const { return dir.makeFolder("tmp") + "/"; }
  QStringList written() const { return QDir(dir.path() + "tmp").entryList(QDir::Files | QDir::NoDotAndDotDot); }
  ScratchFolder dir;
  MessageBoxes boxes;
};

TEST_F(PackTest, UnpacksOneEntryByteForByte) {
  const QByteArray pack = zumirel::content::makePack({{"582.jpg", kPicture}});
  // One entry: its data begins right after the 6-byte header and the 24-byte index.
  ASSERT_EQ(pack.mid(10, 4), QByteArray("\x1f\0\0\0", 4));  // DataPosition 31
  const QString path = dir.write("m_pic/582.jpg", pack);
  EXPECT_EQ(extractPackFile(path, target()), PackResult::Extracted);
  EXPECT_EQ(written(), QStringList{"582.jpg"});
  EXPECT_EQ(Read(target() + "582.jpg"), kPicture);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PackTest, UnpacksEveryEntryWhereverItsDataLiesAndOverwrites) {
  // Two entries whose data areas lie in the reverse order of the index.
  QByteArray pack = zumirel::content::makePack({{"a.txt", "first"}, {"b.txt", "second!"}});
  const QByteArray data = pack.mid(54);
  pack = pack.left(54) + data.mid(5) + data.left(5);
  putInt(pack, 6 + 4, 54 + 7 + 1, 4);
  putInt(pack, 30 + 4, 54 + 1, 4);
  dir.write("tmp/a.txt", "an older, longer file of the same name");
  EXPECT_EQ(extractPackFile(dir.write("p.jpg", pack), target()), PackResult::Extracted);
  EXPECT_EQ(Read(target() + "a.txt"), QByteArray("first"));
  EXPECT_EQ(Read(target() + "b.txt"), QByteArray("second!"));
}

TEST_F(PackTest, TheNameIsTheTextBeforeItsPadding) {
  QByteArray pack = zumirel::content::makePack({{"582.jpg", kPicture}});
  ASSERT_EQ(pack.mid(14, 16), QByteArray("582.jpg         "));  // nine spaces
  EXPECT_EQ(extractPackFile(dir.write("p.jpg", pack), target()), PackResult::Extracted);
  EXPECT_EQ(written(), QStringList{"582.jpg"});
}

TEST_F(PackTest, RefusesWhatIsNotAValidPackAndWritesNothing) {
  const QByteArray good = zumirel::content::makePack({{"582.jpg", kPicture}, {"583.jpg", kPicture}});
  struct Case {
    const char* what;
    std::function<void(QByteArray&)> damage;
  } cases[] = {
      {"last byte cut off", [](QByteArray& b) { b.chop(1); }},
      {"a byte too many", [](QByteArray& b) { b.append('x'); }},
      {"shorter than its header", [](QByteArray& b) { b = b.left(4); }},
      {"no entries", [](QByteArray& b) { putInt(b, 0, 0, 2); }},
      {"a negative entry count", [](QByteArray& b) { putInt(b, 0, -1, 2); }},
      {"an index past the end", [](QByteArray& b) { putInt(b, 0, 30000, 2); }},
      {"data past the end", [](QByteArray& b) { putInt(b, 30, 1000, 4); }},
      {"a negative data size", [](QByteArray& b) { putInt(b, 30, -5, 4); }},
      {"data position 0", [](QByteArray& b) { putInt(b, 34, 0, 4); }},
      {"a name climbing out", [](QByteArray& b) { b.replace(38, 16, "../x            "); }},
      {"an absolute name", [](QByteArray& b) { b.replace(38, 16, "/tmp/x          "); }},
      {"a backslash", [](QByteArray& b) { b.replace(38, 16, "a\\b             "); }},
      {"an empty name", [](QByteArray& b) { b.replace(38, 16, "                "); }},
      {"a dot dot name", [](QByteArray& b) { b.replace(38, 16, "..              "); }},
      {"a control character", [](QByteArray& b) { b[39] = '\n'; }},
      {"a NUL inside", [](QByteArray& b) { b[39] = '\0'; }},
  };
  for (const Case& c : cases) {
    QByteArray pack = good;
    c.damage(pack);
    boxes.clear();
    EXPECT_EQ(extractPackFile(dir.write("p.jpg", pack), target()), PackResult::Invalid) << c.what;
    ASSERT_EQ(boxes.shown().size(), 1u) << c.what;
    EXPECT_EQ(boxes.shown()[0].text, QString("This is not a valid file format.")) << c.what;
    EXPECT_EQ(boxes.shown()[0].title, QString("Invalid File"));
    EXPECT_EQ(boxes.shown()[0].icon, zumirel::platform::MsgIcon::None);
    EXPECT_TRUE(written().isEmpty()) << c.what;
  }
  EXPECT_FALSE(QFile::exists(dir.path() + "x"));  // nothing landed beside the target folder
}

TEST_F(PackTest, FailuresOfTheFileLayerAreNamedWithTheirNumber) {
  struct Case {
    const char* what;
    QString pack;
    QString target;
    int number;
  } cases[] = {
      {"missing pack", dir.path() + "m_pic/600.jpg", target(), ENOENT},
      {"a folder for a pack", dir.makeFolder("m_pic/601.jpg"), target(), EISDIR},
      {"a missing target folder", dir.write("m_pic/602.jpg", zumirel::content::makePack({{"602.jpg", kPicture}})),
       dir.path() + "nowhere/", ENOENT},
  };
  for (const Case& c : cases) {
    boxes.clear();
    EXPECT_EQ(extractPackFile(c.pack, c.target), PackResult::Failed) << c.what;
    ASSERT_EQ(boxes.shown().size(), 1u) << c.what;
    EXPECT_EQ(boxes.shown()[0].title, QString("Warning"));
    EXPECT_EQ(boxes.shown()[0].icon, zumirel::platform::MsgIcon::Error);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QString("Error %1: ").arg(c.number))) << boxes.shown()[0].text;
    EXPECT_GT(boxes.shown()[0].text.size(), QString("Error 2: ").size());
  }
}

TEST_F(PackTest, ADeviceIsNoPack) {
  EXPECT_EQ(extractPackFile("/dev/zero", target()), PackResult::Invalid);
  EXPECT_TRUE(written().isEmpty());
}

TEST_F(PackTest, ALinkInTheTargetFolderIsNotFollowed) {
  const QString outside = dir.write("outside.txt", "keep me");
  ASSERT_TRUE(QFile::link(outside, target() + "582.jpg"));
  EXPECT_EQ(extractPackFile(dir.write("p.jpg", zumirel::content::makePack({{"582.jpg", kPicture}})), target()),
            PackResult::Failed);
  EXPECT_EQ(Read(outside), QByteArray("keep me"));
}

TEST_F(PackTest, FindsThePackWhateverItsLetterCase) {
  dir.write("M_PIC/582.JPG", zumirel::content::makePack({{"582.jpg", kPicture}}));
  EXPECT_EQ(extractPackFile(dir.path() + "m_pic/582.jpg", target()), PackResult::Extracted);
}
