// setup: the splash window with its bar, the start of the installation package, and
// the single running copy.
#include "delivery_support.h"
#include "platform/stage.h"
#include "setup/setup_window.h"
#include "shell/splash.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

using delivery::Recorder;
using testing_support::ScratchFolder;
using zumirel::SetupWindow;

namespace {

const QString kCaption = QStringLiteral("برنامج الإعداد");

class SetupTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* stage = qobject_cast<zumirel::platform::Stage*>(w)) zumirel::platform::closeStage(stage);
    testing_support::pump();
    recorder.release();
    // The test's members are destroyed after this body, so waiting here keeps the scratch folder
    // in place until no recorded process is left. Signal 0 only asks whether the pid still exists.
    delivery::waitUntil([&] {
      delivery::reapOrphans();
      for (const auto& r : recorder.read())
        if (::kill(pid_t(r.pid), 0) == 0) return false;
      return true;
    });
  }
  std::vector<zumirel::platform::Stage*> visibleStages() const {
    std::vector<zumirel::platform::Stage*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* stage = qobject_cast<zumirel::platform::Stage*>(w); stage && stage->isVisible()) found.push_back(stage);
    return found;
  }
  // Renders the window itself anew on each call, so x and y count from its top left corner and a
  // bar just moved is already in the picture.
  QColor pixel(SetupWindow* window, int x, int y) const { return window->grab().toImage().pixelColor(x, y); }

  // Has to precede recorder, whose initializer uses it.
  ScratchFolder dir;
  Recorder recorder{dir};
  testing_support::MessageBoxes boxes;
};

// Delivers one mouse event and returns after the window has handled it, so a test can check the
// position on its next line.
void mouse(QWidget* window, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint global) {
  // Worked out afresh for each event because the stage moves during a drag: with the stage at
  // (100, 100), global (110, 112) is local (10, 12), and it is (10, 12) again once both have moved
  // by (50, 30).
  const QPoint local = global - zumirel::platform::stageOf(window)->pos();
  QMouseEvent e(type, local, local, global, button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &e);
}

}  // namespace

TEST_F(SetupTest, PackageFolderAndFileAreFoundLetterCaseAside) {
  struct Case {
    QStringList files;
    QString expected;  // below the folder; empty: the path as named
  };
  const std::vector<Case> cases = {
      {{"setup/setup.dat"}, "setup/setup.dat"},
      {{"SETUP/setup.dat"}, "SETUP/setup.dat"},
      {{"Setup/SETUP.DAT"}, "Setup/SETUP.DAT"},
      {{"setup", "SETUP/setup.dat"}, "SETUP/setup.dat"},  // the program beside the package folder
      {{"setup"}, ""},
      {{"SETUP/other.dat"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    ScratchFolder cd;
    for (const QString& f : c.files) cd.write(f, "x");
    // When nothing matches, the lower case path is still expected back, which leaves a failed
    // start with a path to name.
    const QString expected = c.expected.isEmpty() ? cd.path() + "setup/setup.dat" : cd.path() + c.expected;
    EXPECT_EQ(zumirel::packageIn(cd.path()), expected) << c.files.join(',');
  }
  EXPECT_EQ(zumirel::packageIn("/"), "/setup/setup.dat");
}

TEST_F(SetupTest, StartsThePackageThenShowsTheTopMostSplash) {
  // The folder as the system may report it: without and with its final separator.
  for (const QString& end : {QString(), QString("/")}) {
    SCOPED_TRACE(end.isEmpty() ? "reported without a separator" : "reported with one");
    ScratchFolder cd;
    delivery::placeProgram(delivery::standIn(), cd.path() + "setup");
    delivery::placeProgram(delivery::standIn(), cd.path() + "SETUP/setup.dat");
    // Takes the final separator off and puts back the one under test, so the two turns pass "/x"
    // and "/x/" for the same folder; programFolder must end in a separator either way.
    const QString folder = cd.path().chopped(1) + end;
    // The recorder serves both turns, so each one waits for one record more than it found: 1 in
    // the first, 2 in the second.
    const size_t before = recorder.read().size();

    SetupWindow* window = zumirel::startSetup(folder);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(window->programFolder, cd.path());
    const auto records = recorder.waitFor(before + 1);
    ASSERT_EQ(records.size(), before + 1);
    delivery::expectStartedDirectly(records.back(), cd.path() + "SETUP/setup.dat", {});

    zumirel::platform::Stage* stage = zumirel::platform::stageOf(window);
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->isVisible());
    EXPECT_EQ(stage->windowTitle(), kCaption);
    const Qt::WindowFlags flags = stage->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);  // kept out of the task bar
    EXPECT_EQ(window->size(), QSize(433, 260));
    EXPECT_EQ(stage->size(), QSize(433, 260));  // the offscreen monitor is 800 x 600: scale 1
    const QRect monitor = QGuiApplication::primaryScreen()->geometry();
    // Centred, give or take the pixel of an odd difference.
    const QRect g = stage->geometry();
    // QRect::right() is the last pixel inside, so on 800 pixels a window 433 wide at left 183 ends
    // at 615, leaving 183 on one side and 799 - 615 = 184 on the other. The height, 600 - 260 =
    // 340, splits evenly into 170 and 170.
    EXPECT_LE(std::abs((g.left() - monitor.left()) - (monitor.right() - g.right())), 2);
    EXPECT_LE(std::abs((g.top() - monitor.top()) - (monitor.bottom() - g.bottom())), 2);
    EXPECT_TRUE(window->barTimer.isActive());
    EXPECT_EQ(window->barTimer.interval(), 30);
    zumirel::platform::closeStage(stage);
    testing_support::pump();
  }
}

