// Page packs that try to leave the temporary folder, claim more than they hold, or are
// not files at all: refused, nothing written anywhere, no memory taken beyond the file's
// own length, and the program goes on.
#include "hardening_support.h"
#include "pack_writer.h"
#include "reader/pack/pack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

using zumirel::reader::extractPackFile;
using zumirel::reader::PackResult;

namespace {

void putInt(QByteArray& b, qsizetype at, qint64 v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
}

// A pack of `count` entries (index only, each naming `name`) over `data`, with every
// field as given.
QByteArray rawPack(int count, qint64 total, qint64 size, qint64 position, const QByteArray& name,
                   const QByteArray& data) {
  QByteArray b(6 + 24 * qsizetype(std::max(count, 1)), '\0');
  putInt(b, 0, count, 2);
  putInt(b, 2, total, 4);
  for (int i = 0; i < std::max(count, 1); ++i) {
    const qsizetype at = 6 + 24 * qsizetype(i);
    putInt(b, at, size, 4);
    putInt(b, at + 4, position, 4);
    QByteArray n = name.left(16);
    n.append(QByteArray(16 - n.size(), ' '));
    b.replace(at + 8, 16, n);
  }
  return b + data;
}

// A pack whose first entry is named by the 16 raw bytes `name`.
QByteArray named(const QByteArray& name) {
  QByteArray pack = zumirel::content::makePack({{QStringLiteral("582.jpg"), QByteArray("page picture")}});
  QByteArray n = name.left(16);
  n.append(QByteArray(16 - n.size(), ' '));
  pack.replace(14, 16, n);
  return pack;
}

class PackHardening : public ::testing::Test {
 protected:
  // <scratch>/app/data/m_pic/ holds the packs; <scratch>/tmp/ is the target.
  void SetUp() override {
    target = dir.makeFolder("tmp") + "/";
    packs = dir.makeFolder("app/data/m_pic") + "/";
  }
  QString pack(const QByteArray& bytes) const { return dir.write("app/data/m_pic/582.jpg", bytes); }
  hardening::Snapshot snapshot() const { return hardening::take(dir.path()); }
  // Runs `unpack` and checks that it wrote nothing anywhere and showed one message.
  void expectNothingWritten(const std::function<PackResult()>& unpack, PackResult expected, const std::string& what) {
    const hardening::Snapshot before = snapshot();
    boxes.clear();
    EXPECT_EQ(unpack(), expected) << what;
    EXPECT_EQ(hardening::differences(before, snapshot()), QString()) << what;
    EXPECT_EQ(boxes.shown().size(), 1u) << what;
  }
  testing_support::ScratchFolder dir;
  testing_support::MessageBoxes boxes;
  QString target, packs;
};

TEST_F(PackHardening, NamesThatWouldLeaveTheFolderAreRefused) {
  const QByteArray outside = QStringLiteral("/tmp/zh%1").arg(::getpid() % 100000).toLatin1();
  ASSERT_FALSE(QFile::exists(QString::fromLatin1(outside)));
  const QByteArray names[] = {
      "../x",
      "..",
      ".",
      "../../../../etc/x",
      outside,
      "/",
      "a/b",
      "sub/582.jpg",
      "a\\b",
      "\\x",
      "..\\x",
      QByteArray("\0../x", 5),
      QByteArray("5\0x", 3),
      QByteArray(16, '\0'),
      "x\n",
      "x\r",
      "x\x7f",
      "\x1b[2J",
      "                ",
  };
  for (const QByteArray& name : names) {
    const std::string what = "name " + QString::fromLatin1(name.toPercentEncoding()).toStdString();
    const QString path = pack(named(name));
    expectNothingWritten([&] { return extractPackFile(path, target); }, PackResult::Invalid, what);
  }
  EXPECT_FALSE(QFile::exists(QString::fromLatin1(outside)));
}

TEST_F(PackHardening, ANameOfAllSixteenPlacesStaysInTheFolder) {
  const QString path = pack(named("abcdefghijklmnop"));
  const hardening::Snapshot before = snapshot();
  EXPECT_EQ(extractPackFile(path, target), PackResult::Extracted);
  hardening::Snapshot after = snapshot();
  ASSERT_EQ(after.erase("tmp/abcdefghijklmnop"), 1u);
  after["tmp"] = before.at("tmp");  // the folder itself changed: it got the file
  EXPECT_EQ(hardening::differences(before, after), QString());
}

TEST_F(PackHardening, CountsSizesAndPlacesBeyondTheFileAreRefused) {
  const QByteArray data(100, 'd');
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const qint64 total1 = 6 + 24 + 100;
  const Case cases[] = {
      {"the largest entry count over a short file", rawPack(32767, total1, 10, 31, "a", data)},
      {"a negative entry count", rawPack(-32768, total1, 10, 31, "a", data)},
      {"no entry", rawPack(0, 6 + 24 + 100, 10, 31, "a", data)},
      {"the largest data size", rawPack(1, total1, 0x7fffffff, 31, "a", data)},
      {"a negative data size", rawPack(1, total1, -1, 31, "a", data)},
      {"the largest negative data size", rawPack(1, total1, -0x7fffffff - 1, 31, "a", data)},
      {"the largest data position", rawPack(1, total1, 10, 0x7fffffff, "a", data)},
      {"a negative data position", rawPack(1, total1, 10, -5, "a", data)},
      {"position and size that wrap around", rawPack(1, total1, 0x7fff0000, 0x7fff0000, "a", data)},
      {"the largest total length", rawPack(1, 0x7fffffff, 10, 31, "a", data)},
      {"a negative total length", rawPack(1, -1, 10, 31, "a", data)},
      {"an index that ends inside an entry", rawPack(1, total1, 10, 31, "a", data).left(20)},
  };
  const qint64 sizeBefore = hardening::statusKilobytes("VmSize:"), peakBefore = hardening::statusKilobytes("VmPeak:");
  for (const Case& c : cases) {
    const QString path = pack(c.bytes);
    expectNothingWritten([&] { return extractPackFile(path, target); }, PackResult::Invalid, c.what);
  }
  // Claims of gigabytes took no memory beyond the files' own: the most address space the
  // process ever had grew by less than a quarter of one such claim.
  EXPECT_LE(hardening::statusKilobytes("VmPeak:"), std::max(peakBefore, sizeBefore + 512 * 1024));
}

TEST_F(PackHardening, ThePackOfAFewBytesDoesNotUnpackIntoGigabytes) {
  // 1000 entries of distinct names, each naming the same 50 000 bytes: 50 MB from a
  // 74 kB file. The entries add up to more than the pack holds: refused.
  const int count = 1000;
  const QByteArray data(50000, 'p');
  QByteArray b = rawPack(count, 6 + 24 * count + data.size(), data.size(), 6 + 24 * count + 1, "", data);
  for (int i = 0; i < count; ++i) b.replace(6 + 24 * i + 8, 16, QByteArray::number(i).leftJustified(16, ' '));
  const QString path = pack(b);
  expectNothingWritten([&] { return extractPackFile(path, target); }, PackResult::Invalid, "repeated data");
  // Two entries that share their data but together stay within it are a pack.
  QByteArray shared = rawPack(2, 6 + 48 + 100, 50, 6 + 48 + 1, "a", QByteArray(100, 's'));
  shared.replace(6 + 24 + 8, 16, QByteArray("b").leftJustified(16, ' '));
  EXPECT_EQ(extractPackFile(pack(shared), target), PackResult::Extracted);
  EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList({"a", "b"}));
}

