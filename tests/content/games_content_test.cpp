// The sample content of the picture puzzle and the shadow game as the build made it: every
// file by its exact name and size, the two skins' buttons clear of the game, pictures that
// can be solved when cut 3 x 3, coloured bitmaps that cover their own shadows, and the chime.
#include "shell/skins.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

using testing_support::binDir;

QString data() { return binDir() + QStringLiteral("/data/"); }
QString num(int n) { return QString::number(n); }

const QString kPuzzleSkin = QStringLiteral("graphic/%1/").arg(QLatin1String(zumirel::skins::kPuzzle.folder));
const QString kShadowSkin = QStringLiteral("graphic/%1/").arg(QLatin1String(zumirel::skins::kShadowGame.folder));
const QSize kPuzzlePicture(352, 381);
const QRect kBoard(43, 85, 720, 422);

struct Target {
  QRect area;
  int accepts;
};
const Target kTargets[6] = {{QRect(89, 91, 139, 143), 6},   {QRect(78, 246, 149, 133), 1},
                            {QRect(87, 388, 151, 132), 5},  {QRect(230, 101, 147, 143), 2},
                            {QRect(227, 251, 170, 129), 3}, {QRect(242, 388, 148, 124), 4}};
const QRect kPictures[6] = {QRect(415, 97, 163, 137), QRect(416, 239, 159, 141), QRect(416, 384, 176, 129),
                            QRect(582, 96, 147, 129), QRect(578, 237, 148, 134), QRect(593, 377, 136, 142)};

QRect targetOf(int picture) {
  for (const Target& t : kTargets)
    if (t.accepts == picture) return t.area;
  return {};
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The picture at `relative` read by its content; null (with a test failure) when absent.
QImage load(const QString& relative, const QByteArray& format) {
  const QString path = data() + relative;
  EXPECT_TRUE(QFileInfo(path).isFile()) << qPrintable(relative) << " is missing";
  // The exact spelling, as a listing of the folder shows it.
  EXPECT_TRUE(QFileInfo(path).dir().entryList(QDir::Files).contains(QFileInfo(path).fileName()))
      << qPrintable(relative) << " is not spelt exactly so";
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  EXPECT_EQ(reader.format(), format) << qPrintable(relative);
  const QImage img = reader.read();
  EXPECT_FALSE(img.isNull()) << qPrintable(relative) << ": " << qPrintable(reader.errorString());
  return img.convertToFormat(QImage::Format_RGB32);
}

int distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Mean colour distance per pixel of two pictures of one size.
double meanDistance(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) sum += distance(a.pixel(x, y), b.pixel(x, y));
  return sum / (a.width() * a.height());
}

// Mean colour distance of the pixels from their average: 0 for a flat picture.
double spread(const QImage& img) {
  double r = 0, g = 0, b = 0;
  const int n = img.width() * img.height();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      r += qRed(c);
      g += qGreen(c);
      b += qBlue(c);
    }
  const QRgb mean = qRgb(int(r / n), int(g / n), int(b / n));
  double sum = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) sum += distance(img.pixel(x, y), mean);
  return sum / n;
}

// A skin's buttons as placed by its pic.ini, each checked against its pictures and the
// background; `count` buttons exactly.
std::vector<QRect> checkSkinButtons(const QString& skin, int count) {
  const QImage main = load(skin + "MAIN.jpg", "jpeg");
  EXPECT_EQ(main.size(), QSize(800, 600)) << qPrintable(skin);
  EXPECT_FALSE(QFileInfo::exists(data() + skin + num(count + 1) + "u.bmp")) << qPrintable(skin);
  QSettings ini(data() + skin + "pic.ini", QSettings::IniFormat);
  std::vector<QRect> placed;
  for (int n = 1; n <= count; ++n) {
    const QImage up = load(skin + num(n) + "u.bmp", "bmp");
    const QImage hover = load(skin + num(n) + "f.bmp", "bmp");
    if (up.isNull() || hover.isNull() || main.isNull()) return placed;
    bool okLeft = false, okTop = false;
    const int left = ini.value("xy/" + num(n) + "l").toString().toInt(&okLeft);
    const int top = ini.value("xy/" + num(n) + "t").toString().toInt(&okTop);
    EXPECT_TRUE(okLeft && okTop) << qPrintable(skin) << " button " << n << " has no place";
    const QRect r(QPoint(left, top), up.size());
    EXPECT_TRUE(QRect(0, 0, 800, 600).contains(r)) << qPrintable(skin) << " button " << n;
    for (const QRect& other : placed) EXPECT_FALSE(r.intersects(other)) << qPrintable(skin) << " overlap: " << n;
    placed.push_back(r);
    EXPECT_EQ(hover.size(), up.size()) << qPrintable(skin) << n;
    if (hover.size() != up.size() || !QRect(0, 0, 800, 600).contains(r)) continue;
    double hoverDiff = 0, backgroundDiff = 0;
    for (int y = 0; y < up.height(); ++y)
      for (int x = 0; x < up.width(); ++x) {
        hoverDiff += distance(up.pixel(x, y), hover.pixel(x, y));
        backgroundDiff += distance(up.pixel(x, y), main.pixel(left + x, top + y));
      }
    const double pixels = up.width() * up.height() * 3.0;
    EXPECT_GT(hoverDiff / pixels, 10) << qPrintable(skin) << " highlight of button " << n << " hardly differs";
    EXPECT_LT(backgroundDiff / pixels, 6) << qPrintable(skin) << " background does not show button " << n;
  }
  return placed;
}

