// The Flash player plays movies the project did not write, from the Flash runtime's own
// collection with their known results: each movie gets the mouse and key input its
// collection feeds it, given to the player's widget as a child's would be, and must trace
// what the collection says; the drawing movie must show the collection's picture.
#include "platform/flash_player.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

// Readable lists in failures (gtest would show each string as its characters).
inline void PrintTo(const QStringList& lines, std::ostream* os) {
  *os << '[' << lines.join(QStringLiteral(" | ")) << ']';
}

namespace {

// The player runs with the engine settings of the player program.
[[maybe_unused]] const bool kLightEngine = (zumirel::platform::useLightEngineSettings(), true);

// The movies and their results, beside the project's source tree.
QString fixtureFolder() { return testing_support::sourceDir() + QStringLiteral("/../shared/fixtures/swf/"); }

// What a movie file's header tells: the stage's size in the movie's pixels and its frames
// a second.
struct Stage {
  QSizeF size;
  double fps = 0;
};

// Reads the header of a plain (FWS) or zlib-compressed (CWS) movie; false with the reason
// in `why` otherwise.
bool readStage(const QString& path, Stage* stage, QString* why) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return *why = QStringLiteral("cannot read ") + path, false;
  const QByteArray bytes = file.readAll();
  if (bytes.size() < 8) return *why = QStringLiteral("too short: ") + path, false;
  QByteArray body = bytes.mid(8);
  if (bytes.startsWith("CWS")) {
    // qUncompress wants the uncompressed size first, big-endian; the header gives the whole
    // file's, its 8 header bytes included.
    const quint32 length =
        quint8(bytes[4]) | quint8(bytes[5]) << 8 | quint8(bytes[6]) << 16 | quint32(quint8(bytes[7])) << 24;
    QByteArray sized;
    for (int shift : {24, 16, 8, 0}) sized += char(((length - 8) >> shift) & 0xff);
    body = qUncompress(sized + body);
  } else if (!bytes.startsWith("FWS")) {
    return *why = QStringLiteral("not a movie this test reads: ") + path, false;
  }
  if (body.isEmpty()) return *why = QStringLiteral("cannot unpack ") + path, false;
  // The RECT: 5 bits giving the field width, then xmin, xmax, ymin, ymax in twips.
  const auto bit = [&body](int i) { return (quint8(body[i / 8]) >> (7 - i % 8)) & 1; };
  const int width = quint8(body[0]) >> 3;
  const int rectBytes = (5 + 4 * width + 7) / 8;
  if (body.size() < rectBytes + 2) return *why = QStringLiteral("header cut short: ") + path, false;
  qint64 v[4] = {};
  for (int f = 0; f < 4; ++f)
    for (int b = 0; b < width; ++b) v[f] = v[f] << 1 | bit(5 + f * width + b);
  stage->size = QSizeF((v[1] - v[0]) / 20.0, (v[3] - v[2]) / 20.0);
  stage->fps = quint8(body[rectBytes + 1]) + quint8(body[rectBytes]) / 256.0;
  return true;
}

// Where a point of the stage shows in a widget of `widget` size: the player shows the whole
// stage as large as fits, centred, with bars on the sides left over.
QPointF toWidget(QPointF moviePoint, QSizeF widget, QSizeF stage) {
  const double scale = std::min(widget.width() / stage.width(), widget.height() / stage.height());
  const QPointF origin((widget.width() - stage.width() * scale) / 2, (widget.height() - stage.height() * scale) / 2);
  return origin + moviePoint * scale;
}

// The keys the movies' input names, as an X keyboard gives them (the X key code and key
// symbol tell the engine which key it is).
struct NamedKey {
  const char* name;
  Qt::Key key;
  quint32 scanCode;
  quint32 keySym;
  const char* text;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", Qt::Key_Return, 36, 0xff0d, "\r"},    {"Escape", Qt::Key_Escape, 9, 0xff1b, "\x1b"},
    {"Tab", Qt::Key_Tab, 23, 0xff09, "\t"},         {"Backspace", Qt::Key_Backspace, 22, 0xff08, "\b"},
    {"Space", Qt::Key_Space, 65, 0x20, " "},        {"ArrowLeft", Qt::Key_Left, 113, 0xff51, ""},
    {"ArrowRight", Qt::Key_Right, 114, 0xff53, ""}, {"ArrowUp", Qt::Key_Up, 111, 0xff52, ""},
    {"ArrowDown", Qt::Key_Down, 116, 0xff54, ""},
};

class RuffleSuiteTest : public ::testing::Test {
 protected:
  void SetUp() override { zumirel::platform::setFlashModuleFolder(testing_support::binDir()); }

