// learn's start, in a process of its own: nothing in it has drawn text before the intro.
//   test_shell_start                    the tests (on Qt's offscreen platform)
//   test_shell_start --splash-matches   compares the intro's picture with what its drawing
//                                       code draws in this process; prints the screens' device
//                                       pixel ratio and "same" or "different"
#include "shell/intro.h"
#include "shell/main_menu.h"
#include "shell/splash.h"
#include "shell/splash_drawing.h"
#include "shell_fixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <cstdio>
#include <cstring>

namespace {

using zumirel::Intro;
using zumirel::MainMenu;

// The files of fonts and of fontconfig's caches mapped into this process: fontconfig maps
// its caches when it starts, FreeType the fonts it opens.
QStringList fontFilesMapped() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("(/proc/self/maps cannot be read)")};
  static const QRegularExpression font(QStringLiteral(R"((/fonts?/|/fontconfig/|\.(ttf|otf|ttc|pfb|pcf|woff2?)$))"),
                                       QRegularExpression::CaseInsensitiveOption);
  QStringList found;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const qsizetype slash = line.indexOf('/');
    if (slash < 0) continue;
    const QString file = QString::fromLocal8Bit(line.mid(slash));
    if (font.match(file).hasMatch() && !found.contains(file)) found << file;
  }
  return found;
}

// Counts the paint events of the screens of one type.
template <class T>
class PaintCount : public QObject {
 public:
  PaintCount() { qApp->installEventFilter(this); }
  ~PaintCount() override { qApp->removeEventFilter(this); }
  int count = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && qobject_cast<T*>(o)) ++count;
    return false;
  }
};

class LearnStart : public ShellTest {};

TEST_F(LearnStart, TheIntroAndTheMainMenuShowWithoutFontconfigOrAFont) {
  writeSkin(zumirel::skins::kMainMenu, QSize(60, 40));
  ASSERT_TRUE(fontFilesMapped().isEmpty()) << fontFilesMapped().join(' ').toStdString();
  PaintCount<Intro> introPaints;
  PaintCount<MainMenu> menuPaints;

  zumirel::showWindowScreen(new Intro(shell, folders));
  ASSERT_TRUE(QTest::qWaitFor([&] { return introPaints.count > 0; }, 5000));
  ASSERT_EQ(screensOf<Intro>().size(), 1u);
  Intro* intro = screensOf<Intro>()[0];
  EXPECT_FALSE(intro->background().isNull());
  // A click on the intro's window leaves it for the main menu.
  zumirel::platform::Stage* stage = zumirel::platform::stageOf(intro);
  QTest::mouseClick(stage->windowHandle(), Qt::LeftButton, {}, stagePoint(stage, QPoint(300, 200)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return menuPaints.count > 0; }, 5000));
  ASSERT_EQ(screensOf<MainMenu>().size(), 1u);
  testing_support::pump();

  EXPECT_TRUE(fontFilesMapped().isEmpty()) << fontFilesMapped().join(' ').toStdString();
  EXPECT_TRUE(boxes.shown().empty()) << (boxes.shown().empty() ? QString() : boxes.shown()[0].text);
}

TEST(SplashPicture, IsWhatItsDrawingCodeDrawsOnPlainAndDenseScreens) {
  // Qt draws text unhinted while it scales for a dense screen; each scale in a process of
  // its own.
  for (const char* scale : {"1", "1.5", "2"}) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
    env.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--splash-matches")});
    ASSERT_TRUE(child.waitForFinished(60000)) << scale;
    const QString said = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    EXPECT_EQ(said, QStringLiteral("dpr %1 same").arg(QString::fromLatin1(scale))) << scale;
    EXPECT_EQ(child.exitCode(), 0) << scale;
  }
}

// --splash-matches: the picture the intro shows against the one its code draws now.
int compareSplashPicture(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QImage shown = zumirel::splashPicture().toImage();
  const QImage drawn = zumirel::drawSplashPicture();
  const bool same = shown.format() == drawn.format() && shown.size() == drawn.size() &&
                    shown.devicePixelRatio() == drawn.devicePixelRatio() &&
                    std::memcmp(shown.constBits(), drawn.constBits(), size_t(drawn.sizeInBytes())) == 0;
  const qreal dpr = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 0;
  std::printf("dpr %g %s\n", dpr, same ? "same" : "different");
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 2 && std::strcmp(argv[1], "--splash-matches") == 0) return compareSplashPicture(argc, argv);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
