/*
 * Checks path lookup on scratch folders and the choice of the private temporary folder under
 * changed environment variables. The first tests look up names regardless of letter case and
 * refuse strings that are not one plain file name. The others use two fixtures that point TMPDIR,
 * and in one of them the XDG folders too, into a scratch folder, then call privateTempFolder and
 * inspect what it made. The variables have to be set before that call, since its answer is
 * expected to follow them from case to case.
 */
#include "platform/paths.h"

#include "mount_support.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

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
  // write() returns the path as spelt on disk, so the comparisons show that the lookup returns the
  // real spelling and not the one asked for.
  const QString real = dir.write("data/sNd/Chars/1.WAV", "x");
  EXPECT_EQ(zumirel::platform::resolvePath(dir.path() + "data/snd/chars/1.wav"), real);
  EXPECT_EQ(zumirel::platform::resolvePath(dir.path() + "DATA/SND/CHARS/1.wav"), real);
  EXPECT_EQ(zumirel::platform::resolvePath(dir.path() + "data/snd/chars/2.wav"), QString());
  // A folder missing halfway along the path gives the same empty result as a missing file.
  EXPECT_EQ(zumirel::platform::resolvePath(dir.path() + "data/sound/chars/1.wav"), QString());
}

TEST(resolvePath, ExactSpellingWinsOverAnotherCase) {
  ScratchFolder dir;
  // On a case-sensitive file system both folders exist side by side. Either would match when case
  // is ignored, so the exact spelling has to decide.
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
  // The backslash is refused although Linux allows it within a file name. "." and ".." are single
  // names, but they stand for folders.
  for (const char* bad : {"", ".", "..", "../x", "/tmp/x", "a\\b", "a/b"})
    EXPECT_FALSE(zumirel::platform::isPlainFileName(bad)) << bad;
  EXPECT_FALSE(zumirel::platform::isPlainFileName(QString("a") + QChar(1)));
  // The string keeps three characters with a null in the middle. A C function given this name
  // would stop after "a" and see another file.
  EXPECT_FALSE(zumirel::platform::isPlainFileName(QString("a") + QChar(0) + "b"));
}

class PrivateTemp : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(scratch_.path()));
  }
  void TearDown() override { qputenv("TMPDIR", saved_); }
  // For user 1000 this is zumirel-1000 in the scratch folder. It has no trailing separator, so
  // tests that compare it with the function's result add one.
  QString namedFolder() const { return scratch_.path() + QString("zumirel-%1").arg(::getuid()); }
  ScratchFolder scratch_;
  QByteArray saved_;
};

TEST_F(PrivateTemp, IsOwnerOnlyAndEndsInSeparator) {
  const QString folder = zumirel::platform::privateTempFolder();
  ASSERT_EQ(folder, namedFolder() + '/');
  struct stat st;
  // lstat fills in type, rights and owner. The mask 0777 leaves the permission bits only, which
  // must be exactly 0700.
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
}

