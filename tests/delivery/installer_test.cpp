// The installation package, and the whole road on a fresh machine: pradel starts setup,
// setup starts the package, the package writes the marker and closes setup, and the next
// pradel starts learn.
#include "installer/installer.h"

#include "delivery_support.h"
#include "platform/jet/jet_reader.h"
#include "platform/msgbox.h"
#include "platform/process_start.h"
#include "pradel/install_folder.h"
#include "setup/setup_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextLayout>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

using delivery::Recorder;
using testing_support::ScratchFolder;
namespace installer = zumirel::installer;

namespace {

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool isEmptyJetDatabase(const QString& path) {
  // Asks the reader for the table "users" alone and wants it back without an error; the size
  // counts tables, not rows.
  const zumirel::platform::JetResult r = zumirel::platform::loadJetTables(path, QString(), {"users"});
  return r.error == zumirel::platform::JetError::None && r.tables.size() == 1;
}

}  // namespace

TEST(Installer, KnowsWhichPackagesAreMissing) {
  const QStringList wanted{"libmdb3", "libqt6widgets6", "fonts-hosny-amiri", "gstreamer1.0-libav"};
  const QString output =
      "libmdb3\tinstalled\n"
      "libqt6widgets6:amd64\tinstalled\n"
      "fonts-hosny-amiri\tconfig-files\n";  // removed; gstreamer1.0-libav unknown to dpkg
  // The result keeps the order of wanted. "libqt6widgets6:amd64" has to count as libqt6widgets6,
  // and being listed is not enough: config-files leaves fonts-hosny-amiri among the missing.
  EXPECT_EQ(installer::notInstalled(wanted, output), (QStringList{"fonts-hosny-amiri", "gstreamer1.0-libav"}));
  EXPECT_EQ(installer::notInstalled(wanted, ""), wanted);
  for (const char* p :
       {"libqt6widgets6", "libqt6printsupport6", "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good",
        "gstreamer1.0-plugins-bad", "gstreamer1.0-plugins-ugly", "gstreamer1.0-libav", "libmdb3", "fonts-hosny-amiri",
        "fonts-noto-core", "fonts-noto-color-emoji", "qt6-translations-l10n"})
    EXPECT_TRUE(installer::runtimePackages().contains(p)) << p;
}

