// The reader's sample content, made by its entry points into scratch folders and read back
// as the reader reads it: the Jet database through the project's loader, the page packs
// through the pack index reader, the pictures decoded, the timing tracks decoded by
// GStreamer (as the recitation player plays them), and the skin's files and places.
#include "quran_content.h"

#include "../content/picture_detail.h"
#include "mushaf_page.h"
#include "platform/jet/jet_reader.h"
#include "quran_text.h"
#include "reader/pack/pack.h"
#include "reader/surah_names.h"
#include "shell/skins.h"
#include "test_support.h"
#include "tone_track.h"
#include "writer.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>

#include <gtest/gtest.h>

namespace {

using testing_support::ScratchFolder;
using zumirel::content::quran::kTwipsPerPixel;

constexpr int kPageWidthTwips = 362 * kTwipsPerPixel;
constexpr int kPageHeightTwips = 556 * kTwipsPerPixel;
const QString kPassword = QStringLiteral("QLV_5813");

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The decoded samples of a sound file as GStreamer's decoders give them (16-bit mono at
// the tone rate), or empty when GStreamer cannot decode it.
std::vector<qint16> decode(const QString& file) {
  const QString gst = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
  if (gst.isEmpty()) {
    ADD_FAILURE() << "gst-launch-1.0 is not installed";
    return {};
  }
  const ScratchFolder scratch;
  const QString raw = scratch.path() + QStringLiteral("decoded.raw");
  QProcess p;
  p.start(gst,
          {QStringLiteral("-q"), QStringLiteral("filesrc"), QStringLiteral("location=") + file, QStringLiteral("!"),
           QStringLiteral("decodebin"), QStringLiteral("!"), QStringLiteral("audioconvert"), QStringLiteral("!"),
           QStringLiteral("audio/x-raw,format=S16LE,channels=1,rate=%1").arg(zumirel::content::quran::kToneRate),
           QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + raw});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "GStreamer did not decode " << file << ": " << QString::fromLocal8Bit(p.readAllStandardError());
    return {};
  }
  const QByteArray bytes = readAll(raw);
  std::vector<qint16> samples(size_t(bytes.size() / 2));
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = qint16(quint16(quint8(bytes[qsizetype(2 * i)])) | quint16(quint8(bytes[qsizetype(2 * i + 1)])) << 8);
  }
  return samples;
}

// The tones heard in decoded samples: [first, last] sample above a threshold, tones being
// parted by at least 0.1 s below it.
std::vector<std::pair<double, double>> tonesIn(const std::vector<qint16>& samples) {
  constexpr int kThreshold = 100;  // 1.4 % of the tones' peak
  const size_t kQuiet = size_t(zumirel::content::quran::kToneRate / 10);
  std::vector<std::pair<double, double>> tones;
  bool inTone = false;
  size_t first = 0, last = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const bool loud = std::abs(int(samples[i])) > kThreshold;
    if (loud && !inTone) {
      inTone = true;
      first = last = i;
    } else if (loud) {
      last = i;
    } else if (inTone && i - last > kQuiet) {
      inTone = false;
      tones.push_back(
          {double(first) / zumirel::content::quran::kToneRate, double(last + 1) / zumirel::content::quran::kToneRate});
    }
  }
  if (inTone)
    tones.push_back(
        {double(first) / zumirel::content::quran::kToneRate, double(last + 1) / zumirel::content::quran::kToneRate});
  return tones;
}

// The source's open tanween marks (U+0657 open fathatan, U+065E open dammatan, U+0656
// open kasratan) as the plain marks U+064B, U+064C and U+064D.
QString withPlainTanween(QString text) {
  const std::pair<char16_t, char16_t> plain[] = {{0x0657, 0x064B}, {0x065E, 0x064C}, {0x0656, 0x064D}};
  for (QChar& c : text) {
    for (const auto& [open, mark] : plain) {
      if (c.unicode() == open) c = QChar(mark);
    }
  }
  return text;
}

struct Row {
  QString soura;
  int aya = 0, page = 0, qpicPos = 0;
  std::vector<zumirel::content::quran::Segment> segments;
  bool gapInSegments = false;
  QString sound;
  double start = 0, end = 0;
  QString text;
};

std::vector<Row> rowsOf(const zumirel::platform::Table& qrn) {
  std::vector<Row> rows;
  for (size_t i = 0; i < qrn.rows.size(); ++i) {
    Row r;
    r.soura = qrn.value(i, QStringLiteral("soura")).text();
    r.aya = int(qrn.value(i, QStringLiteral("aya")).number());
    r.page = int(qrn.value(i, QStringLiteral("PIC")).number());
    r.qpicPos = int(qrn.value(i, QStringLiteral("qpic_pos")).number());
    bool ended = false;
    for (int k = 1; k <= 15; ++k) {
      const zumirel::platform::Value top = qrn.value(i, QStringLiteral("rect%1_top").arg(k));
      if (top.isNull()) {
        ended = true;
        continue;
      }
      if (ended) r.gapInSegments = true;
      r.segments.push_back({int(top.number()), int(qrn.value(i, QStringLiteral("rect%1_left").arg(k)).number()),
                            int(qrn.value(i, QStringLiteral("rect%1_width").arg(k)).number())});
    }
    r.sound = qrn.value(i, QStringLiteral("sound_ZRQ")).text();
    r.start = qrn.value(i, QStringLiteral("pos_start_ZRQ_MO")).number();
    r.end = qrn.value(i, QStringLiteral("pos_end_ZRQ_MO")).number();
    r.text = qrn.value(i, QStringLiteral("txt_tash")).text();
    rows.push_back(r);
  }
  return rows;
}

