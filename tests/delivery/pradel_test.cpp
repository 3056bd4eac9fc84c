// pradel: the install folder, the marker probe and the choice of the program to start,
// run as the CD image's own program.
#include "pradel/pradel.h"

#include "delivery_support.h"
#include "pradel/install_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

using delivery::Recorder;
using testing_support::ScratchFolder;

TEST(installFolder, LiesInOptOnTheSystemRoot) {
  // The folder comes out the same whether or not the root ends in a separator: "/mnt/d" and
  // "/mnt/d/" both give "/mnt/d/opt/korvalin/".
  const std::vector<std::pair<QString, QString>> cases = {
      {"/", "/opt/korvalin/"},
      {"/mnt/d", "/mnt/d/opt/korvalin/"},
      {"/mnt/d/", "/mnt/d/opt/korvalin/"},
  };
  for (const auto& [root, folder] : cases) EXPECT_EQ(zumirel::installFolderOn(root), folder) << root;

  // A root is expected back with its final separator, "/mnt/f" as "/mnt/f/", because
  // "opt/korvalin/" is joined straight onto it below. A relative value counts as no root and falls
  // back to "/".
  std::vector<std::pair<QByteArray, QString>> roots = {{"", "/"}, {"/mnt/f", "/mnt/f/"}, {"relative", "/"}};
  for (const auto& [value, root] : roots) {
    delivery::ScopedEnv env("ZUMIREL_SYSTEM_ROOT", value);
    // The empty row stands for a variable that is not set at all, not for one set to nothing, so
    // it is removed again after the guard has put it there.
    if (value.isEmpty()) qunsetenv("ZUMIREL_SYSTEM_ROOT");
    EXPECT_EQ(zumirel::systemRoot(), root) << value.constData();
    EXPECT_EQ(zumirel::installFolder(), root + "opt/korvalin/");
  }
}

TEST(fileCanBeOpened, OnlyAPlainFileThatOpensForReading) {
  struct Case {
    const char* name;
    std::function<QString(const ScratchFolder&)> make;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"plain file", [](const ScratchFolder& d) { return d.write("user.mdb", "Standard Jet DB"); }, true},
      {"empty file", [](const ScratchFolder& d) { return d.write("user.mdb", ""); }, true},
      {"link to a plain file",
       [](const ScratchFolder& d) {
         QFile::link(d.write("real.mdb", "x"), d.path() + "user.mdb");
         return d.path() + "user.mdb";
       },
       true},
      {"missing", [](const ScratchFolder& d) { return d.path() + "user.mdb"; }, false},
      {"missing folder", [](const ScratchFolder& d) { return d.path() + "korvalin/user.mdb"; }, false},
      {"folder", [](const ScratchFolder& d) { return d.makeFolder("user.mdb"); }, false},
      {"pipe",
       [](const ScratchFolder& d) {
         ::mkfifo(QFile::encodeName(d.path() + "user.mdb").constData(), 0644);
         // Nothing writes to this pipe, so a probe that opened it for reading in blocking mode
         // would hang here instead of answering false.
         return d.path() + "user.mdb";
       },
       false},
      {"dangling link",
       [](const ScratchFolder& d) {
         // The link itself exists and only its target does not, so finding the name in the folder
         // is not enough.
         QFile::link(d.path() + "gone", d.path() + "user.mdb");
         return d.path() + "user.mdb";
       },
       false},
      {"cannot be read",
       [](const ScratchFolder& d) {
         delivery::makeUnreadable(d.path() + "user.mdb");
         return d.path() + "user.mdb";
       },
       false},
      {"below a plain file",
       [](const ScratchFolder& d) {
         // Here the parent exists but is a file, so the system fails with ENOTDIR, unlike the
         // missing folder above, which gives ENOENT.
         d.write("korvalin", "x");
         return d.path() + "korvalin/user.mdb";
       },
       false},
      {"empty path", [](const ScratchFolder&) { return QString(); }, false},
  };
  for (const Case& c : cases) {
    // Each case needs a folder of its own, since the same name is a file in one, a folder in
    // another and a pipe in a third.
    ScratchFolder dir;
    EXPECT_EQ(zumirel::fileCanBeOpened(c.make(dir)), c.opens) << c.name;
  }
}

