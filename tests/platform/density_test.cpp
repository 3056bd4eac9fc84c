// Pictures of the display's density: which variant the loader takes, what it falls back
// to, and that the stage paints a dense picture and text from their own pixels.
#include "platform/controls.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/stage.h"
#include "test_support.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

namespace zp = zumirel::platform;
using testing_support::ScratchFolder;

namespace {

const QColor kPlain(255, 0, 0), kDouble(0, 160, 0), kTriple(0, 0, 255);

// Sets the density for the loads of a test and puts the display's back.
struct DensityScope {
  explicit DensityScope(double density) { zp::overrideDisplayDensity(density); }
  ~DensityScope() { zp::overrideDisplayDensity(std::nullopt); }
};

QColor colourAt(const QPixmap& p, int x, int y) { return p.toImage().pixelColor(x, y); }

bool near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// 1x, 2x, 3x: which exist, and how the ones that exist are spoilt.
enum class Variant { None, Good, Cut, WrongSize, OneOff };

void writeVariant(const ScratchFolder& dir, const QString& name, Variant v, QSize base, int n, QColor colour) {
  switch (v) {
    case Variant::None:
      return;
    case Variant::Good:
      dir.writePicture(name, base * n, colour);
      return;
    case Variant::OneOff:
      dir.writePicture(name, base * n + QSize(1, -1), colour);
      return;
    case Variant::WrongSize:
      dir.writePicture(name, base * n + QSize(2, 0), colour);
      return;
    case Variant::Cut: {
      const QString path = dir.writePicture(name, base * n, colour);
      QFile f(path);
      f.open(QIODevice::ReadOnly);
      const QByteArray whole = f.readAll();
      f.close();
      dir.write(name, whole.left(whole.size() / 2));
      return;
    }
  }
}

}  // namespace

TEST(PictureVariants, TheLoaderTakesTheVariantOfTheDensityAndFallsBackToThePicture) {
  struct Case {
    double density;
    Variant twice, thrice;
    int ratio;          // the device pixel ratio of what is loaded
    bool variantNamed;  // a spoilt variant is told
  };
  const Case cases[] = {
      {1.0, Variant::Good, Variant::Good, 1, false},     {1.0000001, Variant::Good, Variant::Good, 1, false},
      {1.8, Variant::Good, Variant::Good, 2, false},     {1.8, Variant::None, Variant::Good, 3, false},
      {1.8, Variant::None, Variant::None, 1, false},     {2.0, Variant::Good, Variant::Good, 2, false},
      {2.5, Variant::Good, Variant::None, 2, false},     {3.6, Variant::Good, Variant::Good, 3, false},
      {3.6, Variant::Good, Variant::None, 2, false},     {1.8, Variant::Cut, Variant::Good, 1, true},
      {3.6, Variant::Good, Variant::WrongSize, 1, true}, {1.8, Variant::OneOff, Variant::None, 2, false},
      {0.5, Variant::Good, Variant::Good, 1, false},
  };
  const QSize base(30, 20);
  // The variants in the picture's own format, or as PNG beside a bitmap.
  const std::pair<const char*, const char*> formats[] = {{"bmp", "bmp"}, {"jpg", "jpg"}, {"bmp", "png"}};
  for (const auto& [ext, variantExt] : formats) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << ext << " with " << variantExt << " at " << c.density << " 2x " << int(c.twice)
                                      << " 3x " << int(c.thrice));
      ScratchFolder dir;
      const QString plain = dir.writePicture(QStringLiteral("pic/X.") + ext, base, kPlain);
      // Variants are found letter case aside, as any content name.
      writeVariant(dir, QStringLiteral("pic/X@2X.") + QString(variantExt).toUpper(), c.twice, base, 2, kDouble);
      writeVariant(dir, QStringLiteral("pic/x@3x.") + variantExt, c.thrice, base, 3, kTriple);
      QString why;
      zp::PictureVariantFailure failure;
      const QPixmap p = zp::loadPictureFileFor(c.density, dir.path() + "PIC/x." + ext, &why, &failure);
      ASSERT_FALSE(p.isNull()) << why;
      EXPECT_EQ(p.devicePixelRatio(), c.ratio);
      EXPECT_EQ(p.deviceIndependentSize(), QSizeF(base));
      EXPECT_EQ(p.size(), base * c.ratio);
      const QColor expected = c.ratio == 1 ? kPlain : c.ratio == 2 ? kDouble : kTriple;
      EXPECT_TRUE(near(colourAt(p, p.width() - 1, p.height() - 1), expected)) << colourAt(p, 0, 0).name();
      EXPECT_EQ(!failure.path.isEmpty(), c.variantNamed) << failure.path << failure.why;
      if (c.variantNamed) {
        EXPECT_FALSE(failure.why.isEmpty());
      }
      (void)plain;
    }
  }
}

