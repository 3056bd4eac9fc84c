// The sample content of the letters and numbers lessons as the build made it (the "data"
// folder beside the programs): every file by its exact name, pictures of the exact sizes,
// voices that are real speech of a plausible length, the shared skin, and a second run of
// the builder that gives the same bytes.
#include "picture_detail.h"
#include "shell/skins.h"
#include "test_support.h"
#include "writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

namespace {

using testing_support::binDir;

constexpr int kLetters = 28;

QString data() { return binDir() + QStringLiteral("/data/"); }
QString lessonsSkin() { return QStringLiteral("graphic/%1/").arg(QLatin1String(zumirel::skins::kLessons.folder)); }

QString num(int n) { return QString::number(n); }

struct Picture {
  QString name;
  QSize size;
  QByteArray format;  // as QImageReader names it
};

std::vector<Picture> lessonPictures() {
  std::vector<Picture> list;
  for (int n = 1; n <= kLetters; ++n) {
    list.push_back({"chars/" + num(n) + ".JPG", QSize(60, 60), "jpeg"});
    list.push_back({"chars_large/" + num(n) + ".bmp", QSize(240, 240), "bmp"});
    for (int k = 1; k <= 3; ++k) {
      list.push_back({"names_" + num(k) + "/" + num(n) + ".bmp", QSize(180, 60), "bmp"});
      list.push_back({"Exam_" + num(k) + "/" + num(n) + ".bmp", QSize(k == 1 ? 180 : 181, 167), "bmp"});
    }
  }
  for (int n = 0; n <= 10; ++n) {
    list.push_back({"tavesh/" + num(n) + ".bmp", QSize(60, 60), "bmp"});
    list.push_back({"tavesh_large/" + num(n) + ".bmp", QSize(200, 200), "bmp"});
  }
  list.push_back({"apple.bmp", QSize(75, 75), "bmp"});
  list.push_back({lessonsSkin() + "MAIN.jpg", QSize(800, 600), "jpeg"});
  return list;
}

struct Sound {
  QString name;
  double shortest, longest;  // seconds
};

std::vector<Sound> lessonSounds() {
  std::vector<Sound> list;
  for (int n = 1; n <= kLetters; ++n) {
    list.push_back({"snd/chars/" + num(n) + ".wav", 0.2, 2.5});
    for (int k = 1; k <= 3; ++k) list.push_back({"snd/chars/" + num(k) + "/" + num(n) + ".wav", 0.2, 3.0});
  }
  for (int n = 0; n <= 10; ++n) list.push_back({"snd/tavesh/" + num(n) + ".wav", 0.2, 2.5});
  list.push_back({"snd/tavesh/click.wav", 0.01, 0.2});
  return list;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint32 le32(const QByteArray& b, int at) {
  return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
         quint32(quint8(b[at + 3])) << 24;
}
quint16 le16(const QByteArray& b, int at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); }

// A WAV file read as the lessons' sound player meets it: RIFF chunks, PCM format.
struct Wav {
  bool ok = false;
  QString why;
  int format = 0, channels = 0, rate = 0, bits = 0;
  double seconds = 0;
  int peak = 0;
};

Wav readWav(const QByteArray& b) {
  Wav w;
  if (b.size() < 44 || std::memcmp(b.constData(), "RIFF", 4) != 0 || std::memcmp(b.constData() + 8, "WAVE", 4) != 0) {
    w.why = "not a RIFF WAVE file";
    return w;
  }
  if (le32(b, 4) != quint32(b.size() - 8)) {
    w.why = "RIFF size does not match the file";
    return w;
  }
  int at = 12;
  bool haveFormat = false;
  while (at + 8 <= b.size()) {
    const quint32 size = le32(b, at + 4);
    if (std::memcmp(b.constData() + at, "fmt ", 4) == 0 && size >= 16) {
      w.format = le16(b, at + 8);
      w.channels = le16(b, at + 10);
      w.rate = int(le32(b, at + 12));
      w.bits = le16(b, at + 22);
      haveFormat = true;
    } else if (std::memcmp(b.constData() + at, "data", 4) == 0) {
      if (!haveFormat || w.rate <= 0) {
        w.why = "data before format";
        return w;
      }
      if (qint64(at) + 8 + size != b.size()) {
        w.why = "data size does not match the file";
        return w;
      }
      const int samples = int(size / 2);
      w.seconds = double(samples) / w.rate;
      for (int i = 0; i < samples; ++i) w.peak = std::max(w.peak, std::abs(int(qint16(le16(b, at + 8 + 2 * i)))));
      w.ok = true;
      return w;
    }
    at += 8 + int(size) + int(size & 1);
  }
  w.why = "no data chunk";
  return w;
}

QString md5(const QString& path) {
  return QString::fromLatin1(QCryptographicHash::hash(readAll(path), QCryptographicHash::Md5).toHex());
}

TEST(LessonContent, EveryPictureExistsByItsExactNameAndDecodesAtItsSize) {
  for (const Picture& pic : lessonPictures()) {
    const QString path = data() + pic.name;
    ASSERT_TRUE(QFileInfo(path).isFile()) << qPrintable(pic.name);
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), pic.format) << qPrintable(pic.name);
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << qPrintable(pic.name) << ": " << qPrintable(reader.errorString());
    EXPECT_EQ(img.size(), pic.size) << qPrintable(pic.name);
  }
}

