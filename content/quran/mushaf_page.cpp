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

// One text size and one line pitch for every page: fifteen rows fill the printed area.
// The size is the largest at which the densest pages (585, 591) fit their rows.
constexpr qreal kTextPixels = 13;
constexpr qreal kLinePitch = kTextHeight / kLinesAPage;
// Where the baseline and the underline stand in a row (fractions of the pitch).
constexpr qreal kBaselineInRow = 0.62;
constexpr qreal kUnderlineBelowBaseline = 0.26;  // fraction of the text size
// A title band's frame within its row (fractions of the pitch): clear of the basmala's
// marks below it.
constexpr qreal kBandTop = 0.06;
constexpr qreal kBandHeight = 0.78;
// How much wider than the font's the text's strokes are drawn (pixels).
constexpr qreal kInkSpread = 0.3;

const QChar kNoBreakSpace(0x00A0);
const QChar kEndOfAyah(0x06DD);
const QChar kRightToLeftMark(0x200F);
const QChar kTatweel(0x0640);
const QChar kRubElHizb(0x06DE);
const QChar kSajda(0x06E9);
// The widest a word space grows and the narrowest it shrinks to, in natural spaces.
constexpr qreal kWidestSpace = 1.5;
constexpr qreal kNarrowestSpace = 0.6;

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
  std::vector<std::pair<int, int>> words;   // [from, to) in `text`, parted by plain spaces
  std::vector<std::pair<int, int>> sajdas;  // the words that take a line above them
  int firstAya = 0;                         // index of its first aya on the page
};

bool isMark(QChar c) { return c.joiningType() == QChar::Joining_Transparent || c.category() == QChar::Mark_NonSpacing; }

// The letters of a word without its marks and tatweels.
QString skeletonOf(const QString& word) {
  QString out;
  for (QChar c : word) {
    if (!isMark(c) && c != kTatweel) out += c;
  }
  return out;
}

// The text of an aya as the page prints it: the rub el hizb sign stands apart from the
// word it opens.
QString printedAya(const QString& text) {
  QString out = forDrawing(text.trimmed());
  for (int i = int(out.size()) - 2; i >= 0; --i) {
    if (out.at(i) == kRubElHizb && !out.at(i + 1).isSpace()) out.insert(i + 1, QChar(' '));
  }
  return out;
}

std::vector<std::pair<int, int>> wordsOfText(const QString& text) {
  std::vector<std::pair<int, int>> words;
  for (int from = 0; from < int(text.size());) {
    int to = from;
    while (to < int(text.size()) && text.at(to) != QChar(' ')) ++to;
    if (to > from) words.push_back({from, to});
    from = to + 1;
  }
  return words;
}

// An aya of sajda carries the sign of sajda; its word of prostration (the root s-j-d) is
// overlined.
void markSajda(Paragraph& p, int from, int to) {
  if (!p.text.mid(from, to - from).contains(kSajda)) return;
  const QString aya = QString(p.text.mid(from, to - from)).replace(kNoBreakSpace, QChar(' '));
  for (const auto& [a, b] : wordsOfText(aya)) {
    if (!skeletonOf(aya.mid(a, b - a)).contains(QStringLiteral("سجد"))) continue;
    const qsizetype sign = aya.indexOf(kSajda, a);  // the sign after the word is not overlined
    p.sajdas.push_back({from + a, from + (sign >= 0 && sign < b ? int(sign) : b)});
  }
}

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
    p.text += printedAya(a.text) + kNoBreakSpace + kEndOfAyah + arabicDigits(a.number);
    p.ranges.push_back({from, int(p.text.size())});
    markSajda(p, from, int(p.text.size()));
    p.closesSurah = a.lastOfSurah;
  }
  for (Paragraph& p : out) p.words = wordsOfText(p.text);
  return out;
}

