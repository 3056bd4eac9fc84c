// The Flash player module plays movies offscreen: its pixels are drawn and change, and
// nothing it asks for leaves the machine.
#include "platform/flash_player.h"

#include "games/flash_game_window.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The player runs with the engine settings of the player program.
[[maybe_unused]] const bool kLightEngine = (zumirel::platform::useLightEngineSettings(), true);

// A movie of one colour: the header (a 798 x 580 pixel frame, 24 frames a second, one
// frame), SetBackgroundColor, ShowFrame, End.
QByteArray oneColourMovie(QColor colour, const QByteArray& actions = {}) {
  // The frame's RECT: 5 bits giving the field width (15), then xmin, xmax, ymin, ymax in
  // twips, packed from the high bit.
  std::vector<bool> bits;
  const auto put = [&bits](quint32 value, int width) {
    for (int i = width - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
  };
  put(15, 5);
  for (quint32 v : {0u, 798u * 20, 0u, 580u * 20}) put(v, 15);
  while (bits.size() % 8) bits.push_back(false);
  QByteArray body;
  for (size_t i = 0; i < bits.size(); i += 8) {
    int byte = 0;
    for (size_t j = 0; j < 8; ++j) byte = (byte << 1) | int(bits[i + j]);
    body += char(byte);
  }
  body += QByteArray::fromHex("0018");  // 24.0 frames a second
  body += QByteArray::fromHex("0100");  // one frame
  body += QByteArray::fromHex("4302");  // SetBackgroundColor, 3 bytes
  body += char(colour.red());
  body += char(colour.green());
  body += char(colour.blue());
  if (!actions.isEmpty()) {  // DoAction (12), long header
    body += QByteArray::fromHex("3f03");
    const quint32 n = quint32(actions.size());
    for (int i = 0; i < 4; ++i) body += char((n >> (8 * i)) & 0xff);
    body += actions;
  }
  body += QByteArray::fromHex("4000");  // ShowFrame
  body += QByteArray::fromHex("0000");  // End
  QByteArray movie("FWS\x06", 4);
  const quint32 length = quint32(8 + body.size());
  for (int i = 0; i < 4; ++i) movie += char((length >> (8 * i)) & 0xff);
  return movie + body;
}

// The share of the player's pixels near `colour`.
double shareOf(const QImage& shot, QColor colour) {
  if (shot.isNull()) return 0;
  int near = 0, all = 0;
  for (int y = 0; y < shot.height(); y += 4)
    for (int x = 0; x < shot.width(); x += 4) {
      const QColor c = shot.pixelColor(x, y);
      ++all;
      near +=
          std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) <
          30;
    }
  return all ? double(near) / all : 0;
}

class FlashPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zumirel::platform::setFlashModuleFolder(testing_support::binDir());
    host.resize(798, 580);
    host.show();
  }
  // Grabs the player every `stepMs` until `done` or `ms` have passed; the last grab.
  QImage shotAfter(std::function<bool(const QImage&)> done, int ms, int stepMs = 100) {
    QElapsedTimer t;
    t.start();
    QImage shot;
    while (t.elapsed() < ms) {
      testing_support::pump(stepMs);
      shot = host.grab().toImage();
      if (done(shot)) break;
    }
    return shot;
  }
  QWidget host;
};

}  // namespace

TEST_F(FlashPlayerTest, PlaysAMovieAtOnceAndAsksNothingFromOutside) {
  testing_support::ScratchFolder dir;
  const QString movie = dir.write("games/red.swf", oneColourMovie(QColor(220, 20, 20)));
  QString why;
  auto player = zumirel::platform::createFlashPlayer(&host, &why);
  ASSERT_TRUE(player) << why.toStdString();
  player->widget()->setGeometry(0, 0, 798, 580);
  player->widget()->show();
  player->setMovie(movie);
  player->play();
  const QImage shot = shotAfter([](const QImage& s) { return shareOf(s, QColor(220, 20, 20)) > 0.5; }, 20000);
  EXPECT_GT(shareOf(shot, QColor(220, 20, 20)), 0.5);
  EXPECT_EQ(player->movie(), movie);
  EXPECT_TRUE(player->refusedRequests().isEmpty()) << player->refusedRequests().join(' ').toStdString();
}