// The page picture held by a page pack, checked on the way.
QImage pagePicture(const QString& data, int page) {
  const QString name = QString::number(page) + QStringLiteral(".jpg");
  const QByteArray pack = readAll(data + QStringLiteral("m_pic/") + name);
  std::vector<zumirel::reader::PackEntry> entries;
  if (!zumirel::reader::readPackIndex(pack, &entries)) {
    ADD_FAILURE() << "the pack of page " << page << " is not valid";
    return {};
  }
  for (const zumirel::reader::PackEntry& e : entries) {
    if (e.name == name) return QImage::fromData(pack.mid(e.position - 1, e.size), "JPG");
  }
  ADD_FAILURE() << "the pack of page " << page << " does not hold " << name;
  return {};
}

// Whether a click at (x, y) twips on `page` selects `row` first, as the reader tests the
// segments of the page's rows in stored order.
const Row* clickedRow(const std::vector<Row>& rows, int page, int x, int y) {
  for (const Row& r : rows) {
    if (r.page != page) continue;
    for (const auto& s : r.segments) {
      if (s.left <= x && x <= s.left + s.width && s.top - 570 <= y && y <= s.top + 100) return &r;
    }
  }
  return nullptr;
}

// Dark pixels of a picture inside a rectangle given in twips.
int inkIn(const QImage& picture, int left, int top, int width, int height) {
  int ink = 0;
  for (int y = top / kTwipsPerPixel; y < (top + height) / kTwipsPerPixel; ++y) {
    for (int x = left / kTwipsPerPixel; x < (left + width) / kTwipsPerPixel; ++x) {
      if (picture.rect().contains(x, y) && qGray(picture.pixel(x, y)) < 110) ++ink;
    }
  }
  return ink;
}

std::map<QString, QByteArray> filesBelow(const QString& root) {
  std::map<QString, QByteArray> files;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files[path.mid(root.size())] = readAll(path);
  }
  return files;
}

class QuranContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder;
    zumirel::content::Writer out(folder_->path());
    zumirel::content::writeQuranContent(out);
    zumirel::content::writeReaderSkin(out);
    failed_ = out.failed();
    const zumirel::platform::JetResult db = zumirel::platform::loadJetTables(
        folder_->path() + QStringLiteral("txt/dbqrn.mdb"), kPassword, {QStringLiteral("qrn"), QStringLiteral("ayas")});
    loadError_ = db.detail;
    if (db.error == zumirel::platform::JetError::None) {
      qrn_ = new zumirel::platform::Table(db.tables[0]);
      ayas_ = new zumirel::platform::Table(db.tables[1]);
    }
  }
  static void TearDownTestSuite() {
    delete qrn_;
    delete ayas_;
    delete folder_;
    qrn_ = ayas_ = nullptr;
    folder_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(failed_, 0);
    ASSERT_NE(qrn_, nullptr) << loadError_;
  }
  static QString data() { return folder_->path(); }

  static ScratchFolder* folder_;
  static int failed_;
  static QString loadError_;
  static zumirel::platform::Table* qrn_;
  static zumirel::platform::Table* ayas_;
};

ScratchFolder* QuranContent::folder_ = nullptr;
int QuranContent::failed_ = 0;
QString QuranContent::loadError_;
zumirel::platform::Table* QuranContent::qrn_ = nullptr;
zumirel::platform::Table* QuranContent::ayas_ = nullptr;

TEST_F(QuranContent, DatabaseHoldsThePartInReadingOrder) {
  const std::vector<Row> rows = rowsOf(*qrn_);
  ASSERT_EQ(rows.size(), 564u);
  zumirel::content::quran::PartText part;
  QString error;
  ASSERT_TRUE(zumirel::content::quran::loadPartText(zumirel::content::quran::defaultQuranJsonPath(), &part, &error))
      << error;
  const QStringList& names = zumirel::reader::surahNames();
  for (size_t i = 0; i < rows.size(); ++i) {
    const zumirel::content::quran::Aya& a = part.ayas[i];
    EXPECT_EQ(rows[i].soura, names.at(a.surah - 78)) << i;
    EXPECT_EQ(rows[i].aya, a.number) << i;
    EXPECT_EQ(rows[i].text, withPlainTanween(a.text)) << rows[i].soura << ' ' << rows[i].aya;
    EXPECT_EQ(rows[i].qpicPos, 0);
    EXPECT_EQ(rows[i].sound, QStringLiteral("%1.mp3").arg(a.surah, 3, 10, QLatin1Char('0')));
  }
  EXPECT_EQ(rows[0].soura, QStringLiteral("النبإ"));
  EXPECT_EQ(rows.back().soura, QStringLiteral("الناس"));
  EXPECT_EQ(rows.back().aya, 6);
  // The open fathatans of 78:14 are copied as plain fathatans.
  EXPECT_EQ(rows[13].text, QString::fromUtf8("وَأَنزَلۡنَا مِنَ ٱلۡمُعۡصِرَٰتِ مَا\u0653ء\u064B ث\u064Eج\u0651\u064Eاج\u064Bا"));
  for (const QString& column : {QStringLiteral("rect15_top"), QStringLiteral("rect15_left"),
                                QStringLiteral("rect15_width"), QStringLiteral("txt_tash")}) {
    EXPECT_GE(qrn_->column(column), 0) << column;
  }
}

// The text that is copied and printed holds no mark that common fonts draw as something
// else (an inverted damma, a fatha with two dots, a subscript alef), and each open
// tanween of the source became the plain one of its vowel: a tanween before an alef of
// the accusative is a fathatan.
TEST_F(QuranContent, CopiedTextHoldsThePlainTanween) {
  const std::vector<Row> rows = rowsOf(*qrn_);
  ASSERT_EQ(rows.size(), 564u);
  int fathatans = 0, dammatans = 0, kasratans = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE((r.soura + ' ' + QString::number(r.aya)).toStdString());
    for (char16_t open : {u'\u0656', u'\u0657', u'\u065E'}) EXPECT_FALSE(r.text.contains(QChar(open)));
    for (qsizetype i = 0; i < r.text.size(); ++i) {
      const char16_t c = r.text.at(i).unicode();
      fathatans += c == 0x064B;
      dammatans += c == 0x064C;
      kasratans += c == 0x064D;
      if (i + 1 < r.text.size() && r.text.at(i + 1) == QChar(0x0627)) {
        EXPECT_NE(c, 0x064C) << "a dammatan before an alef at " << i;
        EXPECT_NE(c, 0x064D) << "a kasratan before an alef at " << i;
      }
    }
  }
  // The part's open and plain tanween together (106 + 22, 69 + 16, 76 + 35 in the source).
  EXPECT_EQ(fathatans, 128);
  EXPECT_EQ(dammatans, 85);
  EXPECT_EQ(kasratans, 111);
}