// Where a word takes a kashida, best first, with how good each place is: 0 after a seen
// or a sad, 1 before the word's last letter, 2 after a beh-like letter, 3 any other join.
struct KashidaPlace {
  int at = 0;  // a tatweel goes before the letter at this index
  int rank = 0;
};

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
  if (skeletonOf(word).size() <= 2) return places;  // a word of two letters stays as it is
  for (size_t k = 0; k + 1 < letters.size(); ++k) {
    const QChar before = word.at(letters[k]), after = word.at(letters[k + 1]);
    if (before == kTatweel || after == kTatweel) continue;  // the text lengthens it already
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
    } else if (b == 0x0628 || b == 0x062A || b == 0x062B || b == 0x0646 || b == 0x064A || b == 0x0626) {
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

// The most joins of a word lengthened, and how much later than its best a word's second
// join starts to take tatweels (kMostTatweelsAJoin a join at most).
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
  QString drawnText;  // with the tatweels put in, without the closing mark
  std::vector<int> drawn;
  qreal naturalSpace = 0;  // a plain space at the text size
  qreal naturalWidth = 0;  // of the line's text as it stands
  int kashidas = 0;
  bool full = false;  // justified to the text width
};

// A justified line is lengthened to the text width, by kMostStretch of it at most (what
// it may still lack is left at its end). A line that cannot fill so stands as it is: at
// the right, or in the middle (the basmala, a surah's last line).
enum class LineFit { Justify, Right, Centre };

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

// The most kashidas that fit `target`, in `counts`, and the width they give.
qreal fitKashidas(const QString& text, const QFont& font, qreal target, std::vector<int>& counts, int* kashidas) {
  const std::vector<int> order = kashidaOrder(text);
  auto widthWith = [&](size_t k) {
    std::fill(counts.begin(), counts.end(), 0);
    for (size_t i = 0; i < k; ++i) ++counts[size_t(order[i])];
    std::vector<int> drawn;
    return naturalWidth(withTatweels(text, counts, &drawn) + kRightToLeftMark, font);
  };
  // The width grows with their number.
  size_t k = 0, over = order.size() + 1;
  qreal width = widthWith(0);
  while (over - k > 1) {
    const size_t mid = (k + over) / 2;
    const qreal got = widthWith(mid);
    if (got <= target) {
      k = mid;
      width = got;
    } else {
      over = mid;
    }
  }
  widthWith(k);  // leaves `counts` for k tatweels
  *kashidas = int(k);
  return width;
}

// The line's text laid out with its word spaces (never the no-break space before an
// aya's sign) `extra` wider.
void layOutSpaced(PrintedLine& out, const QString& text, const QFont& font, qreal extra, LineFit fit) {
  out.layout = std::make_unique<QTextLayout>(out.drawnText + kRightToLeftMark, font);
  if (extra != 0) {
    QList<QTextLayout::FormatRange> spaced;
    QTextCharFormat format;
    format.setFontWordSpacing(extra);
    for (int i = 0; i < int(text.size()); ++i) {
      if (text.at(i) == QChar(' ')) spaced.push_back({out.drawn[size_t(i)], 1, format});
    }
    out.layout->setFormats(spaced);
  }
  layOut(*out.layout, &out.line, fit == LineFit::Centre ? Qt::AlignHCenter : Qt::AlignRight);
}

// Lays out a line. A justified line is lengthened by kashidas first, as many as fit, then
// by widening its word spaces up to half a space more, towards the text width but by no
// more than kMostStretch of it; what is still missing is left short at the line's end. A
// justified line a little too long narrows its word spaces instead.
PrintedLine layOutLine(const QString& text, qreal pixels, LineFit fit) {
  const QFont font = quranFont(pixels);
  PrintedLine out;
  out.naturalSpace = QFontMetricsF(font).horizontalAdvance(QChar(' '));
  out.naturalWidth = naturalWidth(text + kRightToLeftMark, font);
  out.full = fit == LineFit::Justify;
  std::vector<int> counts(size_t(text.size()), 0);
  qreal extra = 0;
  const int spaces = int(std::count(text.begin(), text.end(), QChar(' ')));
  const qreal target = std::min(kTextWidth, out.naturalWidth + kMostStretch * kTextWidth);
  if (fit == LineFit::Justify && out.naturalWidth > kTextWidth && spaces > 0) {
    extra = std::max((kTextWidth - out.naturalWidth) / spaces, (kNarrowestSpace - 1) * out.naturalSpace);
  } else if (fit == LineFit::Justify) {
    const qreal width = fitKashidas(text, font, target, counts, &out.kashidas);
    if (spaces > 0) extra = std::clamp((target - width) / spaces, 0.0, (kWidestSpace - 1) * out.naturalSpace);
  }
  out.drawnText = withTatweels(text, counts, &out.drawn);
  layOutSpaced(out, text, font, extra, fit);
  // The spaces as drawn may come out a little wider than asked: take back what is over.
  for (int round = 0; round < 3 && spaces > 0 && out.line.naturalTextWidth() > target + 0.05; ++round) {
    extra -= (out.line.naturalTextWidth() - target) / spaces;
    layOutSpaced(out, text, font, extra, fit);
  }
  out.full = fit == LineFit::Justify && out.line.naturalTextWidth() > kTextWidth - 0.5;
  return out;
}