// A variant in the picture's own format is taken before one as PNG.
TEST(PictureVariants, AVariantInThePicturesOwnFormatComesBeforeOneAsPng) {
  ScratchFolder dir;
  dir.writePicture("X.bmp", QSize(30, 20), kPlain);
  dir.writePicture("X@2x.bmp", QSize(60, 40), kDouble);
  dir.writePicture("X@2x.png", QSize(60, 40), kTriple);
  QPixmap p = zp::loadPictureFileFor(2, dir.path() + "X.bmp");
  EXPECT_EQ(p.devicePixelRatio(), 2);
  EXPECT_TRUE(near(colourAt(p, 0, 0), kDouble)) << colourAt(p, 0, 0).name();
  QFile::remove(dir.path() + "X@2x.bmp");
  p = zp::loadPictureFileFor(2, dir.path() + "X.bmp");
  EXPECT_TRUE(near(colourAt(p, 0, 0), kTriple)) << colourAt(p, 0, 0).name();
  EXPECT_EQ(zp::densityVariantNames("a/X.bmp", 3), QStringList({"a/X@3x.bmp", "a/X@3x.png"}));
  EXPECT_EQ(zp::densityVariantNames("a/X.PNG", 2), QStringList({"a/X@2x.PNG"}));
  EXPECT_EQ(zp::densityVariantNames("a.b/X", 2), QStringList({"a.b/X@2x"}));
}

TEST(PictureVariants, AVariantWithoutItsPictureIsNoPictureAndTheLimitsHoldForVariants) {
  ScratchFolder dir;
  dir.writePicture("only@2x.bmp", QSize(20, 20));
  QString why;
  EXPECT_TRUE(zp::loadPictureFileFor(2, dir.path() + "only.bmp", &why).isNull());
  EXPECT_EQ(why, "file not found");
  // A variant beyond the pixel count of any picture is refused; the picture is shown.
  dir.writePicture("big.bmp", QSize(2400, 1800));
  dir.writePicture("big@3x.bmp", QSize(7200, 5400));
  zp::PictureVariantFailure failure;
  const QPixmap p = zp::loadPictureFileFor(3, dir.path() + "big.bmp", &why, &failure);
  EXPECT_EQ(p.devicePixelRatio(), 1);
  EXPECT_EQ(failure.why, "too large for a picture");
}

TEST(PictureVariants, TheDisplayDensityIsTheStageScaleTimesTheMonitorRatioUnlessOverridden) {
  const QScreen* monitor = QGuiApplication::primaryScreen();
  EXPECT_DOUBLE_EQ(zp::displayDensity(), zp::Stage::monitorScale() * monitor->devicePixelRatio());
  {
    DensityScope dense(2.7);
    EXPECT_DOUBLE_EQ(zp::displayDensity(), 2.7);
  }
  EXPECT_DOUBLE_EQ(zp::displayDensity(), zp::Stage::monitorScale() * monitor->devicePixelRatio());
}

namespace {

// A design-size screen on a full-screen stage sized to `scale` times it, painted into an
// image of the device size the way the window shows it.
struct ScaledStage {
  static QWidget* designScreen() {
    auto* screen = new QWidget;
    screen->resize(800, 600);
    return screen;
  }
  QWidget* screen = designScreen();
  zp::Stage stage{screen, zp::Stage::Mode::FullScreen};
  explicit ScaledStage(double scale) {
    QPalette pal = screen->palette();
    pal.setColor(QPalette::Window, Qt::white);
    screen->setPalette(pal);
    screen->setAutoFillBackground(true);
    stage.show();
    stage.resize(QSize(int(std::lround(800 * scale)), int(std::lround(600 * scale))));
    testing_support::pump();
  }
  QImage painted() {
    testing_support::pump();
    QImage i = stage.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("DENSITY_SAVE")) i.save(QString("/tmp/density-%1.png").arg(i.width()));
    return i;
  }
};