TEST_F(SetupTest, LooksLikeTheSplashOverAGreyTrackWithABlueBar) {
  delivery::placeProgram(delivery::standIn(), dir.path() + "SETUP/setup.dat");
  SetupWindow* window = zumirel::startSetup(dir.path());
  ASSERT_NE(window, nullptr);
  // With the timer stopped, the bar moves only when advanceBar() is called, which makes the pixels
  // below predictable.
  window->barTimer.stop();
  // In a window of 433 x 260 this leaves a black line one pixel wide around the track: columns 0
  // and 432, rows 240 and 259.
  EXPECT_EQ(window->barTrack.geometry(), QRect(1, 241, 431, 18));
  // Measured inside the track: the bar reaches from row -1 to 35, and the track, 18 rows high,
  // cuts it off.
  EXPECT_EQ(window->bar.geometry(), QRect(0, -1, 0, 37));

  const QImage splash = zumirel::splashPicture().toImage();
  const QColor grey(224, 224, 224), blue(0, 0, 255), black(0, 0, 0);
  // The picture fills rows 0 to 239; the last point is its bottom right corner.
  for (QPoint p : {QPoint(0, 0), QPoint(200, 120), QPoint(432, 239)})
    EXPECT_EQ(pixel(window, p.x(), p.y()), splash.pixelColor(p)) << p;
  EXPECT_EQ(pixel(window, 200, 240), black);
  EXPECT_EQ(pixel(window, 0, 250), black);
  EXPECT_EQ(pixel(window, 432, 250), black);
  EXPECT_EQ(pixel(window, 200, 259), black);
  EXPECT_EQ(pixel(window, 1, 241), grey);
  EXPECT_EQ(pixel(window, 431, 258), grey);

  window->advanceBar();
  window->advanceBar();  // 40 pixels wide, the full height of the track
  // Two steps of 20 cover track columns 0 to 39, which are window columns 1 to 40, so column 41 is
  // the first one still grey.
  for (QPoint p : {QPoint(1, 241), QPoint(40, 258)}) EXPECT_EQ(pixel(window, p.x(), p.y()), blue) << p;
  EXPECT_EQ(pixel(window, 41, 250), grey);
}

TEST_F(SetupTest, TheBarRunsZeroToFourHundredFortyAndAgainForEver) {
  delivery::placeProgram(delivery::standIn(), dir.path() + "SETUP/setup.dat");
  SetupWindow* window = zumirel::startSetup(dir.path());
  ASSERT_NE(window, nullptr);
  window->barTimer.stop();
  // The width before any tick is the first entry, so 46 ticks give 47 widths.
  std::vector<int> widths{window->bar.width()};
  for (int tick = 0; tick < 2 * 23; ++tick) {
    window->advanceBar();
    widths.push_back(window->bar.width());
  }
  std::vector<int> sweep;
  // One sweep has 23 widths, 0 to 440 in steps of 20. Two sweeps make 46, and the closing 0 shows
  // that the tick after 440 starts over.
  for (int w = 0; w <= 440; w += 20) sweep.push_back(w);
  std::vector<int> expected = sweep;
  expected.insert(expected.end(), sweep.begin(), sweep.end());
  expected.push_back(0);
  EXPECT_EQ(widths, expected);
  EXPECT_EQ(window->bar.height(), 37);
  EXPECT_EQ(window->bar.y(), -1);
  // The timer moves the bar by itself.
  window->barTimer.start();
  // The last tick above left the width at 0, so any width above it must come from the timer, whose
  // events arrive only while pump() runs the event loop.
  EXPECT_TRUE(delivery::waitUntil(
      [&] {
        testing_support::pump(5);
        return window->bar.width() > 0;
      },
      5000));
}

