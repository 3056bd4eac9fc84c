// The numbers lesson: the numerals 0 to 10 small and large, the apple of the counting
// board, the spoken numbers and the click of the count.
#include "numbers.h"

#include "art.h"
#include "lesson_data.h"
#include "lessons/numbers/numbers_content.h"
#include "sections.h"
#include "speech.h"
#include "writer.h"

#include <QRadialGradient>

namespace zumirel::content {

namespace {

const QColor kScreenGrey(192, 192, 192);
const QColor kBoardYellow(254, 255, 223);  // the counting board's colour

QColor numberColor(int n) { return kidColor(n); }

// The Western digits of the number, small, in the bottom-left corner.
void drawDigits(QPainter& p, const QRectF& corner, int n, QColor c, int pixelSize) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(pixelSize);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 215));
  p.drawRoundedRect(corner, corner.height() / 2, corner.height() / 2);
  p.setFont(font);
  p.setPen(c.darker(150));
  p.drawText(corner, Qt::AlignCenter, QString::number(n));
  p.restore();
}

void drawNumeral(QPainter& p, const QRectF& box, const QString& numeral, qreal pixelSize, QColor c, qreal outline) {
  const ArabicOutline shape = shapeArabic(numeral);
  // Every numeral at the same scale, except that the zero (a mere dot in print) is drawn
  // at least a third of the box high so that a child sees it.
  const qreal scale = std::max(pixelSize / kShapeSize, box.height() / 3 / shape.ink().height());
  const QPainterPath placed = fitInto(shape.ink(), box, scale).map(shape.rest);
  const QRectF at = placed.boundingRect();
  QLinearGradient fill(at.topLeft(), at.bottomLeft());
  fill.setColorAt(0, c.lighter(115));
  fill.setColorAt(1, c.darker(140));
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(placed.translated(outline / 2, outline / 2), QColor(0, 0, 0, 50));
  p.strokePath(placed, QPen(Qt::white, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.fillPath(placed, fill);
  p.restore();
}

QImage gridPicture(const Number& n, int scale) {
  QImage img = newPicture(60, 60, kScreenGrey, scale);
  QPainter p(&img);
  const QColor c = numberColor(n.value);
  drawGridCard(p, c);
  drawNumeral(p, QRectF(8, 4, 46, 40), n.numeral, 58, c, 2.5);
  drawDigits(p, QRectF(5, 43, n.value == 10 ? 22 : 16, 13), n.value, c, 11);
  return img;
}

QImage largePicture(const Number& n, int scale) {
  QImage img = newPicture(200, 200, kScreenGrey, scale);
  QPainter p(&img);
  const QColor c = numberColor(n.value);
  drawLargeCard(p, {200, 1, 26, 4, QPointF(100, 80), 90, 78}, c);
  drawNumeral(p, QRectF(24, 12, 152, 124), n.numeral, 150, c, 7);
  const ArabicOutline word = shapeArabic(n.word);
  fillArabic(p, QRectF(46, 138, 110, 50), word.rest, 36, c.darker(170), 1.1, c.darker(170));
  drawDigits(p, QRectF(12, 160, n.value == 10 ? 40 : 30, 28), n.value, c, 22);
  return img;
}

QImage apple(int scale) {
  QImage img = newPicture(75, 75, kBoardYellow, scale);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(226, 222, 170, 150));
  p.drawEllipse(QPointF(37.5, 66), 24, 5);
  drawEmoji(p, QRectF(0, 0, 75, 70), QStringLiteral("🍎"), 58);
  return img;
}

}  // namespace

std::vector<Number> loadNumbers(QString* error) {
  std::vector<QStringList> rows;
  if (!readRows(contentDataFile(QStringLiteral("numbers.tsv")), 3, &rows, error)) return {};
  if (rows.size() != 11) {
    *error = QStringLiteral("numbers.tsv: %1 numbers, 11 expected").arg(rows.size());
    return {};
  }
  std::vector<Number> numbers;
  for (size_t i = 0; i < rows.size(); ++i) {
    Number n{rows[i][0].toInt(), rows[i][1], rows[i][2]};
    // The numeral must be the Arabic-Indic writing of the number.
    QString digits;
    for (QChar c : QString::number(n.value)) digits += QChar(0x0660 + c.digitValue());
    if (n.value != int(i) || n.numeral != digits || n.word.isEmpty()) {
      *error = QStringLiteral("numbers.tsv: row %1 is not the number %1").arg(i);
      return {};
    }
    numbers.push_back(n);
  }
  return numbers;
}

std::vector<SpokenWord> numberVoices(const std::vector<Number>& numbers) {
  std::vector<SpokenWord> voices;
  for (const Number& n : numbers) voices.push_back({lessons::numberSound(n.value), n.word});
  return voices;
}

void writeNumberPictures(Writer& out) {
  QString error;
  const std::vector<Number> numbers = loadNumbers(&error);
  if (numbers.empty()) {
    out.fail(error);
    return;
  }
  for (const Number& n : numbers) {
    writeScaledPicture(out, lessons::numberPicture(n.value), [n](int scale) { return gridPicture(n, scale); });
    writeScaledPicture(out, lessons::largeNumberPicture(n.value), [n](int scale) { return largePicture(n, scale); });
  }
  writeScaledPicture(out, lessons::applePicture(), apple);
}

void writeNumberSounds(Writer& out) {
  QString error;
  const std::vector<Number> numbers = loadNumbers(&error);
  Pronunciations spelled;
  if (numbers.empty() || !loadPronunciations(&spelled, &error)) {
    out.fail(error);
    return;
  }
  std::vector<SpeechJob> jobs;
  for (const SpokenWord& v : numberVoices(numbers)) jobs.push_back({v.file, speechInput(v.word, spelled)});
  speak(out, jobs);
  // A soft tick: a 70 ms tone that dies away at once (logarithmic fade), well below full scale.
  synthesize(out, lessons::countClickSound(), {QStringLiteral("0.07"), QStringLiteral("sine"), QStringLiteral("1700")},
             {QStringLiteral("fade"), QStringLiteral("l"), QStringLiteral("0.001"), QStringLiteral("0.07"),
              QStringLiteral("0.068"), QStringLiteral("gain"), QStringLiteral("-8")});
}

namespace {
// The part of the lesson, with its button on the main menu.
[[maybe_unused]] const bool partAdded = addLessonPart(
    {activities::Group::Numbers,
     {QRect(130, 146, 250, 172), QColor(40, 130, 220), {}, QStringLiteral("الأرقام"), QStringLiteral("١ ٢ ٣")},
     {{QStringLiteral("numbers pictures"), writeNumberPictures},
      {QStringLiteral("numbers voices and click"), writeNumberSounds}}});
}  // namespace

}  // namespace zumirel::content
