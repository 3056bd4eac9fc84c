// A small reader content folder made by the test: three surahs over three pages and three
// sound files (short tones made with sox), the content database written by the project's
// Jet writer, the pages in packs, and a toolbar skin of 19 buttons.
//
//   surah        ayas  page of each aya          sound
//   النبإ         3     582, 582, 583             a.wav
//   النازعات     12    583 ...                   b.wav
//   الناس         6     584 ...                   c.wav
//
// Segments (twips: underline top, left, width), on rows 900 twips apart from 1200:
//   النبإ 1: rows 0, 1, 2 at left 600, width 3000 (three segments); 2: row 2 (the band it
//   shares with aya 1's third segment goes to aya 1, the row stored first); 3: row 0 of
//   page 583, left 600, width 1400.
//   النازعات i: row (i - 1) % 6 of page 583, left 2100 or 3700 (i > 6), width 1400.
//   الناس i: row i - 1 of page 584, left 600, width 3000; aya 1 has a second segment at
//   left 3800, width 1000 on the same row.
#pragma once

#include "../shell/shell_fixture.h"
#include "platform/jet/jet_writer.h"
#include "pack_writer.h"
#include "platform/sound/audio_output.h"
#include "reader/quran_reader.h"
#include "sound_files.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

struct TinyAya {
  QString soura;
  int aya;
  int page;
  QString sound;
  double start, end;
  std::vector<QRect> segments;  // twips: left, top (underline), width; height unused
  QString text;
};

class ReaderTest : public ShellTest {
 protected:
  static constexpr double kTone = 0.25;
  static constexpr double kGap = 0.1;

  void SetUp() override {
    ShellTest::SetUp();
    zumirel::platform::setNullAudioOutput(true);
    writeSkin("TELAWA", std::vector<QSize>(19, QSize(30, 30)));
    buildAyas();
    writeDatabase(ayas, "QLV_5813");
    writePages();
    writeSounds();
  }

  static QString nabaa() { return QString::fromUtf8("النبإ"); }
  static QString naziat() { return QString::fromUtf8("النازعات"); }
  static QString nas() { return QString::fromUtf8("الناس"); }

  void buildAyas() {
    const struct {
      QString name;
      int count;
      QString sound;
    } surahs[] = {{nabaa(), 3, "a.wav"}, {naziat(), 12, "b.wav"}, {nas(), 6, "c.wav"}};
    for (const auto& s : surahs) {
      double t = kGap;
      for (int i = 1; i <= s.count; ++i) {
        TinyAya a;
        a.soura = s.name;
        a.aya = i;
        a.sound = s.sound;
        a.start = t;
        a.end = t + kTone;
        t += kTone + kGap;
        auto segment = [&](int row, int left, int width) { a.segments.push_back(QRect(left, 1200 + 900 * row, width, 0)); };
        if (s.name == nabaa()) {
          a.page = i < 3 ? 582 : 583;
          if (i == 1) for (int row = 0; row < 3; ++row) segment(row, 600, 3000);
          if (i == 2) segment(2, 600, 3000);
          if (i == 3) segment(0, 600, 1400);
        } else if (s.name == naziat()) {
          a.page = 583;
          segment((i - 1) % 6, i > 6 ? 3700 : 2100, 1400);
        } else {
          a.page = 584;
          segment(i - 1, 600, 3000);
          if (i == 1) segment(0, 3800, 1000);
        }
        a.text = QString::fromUtf8("آية %1 من %2").arg(i).arg(s.name);
        ayas.push_back(a);
      }
    }
  }