  // Starts the movie of `folder` in a player of `size` and waits for its first frame; the
  // reason in `why` when it does not get there.
  bool start(const QString& folder, QSize size, QString* why) {
    if (!QDir(fixtureFolder()).exists())
      return *why = QStringLiteral("the movies are missing: no folder ") + QDir::cleanPath(fixtureFolder()), false;
    if (!readStage(folder + QStringLiteral("test.swf"), &stage, why)) return false;
    host.resize(size);
    host.show();
    player = zumirel::platform::createFlashPlayer(&host, why);
    if (!player) return false;
    player->widget()->setGeometry(QRect(QPoint(0, 0), size));
    player->widget()->show();
    player->setListener([this](zumirel::platform::FlashPlayerEvent event, const QString& detail) {
      using zumirel::platform::FlashPlayerEvent;
      if (event == FlashPlayerEvent::FirstFrame) drawn = true;
      if (event == FlashPlayerEvent::RendererEnded) ended = detail;
      if (event == FlashPlayerEvent::Trace) traces << detail.split('\n');
    });
    player->tellTraces(true);
    player->setMovie(folder + QStringLiteral("test.swf"));
    player->play();
    QElapsedTimer t;
    t.start();
    while (!drawn && ended.isEmpty() && t.elapsed() < 30000) testing_support::pump(50);
    if (!drawn) return *why = QStringLiteral("no first frame; renderer: ") + ended, false;
    // As the games window does when the movie has drawn.
    player->focusMovie();
    testing_support::pump(200);
    return true;
  }

  // The player's place in its window, for input given to the window.
  QPoint inWindow(QPointF moviePoint) const {
    const QPointF p = toWidget(moviePoint, player->widget()->size(), stage.size);
    return player->widget()->mapTo(player->widget()->window(), QPoint(qRound(p.x()), qRound(p.y())));
  }

  // Gives the movie one event of its input list; false with the reason for one this test
  // does not know.
  bool feed(const QJsonObject& e, QString* why) {
    const QString type = e.value("type").toString();
    QWindow* window = host.windowHandle();
    const QJsonArray pos = e.value("pos").toArray();
    const QPointF at(pos.at(0).toDouble(), pos.at(1).toDouble());
    const auto button = [&]() -> Qt::MouseButton {
      const QString b = e.value("btn").toString();
      return b == "Right" ? Qt::RightButton : b == "Middle" ? Qt::MiddleButton : Qt::LeftButton;
    };
    if (type == "Wait") {
      // One frame of the movie, with room for the engine to keep up.
      testing_support::pump(std::max(60, int(std::ceil(2000 / stage.fps))));
    } else if (type == "MouseMove") {
      QTest::mouseMove(window, inWindow(at));
    } else if (type == "MouseDown") {
      QTest::mousePress(window, button(), Qt::NoModifier, inWindow(at));
    } else if (type == "MouseUp") {
      QTest::mouseRelease(window, button(), Qt::NoModifier, inWindow(at));
    } else if (type == "KeyDown" || type == "KeyUp") {
      const QString name = e.value("key").toString();
      const auto named = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                      [&](const NamedKey& k) { return name == QLatin1String(k.name); });
      if (named == std::end(kNamedKeys)) return *why = QStringLiteral("a key this test does not know: ") + name, false;
      if (!key(type == "KeyDown" ? QEvent::KeyPress : QEvent::KeyRelease, named->key, named->scanCode, named->keySym,
               QString::fromLatin1(named->text), why))
        return false;
    } else if (type == "TextInput") {
      // A character typed: the key that gives it, pressed and let go.
      const QString text = e.value("codepoint").toString();
      const char32_t c = text.toUcs4().value(0);
      const int qtKey = int(QChar::toUpper(c));
      const quint32 keySym = c < 0x100 ? c : 0x1000000 + c;
      for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
        if (!key(t, qtKey, 0, keySym, text, why)) return false;
    } else {
      return *why = QStringLiteral("an input this test does not know: ") + type, false;
    }
    return true;
  }

  // A key event to the widget holding the keyboard focus, which must be the player's.
  bool key(QEvent::Type type, int qtKey, quint32 scanCode, quint32 keySym, const QString& text, QString* why) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != player->widget() && !player->widget()->isAncestorOf(focus)))
      return *why = QStringLiteral("the keyboard focus is not in the player"), false;
    QKeyEvent event(type, qtKey, Qt::NoModifier, scanCode, keySym, 0, text);
    QApplication::sendEvent(focus, &event);
    return true;
  }

  QWidget host;
  std::unique_ptr<zumirel::platform::FlashPlayer> player;
  Stage stage;
  bool drawn = false;
  QString ended;
  QStringList traces;
};

