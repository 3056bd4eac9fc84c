/*
 * Checks how page packs are unpacked into a target folder, through extractPackFile, which reports
 * trouble in a message box, and through unpackPackFile, which hands back the names written and a
 * PackFailure. Most tests build a pack in memory with makePack, some damage or rearrange its
 * bytes, and the pack is then written to a scratch folder and unpacked into the tmp folder inside
 * it. What is compared afterwards is the result, the files left in the target and the messages
 * caught by the fixture.
 */
#include "reader/pack/pack.h"

#include "mount_support.h"
#include "pack_writer.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using testing_support::MessageBoxes;
using testing_support::ScratchFolder;
using zumirel::reader::extractPackFile;
using zumirel::reader::PackResult;

namespace {

// A file that cannot be opened reads as empty, so a missing file fails the comparisons below,
// which all expect some content.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites bytes in place, low byte first, so the pack keeps its length. Negative values come
// out in two's complement: -5 in 4 bytes becomes fb ff ff ff.
void putInt(QByteArray& b, qsizetype at, qint64 v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
}

const QByteArray kPicture = QByteArray("\xff\xd8\xff\xe0 a page picture", 19);

}  // namespace

class PackTest : public ::testing::Test {
 protected:
  // Makes the folder as well as naming it. The closing slash is part of the contract: a target
  // without one is refused, as the "/no-end" case below shows.
  QString target() const { return dir.makeFolder("tmp") + "/"; }
  // Hidden files are not listed here; tests that look for remains of a broken-off write list the
  // folder themselves with QDir::Hidden.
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
  // The data starts at 54, after the 6-byte header and two 24-byte index entries. Swapping the two
  // areas turns "firstsecond!" into "second!first".
  const QByteArray data = pack.mid(54);
  pack = pack.left(54) + data.mid(5) + data.left(5);
  // An index entry holds its data size at offset 0, the position at 4 and the name at 8. Positions
  // count from 1, so "first", now at offset 54 + 7 = 61, gets 62, and "second!" at offset 54 gets
  // 55.
  putInt(pack, 6 + 4, 54 + 7 + 1, 4);
  putInt(pack, 30 + 4, 54 + 1, 4);
  // Longer than the new 5 bytes, so a file overwritten without being cut short would show its old
  // tail.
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
  // Two entries of 19 bytes make 6 + 48 + 38 = 92 bytes. Damage to a size, position or name goes
  // to the second entry (fields at 30, 34 and 38) and leaves the first one good, so an empty
  // target shows that the whole index is checked before anything is written.
  const QByteArray good = zumirel::content::makePack({{"582.jpg", kPicture}, {"583.jpg", kPicture}});
  struct Case {
    const char* what;
    // Changes a copy of the good pack. Whole names are replaced 16 bytes for 16, so the total
    // length stays right and the name alone is the reason for refusal.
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
  // Building the table already calls target(), so the tmp folder exists and the first two cases
  // fail on the pack, not on the target.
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

// Reading this device to its end would never finish, so the refusal must come without that. It
// counts as an invalid pack, not as a failure of the file layer.
TEST_F(PackTest, ADeviceIsNoPack) {
  EXPECT_EQ(extractPackFile("/dev/zero", target()), PackResult::Invalid);
  EXPECT_TRUE(written().isEmpty());
}

TEST_F(PackTest, ALinkInTheTargetFolderIsNotFollowed) {
  const QString outside = dir.write("outside.txt", "keep me");
  // The link bears the name of the entry, so writing through it would replace the contents of
  // outside.txt.
  ASSERT_TRUE(QFile::link(outside, target() + "582.jpg"));
  EXPECT_EQ(extractPackFile(dir.write("p.jpg", zumirel::content::makePack({{"582.jpg", kPicture}})), target()),
            PackResult::Failed);
  EXPECT_EQ(Read(outside), QByteArray("keep me"));
}

TEST_F(PackTest, FindsThePackWhateverItsLetterCase) {
  dir.write("M_PIC/582.JPG", zumirel::content::makePack({{"582.jpg", kPicture}}));
  EXPECT_EQ(extractPackFile(dir.path() + "m_pic/582.jpg", target()), PackResult::Extracted);
}

// An entry that finds no room in the target folder leaves nothing of itself: the entries
// before it stay whole, the failure says there was no room and that the pack was good.
TEST_F(PackTest, AnEntryThatFindsNoRoomLeavesNothingOfItself) {
  // Too big for both limits below, 1024 bytes and 32 KiB, while the 5 bytes of "small" fit within
  // either.
  const QByteArray big(64 * 1024, 'p');
  // Written before any limit is in force, since the pack itself is larger than 64 KiB, and outside
  // the folder that the tmpfs is mounted on.
  const QString path = dir.write("p.jpg", zumirel::content::makePack({{"a.txt", "small"}, {"583.jpg", big}}));
  const QString folder = target();
  testing_support::FileSizeLimit sizeLimit;
  QString noMount;
  std::unique_ptr<testing_support::TestMount> tmpfs;
  struct Case {
    const char* what;
    int error;
    std::function<bool()> take;
    std::function<void()> giveBack;
  } cases[] = {
      {"a file size limit (file too large)", EFBIG, [&] { return sizeLimit.set(1024); }, [&] { sizeLimit.lift(); }},
      {"a small tmpfs (no space left on the device)", ENOSPC,
       [&] {
         tmpfs = testing_support::TestMount::tmpfs(folder, 32 * 1024, &noMount);
         return tmpfs != nullptr;
       },
       [&] { tmpfs.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Skipping ends the whole test, so the file size limit comes first in the table and is still
    // checked where a tmpfs cannot be mounted.
    if (!c.take()) GTEST_SKIP() << c.what << " not injected: " << qPrintable(noMount);
    QStringList written;
    zumirel::reader::PackFailure failure;
    const PackResult result = zumirel::reader::unpackPackFile(path, folder, &written, &failure);
    // Listed before giveBack, because the files on the tmpfs vanish with the mount. Hidden files
    // count too, so a partly written file under a dotted name would be noticed.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    boxes.clear();
    EXPECT_EQ(extractPackFile(path, folder), PackResult::Failed);  // its message as it always was
    c.giveBack();
    EXPECT_EQ(result, PackResult::Failed);
    EXPECT_EQ(failure.error, c.error);
    EXPECT_TRUE(failure.writing);
    EXPECT_TRUE(failure.noRoom());
    EXPECT_EQ(written, QStringList{"a.txt"});
    EXPECT_EQ(left, QStringList{"a.txt"});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QString("Error %1: ").arg(c.error))) << boxes.shown()[0].text;
    // After the size limit case a.txt lies in the real folder; it is removed so that no case
    // inherits files from the one before.
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden)) QFile::remove(folder + f);
  }
}

