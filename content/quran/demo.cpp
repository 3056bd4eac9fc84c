// A quick look at the reader's content: writes it into a folder, and with a page number
// and a picture path also that page with the click bands of its ayas.
//   quran_content_demo OUTPUT_FOLDER [PAGE BANDS_PICTURE]
//   quran_content_demo --small OUTPUT_FOLDER   (the reader's small test content)
#include "mushaf_page.h"
#include "quran_content.h"
#include "quran_text.h"
#include "reader/surah_names.h"
#include "writer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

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
    using namespace zumirel::content::quran;
    PartText part;
    QString error;
    if (!loadPartText(defaultQuranJsonPath(), &part, &error)) return 1;
    const int page = QString::fromLocal8Bit(argv[2]).toInt();
    std::vector<PageAya> ayas;
    for (size_t i = 0; i < part.ayas.size(); ++i) {
      const Aya& a = part.ayas[i];
      if (pageOf(a.surah, a.number) != page) continue;
      const bool last = i + 1 == part.ayas.size() || part.ayas[i + 1].surah != a.surah;
      ayas.push_back({a.surah, a.number, last, zumirel::reader::surahNames().at(a.surah - kFirstSurah), a.text});
    }
    const MushafPage drawn = drawMushafPage(page, ayas, part.basmala);
    drawSegmentBands(drawn).save(QString::fromLocal8Bit(argv[3]));
    std::fprintf(stderr, "page %d: %zu ayas, text %.0f px, %d rows\n", page, ayas.size(), drawn.fontPixels, drawn.rows);
  }
  return out.failed() ? 1 : 0;
}
