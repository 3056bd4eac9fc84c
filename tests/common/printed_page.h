// A printed page as the reader of the paper sees it: a PDF page rendered with pdftoppm,
// its ink (the dark pixels) measured line by line, and the fonts the PDF carries.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace testing_support {

struct PrintedPage {
  QImage image;              // the first page, empty when it could not be rendered
  QString error;             // why it could not
  QRect ink;                 // around every dark pixel
  std::vector<QRect> lines;  // the ink of each printed line, top to bottom
};

// Renders the first page of `pdf` at `dotsPerInch` and finds its lines of text, a mark
// above or below a letter with its letter's line even where it reaches near the next.
PrintedPage renderPrintedPage(const QString& pdf, int dotsPerInch);

// The names of the fonts in `pdf` as pdffonts lists them (their subset tag removed).
QStringList pdfFontNames(const QString& pdf);

// Millimetres to pixels at `dotsPerInch`.
inline int pixelsOf(double millimetres, int dotsPerInch) { return int(millimetres * dotsPerInch / 25.4 + 0.5); }

}  // namespace testing_support