// The ink of the characters [from, to) of a laid-out line's text, in the line's own
// coordinates (empty when they draw nothing).
QRectF inkOf(const PrintedLine& line, int from, int to) {
  const int a = line.drawn[size_t(from)], b = line.drawn[size_t(to)];
  QRectF ink;
  for (const QGlyphRun& run : line.line.glyphRuns(a, b - a)) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> at = run.positions();
    for (qsizetype g = 0; g < std::min(glyphs.size(), at.size()); ++g) {
      const QRectF box = raw.boundingRect(glyphs[g]).translated(at[g]);
      if (box.width() > 0) ink = ink.isNull() ? box : ink.united(box);
    }
  }
  return ink;
}

// The words of a laid-out line (its text `text`), in reading order, as LaidOutWord, with
// the line drawn at `origin` of the picture.
std::vector<LaidOutWord> wordsOf(const PrintedLine& line, const QString& text, QPointF origin) {
  std::vector<LaidOutWord> words;
  for (int from = 0; from < int(text.size());) {
    int to = from;
    while (to < int(text.size()) && !isWordBreak(text.at(to))) ++to;
    LaidOutWord w;
    w.text = text.mid(from, to - from);
    w.sign = text.at(from) == kEndOfAyah;
    const QRectF ink = inkOf(line, from, to).translated(origin);
    w.left = ink.left();
    w.right = ink.right();
    w.top = ink.top();
    if (from > 0) {
      const int space = line.drawn[size_t(from - 1)];
      w.spaceBefore = std::abs(line.line.cursorToX(space + 1) - line.line.cursorToX(space));
    }
    words.push_back(w);
    from = to + 1;
  }
  return words;
}

// Breaking the paragraphs of a page into lines. Every line costs the square of what it
// lacks of the text width (a part of that width), so that the page's lines come out
// even rather than full at first and short at last. A line that cannot take all its
// words costs most, then a row of the page left empty; a line within a paragraph that its
// kashidas and spaces cannot fill costs kCannotFill times more than its square. A
// page of few words (fewer than kWordsAFullRow a row, as a test's page may be) fills
// only as many rows.
constexpr double kOverfull = 1e12;     // a single word wider than the text, a row too many
constexpr double kEmptyRow = 1e8;      // a row of the page with nothing on it
constexpr double kCannotFill = 100;    // a line within a paragraph left short
constexpr double kImpossible = 1e300;  // words that do not fit a line
constexpr int kWordsAFullRow = 3;

class LineBreaker {
 public:
  LineBreaker(const Paragraph& p, const QFont& font) : p_(p), font_(font) {
    space_ = QFontMetricsF(font).horizontalAdvance(QChar(' '));
    // A tatweel drawn alone has no advance in the font: measure it between two letters.
    const QString beh(QChar(0x0628));
    tatweel_ = naturalWidth(beh + kTatweel + beh, font) - naturalWidth(beh + beh, font);
    for (const auto& [from, to] : p.words) {
      const QString word = p.text.mid(from, to - from);
      qreal stretch = 0;
      for (const auto& [a, b] : wordsOfText(QString(word).replace(kNoBreakSpace, QChar(' ')))) {
        const size_t joins = std::min(kashidaPlacesOf(word.mid(a, b - a)).size(), kJoinsAWord);
        stretch += qreal(joins) * kMostTatweelsAJoin * tatweel_;
      }
      wordStretch_.push_back(stretch);
    }
  }

  int words() const { return int(p_.words.size()); }