TEST_F(PrivateTemp, NarrowsTheRightsOfAnOwnFolder) {
  // The umask limits the rights mkpath gives, so a separate chmod makes sure that the folder
  // really starts open to everyone.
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
  // The trailing separator is cut off so that the question is about the entry itself and not about
  // what lies behind it.
  EXPECT_FALSE(QFileInfo(folder.chopped(1)).isSymLink());
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(PrivateTemp, RefusesAFileInItsPlace) {
  scratch_.write(QString("zumirel-%1").arg(::getuid()), "not a folder");
  const QString folder = zumirel::platform::privateTempFolder();
  ASSERT_FALSE(folder.isEmpty());
  // The plain file still holds the usual name, so a result that is a folder must have another one.
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

// The private folder when the system's temporary folder cannot be had: the user's runtime
// folder, then the cache folder; never a folder that is missing, never the root or the
// current folder.
class TempFallback : public ::testing::Test {
 protected:
  static constexpr const char* kVariables[] = {"TMPDIR", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"};
  void SetUp() override {
    // Whether a variable was set is kept beside its value, because unset and empty are different
    // states. TearDown uses it to choose between qputenv and qunsetenv.
    for (const char* v : kVariables) saved_.push_back({v, qEnvironmentVariableIsSet(v), qgetenv(v)});
    // The machine may already have such an entry at its root. Only one that appears during the
    // test counts as a failure.
    rootEntryBefore_ = QFileInfo::exists(rootEntry());
  }
  void TearDown() override {
    for (const auto& [name, set, value] : saved_) set ? qputenv(name, value) : qunsetenv(name);
    // However TMPDIR pointed nowhere, nothing was made at the root.
    if (!rootEntryBefore_) {
      EXPECT_FALSE(QFileInfo::exists(rootEntry())) << qPrintable(rootEntry());
    }
  }
  // Sets all three together, so the real folders of the user running the tests do not influence
  // the choice.
  void use(const QString& tmp, const QString& runtime, const QString& cache) {
    qputenv("TMPDIR", QFile::encodeName(tmp));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
  }
  static QString privateName() { return QString("zumirel-%1").arg(::getuid()); }
  // This is the path that joining an empty base, a separator and the private name would give.
  static QString rootEntry() { return "/" + privateName(); }
  // A folder of the scratch folder whose file system takes no writes; empty (with the
  // reason in `why`) when this machine cannot make one.
  QString readOnlyFolder(const QString& name, QString* why) {
    const QString folder = scratch_.makeFolder(name);
    // Mode 0500 stops an ordinary user from writing, but root is not bound by it. For root a
    // read-only mount is needed, which a machine may refuse.
    if (::getuid() != 0) {
      ::chmod(QFile::encodeName(folder).constData(), 0500);
      return folder;
    }
    readOnly_ = testing_support::TestMount::readOnly(folder, why);
    return readOnly_ ? folder : QString();
  }
  // A runtime folder as the system makes it: the user's own, mode 0700.
  QString runtimeFolder(const QString& name) {
    const QString folder = scratch_.makeFolder(name);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder;
  }
  // ASSERT_EQ needs a function that returns void. Its failure leaves this helper only, and the
  // calling test goes on.
  static void expectPrivate(const QString& folder) {
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0) << qPrintable(folder);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
  }

  ScratchFolder scratch_;
  // Declared after scratch_, so it is destroyed first: the mount object goes before the folder it
  // was made on.
  std::unique_ptr<testing_support::TestMount> readOnly_;
  std::vector<std::tuple<const char*, bool, QByteArray>> saved_;
  bool rootEntryBefore_ = false;
};

TEST_F(TempFallback, TakesTheFirstUsableOfTheTemporaryRuntimeAndCacheFolders) {
  const QString missing = scratch_.path() + "missing";
  const QString runtime = runtimeFolder("run");
  const QString cache = scratch_.makeFolder("cache");
  const QString aFile = scratch_.write("a-file", "not a folder");
  const QString tmp = scratch_.makeFolder("tmp");
  struct Case {
    const char* what;
    QString tmp, runtime, cache;
    QString expectedBase;  // empty: none at all
  } cases[] = {
      {"the temporary folder when it is there", tmp, runtime, cache, tmp},
      {"a missing temporary folder: the runtime folder", missing, runtime, cache, runtime},
      {"a temporary folder that is a file: the runtime folder", aFile, runtime, cache, runtime},
      {"a temporary folder named relatively: the runtime folder", "tmp", runtime, cache, runtime},
      {"nor a runtime folder: the cache folder", missing, missing + "/run", cache, cache},
      {"none at all", missing, aFile, missing + "/cache", {}},
      {"the root's own name for none", "/nonexistent-" + privateName(), "run", "cache", {}},
  };
  const QString current = QDir::currentPath();
  // A relative name would be taken from here: the test makes sure it is not.
  ASSERT_TRUE(QDir::setCurrent(scratch_.path()));
  // A success lists the folders tried up to the one chosen; a failure lists all three. With a
  // missing TMPDIR and a good runtime folder, the list starts with `missing` and ends with
  // `runtime`.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use(c.tmp, c.runtime, c.cache);
    QStringList tried;
    const QString folder = zumirel::platform::privateTempFolder(&tried);
    if (c.expectedBase.isEmpty()) {
      EXPECT_EQ(folder, QString());
      EXPECT_EQ(tried, (QStringList{c.tmp, c.runtime, c.cache}));
    } else {
      EXPECT_EQ(folder, c.expectedBase + "/" + privateName() + "/");
      expectPrivate(folder);
      EXPECT_EQ(tried.first(), c.tmp);
      EXPECT_EQ(tried.last(), c.expectedBase);
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    // The private folder may appear under tmp only when tmp is the expected base. This catches the
    // relative name "tmp" being resolved against the current folder, which is the scratch folder
    // here.
    EXPECT_FALSE(QFileInfo::exists(scratch_.path() + "tmp/" + privateName()) && c.expectedBase != tmp);
    // Clears what the case made, so the next one cannot find a folder left from before.
    for (const QString& base : {runtime, cache, tmp}) QDir(base + "/" + privateName()).removeRecursively();
  }
  EXPECT_TRUE(QDir::setCurrent(current));
}

// The runtime folder holds the private folder only when it is the user's: a real folder,
// owned by the user, mode 0700. Any other is passed by (and listed as looked in).
TEST_F(TempFallback, TakesOnlyARuntimeFolderThatIsTheUsers) {
  const QString missing = scratch_.path() + "missing";
  const QString cache = scratch_.makeFolder("cache");
  struct Case {
    const char* what;
    // Called inside the loop, so a folder is made only when its case runs. An empty result means
    // it could not be set up, and the ASSERT there stops the test.
    std::function<QString()> make;  // the runtime folder
    bool taken;
  };
  const Case cases[] = {
      {"the user's own", [&] { return runtimeFolder("own"); }, true},
      {"open to others",
       [&] {
         // With 0755 others can read and enter but not write, and the folder is still passed by:
         // the rights have to be 0700.
         const QString f = scratch_.makeFolder("open");
         ::chmod(QFile::encodeName(f).constData(), 0755);
         return f;
       },
       false},
      {"a link to the user's own",
       [&] {
         // The target alone would qualify, so only its being reached through a link can rule it
         // out.
         const QString target = runtimeFolder("target");
         QFile::link(target, scratch_.path() + "link");
         return scratch_.path() + "link";
       },
       false},
      {"someone else's",
       [&] {
         const QString f = runtimeFolder("theirs");
         // Root can give the folder to user 1. An ordinary user cannot change an owner, so the
         // root folder serves as the one that belongs to someone else.
         if (::getuid() == 0 && ::chown(QFile::encodeName(f).constData(), 1, 1) != 0) return QString();
         if (::getuid() != 0) return QString("/");  // root's own: never the user's
         return f;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString runtime = c.make();
    ASSERT_FALSE(runtime.isEmpty());
    use(missing, runtime, cache);
    QStringList tried;
    const QString folder = zumirel::platform::privateTempFolder(&tried);
    EXPECT_EQ(folder, (c.taken ? runtime : cache) + "/" + privateName() + "/");
    // A folder passed by still appears in the list: a taken one gives missing, runtime, and a
    // refused one gives missing, runtime, cache.
    EXPECT_EQ(tried, (c.taken ? QStringList{missing, runtime} : QStringList{missing, runtime, cache}));
    if (!c.taken) {
      EXPECT_FALSE(QFileInfo::exists(runtime + "/" + privateName())) << qPrintable(runtime);
    }
    QDir(cache + "/" + privateName()).removeRecursively();
  }
}

// A runtime folder that is missing when the program starts is taken out of the
// environment before the toolkit starts (which would make it), never made, never taken
// (also once something has made it), and still named among the folders looked in.
TEST_F(TempFallback, AMissingRuntimeFolderIsForgottenAndNeverTaken) {
  const QString missing = scratch_.path() + "missing";
  const QString runtime = scratch_.path() + "run";
  const QString cache = scratch_.makeFolder("cache");
  use(missing, runtime, cache);
  // Has to run while the runtime folder is still missing, because it judges the variables by what
  // exists at that moment.
  zumirel::platform::forgetTempPathThatNamesNoFolder();
  EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"));
  // The folder now has the right owner and mode, so only its earlier absence can explain why it is
  // not taken.
  ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);  // as Qt makes it
  qputenv("TMPDIR", QFile::encodeName(missing));                        // forgotten too: no temporary folder either
  QStringList tried;
  EXPECT_EQ(zumirel::platform::privateTempFolder(&tried), cache + "/" + privateName() + "/");
  // The runtime variable is no longer set, so its path can be listed here only if the earlier call
  // remembered it.
  EXPECT_EQ(tried, (QStringList{missing, runtime, cache}));
  // Hidden entries are asked for too, as entryList would otherwise leave them out and a dot file
  // could go unnoticed.
  EXPECT_EQ(QDir(runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(TempFallback, AReadOnlyTemporaryFolderGivesWayToTheRuntimeFolder) {
  QString why;
  const QString readOnly = readOnlyFolder("ro", &why);
  if (readOnly.isEmpty()) GTEST_SKIP() << qPrintable(why);
  const QString runtime = runtimeFolder("run");
  const QString missing = scratch_.path() + "missing";
  use(readOnly, runtime, missing);
  EXPECT_EQ(zumirel::platform::privateTempFolder(), runtime + "/" + privateName() + "/");
  EXPECT_EQ(QDir(readOnly).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

  // Read-only everywhere: nothing at all.
  QStringList tried;
  // The same folder given three times is listed three times; repeats are not merged.
  use(readOnly, readOnly, readOnly);
  EXPECT_EQ(zumirel::platform::privateTempFolder(&tried), QString());
  EXPECT_EQ(tried, (QStringList{readOnly, readOnly, readOnly}));
}

TEST_F(TempFallback, AFolderLeftFromBeforeOnAFileSystemNowReadOnlyIsRefused) {
  QString why;
  const QString tmp = scratch_.makeFolder("tmp");
  // Made before the mount, since nothing can be created afterwards. Its owner and mode are right,
  // so only the lack of write access is left as a reason to refuse it.
  ASSERT_EQ(::mkdir(QFile::encodeName(tmp + "/" + privateName()).constData(), 0700), 0);
  if (::getuid() != 0) GTEST_SKIP() << "only a mount can make a folder read-only for its owner";
  readOnly_ = testing_support::TestMount::readOnly(tmp, &why);
  if (!readOnly_) GTEST_SKIP() << qPrintable(why);
  // Lies beside tmp in the scratch folder and not inside it, so it stays writable after the mount.
  const QString runtime = runtimeFolder("run");
  use(tmp, runtime, scratch_.path() + "missing");
  EXPECT_EQ(zumirel::platform::privateTempFolder(), runtime + "/" + privateName() + "/");
}

TEST_F(PrivateTemp, ATemporaryPathThatNamesNoFolderIsForgottenBeforeTheToolkitStarts) {
  const QString file = scratch_.write("a-file", "x");
  const struct {
    QString tmpdir;
    bool kept;
  } cases[] = {{scratch_.path(), true},
               {scratch_.path() + "missing", false},
               {"relative/tmp", false},
               {file, false},
               {"", false}};
  for (const auto& c : cases) {
    qputenv("TMPDIR", QFile::encodeName(c.tmpdir));
    zumirel::platform::forgetTempPathThatNamesNoFolder();
    // A variable set to an empty value still counts as set, so the last case passes only if it is
    // really removed.
    EXPECT_EQ(qEnvironmentVariableIsSet("TMPDIR"), c.kept) << c.tmpdir;
    if (c.kept) {
      EXPECT_EQ(qEnvironmentVariable("TMPDIR"), c.tmpdir);
    }
  }
}
