// Starting a program file as a process of its own, and the single-copy lock.
#include "delivery_support.h"
#include "mount_support.h"
#include "platform/paths.h"
#include "platform/process_start.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

using delivery::Recorder;
using testing_support::ScratchFolder;

namespace {

// Builds the expected message by the same strerror lookup in the local encoding, so the comparison
// follows the machine's language instead of a fixed English text.
QString Report(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

}  // namespace

TEST(StartProgram, StartsTheFileItselfWithItsPathAsTheOnlyArgumentAndDoesNotWait) {
  ScratchFolder dir;
  Recorder recorder(dir);
  // Set before the start: a program that was not held could end before the check below that it
  // still runs.
  recorder.hold();
  // A name that a shell would split and run parts of.
  const QString program = dir.path() + "a b;touch " + dir.path() + "ran2 #'q'";
  // The second dir.path() brings its own slashes into the name, so the program lies several
  // folders down, the first of them called "a b;touch ".
  delivery::placeProgram(delivery::standIn(), program);

  // Starts out filled, so the isEmpty check proves that a successful start clears it.
  QString error = "unchanged";
  ASSERT_TRUE(zumirel::platform::startProgramDetached(program, &error));
  EXPECT_TRUE(error.isEmpty());
  const auto records = recorder.waitFor(1);
  ASSERT_EQ(records.size(), 1u);
  // Still running, held: the start did not wait for it.
  EXPECT_EQ(::kill(pid_t(records[0].pid), 0), 0);
  delivery::expectStartedDirectly(records[0], program, {});
  // A shell would end the first command at ";", run touch on this path and take the rest after "#"
  // as a comment, leaving ran2 behind.
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "ran2"));
  recorder.release();
  // Signal 0 sends nothing and only asks whether the process exists. An ended process still
  // answers until it is reaped, so each round reaps first.
  delivery::waitUntil([&] {
    delivery::reapOrphans();
    return ::kill(pid_t(records[0].pid), 0) != 0;
  });
}

TEST(StartProgram, ReportsWhyAFileCannotBeStartedAndNeverHandsItToAShell) {
  // `make` prepares the file in a fresh folder and returns the path to start; `err` is the errno
  // whose text must come back.
  struct Case {
    const char* name;
    std::function<QString(const ScratchFolder&)> make;
    int err;
  };
  const std::vector<Case> cases = {
      {"missing", [](const ScratchFolder& d) { return d.path() + "none"; }, ENOENT},
      {"below a missing folder", [](const ScratchFolder& d) { return d.path() + "no/prog"; }, ENOENT},
      {"a folder", [](const ScratchFolder& d) { return d.makeFolder("folder"); }, EACCES},
      {"no execute right",
       [](const ScratchFolder& d) {
         // The contents begin like a real program, so only the missing execute bits can cause the
         // refusal. The literal is in two parts because E is a hex digit and would be read into
         // the \x7f escape.
         const QString p = d.write("plain",
                                   "\x7f"
                                   "ELF");
         ::chmod(QFile::encodeName(p).constData(), 0644);
         return p;
       },
       EACCES},
      // Shell commands without a "#!" line: a shell-style start would run them.
      {"not a program",
       [](const ScratchFolder& d) {
         const QString p = d.write("script", ("touch " + d.path() + "ran\n").toUtf8());
         ::chmod(QFile::encodeName(p).constData(), 0755);
         return p;
       },
       ENOEXEC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    const QString program = c.make(dir);
    QString error;
    EXPECT_FALSE(zumirel::platform::startProgramDetached(program, &error));
    EXPECT_EQ(error, Report(c.err));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "ran"));
  }
}

TEST(SingleInstanceLock, OneHolderAtATimeAndItsProcessIsNamed) {
  ScratchFolder dir;
  // Made private with 0700, because a folder open to others is passed over and the path expected
  // below would then differ.
  const QString runtime = dir.makeFolder("run");
  ::chmod(QFile::encodeName(runtime).constData(), 0700);
  delivery::ScopedEnv env("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  using State = zumirel::platform::SingleInstanceLock::State;
  {
    // The inner block ends the life of these locks, which lets the checks after it see copy.lock
    // free again.
    zumirel::platform::SingleInstanceLock first("copy.lock");
    EXPECT_EQ(first.state(), State::Taken);
    EXPECT_EQ(first.path(), runtime + "/copy.lock");
    EXPECT_EQ(zumirel::platform::SingleInstanceLock::holder("copy.lock"), qint64(::getpid()));
    // Same process, same name, yet refused: the lock belongs to the object, so a second one in
    // this process does not share it.
    zumirel::platform::SingleInstanceLock second("copy.lock");
    EXPECT_EQ(second.state(), State::HeldByAnother);
    zumirel::platform::SingleInstanceLock other("other.lock");
    EXPECT_EQ(other.state(), State::Taken);
  }
  // 0 stands for no holder.
  EXPECT_EQ(zumirel::platform::SingleInstanceLock::holder("copy.lock"), 0);
  zumirel::platform::SingleInstanceLock again("copy.lock");
  EXPECT_EQ(again.state(), State::Taken);
  // Never through a link put in its place.
  zumirel::platform::SingleInstanceLock bad("../copy.lock");
  // The name climbs out of the runtime folder, which gives Unavailable, a different answer from
  // HeldByAnother.
  EXPECT_EQ(bad.state(), State::Unavailable);
  // The link's target does not exist, so opening it for creation would make "elsewhere"; the last
  // check shows that this did not happen.
  QFile::link(dir.path() + "elsewhere", runtime + "/linked.lock");
  zumirel::platform::SingleInstanceLock linked("linked.lock");
  EXPECT_EQ(linked.state(), State::Unavailable);
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "elsewhere"));
}