// The surah names against the chapter names of the Quran text the builder reads: the same
// 37 surahs in the same order, spelt the same, except for the hamzat al-wasl of two names
// that the source writes with a hamza below its alif.
TEST(SurahNames, AreTheThirtiethPartsSurahsInOrder) {
  QFile file(zumirel::content::quran::defaultQuranJsonPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonArray chapters = QJsonDocument::fromJson(file.readAll()).array();
  ASSERT_EQ(chapters.size(), 114);
  const QStringList& names = zumirel::reader::surahNames();
  ASSERT_EQ(names.size(), 37);
  const std::map<int, QString> sourceSpells = {{82, QStringLiteral("الإنفطار")}, {84, QStringLiteral("الإنشقاق")}};
  for (int surah = 78; surah <= 114; ++surah) {
    const QString source = chapters.at(surah - 1).toObject().value(QStringLiteral("name")).toString();
    const QString name = names.at(surah - 78);
    const auto differs = sourceSpells.find(surah);
    if (differs == sourceSpells.end()) {
      EXPECT_EQ(name, source) << surah;
    } else {
      EXPECT_EQ(source, differs->second) << surah;
      EXPECT_EQ(QString(name).replace(2, 1, QChar(0x0625)), source) << surah;  // the alif after the article
    }
    EXPECT_EQ(zumirel::reader::surahIndex(name), surah - 78) << surah;
  }
  EXPECT_EQ(names.at(87 - 78), QStringLiteral("الأعلى"));
  EXPECT_EQ(names.at(93 - 78), QStringLiteral("الضحى"));
}

TEST_F(QuranContent, AyaCountsAgreeWithTheAyas) {
  const std::vector<Row> rows = rowsOf(*qrn_);
  std::map<QString, int> counted;
  for (const Row& r : rows) counted[r.soura] = std::max(counted[r.soura], r.aya);
  ASSERT_EQ(ayas_->rows.size(), 37u);
  for (size_t i = 0; i < ayas_->rows.size(); ++i) {
    const QString name = ayas_->value(i, QStringLiteral("soura")).text();
    EXPECT_EQ(name, zumirel::reader::surahNames().at(int(i)));
    EXPECT_EQ(int(ayas_->value(i, QStringLiteral("aya_count")).number()), counted[name]) << name;
    EXPECT_EQ(int(std::count_if(rows.begin(), rows.end(), [&](const Row& r) { return r.soura == name; })),
              counted[name]);
  }
}

TEST_F(QuranContent, DatabaseKeepsItsPassword) {
  const zumirel::platform::JetResult wrong = zumirel::platform::loadJetTables(
      data() + QStringLiteral("txt/dbqrn.mdb"), QStringLiteral("QLV_5814"), {QStringLiteral("qrn")});
  EXPECT_EQ(wrong.error, zumirel::platform::JetError::WrongPassword);
}

TEST_F(QuranContent, PagesStartWhereTheMushafsPagesStart) {
  const std::vector<Row> rows = rowsOf(*qrn_);
  const std::vector<std::pair<QString, int>> starts = {
      {"النبإ", 1},     {"النبإ", 31},    {"النازعات", 16}, {"عبس", 1},      {"التكوير", 1}, {"الانفطار", 1},
      {"المطففين", 7},  {"المطففين", 35}, {"البروج", 1},    {"الطارق", 1},   {"الأعلى", 16}, {"الفجر", 1},
      {"الفجر", 24},    {"الشمس", 1},     {"الليل", 15},    {"التين", 1},    {"القدر", 1},   {"البينة", 8},
      {"العاديات", 10}, {"العصر", 1},     {"قريش", 1},      {"الكافرون", 1}, {"الإخلاص", 1},
  };
  int page = 581;
  for (const Row& r : rows) {
    if (r.page != page) {
      ASSERT_EQ(r.page, page + 1) << r.soura << ' ' << r.aya;
      page = r.page;
      const auto& expected = starts[size_t(page - 582)];
      EXPECT_EQ(r.soura, expected.first) << page;
      EXPECT_EQ(r.aya, expected.second) << page;
    }
  }
  EXPECT_EQ(page, 604);
}

TEST_F(QuranContent, EveryPagePackHoldsItsPicture) {
  for (int page = 582; page <= 604; ++page) {
    const QImage picture = pagePicture(data(), page);
    ASSERT_FALSE(picture.isNull()) << page;
    EXPECT_LE(picture.width(), 362) << page;
    EXPECT_LE(picture.height(), 556) << page;
  }
}

// The pack of a page holds the picture first (JPEG), then the same page drawn at 2x and
// 3x (not the picture enlarged), as PNG with a palette.
TEST_F(QuranContent, EveryPagePackHoldsThePageAt1x2xAnd3x) {
  for (int page = 582; page <= 604; ++page) {
    const QString number = QString::number(page);
    const QByteArray pack = readAll(data() + QStringLiteral("m_pic/") + number + QStringLiteral(".jpg"));
    std::vector<zumirel::reader::PackEntry> entries;
    ASSERT_TRUE(zumirel::reader::readPackIndex(pack, &entries)) << page;
    ASSERT_EQ(entries.size(), 3u) << page;
    const QImage one = QImage::fromData(pack.mid(entries[0].position - 1, entries[0].size), "JPG");
    ASSERT_EQ(entries[0].name, number + QStringLiteral(".jpg"));
    ASSERT_EQ(one.size(), zumirel::content::quran::kPagePictureSize) << page;
    for (int scale : {2, 3}) {
      const zumirel::reader::PackEntry& e = entries[size_t(scale - 1)];
      EXPECT_EQ(e.name, number + QStringLiteral("@%1x.png").arg(scale));
      const QImage variant = QImage::fromData(pack.mid(e.position - 1, e.size), "PNG");
      ASSERT_EQ(variant.size(), one.size() * scale) << page << " at " << scale << "x";
      EXPECT_EQ(variant.format(), QImage::Format_Indexed8) << page << " at " << scale << "x";
      EXPECT_GT(zumirel::testing_support::detailOverEnlarged(variant, one), 1.4) << page << " at " << scale << "x";
    }
  }
}

// The page picture at `scale` held by a page pack (1: the page's own picture).
QImage pagePictureAt(const QString& data, int page, int scale) {
  const QString number = QString::number(page);
  const QByteArray pack = readAll(data + QStringLiteral("m_pic/") + number + QStringLiteral(".jpg"));
  std::vector<zumirel::reader::PackEntry> entries;
  if (!zumirel::reader::readPackIndex(pack, &entries)) return {};
  const QString name = scale == 1 ? number + QStringLiteral(".jpg") : number + QStringLiteral("@%1x.png").arg(scale);
  for (const zumirel::reader::PackEntry& e : entries) {
    if (e.name == name) return QImage::fromData(pack.mid(e.position - 1, e.size));
  }
  return {};
}

// Below each title band's rule, in the packed pictures at 1x and 3x, a strip of plain
// paper parts the band from the basmala's marks.
TEST_F(QuranContent, BasmalaStandsClearOfTheTitleBand) {
  using namespace zumirel::content::quran;
  PartText part;
  QString error;
  ASSERT_TRUE(loadPartText(defaultQuranJsonPath(), &part, &error)) << error;
  int bands = 0;
  for (const auto& [page, ayas] : pagesOfPart(part)) {
    const MushafPage drawn = drawMushafPage(page, ayas, part.basmala);
    for (int scale : {1, 3}) {
      const QImage picture = pagePictureAt(data(), page, scale);
      ASSERT_FALSE(picture.isNull()) << page;
      for (const MushafPage::Row& row : drawn.rowsLaidOut) {
        if (row.kind != MushafPage::Row::Kind::Title) continue;
        bands += scale == 1;
        // From just below the rule (1.6 px wide on the band's edge) one pixel down.
        const int from = int(std::ceil((row.ink.bottom() + 0.8) * scale)), to = from + scale;
        int ink = 0;
        for (int y = from; y <= to; ++y) {
          for (int x = int(row.ink.left() * scale); x < int(row.ink.right() * scale); ++x)
            ink += qGray(picture.pixel(x, y)) < 150;
        }
        EXPECT_EQ(ink, 0) << "page " << page << " at " << scale << "x, below the band at " << row.ink.bottom();
      }
    }
  }
  EXPECT_EQ(bands, 37);
}

TEST_F(QuranContent, SegmentsLieOnTheirAyasWords) {
  const std::vector<Row> rows = rowsOf(*qrn_);
  std::map<int, QImage> pictures;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE((r.soura + ' ' + QString::number(r.aya)).toStdString());
    ASSERT_GE(r.segments.size(), 1u);
    ASSERT_LE(r.segments.size(), 15u);
    EXPECT_FALSE(r.gapInSegments);
    if (!pictures.count(r.page)) pictures[r.page] = pagePicture(data(), r.page);
    const QImage& picture = pictures[r.page];
    for (size_t k = 0; k < r.segments.size(); ++k) {
      const auto& s = r.segments[k];
      EXPECT_GT(s.width, 0);
      EXPECT_GE(s.left, 0);
      EXPECT_LE(s.left + s.width, picture.width() * kTwipsPerPixel);
      EXPECT_GE(s.top - 570, 0);
      EXPECT_LE(s.top + 100, picture.height() * kTwipsPerPixel);
      if (k > 0) {
        EXPECT_GT(s.top, r.segments[k - 1].top);  // one segment a line, lines downwards
      }
      // Words stand above the underline.
      const int area = (s.width / kTwipsPerPixel) * 20;
      EXPECT_GT(inkIn(picture, s.left, s.top - 300, s.width, 300), area / 25);
      // A click on the words selects this aya.
      const Row* hit = clickedRow(rows, r.page, s.left + s.width / 2, s.top - 150);
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit, &r) << "hit " << hit->soura << ' ' << hit->aya;
    }
    // On a shared line the next aya follows to the left.
    if (i + 1 < rows.size() && rows[i + 1].page == r.page) {
      const auto& mine = r.segments.back();
      const auto& next = rows[i + 1].segments.front();
      if (next.top == mine.top) {
        EXPECT_LE(next.left + next.width, mine.left + 2 * kTwipsPerPixel);
      } else {
        EXPECT_GT(next.top, mine.top);
      }
    }
  }
}