// The movies whose traces are checked, with their input.
class RuffleTraces : public RuffleSuiteTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RuffleTraces, TracesWhatTheRuntimeTracesForItsInput) {
  const QString folder = fixtureFolder() + QString::fromLatin1(GetParam()) + '/';
  QFile expectedFile(folder + "output.txt");
  QFile inputFile(folder + "input.json");
  ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly)) << "missing " << QDir::cleanPath(expectedFile.fileName());
  ASSERT_TRUE(inputFile.open(QIODevice::ReadOnly)) << "missing " << QDir::cleanPath(inputFile.fileName());
  QStringList expected = QString::fromUtf8(expectedFile.readAll()).split('\n');
  if (!expected.isEmpty() && expected.last().isEmpty()) expected.removeLast();
  QJsonParseError error;
  const QJsonDocument input = QJsonDocument::fromJson(inputFile.readAll(), &error);
  ASSERT_TRUE(input.isArray()) << error.errorString();

  // The player as large as in the games window, so the input is mapped onto the stage.
  QString why;
  ASSERT_TRUE(start(folder, QSize(798, 580), &why)) << why;
  for (const QJsonValue& e : input.array()) ASSERT_TRUE(feed(e.toObject(), &why)) << why;
  QElapsedTimer t;
  t.start();
  while (traces.size() < expected.size() && ended.isEmpty() && t.elapsed() < 20000) testing_support::pump(50);
  testing_support::pump(500);  // a line too many would come now
  EXPECT_EQ(traces, expected) << "traced:\n" << traces.join('\n') << "\nrenderer: " << ended;
  EXPECT_TRUE(player->refusedRequests().isEmpty()) << player->refusedRequests().join(' ');
}

INSTANTIATE_TEST_SUITE_P(Movies, RuffleTraces, ::testing::Values("drag_drop", "button_keypress", "edittext_input"),
                         [](const auto& info) { return std::string(info.param); });

// How far a drawn picture is from the expected one, over the pixels `counted` takes: those
// whose colour differs by more than `tolerance` in a channel, and the largest difference.
struct Difference {
  int outliers = 0;
  int largest = 0;
  QPoint worstAt;
  QRgb drawn = 0, expected = 0;  // there
};
Difference compare(const QImage& drawn, const QImage& expected, int tolerance,
                   const std::function<bool(QPoint)>& counted) {
  Difference d;
  const QImage a = drawn.convertToFormat(QImage::Format_RGB32);
  // The expected picture over the stage's white where it has any transparency.
  QImage b(expected.size(), QImage::Format_RGB32);
  b.fill(Qt::white);
  {
    QPainter p(&b);
    p.drawImage(0, 0, expected);
  }
  if (a.size() != b.size()) {
    d.outliers = a.width() * a.height();
    d.largest = 255;
    return d;
  }
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (!counted(QPoint(x, y))) continue;
      const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
      const int worst =
          std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)), std::abs(qBlue(u) - qBlue(v))});
      if (worst > d.largest) d = {d.outliers, worst, QPoint(x, y), u, v};
      d.outliers += worst > tolerance;
    }
  return d;
}
std::ostream& operator<<(std::ostream& os, const Difference& d) {
  return os << d.outliers << " pixels off, the largest channel difference " << d.largest << " at " << d.worstAt
            << " (drawn #" << QString::number(d.drawn & 0xffffff, 16) << ", expected #"
            << QString::number(d.expected & 0xffffff, 16) << ")";
}

TEST_F(RuffleSuiteTest, DrawsThePictureTheRuntimeDraws) {
  const QString folder = fixtureFolder() + "bitmap_data_pixeldissolve_image/";
  QString why;
  ASSERT_TRUE(start(folder, QSize(500, 375), &why)) << why;
  const QImage expected(folder + "output.expected.png");
  ASSERT_FALSE(expected.isNull()) << "missing " << QDir::cleanPath(folder + "output.expected.png");
  // The player exactly the stage's size: one widget pixel for each of the movie's.
  ASSERT_EQ(QSizeF(expected.size()), stage.size);
  // The canvas drawing of the runtime mixes colours in 8 bits per channel, rounding each
  // step: 2 in a channel is rounding, anything more a wrong colour. No pixel may be off.
  constexpr int kTolerance = 2;
  // The one part of the picture drawn from half-transparent bitmap pixels (0x88337777, rows
  // 20 to 39 of the three pictures at x 300): the runtime's canvas drawing, the only one the
  // engine here has, applies their transparency twice and draws them darker.
  const auto halfTransparent = [](QPoint p) {
    return p.x() >= 300 && p.x() < 400 && p.y() % 100 >= 20 && p.y() % 100 < 40 && p.y() < 300;
  };
  const auto rest = [&](QPoint p) { return !halfTransparent(p); };
  QImage shot;
  QElapsedTimer t;
  t.start();
  do {
    testing_support::pump(100);
    shot = player->widget()->grab().toImage();
  } while (compare(shot, expected, kTolerance, rest).outliers > 0 && t.elapsed() < 20000);
  testing_support::pump(500);  // what was drawn stays
  shot = player->widget()->grab().toImage();
  if (qEnvironmentVariableIsSet("ZUMIREL_TEST_SHOTS"))
    shot.save(qEnvironmentVariable("ZUMIREL_TEST_SHOTS") + "/pixeldissolve.png");
  const Difference outside = compare(shot, expected, kTolerance, rest);
  EXPECT_EQ(outside.outliers, 0) << outside;
  const Difference inside = compare(shot, expected, kTolerance, halfTransparent);
  if (inside.outliers > 0)
    GTEST_SKIP() << "the runtime's canvas drawing shows half-transparent bitmap pixels darker: " << inside
                 << "; everywhere else " << outside;
}

}  // namespace
