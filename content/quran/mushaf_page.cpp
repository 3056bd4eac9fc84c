#include "mushaf_page.h"

#include "art.h"
#include "quran_text.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zumirel::content::quran {

namespace {

const QColor kPaper(251, 244, 222);
const QColor kInk(28, 24, 20);
const QColor kGreen(34, 98, 72);
const QColor kGold(196, 154, 52);
const QColor kRed(178, 34, 34);

// The printed area inside the frame (pixels).
constexpr qreal kTextLeft = 20;
constexpr qreal kTextRight = 342;
constexpr qreal kTextTop = 22;
constexpr qreal kTextBottom = 516;
constexpr qreal kTextWidth = kTextRight - kTextLeft;
constexpr qreal kTextHeight = kTextBottom - kTextTop;

// Text sizes tried, largest first, and the room a row takes for its size.
constexpr qreal kLargestText = 23;
constexpr qreal kSmallestText = 11;
constexpr qreal kTightRow = 1.62;  // row pitch / text size at the tightest
constexpr qreal kLooseRow = 2.05;  // and at the loosest
// Where the baseline and the underline stand in a row (fractions of the pitch).
constexpr qreal kBaselineInRow = 0.62;
constexpr qreal kUnderlineBelowBaseline = 0.26;  // fraction of the text size

const QChar kNoBreakSpace(0x00A0);
const QChar kEndOfAyah(0x06DD);
const QChar kRightToLeftMark(0x200F);

QFont quranFont(qreal pixels, qreal wordSpacing = 0) {
  QFont font(QStringLiteral("Amiri Quran"));
  font.setPixelSize(int(pixels));  // in pixels, so that no screen resolution enters
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(true);
  if (wordSpacing != 0) font.setWordSpacing(wordSpacing);
  return font;
}

// The ayas of one surah that follow each other on the page, as one paragraph.
struct Paragraph {
  bool opensSurah = false;   // a title band and the basmala come first
  bool closesSurah = false;  // its last line is the surah's last
  QString title;
  QString text;                             // for drawing
  std::vector<std::pair<int, int>> ranges;  // per aya: [from, to) in `text`
  int firstAya = 0;                         // index of its first aya on the page
};

std::vector<Paragraph> paragraphsOf(const std::vector<PageAya>& ayas) {
  std::vector<Paragraph> out;
  for (size_t i = 0; i < ayas.size(); ++i) {
    const PageAya& a = ayas[i];
    if (out.empty() || ayas[i - 1].surah != a.surah || a.number == 1) {
      Paragraph p;
      p.opensSurah = a.number == 1;
      p.title = a.title;
      p.firstAya = int(i);
      out.push_back(p);
    }
    Paragraph& p = out.back();
    if (!p.text.isEmpty()) p.text += ' ';
    const int from = int(p.text.size());
    p.text += forDrawing(a.text.trimmed()) + kNoBreakSpace + kEndOfAyah + arabicDigits(a.number);
    p.ranges.push_back({from, int(p.text.size())});
    p.closesSurah = a.lastOfSurah;
  }
  return out;
}

// Where a paragraph breaks into lines at a text size: [from, to) per line, trailing
// spaces left out.
std::vector<std::pair<int, int>> breakLines(const QString& text, qreal pixels) {
  QTextLayout layout(text, quranFont(pixels));
  QTextOption option;
  option.setTextDirection(Qt::RightToLeft);
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  std::vector<std::pair<int, int>> lines;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(kTextWidth);
    int from = line.textStart(), to = from + line.textLength();
    while (to > from && text.at(to - 1).isSpace()) --to;
    lines.push_back({from, to});
  }
  layout.endLayout();
  return lines;
}

// One printed line laid out on its own, right to left, ended with a right-to-left mark so
// that the end of its last aya has a place.
struct PrintedLine {
  std::unique_ptr<QTextLayout> layout;
  QTextLine line;
};

enum class LineFit { Justify, Centre };  // a line without spaces stands at the right

qreal naturalWidth(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setTextDirection(Qt::RightToLeft);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(100000);
  layout.endLayout();
  return line.naturalTextWidth();
}

