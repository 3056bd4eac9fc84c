/*
 * Turns page one of a PDF into measured ink. pdftoppm writes a PNG into a temporary folder, a
 * flood fill boxes its connected dark pixels, and the tall boxes fix the lines that the small ones
 * then join. A failed render leaves its reason in error and no lines. Font names take a separate
 * path, through the table pdffonts prints.
 */
#include "printed_page.h"

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>

namespace testing_support {

namespace {

bool isInk(QRgb pixel) { return qGray(pixel) < 128; }

// The boxes of the connected pieces of ink: a letter or joined letters, a mark, a dot.
std::vector<QRect> inkPieces(const QImage& image) {
  std::vector<QRect> pieces;
  std::vector<char> seen(size_t(image.width()) * size_t(image.height()), 0);
  const auto at = [&image](int x, int y) { return size_t(y) * size_t(image.width()) + size_t(x); };
  std::vector<QPoint> todo;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (seen[at(x, y)] || !isInk(image.pixel(x, y))) continue;
      QRect box;
      seen[at(x, y)] = 1;
      todo.push_back({x, y});
      while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        box |= QRect(p, QSize(1, 1));
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = p.x() + dx, ny = p.y() + dy;
            // The bounds come before seen, whose index would otherwise leave the array or wrap
            // into another row.
            if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height() || seen[at(nx, ny)]) continue;
            if (!isInk(image.pixel(nx, ny))) continue;
            // Marked on pushing, not on popping, so a pixel with several dark neighbours is queued
            // once.
            seen[at(nx, ny)] = 1;
            todo.push_back({nx, ny});
          }
      }
      pieces.push_back(box);
    }
  return pieces;
}

// The printed lines: the letters' pieces (as tall as `letter` at least) that share rows
// are one line; every smaller piece (a mark, a dot) goes with the line nearest to it.
std::vector<QRect> inkLines(const QImage& image, int letter) {
  const std::vector<QRect> pieces = inkPieces(image);
  std::vector<std::pair<int, int>> rows;  // of each line's letters
  std::vector<QRect> letters;
  for (const QRect& p : pieces)
    if (p.height() >= letter) letters.push_back(p);
  // Sorted by top, a letter needs comparing with the last row only: spans 10-30, 25-40 and 45-60
  // give rows 10-40 and 45-60.
  std::sort(letters.begin(), letters.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
  for (const QRect& p : letters) {
    if (!rows.empty() && p.top() <= rows.back().second)
      rows.back().second = std::max(rows.back().second, p.bottom());
    else
      rows.push_back({p.top(), p.bottom()});
  }
  std::vector<QRect> lines(rows.size());
  for (const QRect& p : pieces) {
    size_t nearest = 0;
    int distance = INT_MAX;
    for (size_t i = 0; i < rows.size(); ++i) {
      // Zero inside the rows, else the gap to them: with rows 10-40 and 60-90, a dot centred at 48
      // is 8 from the first and 12 from the second. A tie stays with the upper line.
      const int d = std::max({0, rows[i].first - p.center().y(), p.center().y() - rows[i].second});
      if (d < distance) {
        distance = d;
        nearest = i;
      }
    }
    if (!rows.empty()) lines[nearest] |= p;
  }
  return lines;
}

}  // namespace

PrintedPage renderPrintedPage(const QString& pdf, int dotsPerInch) {
  PrintedPage page;
  QTemporaryDir out;
  QProcess render;
  // -singlefile keeps the page number out of the name, giving the page.png read below.
  render.start("pdftoppm",
               {"-r", QString::number(dotsPerInch), "-png", "-f", "1", "-singlefile", pdf, out.path() + "/page"});
  if (!render.waitForFinished(60000) || render.exitCode() != 0) {
    page.error = "pdftoppm failed: " + QString::fromLocal8Bit(render.readAllStandardError());
    return page;
  }
  page.image = QImage(out.path() + "/page.png").convertToFormat(QImage::Format_RGB32);
  if (page.image.isNull()) {
    page.error = "no page rendered";
    return page;
  }
  // At 300 dots per inch 3 mm is 35 pixels; a page without a piece that tall gets no lines and a
  // null ink box.
  page.lines = inkLines(page.image, pixelsOf(3, dotsPerInch));
  for (const QRect& line : page.lines) page.ink |= line;
  return page;
}

QStringList pdfFontNames(const QString& pdf) {
  QProcess fonts;
  fonts.start("pdffonts", {pdf});
  if (!fonts.waitForFinished(20000)) return {"(pdffonts did not finish)"};
  QStringList names;
  const QStringList rows = QString::fromLocal8Bit(fonts.readAllStandardOutput()).split('\n');
  for (qsizetype i = 2; i < rows.size(); ++i) {  // past the heading and its rule
    const QString name = rows[i].section(' ', 0, 0, QString::SectionSkipEmpty);
    // "ABCDEF+Amiri" becomes "Amiri"; without a plus indexOf gives -1 and the whole name stays.
    if (!name.isEmpty()) names.push_back(name.mid(name.indexOf('+') + 1));
  }
  return names;
}

}  // namespace testing_support
