#include "mushaf_page.h"

#include "art.h"
#include "quran_text.h"
#include "reader/surah_names.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextCharFormat>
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
const QChar kTatweel(0x0640);
// The widest a word space grows, in natural spaces.
constexpr qreal kWidestSpace = 1.5;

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

// Where a word takes a kashida, best first, with how good each place is: 0 after a seen
// or a sad, 1 before the word's last letter, 2 after a beh-like letter, 3 any other join.
struct KashidaPlace {
  int at = 0;  // a tatweel goes before the letter at this index
  int rank = 0;
};

bool isMark(QChar c) { return c.joiningType() == QChar::Joining_Transparent || c.category() == QChar::Mark_NonSpacing; }

bool isAlef(char16_t c) {
  return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627 || c == 0x0671 || c == 0x0672 || c == 0x0673 ||
         c == 0x0675;
}

std::vector<KashidaPlace> kashidaPlacesOf(const QString& word) {
  std::vector<int> letters;  // the word's letters, each followed by its marks
  for (int i = 0; i < int(word.size()); ++i) {
    if (!isMark(word.at(i))) letters.push_back(i);
  }
  std::vector<KashidaPlace> places;
  for (size_t k = 0; k + 1 < letters.size(); ++k) {
    const QChar before = word.at(letters[k]), after = word.at(letters[k + 1]);
    const QChar::JoiningType left = before.joiningType(), right = after.joiningType();
    // The letter before must join to the left, the letter after to the right.
    if (left != QChar::Joining_Dual && left != QChar::Joining_Causing) continue;
    if (before.unicode() == 0x0649) continue;  // alef maksura stands at a word's end
    if (right != QChar::Joining_Dual && right != QChar::Joining_Right && right != QChar::Joining_Causing) continue;
    // Lam-alef and the name of Allah are ligatures a mushaf never opens.
    if (before.unicode() == 0x0644 &&
        (isAlef(after.unicode()) || after.unicode() == 0x0644 || after.unicode() == 0x0647))
      continue;
    int rank = 3;
    const char16_t b = before.unicode();
    if (b == 0x0633 || b == 0x0634 || b == 0x0635 || b == 0x0636) {
      rank = 0;
    } else if (k + 2 == letters.size()) {
      rank = 1;
    } else if (b == 0x0628 || b == 0x062A || b == 0x062B || b == 0x0646 || b == 0x064A || b == 0x0626 || b == 0x0640) {
      rank = 2;
    }
    places.push_back({letters[k + 1], rank});
  }
  // Best first; of two as good, the one nearer the word's end.
  std::stable_sort(places.begin(), places.end(), [](const KashidaPlace& x, const KashidaPlace& y) {
    return x.rank != y.rank ? x.rank < y.rank : x.at > y.at;
  });
  return places;
}

// The most tatweels one join takes, the most joins of a word lengthened, and how much
// later than its best a word's second join starts to take tatweels.
constexpr int kMostTatweelsAJoin = 4;
constexpr size_t kJoinsAWord = 2;
constexpr int kSecondJoinLater = 3;

bool isWordBreak(QChar c) { return c == QChar(' ') || c == kNoBreakSpace; }

// The joins of a line in the order they take tatweels (a join once per tatweel): each word
// lengthens its best join, a tatweel at a time over the line's words before any takes a
// second; words whose best join is poorer take theirs later, and a word opens its second
// best join only once its best is well lengthened. Of the words as ready, the order
// spreads over the line rather than running from its start.
std::vector<int> kashidaOrder(const QString& text) {
  std::vector<std::vector<KashidaPlace>> words;  // of the words that have a place
  for (int from = 0; from < int(text.size());) {
    int to = from;
    while (to < int(text.size()) && !isWordBreak(text.at(to))) ++to;
    std::vector<KashidaPlace> places = kashidaPlacesOf(text.mid(from, to - from));
    for (KashidaPlace& k : places) k.at += from;
    if (!places.empty()) words.push_back(std::move(places));
    from = to + 1;
  }
  // Van der Corput order of the words: halves, then quarters, ...
  int bits = 0;
  while ((size_t(1) << bits) < words.size()) ++bits;
  auto spread = [&](size_t i) {
    size_t reversed = 0;
    for (int b = 0; b < bits; ++b) {
      if (i & (size_t(1) << b)) reversed |= size_t(1) << (bits - 1 - b);
    }
    return reversed;
  };
  struct Step {
    int cost = 0, rank = 0;
    size_t spread = 0;
    int at = 0;
  };
  std::vector<Step> steps;
  for (size_t w = 0; w < words.size(); ++w) {
    for (size_t j = 0; j < std::min<size_t>(words[w].size(), kJoinsAWord); ++j) {
      const KashidaPlace& place = words[w][j];
      const int penalty = (place.rank <= 1 ? 0 : place.rank - 1) + int(j) * kSecondJoinLater;
      for (int level = 0; level < kMostTatweelsAJoin; ++level) {
        steps.push_back({level + penalty, place.rank, spread(w), place.at});
      }
    }
  }
  std::stable_sort(steps.begin(), steps.end(), [](const Step& x, const Step& y) {
    if (x.cost != y.cost) return x.cost < y.cost;
    if (x.rank != y.rank) return x.rank < y.rank;
    return x.spread < y.spread;
  });
  std::vector<int> order;
  for (const Step& s : steps) order.push_back(s.at);
  return order;
}

