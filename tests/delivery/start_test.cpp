// Starting a program file as a process of its own, and the single-copy lock.
#include "delivery_support.h"
#include "platform/paths.h"
#include "platform/process_start.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

using delivery::Recorder;
using testing_support::ScratchFolder;

namespace {

QString Report(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

}  // namespace

TEST(StartProgram, StartsTheFileItselfWithItsPathAsTheOnlyArgumentAndDoesNotWait) {
  ScratchFolder dir;
  Recorder recorder(dir);
  recorder.hold();
  // A name that a shell would split and run parts of.
  const QString program = dir.path() + "a b;touch " + dir.path() + "ran2 #'q'";
  delivery::placeProgram(delivery::standIn(), program);

  QString error = "unchanged";
  ASSERT_TRUE(zumirel::platform::startProgramDetached(program, &error));
  EXPECT_TRUE(error.isEmpty());
  const auto records = recorder.waitFor(1);
  ASSERT_EQ(records.size(), 1u);
  // Still running, held: the start did not wait for it.
  EXPECT_EQ(::kill(pid_t(records[0].pid), 0), 0);
  delivery::expectStartedDirectly(records[0], program, {});
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "ran2"));
  recorder.release();
  delivery::waitUntil([&] {
    delivery::reapOrphans();
    return ::kill(pid_t(records[0].pid), 0) != 0;
  });
}

TEST(StartProgram, ReportsWhyAFileCannotBeStartedAndNeverHandsItToAShell) {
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
  const QString runtime = dir.makeFolder("run");
  ::chmod(QFile::encodeName(runtime).constData(), 0700);
  delivery::ScopedEnv env("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  using State = zumirel::platform::SingleInstanceLock::State;
  {
    zumirel::platform::SingleInstanceLock first("copy.lock");
    EXPECT_EQ(first.state(), State::Taken);
    EXPECT_EQ(first.path(), runtime + "/copy.lock");
    EXPECT_EQ(zumirel::platform::SingleInstanceLock::holder("copy.lock"), qint64(::getpid()));
    zumirel::platform::SingleInstanceLock second("copy.lock");
    EXPECT_EQ(second.state(), State::HeldByAnother);
    zumirel::platform::SingleInstanceLock other("other.lock");
    EXPECT_EQ(other.state(), State::Taken);
  }
  EXPECT_EQ(zumirel::platform::SingleInstanceLock::holder("copy.lock"), 0);
  zumirel::platform::SingleInstanceLock again("copy.lock");
  EXPECT_EQ(again.state(), State::Taken);
  // Never through a link put in its place.
  zumirel::platform::SingleInstanceLock bad("../copy.lock");
  EXPECT_EQ(bad.state(), State::Unavailable);
  QFile::link(dir.path() + "elsewhere", runtime + "/linked.lock");
  zumirel::platform::SingleInstanceLock linked("linked.lock");
  EXPECT_EQ(linked.state(), State::Unavailable);
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "elsewhere"));
}

TEST(SingleInstanceLock, LiesInTheUsersRuntimeFolderOnlyWhenThatIsPrivate) {
  struct Case {
    const char* name;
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
    if (runtime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
    const QString expected = c.used ? QFile::decodeName(runtime) + '/' : zumirel::platform::privateTempFolder();
    EXPECT_EQ(zumirel::platform::userRuntimeFolder(), expected);
    EXPECT_EQ(zumirel::platform::SingleInstanceLock("x.lock").path(), expected + "x.lock");
  }
}
