// The readers against content that is not what it claims: INI files and pictures that
// are pipes or devices, pictures cut short or claiming huge sizes, a skin that lost a
// button in the middle, and damaged ADPCM sounds.
#include "../shell/shell_fixture.h"
#include "hardening_support.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/effect_device.h"
#include "shell/content_report.h"
#include "shell/main_menu.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPainter>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

using testing_support::ScratchFolder;

void putInt(QByteArray& b, qsizetype at, qint64 v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
}

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QImage drawing(QSize size, QImage::Format format = QImage::Format_RGB32) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setBrush(Qt::red);
  p.drawEllipse(QRect(QPoint(2, 2), size - QSize(4, 4)));
  p.end();
  return img.convertToFormat(format);
}

// Entries of `folder` that are not plain files: a pipe, links to devices and a folder.
QStringList notPlainFiles(const ScratchFolder& dir, const QString& name) {
  const QString base = dir.makeFolder("odd") + "/";
  QStringList made;
  const QString fifo = base + "fifo-" + name;
  if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0) made << fifo;
  for (const char* device : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
    const QString link = base + QFileInfo(device).fileName() + "-" + name;
    if (QFile::link(device, link)) made << link;
  }
  made << dir.makeFolder("odd/folder-" + name);
  return made;
}

TEST(IniHardening, OnlyAPlainFileIsReadPipesAndDevicesGiveTheFallback) {
  ScratchFolder dir;
  const QStringList odd = notPlainFiles(dir, "pic.ini");
  ASSERT_EQ(odd.size(), 5);
  for (const QString& path : odd) {
    // A pipe would make the reader wait for a writer that never comes.
    EXPECT_EQ(zumirel::platform::profileString("xy", "1l", path, "fallback"), QString("fallback")) << path;
  }
  const QString large = dir.write("large.ini", "[xy]\n1l=5\n" + QByteArray(2 << 20, ' '));
  EXPECT_EQ(zumirel::platform::profileString("xy", "1l", large, "fallback"), QString("fallback"));
  const QString small = dir.write("small.ini", "[xy]\n1l=5\n");
  EXPECT_EQ(zumirel::platform::profileString("xy", "1l", small, "fallback"), QString("5"));
}

TEST(PictureHardening, APictureThatIsNoPlainFileIsRefusedAtOnce) {
  ScratchFolder dir;
  for (const QString& path : notPlainFiles(dir, "MAIN.jpg")) {
    QString why;
    EXPECT_TRUE(zumirel::platform::loadPictureFile(path, &why).isNull()) << path;
    EXPECT_FALSE(why.isEmpty()) << path;
  }
}