TEST_F(FlashPlayerTest, AMovieThatLoadsFromTheNetworkReachesNoServer) {
  // A server on this machine stands for the network: the movie asks it for another movie
  // (GetURL into level 1, a loadMovie), and no connection may arrive.
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  int connections = 0;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    ++connections;
    server.nextPendingConnection();  // kept by the server until it goes
  });
  const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/game.swf";
  const QByteArray target = "_level1";
  QByteArray actions;
  actions += char(0x83);
  const int length = url.size() + 1 + target.size() + 1;
  actions += char(length & 0xff);
  actions += char(length >> 8);
  actions += url + '\0' + target + '\0';
  actions += '\0';
  testing_support::ScratchFolder dir;
  const QString movie = dir.write("games/net.swf", oneColourMovie(QColor(20, 160, 40), actions));
  auto player = zumirel::platform::createFlashPlayer(&host);
  ASSERT_TRUE(player);
  player->widget()->setGeometry(0, 0, 798, 580);
  player->widget()->show();
  player->setMovie(movie);
  player->play();
  // The movie plays (its colour shows), then has a few seconds to try.
  const QImage shot = shotAfter([](const QImage& s) { return shareOf(s, QColor(20, 160, 40)) > 0.5; }, 20000);
  ASSERT_GT(shareOf(shot, QColor(20, 160, 40)), 0.5);
  testing_support::pump(3000);
  EXPECT_EQ(connections, 0);
}

TEST_F(FlashPlayerTest, EverySampleGameDrawsAndMoves) {
  for (int game = 1; game <= 3; ++game) {
    SCOPED_TRACE(game);
    auto player = zumirel::platform::createFlashPlayer(&host);
    ASSERT_TRUE(player);
    player->widget()->setGeometry(0, 0, 798, 580);
    player->widget()->show();
    player->setMovie(testing_support::binDir() + QString("/data/games/%1.swf").arg(game));
    player->play();
    // Drawn: most of the player is no longer the black of the page; on the way it was never
    // mostly white (the runtime's stage before the movie has a background colour).
    int white = 0;
    const QImage first = shotAfter(
        [&white](const QImage& s) {
          white += shareOf(s, Qt::white) > 0.5;
          return shareOf(s, Qt::black) < 0.5;
        },
        20000, 5);
    ASSERT_LT(shareOf(first, Qt::black), 0.5);
    EXPECT_EQ(white, 0) << "pictures mostly white before the movie";
    // Moving: soon part of the picture has changed (within 3 s: a busy machine may hold
    // the web engine's drawing back for a moment).
    int changed = 0, all = 0;
    shotAfter(
        [&](const QImage& later) {
          changed = all = 0;
          for (int y = 0; y < later.height(); y += 4)
            for (int x = 0; x < later.width(); x += 4, ++all) changed += first.pixel(x, y) != later.pixel(x, y);
          return changed > all / 200;
        },
        3000, 250);
    EXPECT_GT(changed, all / 200) << changed << " of " << all;
    EXPECT_TRUE(player->refusedRequests().isEmpty());
  }
}

// The games window as the player program shows it: a key pressed the moment it opens,
// mostly before the movie has drawn, reaches the movie's element, from which Ruffle reads
// the keys (the page tells every key it gets, with the element holding the focus, when
// ZUMIREL_FLASH_LOG is set).
namespace {
QStringList* consoleLines = nullptr;
QtMessageHandler previousHandler = nullptr;
void keepConsole(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (consoleLines && message.startsWith(QLatin1String("flash: "))) *consoleLines << message;
  if (previousHandler) previousHandler(type, context, message);
}
}  // namespace

TEST_F(FlashPlayerTest, AKeyPressedAsTheGamesWindowOpensReachesTheMovie) {
  qputenv("ZUMIREL_FLASH_LOG", "1");
  QStringList lines;
  consoleLines = &lines;
  previousHandler = qInstallMessageHandler(keepConsole);
  {
    zumirel::FlashGameWindow window;
    ASSERT_TRUE(window.player());
    bool drawn = false;
    QObject::connect(&window, &zumirel::FlashGameWindow::playerEvent,
                     [&](zumirel::platform::FlashPlayerEvent e, const QString&) {
                       drawn = drawn || e == zumirel::platform::FlashPlayerEvent::FirstFrame;
                     });
    window.play(testing_support::binDir() + "/data/games/1.swf");
    window.showOverMonitor();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->window(), &window);
    // Enter as a keyboard gives it (with the X key code 36 that tells which key it is),
    // mostly before the first frame: then held for it.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, 36, 0xff0d, 0, QStringLiteral("\r"));
      QApplication::sendEvent(focus, &key);
    }
    const auto traced = [&] { return lines.filter("key Enter (Enter) to ruffle-player").size() > 0; };
    QElapsedTimer t;
    t.start();
    while (!traced() && t.elapsed() < 20000) testing_support::pump(50);
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(traced()) << lines.join('\n').toStdString();
  }
  qInstallMessageHandler(previousHandler);
  consoleLines = nullptr;
  qunsetenv("ZUMIREL_FLASH_LOG");
}