// One printed line laid out on its own, right to left, ended with a right-to-left mark so
// that the end of its last aya has a place. Its text may hold tatweels the line's own
// text has not: `drawn` gives, for every index of that text (and its end), the index in
// the laid-out text.
struct PrintedLine {
  std::unique_ptr<QTextLayout> layout;
  QTextLine line;
  std::vector<int> drawn;
  qreal naturalSpace = 0;  // a plain space at the text size
  int kashidas = 0;
};

enum class LineFit { Justify, Centre };  // a justified line too short to fill stands at the right

// `text` with counts[i] tatweels before its character i, and the index map.
QString withTatweels(const QString& text, const std::vector<int>& counts, std::vector<int>* drawn) {
  QString out;
  drawn->assign(size_t(text.size()) + 1, 0);
  for (int i = 0; i <= int(text.size()); ++i) {
    if (i < int(counts.size())) out += QString(counts[size_t(i)], kTatweel);
    (*drawn)[size_t(i)] = int(out.size());
    if (i < int(text.size())) out += text.at(i);
  }
  return out;
}

void layOut(QTextLayout& layout, QTextLine* line, Qt::Alignment alignment) {
  QTextOption option;
  option.setTextDirection(Qt::RightToLeft);
  option.setWrapMode(QTextOption::NoWrap);
  option.setAlignment(alignment | Qt::AlignAbsolute);
  layout.setTextOption(option);
  layout.beginLayout();
  *line = layout.createLine();
  line->setLineWidth(kTextWidth);
  line->setPosition(QPointF(0, 0));
  layout.endLayout();
}

qreal naturalWidth(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  QTextLine line;
  layOut(layout, &line, Qt::AlignRight);
  return line.naturalTextWidth();
}

// Lays out a line. A justified line is filled by kashidas first, as many as fit, then by
// widening its word spaces (never the no-break space before an aya's sign) up to half a
// space more; what is still missing is left short at the line's end.
PrintedLine layOutLine(const QString& text, qreal pixels, LineFit fit) {
  const QFont font = quranFont(pixels);
  PrintedLine out;
  out.naturalSpace = QFontMetricsF(font).horizontalAdvance(QChar(' '));
  std::vector<int> counts(size_t(text.size()), 0);
  qreal spaceExtra = 0;
  if (fit == LineFit::Justify) {
    const std::vector<int> order = kashidaOrder(text);
    auto widthWith = [&](size_t k) {
      std::fill(counts.begin(), counts.end(), 0);
      for (size_t i = 0; i < k; ++i) ++counts[size_t(order[i])];
      std::vector<int> drawn;
      return naturalWidth(withTatweels(text, counts, &drawn) + kRightToLeftMark, font);
    };
    // The most tatweels that fit: the width grows with their number.
    size_t k = 0, over = order.size() + 1;
    qreal width = widthWith(0);
    while (over - k > 1) {
      const size_t mid = (k + over) / 2;
      const qreal got = widthWith(mid);
      if (got <= kTextWidth) {
        k = mid;
        width = got;
      } else {
        over = mid;
      }
    }
    widthWith(k);  // leaves `counts` for k tatweels
    out.kashidas = int(k);
    const int spaces = int(std::count(text.begin(), text.end(), QChar(' ')));
    if (spaces > 0) spaceExtra = std::clamp((kTextWidth - width) / spaces, 0.0, (kWidestSpace - 1) * out.naturalSpace);
  }
  const QString drawnText = withTatweels(text, counts, &out.drawn) + kRightToLeftMark;
  out.layout = std::make_unique<QTextLayout>(drawnText, font);
  if (spaceExtra > 0) {
    QList<QTextLayout::FormatRange> widened;
    QTextCharFormat wide;
    wide.setFontWordSpacing(spaceExtra);
    for (int i = 0; i < int(text.size()); ++i) {
      if (text.at(i) == QChar(' ')) widened.push_back({out.drawn[size_t(i)], 1, wide});
    }
    out.layout->setFormats(widened);
  }
  layOut(*out.layout, &out.line, fit == LineFit::Centre ? Qt::AlignHCenter : Qt::AlignRight);
  return out;
}