TEST(GamesContent, PuzzleSkinHasFiveButtonsAboveAndBelowAPlainBoard) {
  const std::vector<QRect> buttons = checkSkinButtons(kPuzzleSkin, 5);
  ASSERT_EQ(buttons.size(), 5u);
  for (size_t i = 0; i < buttons.size(); ++i)
    EXPECT_FALSE(buttons[i].intersects(kBoard)) << "button " << i + 1 << " lies under the board";
  // The board covers its place; the background there is one plain colour.
  const QImage main(data() + kPuzzleSkin + "MAIN.jpg");
  ASSERT_FALSE(main.isNull());
  EXPECT_LT(spread(main.copy(kBoard).convertToFormat(QImage::Format_RGB32)), 4);
  // Around it the screen is drawn, not left in one colour.
  EXPECT_GT(spread(main.copy(0, 0, 800, 85).convertToFormat(QImage::Format_RGB32)), 20);
}

TEST(GamesContent, ShadowSkinHasThreeButtonsClearOfTheGame) {
  const std::vector<QRect> buttons = checkSkinButtons(kShadowSkin, 3);
  ASSERT_EQ(buttons.size(), 3u);
  for (size_t i = 0; i < buttons.size(); ++i) {
    for (const Target& t : kTargets) EXPECT_FALSE(buttons[i].intersects(t.area)) << "button " << i + 1;
    for (const QRect& r : kPictures) EXPECT_FALSE(buttons[i].intersects(r)) << "button " << i + 1;
  }
}

TEST(GamesContent, TwelvePuzzlePicturesOfTheBoardsSizeAllDifferent) {
  QSet<QByteArray> hashes;
  for (int i = 0; i < 12; ++i) {
    const QString name = "pic_puzzle/" + num(i) + ".JPG";
    const QImage img = load(name, "jpeg");
    EXPECT_EQ(img.size(), kPuzzlePicture) << qPrintable(name);
    hashes.insert(QCryptographicHash::hash(readAll(data() + name), QCryptographicHash::Md5));
  }
  EXPECT_EQ(hashes.size(), 12);
  EXPECT_FALSE(QFileInfo::exists(data() + "pic_puzzle/12.JPG"));
}

TEST(GamesContent, EveryNinthOfAPuzzlePictureCanBeToldApart) {
  // The board cuts a picture 3 x 3 into tiles of 117 x 127 pixels: each tile shows
  // something of its own, and no two tiles of one picture look alike.
  for (int i = 0; i < 12; ++i) {
    const QImage img = QImage(data() + "pic_puzzle/" + num(i) + ".JPG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.size(), kPuzzlePicture) << i;
    std::vector<QImage> cells;
    for (int c = 0; c < 9; ++c) cells.push_back(img.copy((c % 3) * 117, (c / 3) * 127, 117, 127));
    for (int a = 0; a < 9; ++a) {
      EXPECT_GT(spread(cells[size_t(a)]), 25) << "picture " << i << " tile " << a + 1 << " is nearly flat";
      for (int b = a + 1; b < 9; ++b)
        EXPECT_GT(meanDistance(cells[size_t(a)], cells[size_t(b)]), 30)
            << "picture " << i << " tiles " << a + 1 << " and " << b + 1 << " look alike";
    }
  }
}

// The shadow colour as the background shows it (dark, nearly grey).
bool isShadow(QRgb c) { return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 95; }

// The box around the shadow pixels of a target area of the background.
QRect shadowBox(const QImage& main, const QRect& area, int* count) {
  int left = area.right(), top = area.bottom(), right = area.left(), bottom = area.top();
  *count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (isShadow(main.pixel(x, y))) {
        ++*count;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return *count ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
}

TEST(GamesContent, EachColouredPictureFitsItsTargetAndCoversTheShadowThere) {
  const QImage main = load(kShadowSkin + "MAIN.jpg", "jpeg");
  ASSERT_EQ(main.size(), QSize(800, 600));
  for (int n = 1; n <= 6; ++n) {
    const QString name = kShadowSkin + num(n) + ".bmp";
    const QRect target = targetOf(n);
    const QImage filled = load(name, "bmp");
    ASSERT_EQ(filled.size(), target.size()) << qPrintable(name);
    // The background shows a shadow on the target; put at the target's top-left the
    // picture changes the shadow's pixels (all but the darkest parts of the picture) and none
    // away from its edge.
    const int w = target.width(), h = target.height();
    std::vector<char> shadow(size_t(w * h), 0), nearShadow(size_t(w * h), 0);
    int shadowPixels = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (isShadow(main.pixel(target.left() + x, target.top() + y))) {
          shadow[size_t(y * w + x)] = 1;
          ++shadowPixels;
          for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
              if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h) nearShadow[size_t((y + dy) * w + x + dx)] = 1;
        }
    int covered = 0, changedElsewhere = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool changed = distance(main.pixel(target.left() + x, target.top() + y), filled.pixel(x, y)) > 90;
        if (shadow[size_t(y * w + x)] && changed) ++covered;
        if (!nearShadow[size_t(y * w + x)] && changed) ++changedElsewhere;
      }
    EXPECT_GT(shadowPixels, w * h / 10) << qPrintable(name) << ": no shadow under its target";
    EXPECT_GT(covered, shadowPixels * 0.7) << qPrintable(name) << " leaves its shadow showing";
    EXPECT_LT(changedElsewhere, shadowPixels / 50) << qPrintable(name) << " does not sit on the background";
    // Around the drawing the bitmap is the background itself: no seam on the screen.
    double edge = 0;
    int edgePixels = 0;
    for (int x = 0; x < w; ++x)
      for (int y : {0, h - 1}) {
        edge += distance(main.pixel(target.left() + x, target.top() + y), filled.pixel(x, y));
        ++edgePixels;
      }
    EXPECT_LT(edge / edgePixels, 12) << qPrintable(name) << " shows a seam";
  }
}

