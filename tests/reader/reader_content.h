// The reader's tiny content without its pictures and sounds: the rows of three surahs
// over three pages and the content database the project's Jet writer makes of them.
//   surah        ayas  page of each aya          sound
//   النبإ         3     582, 582, 583             a.wav
//   النازعات     12    583 ...                   b.wav
//   الناس         6     584 ...                   c.wav
//
// Segments (twips: underline top, left, width), on rows 900 twips apart from 1200:
//   النبإ 1: rows 0, 1, 2 at left 600, width 3000 (three segments); 2: row 2 (the band it
//   shares with aya 1's third segment, at the same height, goes to aya 1, the row stored
//   first); 3: row 0 of page 583, left 600, width 1400.
//   النازعات i: row (i - 1) % 6 of page 583, left 2100 or 3700 (i > 6), width 1400.
//   الناس i: row i - 1 of page 584, left 600, width 3000; aya 1 has a second segment at
//   left 3800, width 1000 on the same row.
#pragma once

#include "platform/jet/jet_writer.h"

#include <QDir>
#include <QRect>
#include <QString>

#include <map>
#include <vector>

#include <gtest/gtest.h>

struct TinyAya {
  QString soura;
  int aya;
  int page;
  QString sound;
  double start, end;
  std::vector<QRect> segments;  // twips: left, top (underline), width; height unused
  QString text;
};

namespace tiny_part {

inline constexpr double kTone = 0.25;
inline constexpr double kGap = 0.1;

inline QString nabaa() { return QString::fromUtf8("النبإ"); }
inline QString naziat() { return QString::fromUtf8("النازعات"); }
inline QString nas() { return QString::fromUtf8("الناس"); }

// The rows of the three surahs, in reading order.
inline std::vector<TinyAya> buildAyas() {
  std::vector<TinyAya> ayas;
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
      auto segment = [&](int row, int left, int width) {
        a.segments.push_back(QRect(left, 1200 + 900 * row, width, 0));
      };
      if (s.name == nabaa()) {
        a.page = i < 3 ? 582 : 583;
        if (i == 1)
          for (int row = 0; row < 3; ++row) segment(row, 600, 3000);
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
  return ayas;
}

// Writes `rows` as the content database of the data folder `data` (ending in "/").
inline void writeDatabase(const QString& data, const std::vector<TinyAya>& rows, const QString& password) {
  zumirel::jet::TableData qrn{"qrn", {}, {}};
  qrn.columns = {{"soura", zumirel::jet::Kind::Text},
                 {"aya", zumirel::jet::Kind::Long},
                 {"pic", zumirel::jet::Kind::Long},
                 {"qpic_pos", zumirel::jet::Kind::Long}};
  for (const char* part : {"top", "left", "width"})
    for (int k = 1; k <= 15; ++k)
      qrn.columns.push_back({QString("rect%1_%2").arg(k).arg(part), zumirel::jet::Kind::Long});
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
  zumirel::jet::TableData ayasTable{
      "ayas", {{"soura", zumirel::jet::Kind::Text}, {"aya_count", zumirel::jet::Kind::Long}}, {}};
  for (const QString& s : order) ayasTable.rows.push_back({s, counts[s]});
  QDir().mkpath(data + "txt");
  QString error;
  ASSERT_TRUE(zumirel::jet::writeJet4File(data + "txt/dbqrn.mdb", {qrn, ayasTable}, password, 45000.5, &error))
      << qPrintable(error);
}

// The row index of (soura, aya) in `ayas`.
inline int rowOf(const std::vector<TinyAya>& ayas, const QString& soura, int aya) {
  for (size_t i = 0; i < ayas.size(); ++i)
    if (ayas[i].soura == soura && ayas[i].aya == aya) return int(i);
  return -1;
}

}  // namespace tiny_part