TEST_F(QuranContent, TonesSitWhereTheDatabaseSaysInTheDecodedStream) {
  const std::vector<Row> rows = rowsOf(*qrn_);
  std::map<QString, std::vector<const Row*>> bySound;
  for (const Row& r : rows) bySound[r.sound].push_back(&r);
  ASSERT_EQ(bySound.size(), 37u);
  for (const auto& [sound, ayas] : bySound) {
    SCOPED_TRACE(sound.toStdString());
    const std::vector<qint16> samples = decode(data() + QStringLiteral("snd/") + sound);
    ASSERT_FALSE(samples.empty());
    const double length = double(samples.size()) / zumirel::content::quran::kToneRate;
    const auto tones = tonesIn(samples);
    ASSERT_EQ(tones.size(), ayas.size());
    for (size_t k = 0; k < ayas.size(); ++k) {
      EXPECT_LT(ayas[k]->start, ayas[k]->end);
      EXPECT_LE(ayas[k]->end, length);
      if (k > 0) {
        EXPECT_GT(ayas[k]->start, ayas[k - 1]->end);
      }
      EXPECT_NEAR(tones[k].first, ayas[k]->start, 0.010) << "aya " << ayas[k]->aya;
      EXPECT_NEAR(tones[k].second, ayas[k]->end, 0.010) << "aya " << ayas[k]->aya;
    }
  }
}