TEST(GamesContent, EachShadowHasTheProportionsOfThePictureItAccepts) {
  // The coloured picture n stands on a card under its draggable area; its drawing (what
  // differs from the card on its row) is as wide for its height as the shadow on the
  // target that accepts n.
  const QImage main = QImage(data() + kShadowSkin + "MAIN.jpg").convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(main.size(), QSize(800, 600));
  for (int n = 1; n <= 6; ++n) {
    int count = 0;
    const QRect s = shadowBox(main, targetOf(n), &count);
    ASSERT_GT(count, 0) << n;
    const QRect area = kPictures[n - 1].adjusted(11, 11, -11, -11);
    int left = area.right(), top = area.bottom(), right = area.left(), bottom = area.top();
    for (int y = area.top(); y <= area.bottom(); ++y) {
      const QRgb card = main.pixel(area.left() - 1, y);
      for (int x = area.left(); x <= area.right(); ++x)
        if (distance(main.pixel(x, y), card) > 60) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    }
    ASSERT_GT(right, left) << "no picture " << n << " on its draggable area";
    const double shadowRatio = double(s.width()) / s.height();
    const double pictureRatio = double(right - left + 1) / (bottom - top + 1);
    EXPECT_NEAR(shadowRatio, pictureRatio, 0.06) << "shadow of picture " << n;
  }
}

quint32 le32(const QByteArray& b, int at) {
  return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
         quint32(quint8(b[at + 3])) << 24;
}
int le16(const QByteArray& b, int at) { return quint8(b[at]) | quint8(b[at + 1]) << 8; }

TEST(GamesContent, SuccessChimeIsShortPcm) {
  const QString name = QStringLiteral("snd/Cone2.wav");
  ASSERT_TRUE(QFileInfo(data() + name).isFile()) << qPrintable(name);
  const QByteArray b = readAll(data() + name);
  ASSERT_GE(b.size(), 44);
  ASSERT_EQ(std::memcmp(b.constData(), "RIFF", 4), 0);
  ASSERT_EQ(std::memcmp(b.constData() + 8, "WAVE", 4), 0);
  EXPECT_EQ(le32(b, 4), quint32(b.size() - 8));
  int at = 12, format = 0, channels = 0, rate = 0, bits = 0;
  qint64 dataSize = -1;
  int dataAt = 0;
  while (at + 8 <= b.size()) {
    const quint32 size = le32(b, at + 4);
    if (std::memcmp(b.constData() + at, "fmt ", 4) == 0 && size >= 16) {
      format = le16(b, at + 8);
      channels = le16(b, at + 10);
      rate = int(le32(b, at + 12));
      bits = le16(b, at + 22);
    } else if (std::memcmp(b.constData() + at, "data", 4) == 0) {
      dataSize = size;
      dataAt = at + 8;
      break;
    }
    at += 8 + int(size) + int(size & 1);
  }
  EXPECT_EQ(format, 1);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(rate, 22050);
  ASSERT_GT(dataSize, 0);
  ASSERT_LE(dataAt + dataSize, b.size());
  const double seconds = double(dataSize) / (2.0 * rate);
  EXPECT_GE(seconds, 0.3);
  EXPECT_LE(seconds, 1.0);
  int peak = 0;
  for (qint64 i = 0; i + 1 < dataSize; i += 2) peak = std::max(peak, std::abs(int(qint16(le16(b, int(dataAt + i))))));
  EXPECT_GT(peak, 3000) << "the chime is (nearly) silent";
  EXPECT_LT(peak, 32767) << "the chime is clipped";
}

}  // namespace
