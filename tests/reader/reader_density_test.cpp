// The reader's pages on a dense display: the pack's 582@2x.jpg and 582@3x.jpg are shown
// in the page's place and size, with the markers, the click bands and the unpacking of
// the plain pages.
#include "platform/picture.h"
#include "reader_fixture.h"

#include <QApplication>
#include <QMouseEvent>

#include <optional>

using zumirel::QuranReader;

namespace {

enum class Dense { None, Good, Cut, WrongSize };

// A picture of one colour as JPEG, or as a PNG with a palette as the content builder
// writes the pages at 2x and 3x.
QByteArray pictureOf(QSize size, QColor colour, bool palettePng) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (palettePng)
    img.convertToFormat(QImage::Format_Indexed8).save(&buffer, "PNG");
  else
    img.save(&buffer, "JPG", 95);
  return bytes;
}
QByteArray jpegOf(QSize size, QColor colour) { return pictureOf(size, colour, false); }
QByteArray palettePngOf(QSize size, QColor colour) { return pictureOf(size, colour, true); }

QColor denseColour(int n) { return n == 2 ? QColor(0, 200, 0) : QColor(0, 0, 230); }

void pressPage(QuranReader& q, int xTwips, int yTwips) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(xTwips / 15.0, yTwips / 15.0),
                    q.pageView->mapToGlobal(QPointF(xTwips / 15.0, yTwips / 15.0)), Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(q.pageView, &press);
}

}  // namespace

class ReaderDensityTest : public ReaderTest {
 protected:
  void TearDown() override {
    zumirel::platform::overrideDisplayDensity(std::nullopt);
    ReaderTest::TearDown();
  }
  // Every page's pack with its dense variants as asked.
  // `png`: the variants as PNG with a palette ("582@2x.png"), else JPEG.
  void writeDensePages(Dense twice, Dense thrice, bool png = false) {
    const QSize page(362, 556);
    for (int p = 582; p <= 584; ++p) {
      std::vector<std::pair<QString, QByteArray>> files{{QString("%1.jpg").arg(p), jpegOf(page, pageColour(p))}};
      for (auto [n, how] : {std::pair{2, twice}, std::pair{3, thrice}}) {
        const QSize size = how == Dense::WrongSize ? page * n + QSize(5, 0) : page * n;
        QByteArray bytes = png ? palettePngOf(size, denseColour(n)) : jpegOf(size, denseColour(n));
        if (how == Dense::Cut) bytes = bytes.left(bytes.size() / 2);
        if (how != Dense::None) files.emplace_back(QString("%1@%2x.%3").arg(p).arg(n).arg(png ? "png" : "jpg"), bytes);
      }
      dir.write(QString("data/m_pic/%1.jpg").arg(p), zumirel::content::makePack(files));
    }
  }
};

TEST_F(ReaderDensityTest, ThePageOfTheDensityIsShownWithTheMarkersAndBandsOfThePlainPage) {
  // What the plain pages give: the markers' places and the aya under a press.
  std::vector<QRect> plainMarkers;
  QString plainAyaAt;
  {
    auto q = open();
    for (auto* m : q->lineMarkers) plainMarkers.push_back(m->isVisibleTo(q->pageView) ? m->geometry() : QRect());
    pressPage(*q, 2500, 1200 + 900);
    plainAyaAt = current(*q);
    q->onLeave();
  }
  struct Case {
    double density;
    Dense twice, thrice;
    int ratio;
    bool named;
  } cases[] = {
      {1.0, Dense::Good, Dense::Good, 1, false},     {1.8, Dense::Good, Dense::Good, 2, false},
      {3.6, Dense::Good, Dense::Good, 3, false},     {3.6, Dense::Good, Dense::Cut, 1, true},
      {1.8, Dense::WrongSize, Dense::Good, 1, true}, {3.6, Dense::None, Dense::None, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.density << " 2x " << int(c.twice) << " 3x " << int(c.thrice));
    writeDensePages(c.twice, c.thrice);
    zumirel::platform::overrideDisplayDensity(c.density);
    testing_support::MessageBoxes boxes;
    auto q = open();
    testing_support::pump();
    const QPixmap& page = q->pageView->picture();
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.devicePixelRatio(), c.ratio);
    EXPECT_EQ(page.deviceIndependentSize(), QSizeF(362, 556));
    const QColor colour = page.toImage().pixelColor(180 * c.ratio, 280 * c.ratio);
    EXPECT_TRUE(sameColour(colour, c.ratio == 1 ? pageColour(582) : denseColour(c.ratio))) << colour.name();
    std::vector<QRect> markers;
    for (auto* m : q->lineMarkers) markers.push_back(m->isVisibleTo(q->pageView) ? m->geometry() : QRect());
    EXPECT_EQ(markers, plainMarkers);
    // A spoilt variant is named once, with its pack; the plain page is shown.
    const bool named = !boxes.shown().empty() && boxes.shown()[0].text.contains("582@");
    EXPECT_EQ(named, c.named) << (boxes.shown().empty() ? QString() : boxes.shown()[0].text);
    EXPECT_LE(boxes.shown().size(), 1u);
    pressPage(*q, 2500, 1200 + 900);
    EXPECT_EQ(current(*q), plainAyaAt);
    // Onto the next page and home: every file of every pack unpacked goes.
    q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::NextPage));
    EXPECT_EQ(q->pageView->picture().devicePixelRatio(), c.ratio);
    EXPECT_EQ(tempFiles().size(), 1u + (c.twice != Dense::None) + (c.thrice != Dense::None)) << tempFiles().join(' ');
    q->onLeave();
    EXPECT_EQ(tempFiles(), QStringList());
  }
}

// The pages at 2x and 3x as PNG with a palette are shown as the JPEG ones are; a variant
// left in the temporary folder by an earlier pack of the page is never shown for a pack
// that holds none.
TEST_F(ReaderDensityTest, PalettePngVariantsAreShownAndNoneLeftFromBeforeStandsIn) {
  zumirel::platform::overrideDisplayDensity(3.6);
  {
    writeDensePages(Dense::Good, Dense::Good, true);
    testing_support::MessageBoxes boxes;
    auto q = open();
    testing_support::pump();
    const QPixmap& page = q->pageView->picture();
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.devicePixelRatio(), 3);
    EXPECT_TRUE(sameColour(page.toImage().pixelColor(540, 840), denseColour(3)));
    EXPECT_TRUE(boxes.shown().empty());
    q->onLeave();
  }
  writeDensePages(Dense::None, Dense::None);
  auto q = open();
  ASSERT_TRUE(QDir().mkpath(folders.temp));
  for (const char* left : {"582@2x.png", "582@3x.png"}) {
    QFile file(folders.temp + left);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(palettePngOf(QSize(362, 556) * 3, denseColour(3)));
  }
  // Turned away and back: page 582 is unpacked again from its pack, which holds no variant.
  q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::NextPage));
  q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::PreviousPage));
  testing_support::pump();
  const QPixmap& page = q->pageView->picture();
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.devicePixelRatio(), 1);
  EXPECT_TRUE(sameColour(page.toImage().pixelColor(180, 280), pageColour(582)));
  q->onLeave();
}