TEST(LessonContent, EverySoundIsPcmSpeechOfAPlausibleLength) {
  for (const Sound& s : lessonSounds()) {
    const QString path = data() + s.name;
    ASSERT_TRUE(QFileInfo(path).isFile()) << qPrintable(s.name);
    const Wav w = readWav(readAll(path));
    ASSERT_TRUE(w.ok) << qPrintable(s.name) << ": " << qPrintable(w.why);
    EXPECT_EQ(w.format, 1) << qPrintable(s.name);
    EXPECT_EQ(w.channels, 1) << qPrintable(s.name);
    EXPECT_EQ(w.bits, 16) << qPrintable(s.name);
    EXPECT_GE(w.rate, 8000) << qPrintable(s.name);
    EXPECT_GE(w.seconds, s.shortest) << qPrintable(s.name);
    EXPECT_LE(w.seconds, s.longest) << qPrintable(s.name);
    EXPECT_GT(w.peak, 3000) << qPrintable(s.name) << " is (nearly) silent";
    EXPECT_LT(w.peak, 32767) << qPrintable(s.name) << " is clipped";
  }
}

TEST(LessonContent, EachLetterAndWordHasItsOwnPictureAndVoice) {
  // Files that should differ from one another: no two letters, words or numbers alike.
  auto distinct = [](const QString& pattern, int from, int to) {
    QSet<QString> hashes;
    for (int n = from; n <= to; ++n) hashes.insert(md5(data() + pattern.arg(n)));
    return int(hashes.size());
  };
  EXPECT_EQ(distinct("chars/%1.JPG", 1, kLetters), kLetters);
  EXPECT_EQ(distinct("chars_large/%1.bmp", 1, kLetters), kLetters);
  EXPECT_EQ(distinct("snd/chars/%1.wav", 1, kLetters), kLetters);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(distinct("names_" + num(k) + "/%1.bmp", 1, kLetters), kLetters) << k;
    EXPECT_EQ(distinct("Exam_" + num(k) + "/%1.bmp", 1, kLetters), kLetters) << k;
    EXPECT_EQ(distinct("snd/chars/" + num(k) + "/%1.wav", 1, kLetters), kLetters) << k;
  }
  EXPECT_EQ(distinct("tavesh/%1.bmp", 0, 10), 11);
  EXPECT_EQ(distinct("tavesh_large/%1.bmp", 0, 10), 11);
  EXPECT_EQ(distinct("snd/tavesh/%1.wav", 0, 10), 11);
}