  // The text of words [i, j).
  QString text(int i, int j) const {
    const int from = p_.words[size_t(i)].first, to = p_.words[size_t(j - 1)].second;
    return p_.text.mid(from, to - from);
  }
  std::pair<int, int> range(int i, int j) const { return {p_.words[size_t(i)].first, p_.words[size_t(j - 1)].second}; }

  qreal width(int i, int j) {
    const auto key = std::make_pair(i, j);
    const auto found = widths_.find(key);
    if (found != widths_.end()) return found->second;
    return widths_[key] = naturalWidth(text(i, j) + kRightToLeftMark, font_);
  }

  // How much kashidas and wider spaces can lengthen words [i, j), within kMostStretch.
  qreal stretch(int i, int j) const {
    qreal s = qreal(j - i - 1) * (kWidestSpace - 1) * space_;
    for (int w = i; w < j; ++w) s += wordStretch_[size_t(w)];
    return std::min(s, kMostStretch * kTextWidth);
  }

  // How much narrower spaces can shorten words [i, j).
  qreal shrink(int i, int j) const { return qreal(j - i - 1) * (1 - kNarrowestSpace) * space_; }

  bool canFill(int i, int j) { return kTextWidth - width(i, j) <= stretch(i, j); }

  // A line made narrower costs four times as much as one made as much wider.
  double cost(int i, int j) {
    const qreal lack = kTextWidth - width(i, j);
    const double part = lack / kTextWidth;
    if (lack < 0) {
      if (-lack <= shrink(i, j)) return 4 * part * part;
      return j - i == 1 ? kOverfull : kImpossible;
    }
    const bool leftShort = j < words() && !canFill(i, j);
    return part * part * (leftShort ? 1 + kCannotFill : 1);
  }

  // The least cost of the paragraph in k = 1 .. most lines (kImpossible where it cannot),
  // and where its lines break: breaks[k][j] is the start of the last of k lines ending at j.
  void breakInto(int most) {
    const int n = words();
    best_.assign(size_t(most) + 1, std::vector<double>(size_t(n) + 1, kImpossible));
    from_.assign(size_t(most) + 1, std::vector<int>(size_t(n) + 1, -1));
    best_[0][0] = 0;
    for (int k = 1; k <= most; ++k) {
      for (int j = 1; j <= n; ++j) {
        for (int i = j - 1; i >= 0; --i) {
          const double c = cost(i, j);
          if (c >= kImpossible) break;  // more words only widen the line
          if (best_[size_t(k - 1)][size_t(i)] >= kImpossible) continue;
          const double total = best_[size_t(k - 1)][size_t(i)] + c;
          if (total < best_[size_t(k)][size_t(j)]) {
            best_[size_t(k)][size_t(j)] = total;
            from_[size_t(k)][size_t(j)] = i;
          }
        }
      }
    }
  }
  double costIn(int k) const { return best_[size_t(k)][size_t(words())]; }

  // The lines of the paragraph set in k lines: [from, to) of words.
  std::vector<std::pair<int, int>> linesIn(int k) const {
    std::vector<std::pair<int, int>> lines(static_cast<size_t>(k));
    for (int j = words(); k > 0; --k) {
      const int i = from_[size_t(k)][size_t(j)];
      lines[size_t(k - 1)] = {i, j};
      j = i;
    }
    return lines;
  }

 private:
  const Paragraph& p_;
  QFont font_;
  qreal space_ = 0, tatweel_ = 0;
  std::vector<qreal> wordStretch_;
  std::map<std::pair<int, int>, qreal> widths_;
  std::vector<std::vector<double>> best_;
  std::vector<std::vector<int>> from_;
};