  void writeDatabase(const std::vector<TinyAya>& rows, const QString& password) {
    zumirel::jet::TableData qrn{"qrn", {}, {}};
    qrn.columns = {{"soura", zumirel::jet::Kind::Text}, {"aya", zumirel::jet::Kind::Long}, {"pic", zumirel::jet::Kind::Long},
                   {"qpic_pos", zumirel::jet::Kind::Long}};
    for (const char* part : {"top", "left", "width"})
      for (int k = 1; k <= 15; ++k) qrn.columns.push_back({QString("rect%1_%2").arg(k).arg(part), zumirel::jet::Kind::Long});
    qrn.columns.push_back({"sound_ZRQ", zumirel::jet::Kind::Text});
    qrn.columns.push_back({"pos_start_ZRQ_MO", zumirel::jet::Kind::Double});
    qrn.columns.push_back({"pos_end_ZRQ_MO", zumirel::jet::Kind::Double});
    qrn.columns.push_back({"txt_tash", zumirel::jet::Kind::Text});
    std::map<QString, qint64> counts;
    std::vector<QString> order;
    for (const TinyAya& a : rows) {
      std::vector<zumirel::jet::Cell> r{a.soura, qint64(a.aya), qint64(a.page), qint64(0)};
      for (int part = 0; part < 3; ++part) {
        for (int k = 0; k < 15; ++k) {
          if (k >= int(a.segments.size())) {
            r.push_back(std::monostate{});
            continue;
          }
          const QRect& s = a.segments[size_t(k)];
          r.push_back(qint64(part == 0 ? s.top() : part == 1 ? s.left() : s.width()));
        }
      }
      r.push_back(a.sound);
      r.push_back(a.start);
      r.push_back(a.end);
      r.push_back(a.text);
      qrn.rows.push_back(r);
      if (!counts.count(a.soura)) order.push_back(a.soura);
      counts[a.soura] = std::max<qint64>(counts[a.soura], a.aya);
    }
    zumirel::jet::TableData ayasTable{"ayas", {{"soura", zumirel::jet::Kind::Text}, {"aya_count", zumirel::jet::Kind::Long}}, {}};
    for (const QString& s : order) ayasTable.rows.push_back({s, counts[s]});
    QDir().mkpath(dir.path() + "data/txt");
    QString error;
    ASSERT_TRUE(zumirel::jet::writeJet4File(dir.path() + "data/txt/dbqrn.mdb", {qrn, ayasTable}, password, 45000.5, &error))
        << error;
  }

  // Page p is a plain colour, so that a test can tell the pages apart by a pixel.
  static QColor pageColour(int page) { return QColor::fromHsv((page - 582) * 90 % 360, 120, 240); }

  void writePages() {
    for (int page = 582; page <= 584; ++page) {
      QImage img(362, 556, QImage::Format_RGB32);
      img.fill(pageColour(page));
      QByteArray jpg;
      QBuffer buffer(&jpg);
      buffer.open(QIODevice::WriteOnly);
      img.save(&buffer, "JPG", 95);
      dir.write(QString("data/m_pic/%1.jpg").arg(page), zumirel::content::makePack({{QString("%1.jpg").arg(page), jpg}}));
    }
  }

  void writeSounds() {
    std::map<QString, double> lengths;
    for (const TinyAya& a : ayas) lengths[a.sound] = std::max(lengths[a.sound], a.end + kGap);
    QDir().mkpath(dir.path() + "data/SND");
    for (const auto& [name, seconds] : lengths)
      ASSERT_FALSE(sound_files::makeSource(dir.path() + "data/SND/" + name, 22050, seconds, {"sine", "330"}).isEmpty());
  }

  // The row index of (soura, aya) in the table.
  int rowOf(const QString& soura, int aya) const {
    for (size_t i = 0; i < ayas.size(); ++i)
      if (ayas[i].soura == soura && ayas[i].aya == aya) return int(i);
    return -1;
  }

  // The colour of the page picture shown now.
  static QColor shownPageColour(const zumirel::QuranReader& q) {
    const QImage img = q.pic_moshaf->picture().toImage();
    return img.isNull() ? QColor() : img.pixelColor(180, 280);
  }
  static bool sameColour(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
  }

  // Visible markers (index, geometry in pixels).
  static std::vector<int> visibleMarkers(const zumirel::QuranReader& q) {
    std::vector<int> shown;
    for (int k = 1; k <= 15; ++k)
      if (q.Shape1[k]->isVisibleTo(q.pic_moshaf)) shown.push_back(k);
    return shown;
  }

  QStringList tempFiles() const { return QDir(folders.temp).entryList(QDir::Files); }

  std::vector<TinyAya> ayas;
};