TEST_F(PackHardening, APackThatIsNoPlainFileIsRefusedWithoutWaiting) {
  const QString fifo = packs + "fifo.jpg";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  dir.makeFolder("app/data/m_pic/folder.jpg");
  struct Case {
    const char* what;
    QString linkTo;  // empty: the entry itself
    QString path;
    PackResult expected;
  };
  const Case cases[] = {
      {"a link to a device that never ends", "/dev/zero", packs + "zero.jpg", PackResult::Invalid},
      {"a link to an empty device", "/dev/null", packs + "null.jpg", PackResult::Invalid},
      {"a pipe", "", fifo, PackResult::Invalid},
      {"a link to a pipe", fifo, packs + "to_fifo.jpg", PackResult::Invalid},
      {"a folder", "", packs + "folder.jpg", PackResult::Failed},
      {"a link to a folder", "/", packs + "root.jpg", PackResult::Failed},
      {"a link to nothing", packs + "none", packs + "dangling.jpg", PackResult::Failed},
      {"a link to itself", packs + "loop.jpg", packs + "loop.jpg", PackResult::Failed},
  };
  for (const Case& c : cases) {
    if (!c.linkTo.isEmpty()) {
      ASSERT_TRUE(QFile::link(c.linkTo, c.path)) << c.what;
    }
    expectNothingWritten([&] { return extractPackFile(c.path, target); }, c.expected, c.what);
  }
}

TEST_F(PackHardening, APackLargerThanAnyPageIsNotReadIntoMemory) {
  // 80 MiB that take no room on the disk: a valid index, then holes.
  const QString path = pack(rawPack(1, 80 << 20, 10, 31, "582.jpg", {}));
  ASSERT_TRUE(QFile::resize(path, qint64(80) << 20));
  const qint64 sizeBefore = hardening::statusKilobytes("VmSize:"), peakBefore = hardening::statusKilobytes("VmPeak:");
  expectNothingWritten([&] { return extractPackFile(path, target); }, PackResult::Invalid, "80 MiB");
  EXPECT_LE(hardening::statusKilobytes("VmPeak:"), std::max(peakBefore, sizeBefore + 40 * 1024));
}

TEST_F(PackHardening, WhatIsAlreadyInTheTargetFolderNeitherBlocksNorMisleads) {
  const QString path = pack(zumirel::content::makePack({{QStringLiteral("p"), QByteArray("x")}}));
  // A pipe of the entry's name: writing must not wait for a reader.
  ASSERT_EQ(::mkfifo(QFile::encodeName(target + "p").constData(), 0600), 0);
  expectNothingWritten([&] { return extractPackFile(path, target); }, PackResult::Failed, "a pipe in the target");
  QFile::remove(target + "p");
  // A folder of the entry's name.
  dir.makeFolder("tmp/p");
  expectNothingWritten([&] { return extractPackFile(path, target); }, PackResult::Failed, "a folder in the target");
}

}  // namespace