// The words of a laid-out line (its text `text`), in reading order, as LaidOutWord.
std::vector<LaidOutWord> wordsOf(const PrintedLine& line, const QString& text) {
  std::vector<LaidOutWord> words;
  for (int from = 0; from < int(text.size());) {
    int to = from;
    while (to < int(text.size()) && !isWordBreak(text.at(to))) ++to;
    LaidOutWord w;
    w.sign = text.at(from) == kEndOfAyah;
    const int a = line.drawn[size_t(from)], b = line.drawn[size_t(to)];
    bool inked = false;
    for (const QGlyphRun& run : line.line.glyphRuns(a, b - a)) {
      const QRawFont raw = run.rawFont();
      const QList<quint32> glyphs = run.glyphIndexes();
      const QList<QPointF> at = run.positions();
      for (qsizetype g = 0; g < std::min(glyphs.size(), at.size()); ++g) {
        const QRectF ink = raw.boundingRect(glyphs[g]).translated(at[g]);
        if (ink.width() <= 0) continue;
        w.left = inked ? std::min(w.left, ink.left()) : ink.left();
        w.right = inked ? std::max(w.right, ink.right()) : ink.right();
        inked = true;
      }
    }
    w.left += kTextLeft;
    w.right += kTextLeft;
    if (from > 0) {
      const int space = line.drawn[size_t(from - 1)];
      w.spaceBefore = std::abs(line.line.cursorToX(space + 1) - line.line.cursorToX(space));
    }
    words.push_back(w);
    from = to + 1;
  }
  return words;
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

// A page laid out: its rows in order, each a title band, a basmala or a line of ayas.
struct PageLayout {
  qreal pixels = 0;
  int rows = 0;
  qreal pitch = 0, top = 0;
  struct Row {
    QString title;      // a title band when not empty
    PrintedLine line;   // else the basmala or a line of ayas
    QString text;       // a line of ayas' text (its paragraph's [from, to))
    bool ayas = false;  // a line of ayas, not the basmala
    bool full = false;  // a line of ayas meant to fill the text width
  };
  std::vector<Row> printed;
  std::vector<std::vector<Segment>> segments;
};

PageLayout layOutPage(const std::vector<PageAya>& ayas, const QString& basmala) {
  const std::vector<Paragraph> paragraphs = paragraphsOf(ayas);

  // The largest text whose rows fit the printed area at the tightest pitch.
  PageLayout out;
  qreal pixels = kSmallestText;
  for (qreal size = kLargestText; size >= kSmallestText; size -= 1) {
    if (rowsNeeded(paragraphs, size) * kTightRow * size <= kTextHeight) {
      pixels = size;
      break;
    }
  }
  out.pixels = pixels;
  out.rows = rowsNeeded(paragraphs, pixels);
  out.pitch = std::min(kTextHeight / std::max(out.rows, 1), kLooseRow * pixels);
  out.top = kTextTop + (kTextHeight - out.pitch * out.rows) / 2;
  out.segments.resize(ayas.size());

  auto baselineOf = [&](int r) { return out.top + (r + kBaselineInRow) * out.pitch; };
  for (const Paragraph& para : paragraphs) {
    if (para.opensSurah) {
      PageLayout::Row title;
      title.title = para.title;
      out.printed.push_back(std::move(title));
      PageLayout::Row opening;
      opening.line = layOutLine(forDrawing(basmala), pixels, LineFit::Centre);
      out.printed.push_back(std::move(opening));
    }
    const auto lines = breakLines(para.text, pixels);
    for (size_t li = 0; li < lines.size(); ++li) {
      const auto [from, to] = lines[li];
      PageLayout::Row row;
      row.ayas = true;
      row.text = para.text.mid(from, to - from);
      row.full = !(li + 1 == lines.size() && para.closesSurah &&
                   naturalWidth(row.text + kRightToLeftMark, quranFont(pixels)) < 0.8 * kTextWidth);
      row.line = layOutLine(row.text, pixels, row.full ? LineFit::Justify : LineFit::Centre);
      const qreal underline = baselineOf(int(out.printed.size())) + kUnderlineBelowBaseline * pixels;
      for (size_t a = 0; a < para.ranges.size(); ++a) {
        const int start = std::max(para.ranges[a].first, from);
        const int end = std::min(para.ranges[a].second, to);
        if (start >= end) continue;
        const qreal x1 = row.line.line.cursorToX(row.line.drawn[size_t(start - from)]);
        const qreal x2 = row.line.line.cursorToX(row.line.drawn[size_t(end - from)]);
        auto& segments = out.segments[size_t(para.firstAya) + a];
        if (int(segments.size()) < kMaxSegments) {
          segments.push_back({twips(underline), twips(kTextLeft + std::min(x1, x2)), twips(std::abs(x2 - x1))});
        }
      }
      out.printed.push_back(std::move(row));
    }
  }
  return out;
}

void paintPage(QPainter& p, int page, const PageLayout& layout) {
  drawFrame(p);
  p.setPen(kInk);
  for (size_t r = 0; r < layout.printed.size(); ++r) {
    const PageLayout::Row& row = layout.printed[r];
    if (!row.title.isEmpty()) {
      drawTitleBand(p, QRectF(kTextLeft, layout.top + qreal(r) * layout.pitch, kTextWidth, layout.pitch), row.title);
      continue;
    }
    const qreal baseline = layout.top + (qreal(r) + kBaselineInRow) * layout.pitch;
    row.line.layout->draw(&p, QPointF(kTextLeft, baseline - row.line.line.ascent()));
  }
  drawPageNumber(p, page);
}

}  // namespace