TEST(Pradel, OwnFolderRule) {
  const std::vector<std::tuple<QString, bool, QString>> cases = {
      {"/", true, "/learn"},
      {"/", false, "/setup"},
      {"/media/cdrom", true, "/media/cdrom/learn"},
      {"/media/cdrom/", false, "/media/cdrom/setup"},
  };
  for (const auto& [folder, installed, program] : cases)
    EXPECT_EQ(zumirel::programToStart(folder, installed), program) << folder << ' ' << installed;
}

namespace {

// A scratch CD with the CD image's pradel and stand-ins for learn and setup, and a
// scratch system root.
struct PradelRun {
  explicit PradelRun(bool withLearn = true) : recorder(dir) {
    cd = dir.makeFolder("cd") + '/';
    root = dir.makeFolder("root") + '/';
    otherRoot = dir.makeFolder("other") + '/';
    delivery::placeProgram(delivery::cdImage() + "/pradel", cd + "pradel");
    // Without learn, a run that chooses it has nothing to start, while setup still lies beside it.
    if (withLearn) delivery::placeProgram(delivery::standIn(), cd + "learn");
    delivery::placeProgram(delivery::standIn(), cd + "setup");
  }
  QString marker(const QString& onRoot) const { return zumirel::installFolderOn(onRoot) + "user.mdb"; }
  // Runs pradel to its end; returns its exit code.
  int run() {
    QProcess p;
    QProcessEnvironment env = recorder.environment();
    env.insert("ZUMIREL_SYSTEM_ROOT", root);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(cd + "pradel", {});
    // A timeout and a crash both give -1, which no normal exit code equals, so neither can pass
    // for the 0 or 1 the tests expect.
    if (!p.waitForFinished(20000)) return -1;
    errors = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  // Must stay declared before recorder, which is built from it: members are made in this order and
  // destroyed in the reverse one.
  ScratchFolder dir;
  Recorder recorder;
  QString cd, root, otherRoot, errors;
};

void write(const QString& path, const QByteArray& bytes) {
  // The scratch root starts empty, so the install folder above the marker has to be made first.
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

TEST(Pradel, StartsLearnWhenTheMarkerOpensElseSetup) {
  struct Case {
    const char* name;
    std::function<void(PradelRun&)> prepare;
    const char* started;
  };
  const std::vector<Case> cases = {
      {"marker present", [](PradelRun& r) { write(r.marker(r.root), "Standard Jet DB"); }, "learn"},
      {"no marker", [](PradelRun&) {}, "setup"},
      {"marker that cannot be read", [](PradelRun& r) { delivery::makeUnreadable(r.marker(r.root)); }, "setup"},
      {"folder named user.mdb", [](PradelRun& r) { QDir().mkpath(r.marker(r.root)); }, "setup"},
      {"marker on another drive than the system's",
       [](PradelRun& r) { write(r.marker(r.otherRoot), "Standard Jet DB"); }, "setup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PradelRun r;
    c.prepare(r);
    r.recorder.hold();
    ASSERT_EQ(r.run(), 0) << r.errors;  // ended while the started program still runs
    const auto records = r.recorder.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    delivery::expectStartedDirectly(records[0], r.cd + c.started, {r.cd + "pradel"});
    r.recorder.release();
    // An ended process keeps its pid until it is reaped, and kill with signal 0 still succeeds on
    // it; hence the reaping inside the loop.
    delivery::waitUntil([&] {
      delivery::reapOrphans();
      return ::kill(pid_t(records[0].pid), 0) != 0;
    });
    // Counted again after the started program has ended, so that a second program started late
    // would show up too.
    EXPECT_EQ(r.recorder.read().size(), 1u);
  }
}

TEST(Pradel, AProgramThatCannotStartIsReportedAndTheOtherIsNotTried) {
  PradelRun r(/*withLearn=*/false);
  // The marker opens, so learn is the choice; setup is in place but must not be used instead.
  write(r.marker(r.root), "Standard Jet DB");
  EXPECT_EQ(r.run(), 1);
  EXPECT_TRUE(r.errors.contains(r.cd + "learn")) << r.errors;
  EXPECT_TRUE(r.errors.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << r.errors;
  // setup would have recorded itself by now.
  EXPECT_FALSE(delivery::waitUntil([&] { return !r.recorder.read().empty(); }, 500));
}
