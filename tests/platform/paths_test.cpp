#include "platform/paths.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using testing_support::ScratchFolder;

TEST(programFolder, GetsExactlyOneTrailingSeparator) {
  struct Case {
    const char* reported;
    const char* expected;
  } cases[] = {
      {"/", "/"},                          // a root stays as it is
      {"/media/cdrom", "/media/cdrom/"},   // one separator appended
      {"/media/cdrom/", "/media/cdrom/"},  // already ends in one
  };
  for (const Case& c : cases)
    EXPECT_EQ(zumirel::platform::withTrailingSeparator(c.reported), QString(c.expected)) << c.reported;
}

TEST(resolvePath, FindsContentWhateverTheLetterCase) {
  ScratchFolder dir;
  const QString real = dir.write("data/sNd/Chars/1.WAV", "x");
  EXPECT_EQ(zumirel::platform::resolvePath(dir.path() + "data/snd/chars/1.wav"), real);
  EXPECT_EQ(zumirel::platform::resolvePath(dir.path() + "DATA/SND/CHARS/1.wav"), real);
  EXPECT_EQ(zumirel::platform::resolvePath(dir.path() + "data/snd/chars/2.wav"), QString());
  EXPECT_EQ(zumirel::platform::resolvePath(dir.path() + "data/sound/chars/1.wav"), QString());
}

TEST(resolvePath, ExactSpellingWinsOverAnotherCase) {
  ScratchFolder dir;
  dir.write("games/zell/1.bmp", "lower");
  const QString upper = dir.write("games/ZELL/1.bmp", "upper");
  EXPECT_EQ(zumirel::platform::resolvePath(dir.path() + "games/ZELL/1.bmp"), upper);
}

TEST(plainFileExists, CountsFilesNotFolders) {
  ScratchFolder dir;
  dir.write("skin/1U.BMP", "x");
  dir.makeFolder("skin/2u.bmp");
  EXPECT_TRUE(zumirel::platform::plainFileExists(dir.path() + "skin/1u.bmp"));
  EXPECT_FALSE(zumirel::platform::plainFileExists(dir.path() + "skin/2u.bmp"));
  EXPECT_FALSE(zumirel::platform::plainFileExists(dir.path() + "skin/3u.bmp"));
}

TEST(isPlainFileName, RefusesAnythingThatIsNotOneName) {
  for (const char* good : {"582.jpg", "page.jpg", "a b.txt"})
    EXPECT_TRUE(zumirel::platform::isPlainFileName(good)) << good;
  for (const char* bad : {"", ".", "..", "../x", "/tmp/x", "a\\b", "a/b"})
    EXPECT_FALSE(zumirel::platform::isPlainFileName(bad)) << bad;
  EXPECT_FALSE(zumirel::platform::isPlainFileName(QString("a") + QChar(1)));
  EXPECT_FALSE(zumirel::platform::isPlainFileName(QString("a") + QChar(0) + "b"));
}

class PrivateTemp : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(scratch_.path()));
  }
  void TearDown() override { qputenv("TMPDIR", saved_); }
  QString namedFolder() const { return scratch_.path() + QString("zumirel-%1").arg(::getuid()); }
  ScratchFolder scratch_;
  QByteArray saved_;
};

TEST_F(PrivateTemp, IsOwnerOnlyAndEndsInSeparator) {
  const QString folder = zumirel::platform::privateTempFolder();
  ASSERT_EQ(folder, namedFolder() + '/');
  struct stat st;
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
}

TEST_F(PrivateTemp, NarrowsTheRightsOfAnOwnFolder) {
  QDir().mkpath(namedFolder());
  ::chmod(QFile::encodeName(namedFolder()).constData(), 0777);
  EXPECT_EQ(zumirel::platform::privateTempFolder(), namedFolder() + '/');
  EXPECT_EQ(QFileInfo(namedFolder()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());
}

TEST_F(PrivateTemp, RefusesALinkAndMakesAFreshFolder) {
  const QString elsewhere = scratch_.makeFolder("elsewhere");
  ASSERT_TRUE(QFile::link(elsewhere, namedFolder()));
  const QString folder = zumirel::platform::privateTempFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_NE(folder, namedFolder() + '/');
  EXPECT_FALSE(QFileInfo(folder.chopped(1)).isSymLink());
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(PrivateTemp, RefusesAFileInItsPlace) {
  scratch_.write(QString("zumirel-%1").arg(::getuid()), "not a folder");
  const QString folder = zumirel::platform::privateTempFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(QFileInfo(folder).isDir());
}