TEST_F(QuranContent, TwoRunsGiveTheSameBytes) {
  ScratchFolder again;
  zumirel::content::Writer out(again.path());
  zumirel::content::writeQuranContent(out);
  zumirel::content::writeReaderSkin(out);
  const auto first = filesBelow(data());
  const auto second = filesBelow(again.path());
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [name, bytes] : second) {
    ASSERT_TRUE(first.count(name)) << name;
    EXPECT_TRUE(first.at(name) == bytes) << name;
  }
  EXPECT_TRUE(first.count(QStringLiteral("txt/QURAN_TEXT_SOURCE.txt")));
}

TEST_F(QuranContent, BuiltDataFolderHoldsTheSameFiles) {
  const QString built = testing_support::binDir() + QStringLiteral("/data/");
  if (!QFile::exists(built + QStringLiteral("txt/dbqrn.mdb"))) {
    GTEST_SKIP() << "the builder does not write the reader's content into " << built << " yet";
  }
  for (const auto& [name, bytes] : filesBelow(data())) {
    EXPECT_TRUE(readAll(built + name) == bytes) << name;
  }
}

// The sample pages' ayas as the builder hands them to the page drawing, per page.
std::map<int, std::vector<zumirel::content::quran::PageAya>> samplePages(zumirel::content::quran::PartText* part) {
  using namespace zumirel::content::quran;
  QString error;
  std::map<int, std::vector<PageAya>> pages;
  if (!loadPartText(defaultQuranJsonPath(), part, &error)) {
    ADD_FAILURE() << error.toStdString();
    return pages;
  }
  pages = pagesOfPart(*part);
  return pages;
}

// A printed mushaf fills its lines by lengthening letter joins: every aya's sign stands
// by its last word, and no word space opens much wider than a space.
TEST(MushafPage, SignsStandByTheirWordsAndSpacesStayNarrowOnEveryPage) {
  using namespace zumirel::content::quran;
  PartText part;
  const auto pages = samplePages(&part);
  ASSERT_EQ(pages.size(), 23u);
  double worstGap = 0, widestSpace = 0, mostShort = 0;
  int signs = 0, lines = 0, shortLines = 0, kashidas = 0;
  for (const auto& [page, ayas] : pages) {
    SCOPED_TRACE(page);
    const std::vector<LaidOutLine> laidOut = layOutMushafLines(ayas, part.basmala);
    ASSERT_FALSE(laidOut.empty());
    int signsOfPage = 0;
    for (size_t l = 0; l < laidOut.size(); ++l) {
      SCOPED_TRACE("line " + std::to_string(l + 1));
      const LaidOutLine& line = laidOut[l];
      ASSERT_GT(line.naturalSpace, 0);
      ++lines;
      kashidas += line.kashidas;
      if (line.shortBy > 0.5) ++shortLines;
      mostShort = std::max(mostShort, line.shortBy);
      for (size_t w = 0; w < line.words.size(); ++w) {
        const LaidOutWord& word = line.words[w];
        EXPECT_LT(word.left, word.right);
        EXPECT_GE(word.left, 14.0);  // inside the frame
        EXPECT_LE(word.right, 348.0);
        if (w == 0) continue;
        // Right to left: each word stands left of the one before.
        EXPECT_LE(word.right, line.words[w - 1].left + 1) << "word " << w;
        const double ratio = word.spaceBefore / line.naturalSpace;
        widestSpace = std::max(widestSpace, ratio);
        EXPECT_LE(ratio, 1.5 + 1e-6) << "word " << w;
        if (word.sign) {
          ++signsOfPage;
          const double gap = line.words[w - 1].left - word.right;
          worstGap = std::max(worstGap, gap);
          EXPECT_LE(gap, 15.0) << "sign " << signsOfPage;
          // The no-break space before a sign is never widened.
          EXPECT_NEAR(word.spaceBefore, line.naturalSpace, 0.01) << "sign " << signsOfPage;
        }
      }
    }
    EXPECT_EQ(signsOfPage, int(ayas.size()));  // each sign on the line of its last word
    signs += signsOfPage;
  }
  EXPECT_EQ(signs, 564);
  EXPECT_GT(kashidas, lines);  // the lines are filled by kashidas, not left as they were
  std::printf(
      "%d lines, %d kashidas; worst sign gap %.1f px, widest space %.2f spaces, %d lines short (at most "
      "%.1f px)\n",
      lines, kashidas, worstGap, widestSpace, shortLines, mostShort);
}

// Every page as the Madani mushaf has it: fifteen rows, one text size and one pitch for
// all pages, a title band and a basmala row before each surah that starts on the page,
// writing on every row, and the basmala's marks clear of the band above it.
TEST(MushafPage, EveryPageHasFifteenRowsAtOnePitchAndOneTextSize) {
  using namespace zumirel::content::quran;
  using Kind = MushafPage::Row::Kind;
  PartText part;
  const auto pages = samplePages(&part);
  ASSERT_EQ(pages.size(), 23u);
  const double pitch = 494.0 / 15;  // the printed area's height over fifteen rows
  double textSize = 0;
  for (const auto& [page, ayas] : pages) {
    SCOPED_TRACE(page);
    const MushafPage drawn = drawMushafPage(page, ayas, part.basmala);
    ASSERT_EQ(drawn.rows, 15);
    ASSERT_EQ(drawn.rowsLaidOut.size(), 15u);
    if (textSize == 0) textSize = drawn.fontPixels;
    EXPECT_EQ(drawn.fontPixels, textSize);
    EXPECT_NEAR(drawn.pitch, pitch, 1e-9);
    const int opened = int(std::count_if(ayas.begin(), ayas.end(), [](const PageAya& a) { return a.number == 1; }));
    int titles = 0;
    for (size_t r = 0; r < drawn.rowsLaidOut.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r + 1));
      const MushafPage::Row& row = drawn.rowsLaidOut[r];
      EXPECT_NEAR(row.top, 22 + double(r) * pitch, 1e-6);
      EXPECT_NEAR(row.baseline - row.top,
                  drawn.rowsLaidOut[0].kind == Kind::Title ? drawn.rowsLaidOut[1].baseline - drawn.rowsLaidOut[1].top
                                                           : drawn.rowsLaidOut[0].baseline - drawn.rowsLaidOut[0].top,
                  1e-6);
      EXPECT_FALSE(row.ink.isEmpty());  // every row holds writing
      EXPECT_GE(row.ink.top(), row.top - 0.25 * pitch);
      EXPECT_LE(row.ink.bottom(), row.top + 1.25 * pitch);
      if (row.kind != Kind::Title) continue;
      ++titles;
      ASSERT_LT(r + 1, drawn.rowsLaidOut.size());
      const MushafPage::Row& basmala = drawn.rowsLaidOut[r + 1];
      EXPECT_EQ(basmala.kind, Kind::Basmala);
      EXPECT_GE(basmala.ink.top(), row.ink.bottom() + 2) << "the basmala's marks reach the title band";
    }
    EXPECT_EQ(titles, opened);
  }
}

