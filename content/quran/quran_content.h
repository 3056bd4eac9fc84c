// The sample content of the Quran reader: the part-30 database, the page picture packs,
// the recitation timing tracks and the reader's skin, all made by the content builder.
//
//   writeQuranContent(out) writes, below the data folder:
//     txt/dbqrn.mdb          Jet 4 database, password "QLV_5813": table qrn (564 ayas of
//                            surahs 78 to 114 in reading order) and table ayas (37 surahs
//                            with their aya counts)
//     m_pic/582.jpg .. 604.jpg   page packs, each holding the page picture "<page>.jpg"
//                            (362 x 556 pixels, JPEG), drawn as a printed mushaf page
//     snd/078.mp3 .. 114.mp3  one timing track per surah (a soft tone per aya), in
//                            the lessons' sound folder: the reader's "sNd" is the same
//                            folder, letter case aside
//     txt/QURAN_TEXT_SOURCE.txt  where the text comes from and under which licence
//   writeReaderSkin(out) writes graphic/TELAWA/ (MAIN.jpg, 1u.bmp .. 19u.bmp,
//     1f.bmp .. 19f.bmp, pic.ini).
//
//   writeReaderTestContent(out, part) writes the same kinds of files for a tiny part that
//   the caller gives (for the reader's tests, made in a second or two): txt/dbqrn.mdb,
//   one pack m_pic/<page>.jpg per page used, one sound file per surah (or per aya) in snd/ and, unless
//   told otherwise, the TELAWA skin. Pages are laid out and drawn as in the sample part;
//   surah titles and the basmala stand before every surah's aya 1.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zumirel::content {

class Writer;

void writeQuranContent(Writer& out);
void writeReaderSkin(Writer& out);

// The content database's password, as the reader's setting has it by default.
inline constexpr char kQuranDbPassword[] = "QLV_5813";

struct ReaderTestSurah {
  QString name;                     // soura as the reader's tables hold it, e.g. "النبإ"
  QStringList ayas;                 // the ayas' texts, aya 1 first (any Arabic text will do)
  std::vector<int> pages;           // the page of each aya (non-decreasing), e.g. 582, 583
  std::vector<double> toneSeconds;  // the length of each aya's tone; 1 s where missing
  QString sound;                    // the sound file below "snd/"; empty: "001.mp3" (or
                                    // ".wav") numbered by the surah's place in the list
  // One sound file per aya, as recitation archives have them: "SSSAAA.mp3" (or ".wav"),
  // SSS the surah's number (78 to 114 by its name, else its place in the list), AAA the
  // aya's; each aya recited from 0 to its file's decoded length. `sound` is not used.
  bool soundPerAya = false;
};

struct ReaderTestPart {
  std::vector<ReaderTestSurah> surahs;  // in reading order
  bool mp3 = true;                      // MP3 timing tracks; false: 16-bit PCM WAV
  bool skin = true;                     // also write graphic/TELAWA/
  QString password = QString::fromLatin1(kQuranDbPassword);
};

// Two surahs ("النبإ" with three ayas on pages 582 and 583, "الناس" with two ayas on page
// 583), tones of 0.6 to 0.9 s, MP3 tracks: a recitation over both files and both pages
// lasts about five seconds.
ReaderTestPart smallReaderTestPart();

// What writeReaderTestContent stored for an aya, so that a test knows where to click and
// what to expect without reading the database.
struct ReaderTestAya {
  QString surah;
  int aya = 0;
  int page = 0;
  QString sound;              // below "snd/"
  double start = 0, end = 0;  // seconds in the decoded stream
  struct Segment {
    int top = 0, left = 0, width = 0;  // twips on the page picture
  };
  std::vector<Segment> segments;
};

// Writes the tiny `part`; returns every aya's row in reading order (empty when
// the part is not usable: no surah, an aya without a page, pages going back).
std::vector<ReaderTestAya> writeReaderTestContent(Writer& out, const ReaderTestPart& part);

}  // namespace zumirel::content