// How many lines each paragraph of the page takes: together the page's free rows where
// they can be filled, at the least cost over the page.
std::vector<int> linesPerParagraph(std::vector<LineBreaker>& breakers, int freeRows) {
  const size_t m = breakers.size();
  int most = 0;  // at most a line a word, and enough lines for all rows
  for (LineBreaker& b : breakers) most = std::max(most, b.words());
  most = std::max(1, std::min(most, freeRows + 60));
  for (LineBreaker& b : breakers) b.breakInto(std::min(most, std::max(1, b.words())));
  // cost[p][t]: the least cost of paragraphs 0 .. p-1 in t lines.
  const int total = most * int(m);
  std::vector<std::vector<double>> cost(m + 1, std::vector<double>(size_t(total) + 1, kImpossible));
  std::vector<std::vector<int>> taken(m + 1, std::vector<int>(size_t(total) + 1, 0));
  cost[0][0] = 0;
  for (size_t p = 0; p < m; ++p) {
    const int ownMost = std::min(most, std::max(1, breakers[p].words()));
    for (int t = 0; t <= total; ++t) {
      if (cost[p][size_t(t)] >= kImpossible) continue;
      for (int k = 1; k <= ownMost && t + k <= total; ++k) {
        const double c = breakers[p].costIn(k);
        if (c >= kImpossible) continue;
        if (cost[p][size_t(t)] + c < cost[p + 1][size_t(t + k)]) {
          cost[p + 1][size_t(t + k)] = cost[p][size_t(t)] + c;
          taken[p + 1][size_t(t + k)] = k;
        }
      }
    }
  }
  // Rows left empty cost, lines beyond the free rows more.
  int words = 0;
  for (const LineBreaker& b : breakers) words += b.words();
  const int filled = std::min(freeRows, std::max(int(m), words / kWordsAFullRow));
  int bestT = -1;
  double bestCost = kImpossible;
  for (int t = 1; t <= total; ++t) {
    if (cost[m][size_t(t)] >= kImpossible) continue;
    const double c = cost[m][size_t(t)] + kEmptyRow * std::max(0, filled - t) + kOverfull * std::max(0, t - freeRows);
    if (c < bestCost) {
      bestCost = c;
      bestT = t;
    }
  }
  std::vector<int> lines(m, 1);
  for (size_t p = m; p > 0 && bestT > 0; --p) {
    lines[p - 1] = taken[p][size_t(bestT)];
    bestT -= lines[p - 1];
  }
  return lines;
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

void drawTitleBand(QPainter& p, const QRectF& band, const QString& title) {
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
  qreal pixels = kTextPixels;
  qreal pitch = kLinePitch, top = kTextTop;
  struct Row {
    QString title;                               // a title band when not empty
    PrintedLine line;                            // else the basmala or a line of ayas
    QString text;                                // a line of ayas' text (its paragraph's [from, to))
    bool ayas = false;                           // a line of ayas, not the basmala
    std::vector<std::pair<int, int>> overlined;  // [from, to) in `text`
  };
  std::vector<Row> printed;
  std::vector<std::vector<Segment>> segments;

  qreal rowTop(size_t r) const { return top + qreal(r) * pitch; }
  qreal baseline(size_t r) const { return rowTop(r) + kBaselineInRow * pitch; }
  // Where row r's line is drawn: its layout's origin in the picture.
  QPointF origin(size_t r) const { return {kTextLeft, baseline(r) - printed[r].line.line.ascent()}; }
  QRectF band(size_t r) const {
    return {kTextLeft + 2, rowTop(r) + kBandTop * pitch, kTextWidth - 4, kBandHeight * pitch};
  }
};

// How a line of a paragraph is set: justified when its kashidas and spaces can fill it,
// else as it stands, a surah's last line in the middle.
LineFit fitOf(LineBreaker& breaker, int i, int j, bool closesSurah) {
  if (breaker.canFill(i, j)) return LineFit::Justify;
  return j == breaker.words() && closesSurah ? LineFit::Centre : LineFit::Right;
}

// Puts a line of ayas into the page as row `row`, with its ayas' segments.
void addAyaLine(PageLayout& out, const Paragraph& para, std::pair<int, int> range, LineFit fit) {
  const auto [from, to] = range;
  PageLayout::Row row;
  row.ayas = true;
  row.text = para.text.mid(from, to - from);
  row.line = layOutLine(row.text, out.pixels, fit);
  for (const auto& [a, b] : para.sajdas) {
    if (a >= from && b <= to) row.overlined.push_back({a - from, b - from});
  }
  const size_t r = out.printed.size();
  const qreal underline = out.baseline(r) + kUnderlineBelowBaseline * out.pixels;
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

PageLayout layOutPage(const std::vector<PageAya>& ayas, const QString& basmala) {
  const std::vector<Paragraph> paragraphs = paragraphsOf(ayas);
  PageLayout out;
  out.segments.resize(ayas.size());
  const QFont font = quranFont(out.pixels);
  std::vector<LineBreaker> breakers;
  int fixedRows = 0;
  for (const Paragraph& para : paragraphs) {
    breakers.emplace_back(para, font);
    if (para.opensSurah) fixedRows += 2;
  }
  const std::vector<int> lines = linesPerParagraph(breakers, kLinesAPage - fixedRows);
  int rows = fixedRows;
  for (int k : lines) rows += k;
  // A page of more rows than the sample's (made for a test) keeps its text size.
  if (rows > kLinesAPage) out.pitch = kTextHeight / rows;

  for (size_t p = 0; p < paragraphs.size(); ++p) {
    const Paragraph& para = paragraphs[p];
    if (para.opensSurah) {
      PageLayout::Row title;
      title.title = para.title;
      out.printed.push_back(std::move(title));
      PageLayout::Row opening;
      opening.line = layOutLine(forDrawing(basmala), out.pixels, LineFit::Centre);
      out.printed.push_back(std::move(opening));
    }
    for (const auto& [i, j] : breakers[p].linesIn(lines[p])) {
      addAyaLine(out, para, breakers[p].range(i, j), fitOf(breakers[p], i, j, para.closesSurah));
    }
  }
  return out;
}

// A line above each word of sajda, over its marks.
void drawOverlines(QPainter& p, const PageLayout& layout, size_t r) {
  const PageLayout::Row& row = layout.printed[r];
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 1.1, Qt::SolidLine, Qt::FlatCap));
  for (const auto& [from, to] : row.overlined) {
    const QRectF ink = inkOf(row.line, from, to).translated(layout.origin(r));
    const qreal y = ink.top() - 1.6;
    p.drawLine(QPointF(ink.left(), y), QPointF(ink.right(), y));
  }
  p.restore();
}

