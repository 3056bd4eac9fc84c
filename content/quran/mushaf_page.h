// A printed page of the mushaf, drawn for the reader: cream paper in a decorated frame,
// fifteen lines at one text size and one line pitch on every page, as the Madani mushaf
// has them: a surah that starts on the page takes a line for its title band and a line
// for the basmala, its ayas the lines after, right to left in Amiri Quran, each aya ending
// in the end-of-aya sign with its number, and the page number at the bottom. The ayas
// break into lines balanced over the whole page, so that each line comes near the text
// width by itself; what is left is filled by lengthening letter joins a little (kashida),
// then by opening the word spaces a little, and a line that these cannot fill stays
// short. The words of a sajda carry a line above them. The same layout gives, for every
// aya, its line segments as the reader's content database stores them.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <map>
#include <vector>

namespace zumirel::content::quran {

// The reader shows the page unscaled in a frame of this size (pixels).
constexpr QSize kPagePictureSize(362, 556);
constexpr int kTwipsPerPixel = 15;
// The band above and below a segment's underline in which a click hits it (twips).
constexpr int kClickAbove = 570;
constexpr int kClickBelow = 100;
constexpr int kMaxSegments = 15;

struct PageAya {
  int surah = 0;   // tells the surahs apart: consecutive ayas of one surah run on
  int number = 0;  // aya number; aya 1 opens its surah with a title and the basmala
  bool lastOfSurah = false;
  QString title;  // the surah's printed name, for the title band
  QString text;   // the aya as the source has it
};

// One printed line of an aya, in twips from the picture's top-left corner: `top` is the
// line's underline (a little below the baseline), left and width the horizontal extent of
// the aya's characters on that line.
struct Segment {
  int top = 0;
  int left = 0;
  int width = 0;
};

struct MushafPage {
  QImage picture;                              // kPagePictureSize
  std::vector<QImage> larger;                  // the picture at 2, 3 ... times the pixels, if asked for
  std::vector<std::vector<Segment>> segments;  // per aya of the page, in reading order
  double fontPixels = 0;                       // size of the text
  int rows = 0;                                // printed rows (lines, titles, basmalas)
  double pitch = 0;                            // from one row to the next (pixels)
  struct Row {
    enum class Kind { Title, Basmala, Ayas } kind = Kind::Ayas;
    double top = 0;  // the row's band, one pitch high (pixels from the picture's top)
    double baseline = 0;
    QRectF ink;  // a title band's frame; else the ink of the row's writing, marks included
  };
  std::vector<Row> rowsLaidOut;  // top to bottom
};

// Every sample page has this many rows, each a title band, a basmala or a line of ayas.
constexpr int kLinesAPage = 15;
// A justified line is lengthened by at most this part of the text width, by at most this
// many tatweels at a join, and never in a word of two letters.
constexpr double kMostStretch = 0.25;
constexpr int kMostTatweelsAJoin = 2;

struct PartText;

// The ayas of `part` by the printed page they stand on, as the content builder draws them:
// each titled with its surah's name.
std::map<int, std::vector<PageAya>> pagesOfPart(const PartText& part);

// Lays out and draws page `page` holding `ayas` (in reading order). `basmala` is drawn
// before every surah whose aya 1 is on the page. With `densest` above 1 the same layout is
// also drawn at 2 .. densest times the pixels into `larger` (the segments stay in twips of
// the 1x picture).
MushafPage drawMushafPage(int page, const std::vector<PageAya>& ayas, const QString& basmala, int densest = 1);

// The page drawn `scale` times larger, to look at closely.
QImage drawMushafPicture(int page, const std::vector<PageAya>& ayas, const QString& basmala, qreal scale);

// A word of a printed line as laid out, in pixels from the picture's left.
struct LaidOutWord {
  QString text;               // as the line's text has it (without tatweels put in)
  qreal left = 0, right = 0;  // the extent of its ink
  qreal top = 0;              // the top of its ink, marks included, from the picture's top
  qreal spaceBefore = 0;      // the advance of the space before it (0 for a line's first word)
  bool sign = false;          // an end-of-aya sign, after its aya's last word by a no-break space
  bool overlined = false;     // a word of sajda, with its line above it
};

struct LaidOutLine {
  std::vector<LaidOutWord> words;  // in reading order, right to left
  QString text;                    // the line's text as the page's text has it
  QString drawn;                   // and as drawn, with the tatweels put in
  qreal naturalSpace = 0;          // the advance of a plain space at the text size
  qreal naturalWidth = 0;          // the width of `text` as it stands
  qreal width = 0;                 // the width as drawn, lengthened joins and spaces included
  bool full = false;               // filled to the text width
  qreal shortBy = 0;               // how much a full line falls short of the text width
  int kashidas = 0;                // tatweels put in to lengthen its joins
};

// The lines of ayas of the page (its title bands and basmalas left out) as the drawing
// lays them out.
std::vector<LaidOutLine> layOutMushafLines(const std::vector<PageAya>& ayas, const QString& basmala);

// Where a word may take a kashida, best first: the indexes at which a tatweel may go in
// (each between a letter that joins to the left, with its marks, and a letter that joins
// to the right). Lam-alef and the name of Allah are never opened, nor a word of two
// letters, nor a join that already has a tatweel of the text.
std::vector<int> kashidaPlaces(const QString& word);

// The page with each aya's click bands (from kClickAbove above to kClickBelow below each
// underline) shaded in turn and the underlines drawn in red, to check the segments by eye.
QImage drawSegmentBands(const MushafPage& page);

}  // namespace zumirel::content::quran
