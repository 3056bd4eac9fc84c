/*
 * Turns a list of ayas into page picture packs, tone tracks and the Jet 4 database. Two entry
 * points, one for the sample part and one for a small test part, flatten their input into PartAya
 * rows and hand them to writePart. That routine draws the pages, then makes the sounds, then
 * writes the database, which comes last because its rows need the segments from the first step and
 * the times from the second. PartAya and PartRow vectors run in parallel, index i being the same
 * aya in both. Ayas must come in reading order, since a page is found as a run of neighbours.
 */
#include "quran_content.h"

#include "mushaf_page.h"
#include "pack_writer.h"
#include "platform/jet/jet_writer.h"
#include "quran_text.h"
#include "reader/surah_names.h"
#include "tone_track.h"
#include "writer.h"

#include <QBuffer>
#include <QImageWriter>

#include <cmath>
#include <map>
#include <variant>

namespace zumirel::content {

namespace {

using quran::AyaStretch;
using quran::Segment;

// The creation date written into the database (days since 30 December 1899): a fixed
// day, so that the file is the same on every run.
constexpr double kDatabaseDate = 45000.0;  // 15 March 2023
// Used for the 1x page picture, the one picture of a pack that is JPEG.
constexpr int kPageJpegQuality = 90;
// The pages at 2x and 3x are PNG with a palette ("582@2x.png"): dark text on a cream
// ground in a coloured frame, a few hundred colours, which a palette holds all but
// exactly (no pixel more than a few steps off the drawing, where JPEG at 82 blurs the
// strokes' edges by up to a third of the range), in two fifths fewer bytes in the
// package than JPEG. At quality 95 the quantiser merges the nearest shades of the
// strokes' anti-aliasing; at 100 the pages take a quarter more bytes for no difference
// the eye can find.
constexpr int kPagePngQuality = 95;

// Drawn on the test content's pages; the sample part takes its basmala from the loaded text
// instead.
const QString kBasmala = QStringLiteral("بِسۡمِ ٱللَّهِ ٱلرَّحۡمَٰنِ ٱلرَّحِيمِ");

// One row of table qrn, with what the pictures and sounds need to make it.
struct PartAya {
  QString soura;  // the surah's name, as the title band prints it too
  // The sample puts the real number here (78 to 114), the test content the surah's place in its
  // list, from 1.
  int surah = 0;  // tells surahs apart
  int aya = 0;
  int page = 0;
  bool lastOfSurah = false;
  QString text;   // as the source has it: drawn on the page; txt_tash holds it for copying
  QString sound;  // below "snd/"
  double toneSeconds = 1;
  bool ownFile = false;  // the aya has its sound file to itself
};

struct PartRow {
  std::vector<Segment> segments;
  AyaStretch stretch;
};

// Encodes in memory through a QBuffer over `bytes`. The conversion to RGB32 drops any alpha
// channel, which JPEG cannot hold.
QByteArray jpeg(const QImage& image, int quality = kPageJpegQuality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  writer.write(image.convertToFormat(QImage::Format_RGB32));
  return bytes;
}

// Keeps four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346. The database and the rows
// returned to a test both go through here, so their times agree.
double rounded(double seconds) { return std::round(seconds * 10000.0) / 10000.0; }

// Cells have no names, only positions, so each row must push its cells in the order in which the
// columns are declared: 4 + 3 x 15 + 4 = 53 for qrn. A column added in one place needs its cell at
// the same place in the row loop.
std::vector<jet::TableData> tables(const std::vector<PartAya>& ayas, const std::vector<PartRow>& rows) {
  jet::TableData qrn;
  qrn.name = QStringLiteral("qrn");
  qrn.columns = {{QStringLiteral("soura"), jet::Kind::Text},
                 {QStringLiteral("aya"), jet::Kind::Long},
                 {QStringLiteral("pic"), jet::Kind::Long},
                 {QStringLiteral("qpic_pos"), jet::Kind::Long}};
  // Grouped by measure, not by segment: rect1_top to rect15_top, then the fifteen lefts, then the
  // fifteen widths. The cell loop below nests the same way.
  for (const char* what : {"top", "left", "width"}) {
    for (int k = 1; k <= quran::kMaxSegments; ++k) {
      qrn.columns.push_back({QStringLiteral("rect%1_%2").arg(k).arg(QLatin1String(what)), jet::Kind::Long});
    }
  }
  qrn.columns.push_back({QStringLiteral("sound_ZRQ"), jet::Kind::Text});
  qrn.columns.push_back({QStringLiteral("pos_start_ZRQ_MO"), jet::Kind::Double});
  qrn.columns.push_back({QStringLiteral("pos_end_ZRQ_MO"), jet::Kind::Double});
  qrn.columns.push_back({QStringLiteral("txt_tash"), jet::Kind::Text});

  jet::TableData counts;
  counts.name = QStringLiteral("ayas");
  counts.columns = {{QStringLiteral("soura"), jet::Kind::Text}, {QStringLiteral("aya_count"), jet::Kind::Long}};

  for (size_t i = 0; i < ayas.size(); ++i) {
    const PartAya& a = ayas[i];
    const PartRow& r = rows[i];
    std::vector<jet::Cell> row = {a.soura, qint64(a.aya), qint64(a.page), qint64(0)};
    for (int what = 0; what < 3; ++what) {
      for (size_t k = 0; k < size_t(quran::kMaxSegments); ++k) {
        // An aya on two lines fills rect1_top and rect2_top and leaves rect3_top to rect15_top
        // empty; an empty cell cannot be taken for a segment at position 0.
        if (k >= r.segments.size()) {
          row.push_back(std::monostate{});
          continue;
        }
        const Segment& s = r.segments[k];
        row.push_back(qint64(what == 0 ? s.top : what == 1 ? s.left : s.width));
      }
    }
    row.push_back(a.sound);
    row.push_back(rounded(r.stretch.start));
    row.push_back(rounded(r.stretch.end));
    row.push_back(quran::forCopying(a.text));
    qrn.rows.push_back(std::move(row));
    // Ayas are numbered from 1 without gaps, so the number of a surah's last aya is also its aya
    // count.
    if (a.lastOfSurah) counts.rows.push_back({a.soura, qint64(a.aya)});
  }
  return {qrn, counts};
}

// Draws and packs the pages, makes the sound files and writes the database of `ayas`
// (in reading order).
std::vector<PartRow> writePart(Writer& out, const std::vector<PartAya>& ayas, const QString& basmala,
                               const QString& password, quran::SoundKind kind) {
  // Sized at once, because the page and sound steps below fill different fields of the same rows
  // by index.
  std::vector<PartRow> rows(ayas.size());

  // Pages.
  for (size_t first = 0; first < ayas.size();) {
    // `last` is inclusive. With pages 582, 582, 583 the first run is 0 to 1 and the next starts at
    // 2. Ayas of one page must be neighbours: split by another page, they would form two runs that
    // write the same file name.
    size_t last = first;
    while (last + 1 < ayas.size() && ayas[last + 1].page == ayas[first].page) ++last;
    std::vector<quran::PageAya> onPage;
    for (size_t i = first; i <= last; ++i) {
      onPage.push_back({ayas[i].surah, ayas[i].aya, ayas[i].lastOfSurah, ayas[i].soura, ayas[i].text});
    }
    const quran::MushafPage page = quran::drawMushafPage(ayas[first].page, onPage, basmala, 3);
    for (size_t i = first; i <= last; ++i) {
      // The layout counts ayas from the top of the page, hence i - first.
      rows[i].segments = page.segments[i - first];
      // Without a segment all 45 rectangle cells of the aya would be empty and no click could find
      // it, so this is reported as a failure.
      if (rows[i].segments.empty()) {
        out.fail(
            QStringLiteral("aya %1 %2 has no place on page %3").arg(ayas[i].soura).arg(ayas[i].aya).arg(ayas[i].page));
      }
    }
    // The 1x picture first, then its variants at 2x and 3x, drawn from the same layout.
    const QString number = QString::number(ayas[first].page);
    const QString name = number + QStringLiteral(".jpg");
    std::vector<std::pair<QString, QByteArray>> files = {{name, jpeg(page.picture)}};
    for (size_t k = 0; k < page.larger.size(); ++k)
      files.push_back(
          {number + QStringLiteral("@%1x.png").arg(k + 2), encodePalettePng(page.larger[k], kPagePngQuality)});
    // The pack takes the name of its first entry: m_pic/582.jpg is a container holding 582.jpg and
    // the larger PNGs, not a plain JPEG.
    out.file(QStringLiteral("m_pic/") + name, makePack(files));
    first = last + 1;
  }

  // Sounds: one track per run of ayas with the same file.
  std::vector<quran::ToneTrack> tracks;
  // members[t][k] is the index in `ayas` of the k-th tone of track t. It grows in step with that
  // track's toneSeconds, which is what lets the times be handed back below.
  std::vector<std::vector<size_t>> members;
  std::map<QString, size_t> trackOf;
  for (size_t i = 0; i < ayas.size(); ++i) {
    // Looked up by file name, so ayas sharing a file join one track even if another file comes
    // between them. Tracks stay in order of first appearance.
    auto found = trackOf.find(ayas[i].sound);
    if (found == trackOf.end()) {
      found = trackOf.emplace(ayas[i].sound, tracks.size()).first;
      // The track takes ownFile from its first aya; the tone lengths are added below, for this aya
      // as for later ones.
      tracks.push_back({QStringLiteral("snd/") + ayas[i].sound, {}, kind, ayas[i].ownFile});
      members.emplace_back();
    }
    tracks[found->second].toneSeconds.push_back(ayas[i].toneSeconds);
    members[found->second].push_back(i);
  }
  const auto stretches = quran::writeToneTracks(out, tracks);
  for (size_t t = 0; t < tracks.size(); ++t) {
    // With three ayas in the first file and two in the second, members[1] is {3, 4}, so
    // stretches[1][0] goes to rows[3].
    for (size_t k = 0; k < members[t].size(); ++k) rows[members[t][k]].stretch = stretches[t][k];
  }

  // The database.
  QString error;
  // An empty result means failure, with the reason in `error`; no database file is written then.
  const QByteArray db = jet::writeJet4(tables(ayas, rows), password, kDatabaseDate, &error);
  if (db.isEmpty()) {
    out.fail(QStringLiteral("the content database was not made: ") + error);
  } else {
    out.file(QStringLiteral("txt/dbqrn.mdb"), db);
  }
  return rows;
}

// Fixed wording that repeats facts kept in code: the tanween marks of kTanween and the page range
// of kFirstPage to kLastPage. Change them together.
QString sourceNotice() {
  return QStringLiteral(
      "The Quran text of the reader (surahs 78 to 114, the thirtieth part)\n"
      "=================================================================\n"
      "\n"
      "Text: the Uthmani text (Hafs) with full vowel marks of the King Fahd Complex for the\n"
      "Printing of the Holy Quran, as published by The Noble Qur'an Encyclopedia\n"
      "(quranenc.com) and packaged in the npm package quran-json 3.1.2 by Risan Bagja Pradana\n"
      "(https://github.com/risan/quran-json), file dist/quran.json.\n"
      "\n"
      "Licence: the package's README and LICENSE.txt name Creative Commons\n"
      "Attribution-ShareAlike 4.0 International (CC BY-SA 4.0); its package.json names\n"
      "CC-BY-4.0. Both are recorded here; the stricter, CC BY-SA 4.0, is followed.\n"
      "Attribution: \"Quran JSON\" (quran-json 3.1.2) by Risan Bagja Pradana, text from The\n"
      "Noble Qur'an Encyclopedia, CC BY-SA 4.0.\n"
      "\n"
      "The package writes the open tanween with U+0657 (open fathatan), U+065E (open dammatan)\n"
      "and U+0656 (open kasratan). The database column txt_tash, the text that is copied and\n"
      "printed, holds the package's text with these three marks as the plain fathatan,\n"
      "dammatan and kasratan (U+064B, U+064C, U+064D) that every Arabic font draws; it is\n"
      "otherwise unchanged. On the page pictures they are drawn as the open fathatan,\n"
      "dammatan and kasratan of the Amiri Quran font (U+08F0, U+08F1, U+08F2).\n"
      "Page boundaries follow the Madani mushaf (pages 582 to 604); the pages are drawn by the\n"
      "content builder in Amiri Quran (SIL Open Font License 1.1), not scanned.\n"
      "\n"
      "No voice recites: the sound files in snd are timing tracks of soft tones, one tone per\n"
      "aya, made with sox and lame.\n");
}

}  // namespace

// A text that cannot be loaded ends the work before any file is written.
void writeQuranContent(Writer& out) {
  quran::PartText part;
  QString error;
  if (!quran::loadPartText(quran::defaultQuranJsonPath(), &part, &error)) {
    out.fail(error);
    return;
  }
  std::vector<PartAya> ayas;
  for (size_t i = 0; i < part.ayas.size(); ++i) {
    const quran::Aya& a = part.ayas[i];
    // The list of names starts at surah 78, so 78 gives index 0 and 114 gives 36.
    const int index = a.surah - quran::kFirstSurah;
    PartAya row;
    row.soura = reader::surahNames().at(index);
    row.surah = a.surah;
    row.aya = a.number;
    row.page = quran::pageOf(a.surah, a.number);
    // The test for the end of the list comes first and keeps ayas[i + 1] within bounds.
    row.lastOfSurah = i + 1 == part.ayas.size() || part.ayas[i + 1].surah != a.surah;
    row.text = a.text;
    // Padded to three digits, 78 giving 078.mp3. The ayas of a surah share the name and so end up
    // on one track.
    row.sound = QStringLiteral("%1.mp3").arg(a.surah, 3, 10, QLatin1Char('0'));
    row.toneSeconds = quran::toneSeconds(quran::letterCount(a.text));
    ayas.push_back(row);
  }
  writePart(out, ayas, part.basmala, QString::fromLatin1(kQuranDbPassword), quran::SoundKind::Mp3);
  out.text(QStringLiteral("txt/QURAN_TEXT_SOURCE.txt"), sourceNotice());
}

// Page 583 holds the end of one surah and the start of the next, and the first surah runs over two
// pages. The empty sound names become 001.mp3 and 002.mp3.
ReaderTestPart smallReaderTestPart() {
  ReaderTestPart part;
  part.surahs.push_back(
      {QStringLiteral("النبإ"),
       {QStringLiteral("عَمَّ يَتَسَآءَلُونَ"), QStringLiteral("عَنِ ٱلنَّبَإِ ٱلۡعَظِيمِ"), QStringLiteral("ٱلَّذِي هُمۡ فِيهِ مُخۡتَلِفُونَ")},
       {582, 582, 583},
       {0.6, 0.7, 0.8},
       {}});
  part.surahs.push_back({QStringLiteral("الناس"),
                         {QStringLiteral("قُلۡ أَعُوذُ بِرَبِّ ٱلنَّاسِ"), QStringLiteral("مَلِكِ ٱلنَّاسِ")},
                         {583, 583},
                         {0.9, 0.6},
                         {}});
  return part;
}

std::vector<ReaderTestAya> writeReaderTestContent(Writer& out, const ReaderTestPart& part) {
  std::vector<PartAya> ayas;
  // Carried over from surah to surah: the next one may start on the same page but not on an
  // earlier one.
  int lastPage = 0;
  for (size_t s = 0; s < part.surahs.size(); ++s) {
    const ReaderTestSurah& surah = part.surahs[s];
    QString sound = surah.sound;
    if (sound.isEmpty())
      sound = QStringLiteral("%1.%2").arg(s + 1, 3, 10, QLatin1Char('0')).arg(part.mp3 ? "mp3" : "wav");
    // Needed for per-aya file names: a name at index 36 gives 78 + 36 = 114, so its first aya is
    // 114001.mp3. An unknown name in first place gives 001001.mp3.
    const qsizetype known = reader::surahNames().indexOf(surah.name);
    const int number = known < 0 ? int(s) + 1 : quran::kFirstSurah + int(known);
    for (qsizetype k = 0; k < surah.ayas.size(); ++k) {
      if (size_t(k) >= surah.pages.size() || surah.pages[size_t(k)] < lastPage) {
        out.fail(QStringLiteral("the reader's test content needs a non-decreasing page for every aya"));
        return {};
      }
      PartAya row;
      row.soura = surah.name;
      row.surah = int(s) + 1;
      row.aya = int(k) + 1;
      row.page = lastPage = surah.pages[size_t(k)];
      row.lastOfSurah = k + 1 == surah.ayas.size();
      row.text = surah.ayas[k];
      row.sound = sound;
      if (surah.soundPerAya) {
        row.sound = QStringLiteral("%1%2.%3")
                        .arg(number, 3, 10, QLatin1Char('0'))
                        .arg(k + 1, 3, 10, QLatin1Char('0'))
                        .arg(part.mp3 ? "mp3" : "wav");
        row.ownFile = true;
      }
      row.toneSeconds = size_t(k) < surah.toneSeconds.size() ? surah.toneSeconds[size_t(k)] : 1.0;
      ayas.push_back(row);
    }
  }
  // Also reached when surahs are given but none of them has an aya.
  if (ayas.empty()) {
    out.fail(QStringLiteral("the reader's test content has no aya"));
    return {};
  }
  const std::vector<PartRow> rows =
      writePart(out, ayas, kBasmala, part.password, part.mp3 ? quran::SoundKind::Mp3 : quran::SoundKind::Wav);
  if (part.skin) writeReaderSkin(out);
  std::vector<ReaderTestAya> result;
  for (size_t i = 0; i < ayas.size(); ++i) {
    ReaderTestAya a{ayas[i].soura,
                    ayas[i].aya,
                    ayas[i].page,
                    ayas[i].sound,
                    rounded(rows[i].stretch.start),
                    rounded(rows[i].stretch.end),
                    {}};
    // Copied field by field because ReaderTestAya has its own Segment type, which spares its
    // header the page drawing's header.
    for (const Segment& s : rows[i].segments) a.segments.push_back({s.top, s.left, s.width});
    result.push_back(a);
  }
  return result;
}

}  // namespace zumirel::content