TEST(Installer, AsksForTheAdministratorsRightsThroughPkexecOrSudo) {
  const QStringList cmd{"/cd/SETUP/setup.dat", "--as-administrator"};
  struct Case {
    installer::Elevation how;
    QStringList expected;
  };
  // A true first field leaves the command as it is. Otherwise a true last field chooses pkexec if
  // its path is known, and sudo is the fallback: the fourth case has no pkexec and still gets
  // sudo. With the last field false pkexec is not used, so the fifth case ends in an empty list,
  // the sign that there is no way to get the rights. The "--" closes sudo's own options before the
  // command.
  const std::vector<Case> cases = {
      {{true, "/usr/bin/pkexec", "/usr/bin/sudo", true}, cmd},
      {{false, "/usr/bin/pkexec", "/usr/bin/sudo", true}, QStringList{"/usr/bin/pkexec"} + cmd},
      {{false, "/usr/bin/pkexec", "/usr/bin/sudo", false}, QStringList{"/usr/bin/sudo", "--"} + cmd},
      {{false, "", "/usr/bin/sudo", true}, QStringList{"/usr/bin/sudo", "--"} + cmd},
      {{false, "/usr/bin/pkexec", "", false}, {}},
      {{false, "", "", true}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(installer::asAdministrator(cmd, c.how), c.expected) << c.expected.join(' ');
}

TEST(Installer, WritesAnEmptyJetDatabaseAsTheMarker) {
  struct Case {
    const char* name;
    std::function<void(const ScratchFolder&)> prepare;
    bool ok;
  };
  // The two blocked cases fail at different depths: with "opt" a file, the install folder cannot
  // be made; with user.mdb a folder, the install folder is there but the marker cannot be opened
  // as a file.
  const std::vector<Case> cases = {
      {"fresh system", [](const ScratchFolder&) {}, true},
      {"install folder already there", [](const ScratchFolder& d) { d.makeFolder("opt/korvalin"); }, true},
      {"a file where the programs folder belongs", [](const ScratchFolder& d) { d.write("opt", "x"); }, false},
      {"a folder named user.mdb", [](const ScratchFolder& d) { d.makeFolder("opt/korvalin/user.mdb"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder root;
    c.prepare(root);
    // The path ends in a slash, so file names are appended to it directly.
    const QString folder = zumirel::installFolderOn(root.path());
    const installer::Outcome outcome = installer::writeInstallMarker(folder);
    EXPECT_EQ(outcome.ok, c.ok) << outcome.text;
    // The marker must be openable exactly when success is reported, so a failure may not leave one
    // behind.
    EXPECT_EQ(zumirel::fileCanBeOpened(folder + "user.mdb"), c.ok);
    if (c.ok) {
      EXPECT_TRUE(isEmptyJetDatabase(folder + "user.mdb"));
    } else {
      EXPECT_TRUE(outcome.text.contains(folder)) << outcome.text;
    }
  }

  ScratchFolder root;
  // These bytes are no Jet database, and success is still expected: an existing file counts as the
  // marker whatever it holds.
  const QString marker = root.write("opt/korvalin/user.mdb", "the user's own");
  EXPECT_TRUE(installer::writeInstallMarker(zumirel::installFolderOn(root.path())).ok);
  EXPECT_EQ(contents(marker), QByteArray("the user's own"));  // kept as it is
}

namespace {

// Where the character at `index` of `line` is drawn, as the label draws it: the left
// edge of its glyph in a line laid out in the label's direction.
qreal drawnAt(const QLabel& label, const QString& line, int index) {
  QTextLayout layout(line, label.font());
  QTextOption option;
  // Slashes have no strong direction of their own, so the base direction can decide where they
  // land; it has to match the label's for the positions to mean anything.
  option.setTextDirection(label.layoutDirection());
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine drawn = layout.createLine();
  // Wide enough that a path does not wrap and its characters share one line. Right-to-left text
  // may start far from 0 in it, so only positions from the same text are compared.
  drawn.setLineWidth(100000);
  layout.endLayout();
  const QList<QGlyphRun> runs = drawn.glyphRuns(index, 1);
  if (runs.isEmpty() || runs.first().positions().isEmpty()) return -1;
  return runs.first().positions().first().x();
}

}  // namespace

// The reason is told in Arabic, the system's English words on a line of their own, and a
// path reads left to right inside the right-to-left box, its leading "/" before its first
// folder.
TEST(Installer, SaysWhyInArabicWithItsPathsLeftToRight) {
  ScratchFolder root;
  // With a file in the place of opt, making the folder below it fails with ENOTDIR, which settles
  // the system's words expected on the last line.
  root.write("opt", "a file where the programs folder belongs");
  const QString folder = zumirel::installFolderOn(root.path());
  const installer::Outcome outcome = installer::writeInstallMarker(folder);
  ASSERT_FALSE(outcome.ok);
  // What failed, the folder, why, the system's words.
  const QStringList lines = outcome.text.split('\n');
  ASSERT_EQ(lines.size(), 4) << outcome.text;
  // U+200F gives the line a right-to-left start; U+2066 and U+2069 enclose the path as a
  // left-to-right island, so its slashes keep their places.
  const QString rightToLeftMark(QChar(0x200F)), isolate(QChar(0x2066)), isolateEnd(QChar(0x2069));
  EXPECT_EQ(lines[1], rightToLeftMark + isolate + folder + isolateEnd);
  EXPECT_EQ(lines[3], rightToLeftMark + isolate + QString::fromLocal8Bit(std::strerror(ENOTDIR)) + isolateEnd);
  for (const QString& arabic : {lines[0], lines[2]})
    EXPECT_FALSE(arabic.contains(QRegularExpression("[A-Za-z]"))) << arabic;

  const std::unique_ptr<QMessageBox> box = zumirel::platform::makeMsgBox(
      {outcome.text, "تثبيت زميرل", zumirel::platform::MsgButtons::Ok, zumirel::platform::MsgIcon::Error});
  box->show();
  testing_support::pump();
  const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), outcome.text);
  ASSERT_EQ(label->layoutDirection(), Qt::RightToLeft);
  // The leading "/" left of the first folder's name, and the last "/" right of the last's.
  const int first = int(lines[1].indexOf(folder)), last = int(lines[1].lastIndexOf('/'));
  // Two marks precede the path, so first is 2, the leading "/", and first + 1 is the first letter
  // of the topmost folder. Without the isolate the slash would take the line's direction and land
  // right of the path.
  EXPECT_LT(drawnAt(*label, lines[1], first), drawnAt(*label, lines[1], first + 1)) << lines[1];
  // The path ends in "korvalin/", so this compares the closing slash with the "n" before it.
  EXPECT_GT(drawnAt(*label, lines[1], last), drawnAt(*label, lines[1], last - 1)) << lines[1];
}

TEST(Installer, AsAProgramReportsItsOutcome) {
  struct Case {
    const char* name;
    std::function<void(const ScratchFolder&)> prepare;
    int code;
  };
  const std::vector<Case> cases = {
      {"fresh system", [](const ScratchFolder&) {}, 0},
      {"install folder blocked", [](const ScratchFolder& d) { d.write("opt", "x"); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder root;
    c.prepare(root);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Turns the installer to the scratch root, and the next setting leaves the package step out,
    // so the outcome depends only on whether the marker can be written.
    env.insert("ZUMIREL_SYSTEM_ROOT", root.path());
    env.insert("ZUMIREL_INSTALLER_SKIP_PACKAGES", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(delivery::cdImage() + "/SETUP/setup.dat", {});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), c.code);
    const QString said = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_FALSE(said.trimmed().isEmpty());
    if (c.code != 0) {
      EXPECT_TRUE(said.contains(zumirel::installFolderOn(root.path()))) << said;
    }
    EXPECT_EQ(isEmptyJetDatabase(zumirel::installFolderOn(root.path()) + "user.mdb"), c.code == 0);
  }
}

TEST(Delivery, FromTheCdPradelStartsSetupThenAfterTheInstallationLearn) {
  ScratchFolder dir;
  // Declared after dir, so it is destroyed first, while the folder for its release file is still
  // there.
  Recorder recorder(dir);
  const QString cd = dir.makeFolder("cd") + '/';
  const QString root = dir.makeFolder("root") + '/';
  const QString runtime = dir.makeFolder("run");
  ::chmod(QFile::encodeName(runtime).constData(), 0700);
  // Must come before recorder.environment() below, whose copy then carries the run folder; the
  // lock queries made in this process see the same value as the started programs.
  delivery::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  for (const char* program : {"pradel", "setup", "SETUP/setup.dat"})
    delivery::placeProgram(delivery::cdImage() + '/' + program, cd + program);
  // The one program replaced: its record is the proof that pradel got as far as starting learn.
  delivery::placeProgram(delivery::standIn(), cd + "learn");
  const QString marker = zumirel::installFolderOn(root) + "user.mdb";

  QProcessEnvironment env = recorder.environment();
  env.insert("ZUMIREL_SYSTEM_ROOT", root);
  env.insert("ZUMIREL_INSTALLER_SKIP_PACKAGES", "1");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // p is gone when the lambda returns, as reapOrphans needs. True says only that pradel itself
  // ended with 0; setup and the package may run on, hence the waits after the first run.
  auto runPradel = [&] {
    QProcess p;
    p.setProcessEnvironment(env);
    // What pradel starts keeps this program's output, which outlives pradel.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(cd + "pradel", {});
    return p.waitForFinished(20000) && p.exitCode() == 0;
  };
  const QString lock = QString::fromLatin1(zumirel::kSetupLockName);

  ASSERT_TRUE(runPradel());
  // Only setup starts the package, which writes the marker and then closes setup (whose
  // lock is then free).
  EXPECT_TRUE(delivery::waitUntil([&] { return zumirel::fileCanBeOpened(marker); }, 20000));
  // The marker on disk does not yet mean that setup has closed; a second pradel run before that
  // could meet a setup still running.
  EXPECT_TRUE(delivery::waitUntil([&] { return zumirel::platform::SingleInstanceLock::holder(lock) == 0; }, 20000));
  delivery::reapOrphans();
  EXPECT_TRUE(isEmptyJetDatabase(marker));
  EXPECT_TRUE(recorder.read().empty());  // learn has not run yet

  ASSERT_TRUE(runPradel());
  // pradel can end before learn has written its record, so a plain read() here could find none.
  const auto records = recorder.waitFor(1);
  ASSERT_EQ(records.size(), 1u);
  // The line may hold pradel and this test only. If pradel has already ended, learn is handed to
  // this process and the line is just the test; both pass.
  delivery::expectStartedDirectly(records[0], cd + "learn", {cd + "pradel"});
  delivery::waitUntil([&] {
    // kill with signal 0 still succeeds on a zombie, so learn has to be reaped before each probe,
    // or the wait would run to its full 15 seconds. A timeout here does not fail the test.
    delivery::reapOrphans();
    return ::kill(pid_t(records[0].pid), 0) != 0;
  });
  if (const qint64 left = zumirel::platform::SingleInstanceLock::holder(lock))
    ::kill(pid_t(left), SIGKILL);  // ours, left over
  delivery::reapOrphans();
}

TEST(Installer, FindsZumirelsDebianPackageInItsFolder) {
  struct Case {
    const char* name;
    std::function<void(const ScratchFolder&)> prepare;
    QString expected;  // relative to the folder; empty: none
  };
  const std::vector<Case> cases = {
      {"the package", [](const ScratchFolder& d) { d.write("zumirel_1.0.0_amd64.deb", "deb"); },
       "zumirel_1.0.0_amd64.deb"},
      // apt-get takes a package file only by its ".deb": other spellings are not the package.
      {"in capitals", [](const ScratchFolder& d) { d.write("ZUMIREL_1.0.0_AMD64.DEB", "deb"); }, ""},
      {"its extension in capitals", [](const ScratchFolder& d) { d.write("zumirel_1.0.0_amd64.DEB", "deb"); }, ""},
      {"its name in another case", [](const ScratchFolder& d) { d.write("Zumirel_1.0.0_amd64.deb", "deb"); }, ""},
      {"a Debian revision and another architecture",
       [](const ScratchFolder& d) { d.write("zumirel_1.0.0+ds-1~bpo12_arm64.deb", "deb"); },
       "zumirel_1.0.0+ds-1~bpo12_arm64.deb"},
      {"the package beside a spelling apt-get refuses",
       [](const ScratchFolder& d) {
         d.write("zumirel_1.0.0_amd64.deb", "deb");
         // The capitals carry the higher version, 1.1.0, and 1.0.0 must still win: a refused
         // spelling does not take part in the choice.
         d.write("ZUMIREL_1.1.0_AMD64.DEB", "deb");
       },
       "zumirel_1.0.0_amd64.deb"},
      {"the last of two versions",
       [](const ScratchFolder& d) {
         d.write("zumirel_1.0.0_amd64.deb", "old");
         d.write("zumirel_1.1.0_amd64.deb", "new");
       },
       "zumirel_1.1.0_amd64.deb"},
      {"another program's package", [](const ScratchFolder& d) { d.write("gcompris_1.0_amd64.deb", "deb"); }, ""},
      {"no version in the name", [](const ScratchFolder& d) { d.write("zumirel.deb", "deb"); }, ""},
      {"not a .deb", [](const ScratchFolder& d) { d.write("zumirel_1.0.0_amd64.tar", "tar"); }, ""},
      {"a folder of that name", [](const ScratchFolder& d) { d.makeFolder("zumirel_1.0.0_amd64.deb"); }, ""},
      {"a link of that name",
       [](const ScratchFolder& d) {
         // The target is a regular file ending in .deb, so it is the link itself that rules this
         // case out.
         const QString target = d.write("elsewhere/any.deb", "deb");
         QFile::link(target, d.path() + "zumirel_1.0.0_amd64.deb");
       },
       ""},
      {"nothing", [](const ScratchFolder&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    c.prepare(folder);
    const QString found = installer::debianPackageIn(folder.path());
    EXPECT_EQ(found, c.expected.isEmpty() ? QString() : folder.path() + c.expected);
  }
  // The path holds a slash, by which apt-get tells a package file from a package name; without -y
  // it could stop to ask.
  EXPECT_EQ(installer::debianPackageInstall("/usr/bin/apt-get", "/cd/SETUP/zumirel_1.0.0_amd64.deb"),
            (QStringList{"/usr/bin/apt-get", "install", "-y", "--no-install-recommends",
                         "/cd/SETUP/zumirel_1.0.0_amd64.deb"}));
}

// The content's package goes with the programs' when it is beside it at the same version,
// spelt as dpkg spells it.
TEST(Installer, TakesTheContentsPackageOfTheSameVersionBesideThePrograms) {
  struct Case {
    const char* name;
    const char* data;  // written beside zumirel_1.1.0_amd64.deb
    bool taken;
  };
  const Case cases[] = {
      {"the same version", "zumirel-data_1.1.0_all.deb", true},
      {"another version", "zumirel-data_1.0.0_all.deb", false},
      {"in capitals", "ZUMIREL-DATA_1.1.0_ALL.DEB", false},
      {"for one architecture", "zumirel-data_1.1.0_amd64.deb", false},
      {"none", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const QString programs = folder.write("zumirel_1.1.0_amd64.deb", "deb");
    if (c.data) folder.write(c.data, "deb");
    // The content's package comes after the programs' in the same apt-get call, so that apt-get
    // can settle dependencies between the two together.
    QStringList expected = {"/usr/bin/apt-get", "install", "-y", "--no-install-recommends", programs};
    if (c.taken) expected << folder.path() + c.data;
    EXPECT_EQ(installer::debianPackageInstall("/usr/bin/apt-get", programs), expected);
    EXPECT_EQ(installer::dataPackageBeside(programs), c.taken ? folder.path() + c.data : QString());
  }
}

// The CD holds the package beside setup.dat: setup.dat has apt-get install it (a stand-in
// apt-get here, named by the installer's setting), then writes the marker. When apt-get
// fails with the package, it fetches the lists and tries once more; when that fails too,
// the installation has failed: no marker, and the user is told apt-get's exit code and
// its last error line.
TEST(Installer, InstallsTheDebianPackageFromItsFolder) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "the package step runs only as the administrator; without root setup.dat would ask for pkexec or "
                    "sudo";
  if (QStandardPaths::findExecutable("dpkg-query").isEmpty()) GTEST_SKIP() << "no dpkg-query: not a Debian system";
  const QString errorLine = "E: Unsupported file /cd/SETUP/zumirel_1.0.0_amd64.deb given on commandline";
  struct Case {
    const char* name;
    const char* aptGetExit;
    std::vector<QStringList> expectedCalls;  // the arguments after the program, in order
    bool installed;
    QStringList said;  // what the report holds
  };
  // DEB holds the place of the package file's path, which is known only once the case has its
  // scratch folder.
  const QStringList debInstall{"install", "-y", "--no-install-recommends", "DEB"};
  // The exit code is set for the whole run, so in the second case update ends with 100 too, and
  // the third call shows that the install is tried again all the same. After a first 0 there is
  // neither an update nor a second install.
  const std::vector<Case> cases = {
      {"apt-get installs it", "0", {debInstall}, true, {"تم تثبيت زميرل."}},
      {"apt-get fails",
       "100",
       {debInstall, QStringList{"update"}, debInstall},
       false,
       {"لم يتم تثبيت زميرل", "zumirel_1.0.0_amd64.deb", "apt-get", "100", QChar(0x2066) + errorLine + QChar(0x2069)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    Recorder recorder(dir);
    const QString cd = dir.makeFolder("cd") + '/';
    const QString root = dir.makeFolder("root") + '/';
    delivery::placeProgram(delivery::cdImage() + "/SETUP/setup.dat", cd + "SETUP/setup.dat");
    const QString deb = dir.write("cd/SETUP/zumirel_1.0.0_amd64.deb", "not looked into by the stand-in");
    const QString aptGet = dir.path() + "tools/apt-get";
    delivery::placeProgram(delivery::standIn(), aptGet);

    QProcess p;
    QProcessEnvironment env = recorder.environment();
    env.insert("ZUMIREL_SYSTEM_ROOT", root);
    env.insert("ZUMIREL_INSTALLER_APT_GET", aptGet);
    env.insert("ZUMIREL_STAND_IN_EXIT", c.aptGetExit);
    // What apt-get says: its error line is the last "E:" line, whatever follows it.
    env.insert("ZUMIREL_STAND_IN_SAY", "Reading package lists...\nE: Unable to locate package zumirel\n" + errorLine +
                                           "\nN: Download is performed unsandboxed as root");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // environment() copies this process's variables, so a setting from outside would otherwise
    // skip the very step under test.
    env.remove("ZUMIREL_INSTALLER_SKIP_PACKAGES");
    p.setProcessEnvironment(env);
    p.start(cd + "SETUP/setup.dat", {"--no-dialog"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString said = QString::fromLocal8Bit(p.readAllStandardOutput());
    // setup.dat fails with its own code 1; apt-get's 100 is looked for only in the text.
    EXPECT_EQ(p.exitCode(), c.installed ? 0 : 1) << said.toStdString();
    EXPECT_EQ(isEmptyJetDatabase(zumirel::installFolderOn(root) + "user.mdb"), c.installed);
    EXPECT_EQ(said.startsWith("تم تثبيت زميرل."), c.installed) << said.toStdString();
    for (const QString& words : c.said) EXPECT_TRUE(said.contains(words)) << said.toStdString();

    std::vector<delivery::Record> records = recorder.read();
    // read() sorts the names as text, where 1000 precedes 999. The calls run one after another, so
    // the numeric order of their pids is taken as the order of the calls.
    std::sort(records.begin(), records.end(),
              [](const delivery::Record& a, const delivery::Record& b) { return a.pid < b.pid; });
    ASSERT_EQ(records.size(), c.expectedCalls.size());
    for (size_t i = 0; i < records.size(); ++i) {
      QStringList expected = QStringList{aptGet} + c.expectedCalls[i];
      // In the failing case records 0 and 2 get the full path here, while record 1, the update,
      // has no DEB and stays as it is.
      expected.replaceInStrings("DEB", deb);
      EXPECT_EQ(records[i].argv, expected);
    }
  }
}