TEST_F(SetupTest, AnyButtonDragsTheWindowAndAClickDoesNothingElse) {
  delivery::placeProgram(delivery::standIn(), dir.path() + "SETUP/setup.dat");
  SetupWindow* window = zumirel::startSetup(dir.path());
  ASSERT_NE(window, nullptr);
  zumirel::platform::Stage* stage = zumirel::platform::stageOf(window);
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(int(button));
    const QPoint start = stage->pos();
    const QPoint grab = start + QPoint(10, 12);
    mouse(window, QEvent::MouseButtonPress, button, button, grab);
    mouse(window, QEvent::MouseMove, Qt::NoButton, button, grab + QPoint(50, 30));
    EXPECT_EQ(stage->pos(), start + QPoint(50, 30));  // the grabbed point stays under the pointer
    // The offset is taken from the point of the press, not from the last move: the window goes to
    // start + (-20, 5), not on from (50, 30) to (30, 35).
    mouse(window, QEvent::MouseMove, Qt::NoButton, button, grab + QPoint(-20, 5));
    EXPECT_EQ(stage->pos(), start + QPoint(-20, 5));
    mouse(window, QEvent::MouseButtonRelease, button, Qt::NoButton, grab + QPoint(-20, 5));
    mouse(window, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, grab + QPoint(100, 100));
    EXPECT_EQ(stage->pos(), start + QPoint(-20, 5));  // released: no longer dragged

    // Press and release at one and the same point make a plain click, which must leave the window
    // where the drag put it.
    const QPoint still = stage->pos();
    mouse(window, QEvent::MouseButtonPress, button, button, still + QPoint(200, 200));
    mouse(window, QEvent::MouseButtonRelease, button, Qt::NoButton, still + QPoint(200, 200));
    testing_support::pump(20);
    EXPECT_EQ(stage->pos(), still);
    EXPECT_TRUE(stage->isVisible());
  }
  EXPECT_EQ(recorder.read().size(), 1u);  // a click starts nothing
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(SetupTest, APackageThatCannotStartIsNamedAndNothingIsShown) {
  struct Case {
    const char* name;
    std::function<QString(const ScratchFolder&)> folder;  // the reported program folder
    QString package;                                      // "" : below the folder
    int err;
  };
  const std::vector<Case> cases = {
      {"missing", [](const ScratchFolder& d) { return d.path(); }, "", ENOENT},
      {"missing beside the program setup",
       [](const ScratchFolder& d) {
         // A path leading through this plain file would fail with ENOTDIR, yet the message must
         // give the reason of a missing package, ENOENT.
         d.write("setup", "x");
         return d.path();
       },
       "", ENOENT},
      {"not executable",
       [](const ScratchFolder& d) {
         ::chmod(QFile::encodeName(d.write("SETUP/setup.dat", "x")).constData(), 0644);
         // The file is there but has no execute bit, so starting it fails with EACCES, even for
         // root.
         return d.path();
       },
       "", EACCES},
      {"from the root folder", [](const ScratchFolder&) { return QString("/"); }, "/setup/setup.dat", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder cd;
    // The boxes are kept for the whole test, so they are emptied to let the count of one below
    // stand for this case alone.
    boxes.clear();
    const QString folder = c.folder(cd);
    // The root case spells its path out, which also pins that "/" is not followed by a second
    // separator.
    const QString package = c.package.isEmpty() ? zumirel::packageIn(folder) : c.package;
    EXPECT_EQ(zumirel::startSetup(folder), nullptr);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, kCaption);
    EXPECT_TRUE(boxes.shown()[0].text.contains(package)) << boxes.shown()[0].text;
    EXPECT_TRUE(boxes.shown()[0].text.contains(QString::fromLocal8Bit(std::strerror(c.err))));
    // Lets pending events run first, so that a window still on its way to being shown would be
    // seen.
    testing_support::pump();
    EXPECT_TRUE(visibleStages().empty());
  }
}

TEST_F(SetupTest, ASecondCopyEndsAtOnceAndStartsNoSecondPackage) {
  const QString cd = dir.makeFolder("cd") + '/';
  // Both copies share this runtime folder, apart from that of the user's session. Qt expects such
  // a folder to be open to its owner only, hence the mode 0700.
  const QString runtime = dir.makeFolder("run");
  ::chmod(QFile::encodeName(runtime).constData(), 0700);
  delivery::placeProgram(delivery::cdImage() + "/setup", cd + "setup");
  delivery::placeProgram(delivery::standIn(), cd + "SETUP/setup.dat");
  QProcessEnvironment env = recorder.environment();
  env.insert("XDG_RUNTIME_DIR", runtime);
  env.insert("QT_QPA_PLATFORM", "offscreen");

  QProcess first;
  first.setProcessEnvironment(env);
  first.start(cd + "setup", {});
  ASSERT_TRUE(first.waitForStarted());
  // The package's record proves that the first copy has got as far as starting it, so the copy
  // launched below is certain to be the second.
  const auto records = recorder.waitFor(1);
  ASSERT_EQ(records.size(), 1u);
  delivery::expectStartedDirectly(records[0], cd + "SETUP/setup.dat", {cd + "setup"});

  QProcess second;
  second.setProcessEnvironment(env);
  second.start(cd + "setup", {});
  EXPECT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  // Giving way to the running copy counts as a normal end, not as an error.
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(first.waitForFinished(300));  // the first copy stays
  EXPECT_EQ(recorder.read().size(), 1u);

  // The first copy is still running here, so it is killed and waited for before its QProcess is
  // destroyed; TearDown sees to the package it started.
  first.kill();
  first.waitForFinished();
}
