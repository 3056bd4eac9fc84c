// A quick look at the reader's content: writes it into a folder, and with a page number
// and a picture path also that page with the click bands of its ayas.
//   quran_content_demo OUTPUT_FOLDER [PAGE BANDS_PICTURE]
//   quran_content_demo --small OUTPUT_FOLDER   (the reader's small test content)
//   quran_content_demo --picture PAGE SCALE PICTURE   (the page drawn larger, and how its
//                                                      lines are filled)
#include "mushaf_page.h"
#include "quran_content.h"
#include "quran_text.h"
#include "writer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace {

using namespace zumirel::content::quran;

// The ayas of a page as the content builder hands them to the page drawing.
bool ayasOfPage(int page, std::vector<PageAya>* ayas, QString* basmala) {
  PartText part;
  QString error;
  if (!loadPartText(defaultQuranJsonPath(), &part, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  *ayas = pagesOfPart(part)[page];
  *basmala = part.basmala;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc == 3 && QByteArray(argv[1]) == "--small") {
    zumirel::content::Writer out(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
    const auto rows = zumirel::content::writeReaderTestContent(out, zumirel::content::smallReaderTestPart());
    for (const auto& r : rows) {
      std::fprintf(stderr, "%s %d page %d %s %.4f-%.4f, %zu segments\n", qPrintable(r.surah), r.aya, r.page,
                   qPrintable(r.sound), r.start, r.end, r.segments.size());
    }
    return out.failed() ? 1 : 0;
  }
  if (argc == 5 && QByteArray(argv[1]) == "--picture") {
    const int page = QString::fromLocal8Bit(argv[2]).toInt();
    std::vector<PageAya> ayas;
    QString basmala;
    if (!ayasOfPage(page, &ayas, &basmala)) return 1;
    if (!drawMushafPicture(page, ayas, basmala, QString::fromLocal8Bit(argv[3]).toDouble())
             .save(QString::fromLocal8Bit(argv[4]))) {
      return 1;
    }
    int line = 0;
    for (const LaidOutLine& l : layOutMushafLines(ayas, basmala)) {
      double widest = 0, gap = 0;
      for (size_t w = 1; w < l.words.size(); ++w) {
        widest = std::max(widest, l.words[w].spaceBefore / l.naturalSpace);
        if (l.words[w].sign) gap = std::max(gap, l.words[w - 1].left - l.words[w].right);
      }
      std::fprintf(stderr,
                   "line %2d: %s natural %5.1f px, drawn %5.1f px, %2d kashidas, short by %4.1f px, widest space "
                   "%.2f, sign gap %4.1f px\n",
                   ++line, l.full ? "full " : "short", l.naturalWidth, l.width, l.kashidas, l.shortBy, widest, gap);
    }
    return 0;
  }
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: quran_content_demo OUTPUT_FOLDER [PAGE BANDS_PICTURE]\n");
    return 2;
  }
  QElapsedTimer clock;
  clock.start();
  zumirel::content::Writer out(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
  zumirel::content::writeQuranContent(out);
  zumirel::content::writeReaderSkin(out);
  std::fprintf(stderr, "%d written, %d unchanged, %d failed in %.1f s\n", out.written(), out.unchanged(), out.failed(),
               clock.elapsed() / 1000.0);
  if (argc == 4) {
    const int page = QString::fromLocal8Bit(argv[2]).toInt();
    std::vector<PageAya> ayas;
    QString basmala;
    if (!ayasOfPage(page, &ayas, &basmala)) return 1;
    const MushafPage drawn = drawMushafPage(page, ayas, basmala);
    drawSegmentBands(drawn).save(QString::fromLocal8Bit(argv[3]));
    std::fprintf(stderr, "page %d: %zu ayas, text %.0f px, %d rows\n", page, ayas.size(), drawn.fontPixels, drawn.rows);
  }
  return out.failed() ? 1 : 0;
}