// How many tatweels the drawing put in before each character of a line's text (the
// tatweels of the text itself matched first).
std::vector<int> tatweelsPutIn(const QString& text, const QString& drawn) {
  std::vector<int> added(size_t(text.size()) + 1, 0);
  qsizetype j = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    while (j < drawn.size() && drawn.at(j) == QChar(0x0640) && (i == text.size() || text.at(i) != QChar(0x0640))) {
      ++added[size_t(i)];
      ++j;
    }
    if (i < text.size()) {
      EXPECT_EQ(j < drawn.size() ? drawn.at(j) : QChar(), text.at(i)) << "at " << i;
      ++j;
    }
  }
  EXPECT_EQ(j, drawn.size());
  return added;
}

int lettersOf(const QString& word) {
  return int(std::count_if(word.begin(), word.end(), [](QChar c) { return c.isLetter() && c != QChar(0x0640); }));
}

// Lines are filled by breaking them well rather than by pulling them apart: a justified
// line is lengthened by at most a quarter of the text width (80.5 px), no join takes more
// than two tatweels, a word of two letters none, and the word spaces stay within 0.6 and
// 1.5 plain spaces.
TEST(MushafPage, LinesAreLengthenedLittleAndNeverInWordsOfTwoLetters) {
  using namespace zumirel::content::quran;
  PartText part;
  const auto pages = samplePages(&part);
  ASSERT_EQ(pages.size(), 23u);
  double most = 0;
  int lines = 0, full = 0, twoLetterWords = 0;
  for (const auto& [page, ayas] : pages) {
    SCOPED_TRACE(page);
    for (const LaidOutLine& line : layOutMushafLines(ayas, part.basmala)) {
      SCOPED_TRACE(line.text.toStdString());
      ++lines;
      full += line.full;
      EXPECT_LE(line.width, 322.0 + 0.05);
      if (line.width > line.naturalWidth) {
        EXPECT_LE(line.width - line.naturalWidth, 322.0 / 4);
        most = std::max(most, line.width - line.naturalWidth);
      }
      const std::vector<int> added = tatweelsPutIn(line.text, line.drawn);
      EXPECT_EQ(std::accumulate(added.begin(), added.end(), 0), line.kashidas);
      for (size_t i = 0; i < added.size(); ++i) EXPECT_LE(added[i], 2) << "before " << i;
      for (qsizetype from = 0; from < line.text.size();) {
        qsizetype to = from;
        while (to < line.text.size() && line.text.at(to) != QChar(' ') && line.text.at(to) != QChar(0x00A0)) ++to;
        if (lettersOf(line.text.mid(from, to - from)) == 2) {
          ++twoLetterWords;
          for (qsizetype i = from + 1; i < to; ++i) EXPECT_EQ(added[size_t(i)], 0) << line.text.mid(from, to - from);
        }
        from = to + 1;
      }
      for (size_t w = 1; w < line.words.size(); ++w) {
        EXPECT_GE(line.words[w].spaceBefore, 0.6 * line.naturalSpace - 0.05) << "word " << w;
      }
    }
  }
  EXPECT_GT(twoLetterWords, 100);
  EXPECT_GT(full * 10, lines * 7);  // most lines still fill the text width
  std::printf("%d lines, %d full; most lengthened by %.1f px\n", lines, full, most);
}

// The two sajdas of the part, 84:21 and 96:19, have their word of prostration overlined,
// and the rub el hizb sign of 100:9 stands apart from the word after it.
TEST(MushafPage, SajdaWordsAreOverlinedAndTheRubElHizbStandsApart) {
  using namespace zumirel::content::quran;
  PartText part;
  const auto pages = samplePages(&part);
  ASSERT_EQ(pages.size(), 23u);
  std::vector<std::pair<int, QString>> overlined;
  int hizbSigns = 0;
  for (const auto& [page, ayas] : pages) {
    SCOPED_TRACE(page);
    const MushafPage drawn = drawMushafPage(page, ayas, part.basmala, 3);
    ASSERT_EQ(drawn.larger.size(), 2u);
    for (const LaidOutLine& line : layOutMushafLines(ayas, part.basmala)) {
      for (size_t w = 0; w < line.words.size(); ++w) {
        const LaidOutWord& word = line.words[w];
        if (word.text == QString(QChar(0x06DE))) {
          ++hizbSigns;
          ASSERT_LT(w + 1, line.words.size());
          EXPECT_GE(line.words[w + 1].spaceBefore, line.naturalSpace - 0.05);
          EXPECT_GE(word.left - line.words[w + 1].right, 1.0);
        }
        if (!word.overlined) continue;
        overlined.push_back({page, word.text});
        // A dark line over the word in the pictures at 1x and 3x, above its marks.
        for (const QImage* picture : {&drawn.picture, &drawn.larger[1]}) {
          const int scale = picture->width() / 362;
          int longest = 0;
          for (int y = int((word.top - 4) * scale); y < int(word.top * scale); ++y) {
            int dark = 0;
            for (int x = int(word.left * scale) + 1; x < int(word.right * scale); ++x)
              dark += qGray(picture->pixel(x, y)) < 140;
            longest = std::max(longest, dark);
          }
          EXPECT_GE(longest, int((word.right - word.left) * scale * 0.8))
              << word.text.toStdString() << " at " << scale << "x";
        }
      }
    }
  }
  ASSERT_EQ(overlined.size(), 2u);
  EXPECT_EQ(overlined[0].first, 589);  // 84:21
  EXPECT_EQ(overlined[1].first, 597);  // 96:19
  EXPECT_TRUE(overlined[0].second.startsWith(QString::fromUtf8("يَسۡجُدُونَ")));
  EXPECT_EQ(overlined[1].second, QString::fromUtf8("وَٱسۡجُدۡۤ"));
  EXPECT_EQ(hizbSigns, 1);
}