TEST(LessonContent, PositionPicturesMarkTheLetterWhereItStandsInTheWord) {
  // Below the thing's picture the word is written dark with the letter in red: at the
  // right (where Arabic starts) for panel 1, inside for panel 2, at the left for panel 3.
  for (int n = 1; n <= kLetters; ++n) {
    for (int k = 1; k <= 3; ++k) {
      const QString name = "Exam_" + num(k) + "/" + num(n) + ".bmp";
      const QImage img(data() + name);
      ASSERT_FALSE(img.isNull()) << qPrintable(name);
      int inkLeft = img.width(), inkRight = -1, redLeft = img.width(), redRight = -1, red = 0;
      double redX = 0;
      for (int y = 106; y < 163; ++y) {
        for (int x = 6; x < img.width() - 6; ++x) {
          const QColor c = img.pixelColor(x, y);
          const bool isRed = c.red() > 150 && c.green() < 100 && c.blue() < 100 && c.red() - c.green() > 90;
          const bool isDark = !isRed && c.red() < 110 && c.green() < 110 && c.blue() < 130;
          if (!isRed && !isDark) continue;
          inkLeft = std::min(inkLeft, x);
          inkRight = std::max(inkRight, x);
          if (isRed) {
            ++red;
            redX += x;
            redLeft = std::min(redLeft, x);
            redRight = std::max(redRight, x);
          }
        }
      }
      ASSERT_GT(red, 20) << qPrintable(name) << ": no letter marked in red";
      ASSERT_GT(inkRight - inkLeft, 20) << qPrintable(name) << ": no word written";
      const double middle = (inkLeft + inkRight) / 2.0;
      redX /= red;
      if (k == 1) {
        EXPECT_GT(redX, middle) << qPrintable(name);
        EXPECT_GE(redRight, inkRight - 3) << qPrintable(name);
      } else if (k == 3) {
        EXPECT_LT(redX, middle) << qPrintable(name);
        EXPECT_LE(redLeft, inkLeft + 3) << qPrintable(name);
      } else {
        EXPECT_GT(redLeft, inkLeft + 3) << qPrintable(name);
        EXPECT_LT(redRight, inkRight - 3) << qPrintable(name);
      }
    }
  }
}

TEST(LessonContent, AppleStandsOnTheCountingBoardsColour) {
  const QImage apple(data() + "apple.bmp");
  ASSERT_FALSE(apple.isNull());
  const QColor board(254, 255, 223);
  for (QPoint corner : {QPoint(0, 0), QPoint(74, 0), QPoint(0, 74), QPoint(74, 74)})
    EXPECT_EQ(apple.pixelColor(corner), board) << corner.x() << "," << corner.y();
  int reddish = 0;
  for (int y = 0; y < 75; ++y)
    for (int x = 0; x < 75; ++x) {
      const QColor c = apple.pixelColor(x, y);
      if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++reddish;
    }
  EXPECT_GT(reddish, 75 * 75 / 6) << "no apple drawn";
}

TEST(LessonContent, SharedSkinHasThreeButtonsClearOfBothLessonsControls) {
  const QString skin = data() + lessonsSkin();
  const QImage main(skin + "MAIN.jpg");
  ASSERT_EQ(main.size(), QSize(800, 600));
  EXPECT_FALSE(QFileInfo::exists(skin + QString::number(zumirel::skins::kLessons.buttonCount + 1) + "u.bmp"))
      << "the lessons have three buttons";
  QSettings ini(skin + "pic.ini", QSettings::IniFormat);
  // Controls of the letters screen and of the numbers screen (left, top, width, height).
  const QRect controls[] = {
      QRect(290, 48, 480, 270), QRect(34, 63, 240, 240),   QRect(103, 334, 645, 232),  // letters
      QRect(485, 83, 270, 200), QRect(521, 326, 200, 200), QRect(103, 57, 367, 473),   // numbers
  };
  std::vector<QRect> placed;
  for (int n = 1; n <= 3; ++n) {
    const QImage up(skin + num(n) + "u.bmp"), hover(skin + num(n) + "f.bmp");
    ASSERT_FALSE(up.isNull()) << n;
    ASSERT_FALSE(hover.isNull()) << n;
    bool okLeft = false, okTop = false;
    const int left = ini.value("xy/" + num(n) + "l").toString().toInt(&okLeft);
    const int top = ini.value("xy/" + num(n) + "t").toString().toInt(&okTop);
    ASSERT_TRUE(okLeft && okTop) << n;
    const QRect r(QPoint(left, top), up.size());
    EXPECT_TRUE(QRect(0, 0, 800, 600).contains(r)) << n;
    for (const QRect& c : controls) EXPECT_FALSE(r.intersects(c)) << "button " << n << " under a lesson control";
    for (const QRect& other : placed) EXPECT_FALSE(r.intersects(other)) << "buttons overlap: " << n;
    placed.push_back(r);
    EXPECT_EQ(hover.size(), up.size()) << n;
    // The highlight is visibly different; the normal picture is what the background shows.
    double hoverDiff = 0, backgroundDiff = 0;
    for (int y = 0; y < up.height(); ++y)
      for (int x = 0; x < up.width(); ++x) {
        const QColor u = up.pixelColor(x, y), f = hover.pixelColor(x, y), m = main.pixelColor(left + x, top + y);
        hoverDiff += std::abs(u.red() - f.red()) + std::abs(u.green() - f.green()) + std::abs(u.blue() - f.blue());
        backgroundDiff += std::abs(u.red() - m.red()) + std::abs(u.green() - m.green()) + std::abs(u.blue() - m.blue());
      }
    const double pixels = up.width() * up.height() * 3.0;
    EXPECT_GT(hoverDiff / pixels, 10) << "highlight of button " << n << " hardly differs";
    EXPECT_LT(backgroundDiff / pixels, 6) << "background does not show button " << n;
  }
}