TEST(PictureHardening, APictureCutShortIsRefusedNotShownHalfGrey) {
  ScratchFolder dir;
  struct Case {
    const char* what;
    QByteArray whole;
  };
  const Case cases[] = {
      {"a 24-bit bitmap", encoded(drawing({61, 40}), "BMP")},
      {"an 8-bit bitmap", encoded(drawing({61, 40}, QImage::Format_Indexed8), "BMP")},
      {"a 1-bit bitmap", encoded(drawing({61, 40}, QImage::Format_Mono), "BMP")},
      {"a JPEG", encoded(drawing({120, 90}), "JPG")},
      {"a progressive JPEG",
       [] {
         QByteArray bytes;
         QBuffer buffer(&bytes);
         buffer.open(QIODevice::WriteOnly);
         QImageWriter w(&buffer, "jpeg");
         w.setProgressiveScanWrite(true);
         w.write(drawing({120, 90}));
         return bytes;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = QString(c.what).contains("JPEG") ? "p.jpg" : "p.bmp";
    QString why;
    ASSERT_FALSE(zumirel::platform::loadPictureFile(dir.write(name, c.whole), &why).isNull()) << why;
    // Short by more than a row's padding, by a quarter, by half, down to the header.
    for (qsizetype length : {c.whole.size() - 8, c.whole.size() * 3 / 4, c.whole.size() / 2, qsizetype(70)}) {
      why.clear();
      EXPECT_TRUE(zumirel::platform::loadPictureFile(dir.write(name, c.whole.left(length)), &why).isNull()) << length;
      EXPECT_FALSE(why.isEmpty());
    }
  }
  // What decoders pass over is still a whole picture: bytes after a JPEG's end, a bitmap
  // whose last row lacks its padding.
  const QByteArray jpeg = encoded(drawing({120, 90}), "JPG");
  EXPECT_TRUE(zumirel::platform::loadPictureFile(dir.write("no_end.jpg", jpeg.left(jpeg.size() - 1))).isNull());
  EXPECT_FALSE(zumirel::platform::loadPictureFile(dir.write("trailing.jpg", jpeg + QByteArray(300, '\0'))).isNull());
  const QByteArray bmp = encoded(drawing({61, 40}), "BMP");  // rows of 183 bytes, padded to 184
  EXPECT_FALSE(zumirel::platform::loadPictureFile(dir.write("unpadded.bmp", bmp.left(bmp.size() - 1))).isNull());
}

TEST(PictureHardening, AHugePictureIsRefusedBeforeItTakesItsMemory) {
  ScratchFolder dir;
  // Headers that claim 100 000 x 100 000 pixels over a few bytes.
  QByteArray header = encoded(drawing({4, 4}), "BMP");
  putInt(header, 18, 100000, 4);
  putInt(header, 22, 100000, 4);
  // A 1-bit bitmap of 9000 x 9000: 10 MB on disk, 81 million pixels, 324 MB shown.
  QByteArray mono = encoded(QImage(8, 8, QImage::Format_Mono), "BMP");
  const qsizetype offset = quint8(mono[10]) | quint8(mono[11]) << 8;
  mono = mono.left(offset);
  putInt(mono, 18, 9000, 4);
  putInt(mono, 22, 9000, 4);
  mono.append(QByteArray(qsizetype((9000 + 31) / 32 * 4) * 9000, '\x55'));
  putInt(mono, 2, mono.size(), 4);
  const qint64 sizeBefore = hardening::statusKilobytes("VmSize:"), peakBefore = hardening::statusKilobytes("VmPeak:");
  for (const auto& [name, bytes] : {std::pair{"claims.bmp", header}, std::pair{"mono.bmp", mono}}) {
    QString why;
    EXPECT_TRUE(zumirel::platform::loadPictureFile(dir.write(name, bytes), &why).isNull()) << name;
    EXPECT_FALSE(why.isEmpty()) << name;
  }
  // The file of 10 MB was read; nothing near the 324 MB of its pixels was taken.
  EXPECT_LE(hardening::statusKilobytes("VmPeak:"), std::max(peakBefore, sizeBefore + 100 * 1024));
}

class SkinHardening : public ShellTest {};

TEST_F(SkinHardening, AButtonPictureLostInTheMiddleIsNamedTheButtonsBeforeItStay) {
  writeSkin(zumirel::skins::kMainMenu, QSize(60, 40));
  QFile::remove(dir.path() + "data/graphic/main/3u.bmp");
  zumirel::MainMenu menu(shell, folders);
  testing_support::pump();
  EXPECT_EQ(menu.lastSkinButton, 1);  // the count ends at the lost picture
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(boxes.shown()[0].text.contains("graphic/main/3u.bmp")) << boxes.shown()[0].text;
}

TEST_F(SkinHardening, TheLastButtonLostIsNamedByItsHighlight) {
  writeSkin(zumirel::skins::kMainMenu, QSize(60, 40));
  QFile::remove(dir.path() + "data/graphic/main/7u.bmp");
  zumirel::MainMenu menu(shell, folders);
  testing_support::pump();
  EXPECT_EQ(menu.lastSkinButton, 5);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(boxes.shown()[0].text.contains("graphic/main/7u.bmp")) << boxes.shown()[0].text;
}

TEST_F(SkinHardening, AWholeSkinSaysNothing) {
  writeSkin(zumirel::skins::kMainMenu, QSize(60, 40));
  zumirel::MainMenu menu(shell, folders);
  testing_support::pump();
  EXPECT_EQ(menu.lastSkinButton, 6);
  EXPECT_TRUE(boxes.shown().empty());
}

// ---- Sounds ------------------------------------------------------------------------------

// A WAV header of the given format tag, channels, block align and data length, followed
// by `data`.
QByteArray Wav(quint16 tag, quint16 channels, quint16 blockAlign, quint32 dataLength, const QByteArray& data,
               quint32 fmtLength = 20) {
  QByteArray fmt(int(fmtLength), '\0');
  if (fmtLength >= 2) putInt(fmt, 0, tag, 2);
  if (fmtLength >= 4) putInt(fmt, 2, channels, 2);
  if (fmtLength >= 8) putInt(fmt, 4, 22050, 4);
  if (fmtLength >= 12) putInt(fmt, 8, 11100, 4);
  if (fmtLength >= 14) putInt(fmt, 12, blockAlign, 2);
  if (fmtLength >= 16) putInt(fmt, 14, 4, 2);
  if (fmtLength >= 20) {
    putInt(fmt, 16, 2, 2);
    putInt(fmt, 18, 1017, 2);
  }
  QByteArray body = "WAVEfmt " + QByteArray(4, '\0') + fmt + "data" + QByteArray(4, '\0') + data;
  putInt(body, 8, fmtLength, 4);
  putInt(body, 12 + fmt.size() + 4, dataLength, 4);
  QByteArray riff = "RIFF" + QByteArray(4, '\0') + body;
  putInt(riff, 4, body.size(), 4);
  return riff;
}

TEST(SoundHardening, DamagedAdpcmSoundsPlayOutOrFailSilently) {
  ScratchFolder dir;
  zumirel::platform::setNullAudioOutput(true);
  testing_support::MessageBoxes boxes;
  QByteArray noise(4000, '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = char(i * 37 + 11);
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"IMA ADPCM claiming 4 GB of data", Wav(0x11, 1, 1024, 0xFFFFFFF0u, noise)},
      {"IMA ADPCM of no channel", Wav(0x11, 0, 1024, 4000, noise)},
      {"IMA ADPCM of 65535 channels", Wav(0x11, 65535, 1024, 4000, noise)},
      {"IMA ADPCM with blocks of no size", Wav(0x11, 1, 0, 4000, noise)},
      {"IMA ADPCM with blocks larger than the file", Wav(0x11, 1, 65535, 4000, noise)},
      {"Microsoft ADPCM with a cut format chunk", Wav(0x02, 1, 512, 4000, noise, 2)},
      {"Microsoft ADPCM with noise for coefficients", Wav(0x02, 2, 512, 4000, noise, 16)},
      {"ADPCM cut inside its header", Wav(0x11, 1, 1024, 4000, noise).left(30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zumirel::platform::EffectDevice device;
    zumirel::platform::playEffect(device, dir.write("s.wav", c.bytes));
    // Played to its end or failed: either way it comes to an end by itself.
    QElapsedTimer t;
    t.start();
    while (!device.isFinished() && t.elapsed() < 60000) testing_support::pump(5);
    EXPECT_TRUE(device.isFinished());
  }
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