// Only a folder named in full is a target: never the folder the program was started from.
TEST_F(PackTest, ATargetNotNamedInFullIsRefused) {
  const QString path = dir.write("p.jpg", zumirel::content::makePack({{"582.jpg", kPicture}}));
  const QString current = QDir::currentPath();
  // With the target as current folder, an empty name or "./" taken as relative would write 582.jpg
  // where written() sees it.
  ASSERT_TRUE(QDir::setCurrent(target()));
  // The last name is absolute but lacks the closing slash; joined to the entry name it would give
  // "/no-end582.jpg" in the root folder.
  for (const QString& folder : {QString(), QString("tmp/"), QString("./"), QString("/no-end")}) {
    SCOPED_TRACE(folder.toStdString());
    // Hides the fixture's written() inside the loop; the check after the loop uses the fixture's
    // again.
    QStringList written;
    zumirel::reader::PackFailure failure;
    EXPECT_EQ(zumirel::reader::unpackPackFile(path, folder, &written, &failure), PackResult::Failed);
    EXPECT_EQ(failure.error, EINVAL);
    EXPECT_FALSE(failure.noRoom());
    EXPECT_TRUE(written.isEmpty());
  }
  // The current folder belongs to the whole process, so it is restored for later tests. The loop
  // uses EXPECT, not ASSERT, so that a failed check still reaches this line.
  EXPECT_TRUE(QDir::setCurrent(current));
  EXPECT_TRUE(written().isEmpty());
  EXPECT_FALSE(QFile::exists("/no-end582.jpg"));
}

// A good pack meets no message of its own from unpackPackFile, and overwrites a page
// picture left from before in one piece.
TEST_F(PackTest, UnpackingQuietlyOverwritesAnOlderPicture) {
  dir.write("tmp/582.jpg", "an older picture, longer than the new one");
  QStringList written;
  zumirel::reader::PackFailure failure;
  EXPECT_EQ(zumirel::reader::unpackPackFile(dir.write("p.jpg", zumirel::content::makePack({{"582.jpg", kPicture}})),
                                            target(), &written, &failure),
            PackResult::Extracted);
  EXPECT_EQ(written, QStringList{"582.jpg"});
  EXPECT_EQ(Read(target() + "582.jpg"), kPicture);
  EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden), QStringList{"582.jpg"});
  EXPECT_TRUE(boxes.shown().empty());
}