TEST(LessonContent, ASecondRunOfTheBuilderGivesTheSameBytes) {
  testing_support::ScratchFolder scratch;
  QProcess builder;
  builder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  builder.start(binDir() + "/zumirel-content", {scratch.path() + "data"});
  // A whole build takes about 10 s plainly and two minutes under the sanitizers: CTest's
  // limit for the test bounds the wait.
  ASSERT_TRUE(builder.waitForFinished(-1));
  ASSERT_EQ(builder.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(builder.exitCode(), 0);
  int compared = 0;
  QDirIterator it(scratch.path() + "data", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = QDir(scratch.path() + "data").relativeFilePath(path);
    EXPECT_TRUE(readAll(path) == readAll(data() + relative)) << qPrintable(relative) << " differs";
    ++compared;
  }
  // Every lesson file was made again.
  for (const Picture& p : lessonPictures())
    EXPECT_TRUE(QFileInfo::exists(scratch.path() + "data/" + p.name)) << qPrintable(p.name);
  for (const Sound& s : lessonSounds())
    EXPECT_TRUE(QFileInfo::exists(scratch.path() + "data/" + s.name)) << qPrintable(s.name);
  EXPECT_GE(compared, int(lessonPictures().size() + lessonSounds().size()));
}

// Every picture of the content but the page packs, at 1x, 2x or 3x, by its 1x name (a
// bitmap's variants are PNG: "X@2x.png" is filed under "X.bmp").
std::map<QString, std::map<int, QString>> picturesByScale() {
  static const QRegularExpression name(QStringLiteral("^(.*?)(?:@([23])x)?(\\.(?:jpg|bmp|png))$"),
                                       QRegularExpression::CaseInsensitiveOption);
  std::map<QString, std::map<int, QString>> pictures;
  QDirIterator it(data(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString relative = it.next().mid(data().size());
    const QRegularExpressionMatch m = name.match(relative);
    if (relative.startsWith(QStringLiteral("m_pic/")) || !m.hasMatch()) continue;
    const int scale = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    const bool png = m.captured(3).compare(QLatin1String(".png"), Qt::CaseInsensitive) == 0;
    pictures[m.captured(1) + (png && scale > 1 ? QStringLiteral(".bmp") : m.captured(3))][scale] = relative;
  }
  return pictures;
}

// Each picture the builder draws is there at 1x, 2x and 3x: exactly two and three times
// the pixels, and drawn at that size, with far more edge detail than the 1x picture
// enlarged (which measures about 1).
TEST(SampleContent, EveryPictureIsDrawnAt1x2xAnd3x) {
  constexpr double kDrawn = 1.4;
  const QImage sample(data() + QStringLiteral("chars/1.JPG"));
  ASSERT_FALSE(sample.isNull());
  for (int scale : {2, 3}) {
    const QImage enlarged = sample.scaled(sample.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(zumirel::testing_support::detailOverEnlarged(enlarged, sample), kDrawn)
        << "the measure passes an enlargement";
  }
  const auto pictures = picturesByScale();
  EXPECT_GE(pictures.size(), 340u);
  for (const auto& [name, scales] : pictures) {
    ASSERT_TRUE(scales.count(1)) << qPrintable(name) << ": variants without the picture";
    const QImage one(data() + scales.at(1));
    ASSERT_FALSE(one.isNull()) << qPrintable(name);
    for (int scale : {2, 3}) {
      ASSERT_TRUE(scales.count(scale)) << qPrintable(name) << " has no variant at " << scale << "x";
      const QImage variant(data() + scales.at(scale));
      ASSERT_EQ(variant.size(), one.size() * scale) << qPrintable(scales.at(scale));
      // A bitmap's variants are PNG with a palette, the others keep the picture's format.
      const bool bitmap = name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);
      EXPECT_EQ(scales.at(scale).endsWith(QLatin1String(".png"), Qt::CaseInsensitive), bitmap)
          << qPrintable(scales.at(scale));
      if (bitmap) {
        EXPECT_EQ(variant.format(), QImage::Format_Indexed8) << qPrintable(scales.at(scale));
      }
      EXPECT_GT(zumirel::testing_support::detailOverEnlarged(variant, one), kDrawn) << qPrintable(scales.at(scale));
    }
  }
}

// A drawing like the content's emoji: a shaded ball of thousands of colours with a soft
// blush, an outline and a line of text, on a light ground.
QImage drawnEmoji(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(252, 246, 236));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF ball(size.width() * 0.1, size.height() * 0.05, size.width() * 0.8, size.height() * 0.7);
  QRadialGradient shade(ball.center() - QPointF(ball.width() * 0.2, ball.height() * 0.2), ball.width() * 0.7);
  shade.setColorAt(0, QColor(255, 236, 120));
  shade.setColorAt(1, QColor(236, 150, 20));
  p.setPen(QPen(QColor(120, 60, 10), size.width() / 60.0));
  p.setBrush(shade);
  p.drawEllipse(ball);
  QRadialGradient blush(ball.center() + QPointF(-ball.width() * 0.25, ball.height() * 0.1), ball.width() * 0.15);
  blush.setColorAt(0, QColor(240, 110, 120, 220));
  blush.setColorAt(1, QColor(240, 110, 120, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(blush);
  p.drawEllipse(ball);
  QFont font = p.font();
  font.setPixelSize(size.height() / 8);
  p.setFont(font);
  p.setPen(QColor(30, 30, 60));
  p.drawText(QRectF(0, size.height() * 0.78, size.width(), size.height() * 0.2), Qt::AlignCenter,
             QStringLiteral("Zumirel 123"));
  return image;
}

struct PictureError {
  double psnr = 0;    // dB, over the three channels
  int largest = 0;    // the largest difference of one channel of one pixel
  double blocks = 0;  // the largest difference of a channel's mean over 8 x 8 pixels
};

PictureError errorAgainst(const QImage& drawn, const QImage& decoded) {
  const QImage a = drawn.convertToFormat(QImage::Format_RGB888);
  const QImage b = decoded.convertToFormat(QImage::Format_RGB888);
  PictureError e;
  double squares = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width() * 3; ++x) {
      const int d = std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
      squares += double(d) * d;
      e.largest = std::max(e.largest, d);
    }
  }
  for (int y = 0; y + 8 <= a.height(); y += 8) {
    for (int x = 0; x + 8 <= a.width(); x += 8) {
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int j = 0; j < 8; ++j)
          for (int i = 0; i < 8; ++i)
            sum += int(a.constScanLine(y + j)[(x + i) * 3 + c]) - int(b.constScanLine(y + j)[(x + i) * 3 + c]);
        e.blocks = std::max(e.blocks, std::abs(sum / 64));
      }
    }
  }
  const double mean = squares / (double(a.width()) * a.height() * 3);
  e.psnr = mean > 0 ? 10 * std::log10(255.0 * 255.0 / mean) : 99;
  return e;
}