// Where a word's joins take a kashida: only between a letter that joins to the left (with
// its marks) and one that joins to the right, best first.
TEST(MushafPage, KashidaGoesOnlyWhereLettersJoin) {
  const struct {
    const char* word;
    std::vector<int> places;
  } cases[] = {
      {"دار", {}},             // dal and alef do not join to the left
      {"وَرَدُوا", {}},           // nor waw, reh and dal
      {"لَا", {}},              // lam-alef is one ligature
      {"ٱللَّهِ", {}},            // and the name of Allah
      {"۝١٢", {}},          // an aya's sign
      {"بِسْمِ", {4, 2}},         // after the seen first, after its marks; then after the beh
      {"كَتَبَ", {4, 2}},         // before the last letter first
      {"فِيهِ", {3, 2}},         //
      {"عَلَىٰهُ", {4, 2}},        // not after alef maksura
      {"تَنزِيلُ", {6, 3, 2}},    // not after zain; after the beh-like noon and teh
      {"مِنۡ", {}},              // nor in a word of two letters
      {"مِنَ", {}},              //
      {"لَّـٰبِثِينَ", {10, 9, 7}},  // nor at a join the text lengthens already
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zumirel::content::quran::kashidaPlaces(QString::fromUtf8(c.word)), c.places) << c.word;
  }
}

// The skin's buttons as pic.ini places them, sized by their "u" pictures.
std::vector<QRect> skinButtons(const QString& skin) {
  const QString ini = QString::fromUtf8(readAll(skin + QStringLiteral("pic.ini")));
  std::vector<QRect> buttons;
  for (int n = 1;; ++n) {
    const QImage u(skin + QStringLiteral("%1u.bmp").arg(n));
    if (u.isNull()) break;
    const auto number = [&](const QString& key) {
      const auto m = QRegularExpression(QStringLiteral("(?m)^%1=(\\d+)").arg(key)).match(ini);
      return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    buttons.push_back(
        QRect(number(QStringLiteral("%1l").arg(n)), number(QStringLiteral("%1t").arg(n)), u.width(), u.height()));
  }
  return buttons;
}

QString readerSkin() { return QStringLiteral("graphic/%1/").arg(QLatin1String(zumirel::skins::kReader.folder)); }

TEST_F(QuranContent, SkinHasNineteenButtonsClearOfThePageAndTheSelectors) {
  const QString skin = data() + readerSkin();
  const QImage main(skin + QStringLiteral("MAIN.jpg"));
  ASSERT_EQ(main.size(), QSize(800, 600));
  const std::vector<QRect> buttons = skinButtons(skin);
  ASSERT_EQ(buttons.size(), size_t(zumirel::skins::kReader.buttonCount));
  const QRect frame(71, 24, 362, 556);
  const std::vector<QRect> controls = {QRect(508, 170, 94, 40), QRect(499, 94, 180, 40), QRect(508, 217, 94, 35),
                                       QRect(523, 275, 65, 35), QRect(523, 335, 65, 35)};
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(QRect(0, 0, 800, 600).contains(buttons[i]));
    EXPECT_FALSE(buttons[i].intersects(frame));
    for (const QRect& c : controls) EXPECT_FALSE(buttons[i].intersects(c));
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(buttons[i].intersects(buttons[j])) << j;
    const QImage u(skin + QStringLiteral("%1u.bmp").arg(i + 1)), f(skin + QStringLiteral("%1f.bmp").arg(i + 1));
    EXPECT_EQ(u.size(), f.size());
    const bool off = i == 0 || i == 1 || i == 6 || i == 7 || i == 16;
    if (!off) {
      EXPECT_NE(u, f);
    }
  }
  EXPECT_FALSE(QFile::exists(skin + QStringLiteral("20u.bmp")));
  // The page frame is left plain, in the reader's grey.
  for (QPoint at : {QPoint(90, 40), QPoint(250, 300), QPoint(420, 570)}) {
    const QColor c = main.pixelColor(at);
    EXPECT_NEAR(c.red(), 128, 6);
    EXPECT_NEAR(c.green(), 128, 6);
    EXPECT_NEAR(c.blue(), 128, 6);
  }
}