PrintedLine layOutLine(const QString& text, qreal pixels, LineFit fit) {
  const QString marked = text + kRightToLeftMark;
  qreal spacing = 0;
  const int spaces = int(std::count(text.begin(), text.end(), QChar(' ')));
  if (fit == LineFit::Justify && spaces > 0) {
    // Word spacing that fills the line: found by two linear steps.
    const qreal natural = naturalWidth(marked, quranFont(pixels));
    const qreal missing = kTextWidth - natural;
    if (missing > 0) {
      spacing = missing / spaces;
      for (int step = 0; step < 2; ++step) {
        const qreal got = naturalWidth(marked, quranFont(pixels, spacing)) - natural;
        if (got <= 0.01) break;
        spacing *= missing / got;
      }
    }
  }
  PrintedLine out;
  out.layout = std::make_unique<QTextLayout>(marked, quranFont(pixels, spacing));
  QTextOption option;
  option.setTextDirection(Qt::RightToLeft);
  option.setWrapMode(QTextOption::NoWrap);
  option.setAlignment((fit == LineFit::Centre ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignAbsolute);
  out.layout->setTextOption(option);
  out.layout->beginLayout();
  out.line = out.layout->createLine();
  out.line.setLineWidth(kTextWidth);
  out.line.setPosition(QPointF(0, 0));
  out.layout->endLayout();
  return out;
}

int rowsNeeded(const std::vector<Paragraph>& paragraphs, qreal pixels) {
  int rows = 0;
  for (const Paragraph& p : paragraphs) rows += (p.opensSurah ? 2 : 0) + int(breakLines(p.text, pixels).size());
  return rows;
}

void drawFrame(QPainter& p) {
  const QRectF all(0, 0, kPagePictureSize.width(), kPagePictureSize.height());
  p.fillRect(all, kPaper);
  p.setRenderHint(QPainter::Antialiasing);
  // Outer band: green between two gold rules, with a chain of small gold lozenges.
  const QRectF outer = all.adjusted(4, 4, -4, -4);
  const QRectF inner = all.adjusted(13, 13, -13, -13);
  QPainterPath band;
  band.addRect(outer);
  band.addRect(inner);
  band.setFillRule(Qt::OddEvenFill);
  p.fillPath(band, kGreen);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kGold, 1.6));
  p.drawRect(outer);
  p.drawRect(inner);
  p.setPen(QPen(kGold.darker(115), 0.8));
  p.drawRect(all.adjusted(1.5, 1.5, -1.5, -1.5));
  p.drawRect(inner.adjusted(3, 3, -3, -3));
  p.setPen(Qt::NoPen);
  p.setBrush(kGold);
  const qreal mid = 8.5;
  auto lozenge = [&](QPointF c) {
    QPainterPath d;
    d.moveTo(c + QPointF(0, -2.6));
    d.lineTo(c + QPointF(2.6, 0));
    d.lineTo(c + QPointF(0, 2.6));
    d.lineTo(c + QPointF(-2.6, 0));
    d.closeSubpath();
    p.drawPath(d);
  };
  for (qreal x = 20; x <= all.width() - 20; x += 11) {
    lozenge({x, mid});
    lozenge({x, all.height() - mid});
  }
  for (qreal y = 20; y <= all.height() - 20; y += 11) {
    lozenge({mid, y});
    lozenge({all.width() - mid, y});
  }
  // Corner rosettes.
  for (QPointF c : {QPointF(mid, mid), QPointF(all.width() - mid, mid), QPointF(mid, all.height() - mid),
                    QPointF(all.width() - mid, all.height() - mid)}) {
    p.setBrush(kGold);
    p.drawEllipse(c, 6, 6);
    p.setBrush(kGreen);
    p.drawEllipse(c, 3.2, 3.2);
    p.setBrush(kGold);
    p.drawEllipse(c, 1.3, 1.3);
  }
}

void drawTitleBand(QPainter& p, const QRectF& row, const QString& title) {
  const QRectF band(kTextLeft + 2, row.top() + row.height() * 0.08, kTextWidth - 4, row.height() * 0.84);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(band.topLeft(), band.bottomLeft());
  g.setColorAt(0, QColor(226, 240, 226));
  g.setColorAt(1, QColor(196, 222, 200));
  p.setBrush(g);
  p.setPen(QPen(kGold, 1.6));
  p.drawRect(band);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kGreen, 0.9));
  p.drawRect(band.adjusted(2.5, 2.5, -2.5, -2.5));
  // A medallion at each end.
  const qreal r = band.height() * 0.34;
  for (qreal x : {band.left() + band.height() * 0.55, band.right() - band.height() * 0.55}) {
    const QPointF c(x, band.center().y());
    p.setPen(QPen(kGold, 1.2));
    p.setBrush(kGreen);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawEllipse(c, r * 0.42, r * 0.42);
  }
  const QRectF words = band.adjusted(band.height() * 1.2, 1, -band.height() * 1.2, -1);
  drawArabic(p, words, QStringLiteral("سورة ") + title, kGreen.darker(140), int(band.height() * 0.62));
  p.restore();
}