// A bitmap's variants and the pages at 2x and 3x are PNG with a palette: the picture read
// back is indexed, the same size, close to the drawing pixel by pixel and, dithered, in
// the mean of every small block (no bands where a gradient was), and the same bytes every
// time.
TEST(Writer, WritesTheVariantsAsPalettePngsCloseToTheDrawing) {
  const QImage drawn = drawnEmoji(QSize(540, 480));
  QSet<QRgb> colours;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) colours.insert(drawn.pixel(x, y));
  ASSERT_GT(colours.size(), 1000) << "the drawing needs more colours than a palette holds";
  for (int quality : {zumirel::content::kVariantPngQuality, 95}) {
    const QByteArray png = zumirel::content::encodePalettePng(drawn, quality);
    ASSERT_FALSE(png.isEmpty()) << quality;
    EXPECT_EQ(png, zumirel::content::encodePalettePng(drawn, quality)) << quality << ": another run, other bytes";
    const QImage decoded = QImage::fromData(png, "PNG");
    ASSERT_EQ(decoded.size(), drawn.size()) << quality;
    EXPECT_EQ(decoded.format(), QImage::Format_Indexed8) << quality;
    EXPECT_LE(decoded.colorCount(), 256) << quality;
    const PictureError e = errorAgainst(drawn, decoded);
    EXPECT_GE(e.psnr, 40.0) << quality;
    EXPECT_LE(e.largest, 64) << quality;
    EXPECT_LE(e.blocks, 6.0) << quality;
  }
  // The name's extension chooses it.
  EXPECT_EQ(zumirel::content::encodePicture(drawn, QStringLiteral("a/X@2x.png")),
            zumirel::content::encodePalettePng(drawn, zumirel::content::kVariantPngQuality));
}