TEST(SingleInstanceLock, LiesInTheUsersRuntimeFolderOnlyWhenThatIsPrivate) {
  struct Case {
    const char* name;
    // Returns the value for XDG_RUNTIME_DIR; `used` tells whether that folder must be accepted.
    std::function<QByteArray(const ScratchFolder&)> runtime;
    bool used;
  };
  const std::vector<Case> cases = {
      {"private folder",
       [](const ScratchFolder& d) {
         const QString f = d.makeFolder("run");
         ::chmod(QFile::encodeName(f).constData(), 0700);
         return QFile::encodeName(f);
       },
       true},
      {"open to others",
       [](const ScratchFolder& d) {
         const QString f = d.makeFolder("run");
         ::chmod(QFile::encodeName(f).constData(), 0777);
         return QFile::encodeName(f);
       },
       false},
      {"a link to a private folder",
       [](const ScratchFolder& d) {
         // The target itself has mode 0700, so the link is the only reason for refusal.
         const QString f = d.makeFolder("real");
         ::chmod(QFile::encodeName(f).constData(), 0700);
         QFile::link(f, d.path() + "run");
         return QFile::encodeName(d.path() + "run");
       },
       false},
      {"not set", [](const ScratchFolder&) { return QByteArray(); }, false},
      {"relative", [](const ScratchFolder&) { return QByteArray("run"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    const QByteArray runtime = c.runtime(dir);
    delivery::ScopedEnv env("XDG_RUNTIME_DIR", runtime);
    // An empty value stands for the "not set" case, so the variable is removed rather than left
    // empty.
    if (runtime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
    // Both outcomes end in a slash, as the lock's name is appended directly: an accepted "run"
    // gives "run/x.lock" inside the scratch folder.
    const QString expected = c.used ? QFile::decodeName(runtime) + '/' : zumirel::platform::privateTempFolder();
    EXPECT_EQ(zumirel::platform::userRuntimeFolder(), expected);
    EXPECT_EQ(zumirel::platform::SingleInstanceLock("x.lock").path(), expected + "x.lock");
  }
}

// learn started with a runtime folder that is missing and a temporary folder it cannot
// write into: the runtime folder is never made (Qt would make it as it starts) nor taken,
// and the private folder goes to the cache folder, the next place looked in.
TEST(LearnsTemporaryFolder, AMissingRuntimeFolderIsNeverMadeNorTaken) {
  ScratchFolder dir;
  const QString readOnly = dir.makeFolder("tmp");
  // Declared after `dir`, so it is destroyed first and the mount is gone before the scratch folder
  // is. It stays null when the test does not run as root.
  std::unique_ptr<testing_support::TestMount> mount;
  // Root may write in spite of mode 0500, so it needs a read-only mount; where none can be made
  // the test is skipped.
  if (::getuid() == 0) {
    QString why;
    mount = testing_support::TestMount::readOnly(readOnly, &why);
    if (!mount) GTEST_SKIP() << qPrintable(why);
  } else {
    ::chmod(QFile::encodeName(readOnly).constData(), 0500);
  }
  // Only named, not created; the check after the run expects it still to be missing.
  const QString runtime = dir.path() + "run";
  const QString cache = dir.makeFolder("cache");
  const QString menu = dir.path() + "menu.png";

  QProcess learn;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TMPDIR", readOnly);
  env.insert("XDG_RUNTIME_DIR", runtime);
  env.insert("XDG_CACHE_HOME", cache);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ZUMIREL_REPORT_MAIN_MENU", menu);  // ends once the main menu is drawn
  learn.setProcessEnvironment(env);
  learn.start(delivery::cdImage() + "/learn", {});
  ASSERT_TRUE(learn.waitForFinished(60000));
  EXPECT_EQ(learn.exitCode(), 0) << learn.readAllStandardError().toStdString();
  EXPECT_TRUE(QFileInfo::exists(menu));
  EXPECT_FALSE(QFileInfo::exists(runtime));
  // The folder's name carries the user id: user 1000 gets cache/zumirel-1000.
  EXPECT_TRUE(QFileInfo(cache + QString("/zumirel-%1").arg(::getuid())).isDir());
  // Hidden entries are listed too, so a dot file left in the temporary folder would also fail the
  // test.
  EXPECT_EQ(QDir(readOnly).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}