// Edge energy: the sum of squared differences of neighbouring grey values.
double edgeEnergy(const QImage& image, QRect area) {
  double sum = 0;
  for (int y = area.top(); y < area.bottom(); ++y)
    for (int x = area.left(); x < area.right(); ++x) {
      const int g = qGray(image.pixel(x, y));
      const int dx = qGray(image.pixel(x + 1, y)) - g, dy = qGray(image.pixel(x, y + 1)) - g;
      sum += double(dx) * dx + double(dy) * dy;
    }
  return sum;
}

}  // namespace

TEST(StageAtDensity, APictureIsPaintedFromTheVariantOfTheStageScale) {
  ScratchFolder dir;
  dir.writePicture("X.bmp", QSize(40, 30), kPlain);
  dir.writePicture("X@2x.bmp", QSize(80, 60), kDouble);
  dir.writePicture("X@3x.bmp", QSize(120, 90), kTriple);
  const struct {
    double scale;
    QColor colour;
  } cases[] = {{1.0, kPlain}, {1.8, kDouble}, {3.6, kTriple}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    ScaledStage s(c.scale);
    ASSERT_DOUBLE_EQ(s.stage.scale(), c.scale);
    DensityScope density(s.stage.scale());
    auto* control = new zp::ImageControl(s.screen);
    control->move(100, 100);
    control->setPicture(zp::loadPictureFile(dir.path() + "X.bmp"));
    control->show();
    EXPECT_EQ(control->size(), QSize(40, 30));  // design pixels, whatever the variant
    const QImage shown = s.painted();
    ASSERT_EQ(shown.size(), QSize(int(std::lround(800 * c.scale)), int(std::lround(600 * c.scale))));
    // Inside the control's place on the stage (its corners are scaled design pixels).
    for (QPointF at : {QPointF(101, 101), QPointF(120, 115), QPointF(138, 128)})
      EXPECT_TRUE(near(shown.pixelColor((at * c.scale).toPoint()), c.colour)) << at.x();
    EXPECT_TRUE(near(shown.pixelColor((QPointF(142, 132) * c.scale).toPoint()), Qt::white));
  }
}

TEST(StageAtDensity, TheFinestPatternOfA3xPictureArrivesPixelForPixel) {
  // Columns one device pixel wide, black and white: any detour through a 1x picture
  // (a cache, a grab, a buffer of the screen's size) greys them.
  ScratchFolder dir;
  dir.writePicture("P.bmp", QSize(40, 30), Qt::gray);
  QImage stripes(120, 90, QImage::Format_RGB32);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) stripes.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  stripes.save(dir.path() + "P@3x.bmp", "BMP");
  ScaledStage s(3);
  DensityScope density(s.stage.scale());
  auto* control = new zp::ImageControl(s.screen);
  control->move(50, 40);
  control->setPicture(zp::loadPictureFile(dir.path() + "P.bmp"));
  control->show();
  const QImage shown = s.painted();
  int exact = 0;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) exact += shown.pixel(150 + x, 120 + y) == stripes.pixel(x, y);
  EXPECT_EQ(exact, 120 * 90);
}

TEST(StageAtDensity, TextIsDrawnAtTheDeviceResolution) {
  // The same screen painted by the stage at 3x, against its 800 x 600 painting blown up
  // three times: text drawn at the device's size holds far more edge detail.
  ScaledStage s(3);
  auto* label = new QLabel(QStringLiteral("بسم الله الرحمن الرحيم abc"), s.screen);
  QFont font = label->font();
  font.setPixelSize(20);
  label->setFont(font);
  label->setGeometry(20, 20, 400, 40);
  label->show();
  const QImage device = s.painted();
  const QImage design = s.screen->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage blownUp = design.scaled(design.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QRect area(60, 60, 1200, 120);
  const double sharp = edgeEnergy(device, area), soft = edgeEnergy(blownUp, area);
  ASSERT_GT(soft, 0);
  EXPECT_GT(sharp / soft, 1.5) << sharp << " / " << soft;
}