// Every entry below `folder`, relative to it, in name order (links are not followed).
QStringList entriesBelow(const QString& folder) {
  QStringList entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) entries << QDir(folder).relativeFilePath(it.next());
  entries.sort();
  return entries;
}

TEST(SampleContent, EveryNameIsSpeltOneWayOnly) {
  // The recitation tracks lie in the lessons' "snd", which the reader asks for as "sNd".
  EXPECT_TRUE(QFileInfo(data() + "snd/078.mp3").isFile());
  EXPECT_TRUE(QFileInfo(data() + "snd/chars/1.wav").isFile());
  // No two names of one folder are equal letter case aside: the folder can be copied
  // onto a disk that ignores letter case.
  QHash<QString, QString> byFolded;
  for (const QString& entry : entriesBelow(data())) {
    const QString key = entry.toCaseFolded();
    EXPECT_FALSE(byFolded.contains(key)) << qPrintable(entry) << " and " << qPrintable(byFolded.value(key));
    byFolded.insert(key, entry);
  }
}

TEST(Writer, TakesAwayOtherSpellingsOfTheNamesItWrote) {
  testing_support::ScratchFolder scratch;
  const QString root = scratch.path() + "data/";
  const testing_support::ScratchFolder outside;
  // Left from earlier runs, or the user's own.
  for (const char* file : {"sNd/078.mp3", "sNd/old.mp3", "SND/chars/1.wav", "snd/CHARS/2.wav", "Txt/a", "TXT", "mine/b",
                           "snd2/c", "snd/kept.wav"})
    ASSERT_FALSE(scratch.write(QStringLiteral("data/") + file, "old").isEmpty()) << file;
  ASSERT_FALSE(outside.write("x", "x").isEmpty());
  ASSERT_TRUE(QFile::link(outside.path(), root + "Snd"));

  zumirel::content::Writer out(root);
  ASSERT_TRUE(out.file("snd/078.mp3", "new"));
  ASSERT_TRUE(out.file("snd/chars/1.wav", "new"));
  ASSERT_TRUE(out.file("txt/dbqrn.mdb", "new"));
  EXPECT_EQ(out.removeCaseTwins(), 6);  // sNd, SND, snd/CHARS, Txt, TXT, the link Snd
  EXPECT_EQ(out.failed(), 0);
  EXPECT_EQ(entriesBelow(root), QStringList({"mine", "mine/b", "snd", "snd/078.mp3", "snd/chars", "snd/chars/1.wav",
                                             "snd/kept.wav", "snd2", "snd2/c", "txt", "txt/dbqrn.mdb"}));
  // A link is taken away, never what it leads to.
  EXPECT_TRUE(QFileInfo::exists(outside.path() + "x"));
  // Nothing more the second time.
  EXPECT_EQ(out.removeCaseTwins(), 0);
}

TEST(LessonContent, SourcesNameTheFontsEmojiAndSpeechWithTheirLicences) {
  const QString sources = QString::fromUtf8(readAll(data() + "SOURCES.txt"));
  for (const char* needed : {"Amiri", "Noto Naskh Arabic", "Noto Color Emoji", "espeak-ng", "SoX", "Open Font License",
                             "General Public License version 3"})
    EXPECT_TRUE(sources.contains(QLatin1String(needed))) << needed;
}

}  // namespace