void drawPageNumber(QPainter& p, int page) {
  const QPointF c(kPagePictureSize.width() / 2.0, (kTextBottom + kPagePictureSize.height() - 13) / 2.0 + 1);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kGold, 1.3));
  p.setBrush(QColor(238, 232, 205));
  p.drawEllipse(c, 21, 11.5);
  p.setPen(QPen(kGreen, 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 18, 9);
  p.restore();
  drawArabic(p, QRectF(c.x() - 17, c.y() - 11, 34, 22), arabicDigits(page), kInk, 15, false);
}

int twips(qreal pixels) { return int(std::lround(pixels * kTwipsPerPixel)); }

}  // namespace

MushafPage drawMushafPage(int page, const std::vector<PageAya>& ayas, const QString& basmala) {
  const std::vector<Paragraph> paragraphs = paragraphsOf(ayas);

  // The largest text whose rows fit the printed area at the tightest pitch.
  qreal pixels = kSmallestText;
  int rows = 0;
  for (qreal size = kLargestText; size >= kSmallestText; size -= 1) {
    rows = rowsNeeded(paragraphs, size);
    if (rows * kTightRow * size <= kTextHeight) {
      pixels = size;
      break;
    }
  }
  rows = rowsNeeded(paragraphs, pixels);
  const qreal pitch = std::min(kTextHeight / std::max(rows, 1), kLooseRow * pixels);
  const qreal top = kTextTop + (kTextHeight - pitch * rows) / 2;

  MushafPage out;
  out.fontPixels = pixels;
  out.rows = rows;
  out.segments.resize(ayas.size());
  out.picture = QImage(kPagePictureSize, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&out.picture);
  drawFrame(p);
  p.setPen(kInk);

  int row = 0;
  auto rowRect = [&](int r) { return QRectF(kTextLeft, top + r * pitch, kTextWidth, pitch); };
  auto baselineOf = [&](int r) { return top + (r + kBaselineInRow) * pitch; };
  for (const Paragraph& para : paragraphs) {
    if (para.opensSurah) {
      drawTitleBand(p, rowRect(row++), para.title);
      PrintedLine line = layOutLine(forDrawing(basmala), pixels, LineFit::Centre);
      line.layout->draw(&p, QPointF(kTextLeft, baselineOf(row++) - line.line.ascent()));
    }
    const auto lines = breakLines(para.text, pixels);
    for (size_t li = 0; li < lines.size(); ++li) {
      const auto [from, to] = lines[li];
      const QString text = para.text.mid(from, to - from);
      LineFit fit = LineFit::Justify;
      if (li + 1 == lines.size() && para.closesSurah &&
          naturalWidth(text + kRightToLeftMark, quranFont(pixels)) < 0.8 * kTextWidth) {
        fit = LineFit::Centre;
      }
      PrintedLine line = layOutLine(text, pixels, fit);
      const qreal baseline = baselineOf(row++);
      line.layout->draw(&p, QPointF(kTextLeft, baseline - line.line.ascent()));
      const qreal underline = baseline + kUnderlineBelowBaseline * pixels;
      for (size_t a = 0; a < para.ranges.size(); ++a) {
        const int start = std::max(para.ranges[a].first, from);
        const int end = std::min(para.ranges[a].second, to);
        if (start >= end) continue;
        const qreal x1 = line.line.cursorToX(start - from);
        const qreal x2 = line.line.cursorToX(end - from);
        auto& segments = out.segments[size_t(para.firstAya) + a];
        if (int(segments.size()) < kMaxSegments) {
          segments.push_back({twips(underline), twips(kTextLeft + std::min(x1, x2)), twips(std::abs(x2 - x1))});
        }
      }
    }
  }
  drawPageNumber(p, page);
  p.end();
  return out;
}

QImage drawSegmentBands(const MushafPage& page) {
  QImage img = page.picture.copy();
  QPainter p(&img);
  const QColor shades[] = {QColor(0, 120, 255, 70), QColor(255, 140, 0, 80), QColor(0, 170, 60, 70),
                           QColor(200, 0, 200, 60)};
  for (size_t a = 0; a < page.segments.size(); ++a) {
    for (const Segment& s : page.segments[a]) {
      const QRectF band(s.left / qreal(kTwipsPerPixel), (s.top - kClickAbove) / qreal(kTwipsPerPixel),
                        s.width / qreal(kTwipsPerPixel), (kClickAbove + kClickBelow) / qreal(kTwipsPerPixel));
      QColor edge = shades[a % 4];
      edge.setAlpha(230);
      p.fillRect(band, shades[a % 4]);
      p.setPen(QPen(edge.darker(130), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(band.adjusted(0.5, 0.5, -0.5, -0.5));
      p.fillRect(QRectF(band.left(), s.top / qreal(kTwipsPerPixel), band.width(), 2), kRed);
    }
  }
  p.end();
  return img;
}

}  // namespace zumirel::content::quran