void paintPage(QPainter& p, int page, const PageLayout& layout) {
  drawFrame(p);
  p.setPen(kInk);
  for (size_t r = 0; r < layout.printed.size(); ++r) {
    const PageLayout::Row& row = layout.printed[r];
    if (!row.title.isEmpty()) {
      drawTitleBand(p, layout.band(r), row.title);
      continue;
    }
    // A second pass a little to the left makes the strokes of the small text a touch
    // heavier, as a printed page's ink is.
    row.line.layout->draw(&p, layout.origin(r));
    row.line.layout->draw(&p, layout.origin(r) - QPointF(kInkSpread, 0));
    drawOverlines(p, layout, r);
  }
  drawPageNumber(p, page);
}

std::vector<MushafPage::Row> rowsOf(const PageLayout& layout) {
  std::vector<MushafPage::Row> rows;
  for (size_t r = 0; r < layout.printed.size(); ++r) {
    const PageLayout::Row& row = layout.printed[r];
    MushafPage::Row out;
    out.kind = !row.title.isEmpty() ? MushafPage::Row::Kind::Title
               : row.ayas           ? MushafPage::Row::Kind::Ayas
                                    : MushafPage::Row::Kind::Basmala;
    out.top = layout.rowTop(r);
    out.baseline = layout.baseline(r);
    out.ink = row.title.isEmpty() ? inkOf(row.line, 0, int(row.line.drawn.size()) - 1).translated(layout.origin(r))
                                  : layout.band(r);
    rows.push_back(out);
  }
  return rows;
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
  out.rows = int(layout.printed.size());
  out.pitch = layout.pitch;
  out.rowsLaidOut = rowsOf(layout);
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
  for (size_t r = 0; r < layout.printed.size(); ++r) {
    const PageLayout::Row& row = layout.printed[r];
    if (!row.ayas) continue;
    LaidOutLine line;
    line.words = wordsOf(row.line, row.text, layout.origin(r));
    for (LaidOutWord& w : line.words) {
      for (const auto& [from, to] : row.overlined) {
        if (w.text.startsWith(row.text.mid(from, to - from))) w.overlined = true;
      }
    }
    line.text = row.text;
    line.drawn = row.line.drawnText;
    line.naturalSpace = row.line.naturalSpace;
    line.naturalWidth = row.line.naturalWidth;
    line.width = row.line.line.naturalTextWidth();
    line.full = row.line.full;
    line.shortBy = row.line.full ? std::max(0.0, kTextWidth - line.width) : 0;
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