TEST(ReaderTestContent, MakesASmallConsistentPart) {
  ScratchFolder folder;
  zumirel::content::Writer out(folder.path());
  const zumirel::content::ReaderTestPart part = zumirel::content::smallReaderTestPart();
  const std::vector<zumirel::content::ReaderTestAya> made = zumirel::content::writeReaderTestContent(out, part);
  ASSERT_EQ(out.failed(), 0);
  ASSERT_EQ(made.size(), 5u);
  const zumirel::platform::JetResult db = zumirel::platform::loadJetTables(
      folder.path() + QStringLiteral("txt/dbqrn.mdb"), kPassword, {QStringLiteral("qrn"), QStringLiteral("ayas")});
  ASSERT_EQ(db.error, zumirel::platform::JetError::None) << db.detail;
  const std::vector<Row> rows = rowsOf(db.tables[0]);
  ASSERT_EQ(rows.size(), made.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].soura, made[i].surah);
    EXPECT_EQ(rows[i].aya, made[i].aya);
    EXPECT_EQ(rows[i].page, made[i].page);
    EXPECT_EQ(rows[i].sound, made[i].sound);
    EXPECT_DOUBLE_EQ(rows[i].start, made[i].start);
    EXPECT_DOUBLE_EQ(rows[i].end, made[i].end);
    ASSERT_EQ(rows[i].segments.size(), made[i].segments.size());
    ASSERT_GE(rows[i].segments.size(), 1u);
    for (size_t k = 0; k < rows[i].segments.size(); ++k) {
      EXPECT_EQ(rows[i].segments[k].top, made[i].segments[k].top);
      EXPECT_EQ(rows[i].segments[k].left, made[i].segments[k].left);
      EXPECT_GE(rows[i].segments[k].left, 0);
      EXPECT_LE(rows[i].segments[k].left + rows[i].segments[k].width, kPageWidthTwips);
      EXPECT_LE(rows[i].segments[k].top, kPageHeightTwips);
    }
  }
  EXPECT_EQ(rows[0].soura, QStringLiteral("النبإ"));
  EXPECT_EQ(rows[2].page, 583);
  EXPECT_EQ(rows[3].soura, QStringLiteral("الناس"));
  EXPECT_EQ(rows[0].sound, QStringLiteral("001.mp3"));
  EXPECT_EQ(rows[3].sound, QStringLiteral("002.mp3"));
  const zumirel::platform::Table& ayas = db.tables[1];
  ASSERT_EQ(ayas.rows.size(), 2u);
  EXPECT_EQ(int(ayas.value(0, QStringLiteral("aya_count")).number()), 3);
  EXPECT_EQ(int(ayas.value(1, QStringLiteral("aya_count")).number()), 2);
  for (int page : {582, 583}) EXPECT_FALSE(pagePicture(folder.path(), page).isNull());
  EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("m_pic/584.jpg")));
  for (const QString& sound : {QStringLiteral("001.mp3"), QStringLiteral("002.mp3")}) {
    const std::vector<qint16> samples = decode(folder.path() + QStringLiteral("snd/") + sound);
    const double length = double(samples.size()) / zumirel::content::quran::kToneRate;
    for (const Row& r : rows) {
      if (r.sound == sound) {
        EXPECT_LE(r.end, length) << r.aya;
      }
    }
  }
  EXPECT_EQ(skinButtons(folder.path() + readerSkin()).size(), size_t(zumirel::skins::kReader.buttonCount));
}

TEST(ReaderTestContent, WavTracksStartWithoutDelay) {
  ScratchFolder folder;
  zumirel::content::Writer out(folder.path());
  zumirel::content::ReaderTestPart part = zumirel::content::smallReaderTestPart();
  part.mp3 = false;
  part.skin = false;
  const std::vector<zumirel::content::ReaderTestAya> made = zumirel::content::writeReaderTestContent(out, part);
  ASSERT_EQ(out.failed(), 0);
  ASSERT_EQ(made.size(), 5u);
  EXPECT_EQ(made[0].sound, QStringLiteral("001.wav"));
  EXPECT_DOUBLE_EQ(made[0].start, zumirel::content::quran::kLeadSeconds);
  const auto tones = tonesIn(decode(folder.path() + QStringLiteral("snd/001.wav")));
  ASSERT_EQ(tones.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(tones[k].first, made[k].start, 0.010);
    EXPECT_NEAR(tones[k].second, made[k].end, 0.010);
  }
  EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("graphic/TELAWA/MAIN.jpg")));
}

// A surah with a file per aya beside one with a track: each aya's own file is named by
// surah and aya and recited whole, from 0 to the end of its decoded stream, with its tone
// inside; the other surah keeps its track.
TEST(ReaderTestContent, GivesASurahOneFilePerAyaWhenAsked) {
  for (const bool mp3 : {true, false}) {
    SCOPED_TRACE(mp3 ? "MP3" : "WAV");
    ScratchFolder folder;
    zumirel::content::Writer out(folder.path());
    zumirel::content::ReaderTestPart part = zumirel::content::smallReaderTestPart();
    part.mp3 = mp3;
    part.skin = false;
    part.surahs[0].soundPerAya = true;
    const std::vector<zumirel::content::ReaderTestAya> made = zumirel::content::writeReaderTestContent(out, part);
    ASSERT_EQ(out.failed(), 0);
    ASSERT_EQ(made.size(), 5u);
    const QString ending = mp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav");
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(made[size_t(k)].sound, QStringLiteral("07800%1").arg(k + 1) + ending);
      EXPECT_EQ(made[size_t(k)].start, 0.0);
      const std::vector<qint16> samples = decode(folder.path() + QStringLiteral("snd/") + made[size_t(k)].sound);
      const double length = double(samples.size()) / zumirel::content::quran::kToneRate;
      EXPECT_NEAR(made[size_t(k)].end, length, 0.001);
      const auto tones = tonesIn(samples);
      ASSERT_EQ(tones.size(), 1u);
      EXPECT_NEAR(tones[0].second - tones[0].first, part.surahs[0].toneSeconds[size_t(k)], 0.02);
      EXPECT_LT(length, part.surahs[0].toneSeconds[size_t(k)] + 0.3);
    }
    EXPECT_EQ(made[3].sound, QStringLiteral("002") + ending);
    EXPECT_EQ(made[4].sound, made[3].sound);
    EXPECT_GT(made[3].start, 0.0);
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("snd/001") + ending));
  }
}

TEST(ReaderTestContent, RefusesPagesThatGoBack) {
  ScratchFolder folder;
  zumirel::content::Writer out(folder.path());
  zumirel::content::ReaderTestPart part = zumirel::content::smallReaderTestPart();
  part.surahs[1].pages = {582, 582};
  EXPECT_TRUE(zumirel::content::writeReaderTestContent(out, part).empty());
  EXPECT_GT(out.failed(), 0);
  EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("txt/dbqrn.mdb")));
}

}  // namespace