std::map<int, std::vector<PageAya>> pagesOfPart(const PartText& part) {
  std::map<int, std::vector<PageAya>> pages;
  for (size_t i = 0; i < part.ayas.size(); ++i) {
    const Aya& a = part.ayas[i];
    const bool last = i + 1 == part.ayas.size() || part.ayas[i + 1].surah != a.surah;
    pages[pageOf(a.surah, a.number)].push_back(
        {a.surah, a.number, last, reader::surahNames().at(a.surah - kFirstSurah), a.text});
  }
  return pages;
}

MushafPage drawMushafPage(int page, const std::vector<PageAya>& ayas, const QString& basmala, int densest) {
  PageLayout layout = layOutPage(ayas, basmala);
  MushafPage out;
  out.fontPixels = layout.pixels;
  out.rows = layout.rows;
  out.segments = std::move(layout.segments);
  out.picture = QImage(kPagePictureSize, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&out.picture);
  paintPage(p, page, layout);
  p.end();
  for (int scale = 2; scale <= densest; ++scale) {
    QImage larger(kPagePictureSize * scale, QImage::Format_ARGB32_Premultiplied);
    larger.setDevicePixelRatio(scale);
    QPainter q(&larger);
    paintPage(q, page, layout);
    q.end();
    out.larger.push_back(std::move(larger));
  }
  return out;
}

QImage drawMushafPicture(int page, const std::vector<PageAya>& ayas, const QString& basmala, qreal scale) {
  const PageLayout layout = layOutPage(ayas, basmala);
  QImage picture(kPagePictureSize * scale, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&picture);
  p.scale(scale, scale);
  paintPage(p, page, layout);
  p.end();
  return picture;
}

std::vector<LaidOutLine> layOutMushafLines(const std::vector<PageAya>& ayas, const QString& basmala) {
  const PageLayout layout = layOutPage(ayas, basmala);
  std::vector<LaidOutLine> lines;
  for (const PageLayout::Row& row : layout.printed) {
    if (!row.ayas) continue;
    LaidOutLine line;
    line.words = wordsOf(row.line, row.text);
    line.naturalSpace = row.line.naturalSpace;
    line.full = row.full;
    line.shortBy = row.full ? std::max(0.0, kTextWidth - row.line.line.naturalTextWidth()) : 0;
    line.kashidas = row.line.kashidas;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<int> kashidaPlaces(const QString& word) {
  std::vector<int> at;
  for (const KashidaPlace& k : kashidaPlacesOf(word)) at.push_back(k.at);
  return at;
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
