// The letters lesson: for each of the 28 letters its grid picture, its large picture, the
// three example words (written, and pictured with the letter marked in colour) and the
// voices of the letter's name and of the words.
#include "art.h"
#include "lesson_data.h"
#include "lessons/lesson_content.h"
#include "sections.h"
#include "speech.h"
#include "writer.h"

#include <QRadialGradient>

#include <cstdio>

namespace zumirel::content {

namespace {

const QColor kScreenGrey(192, 192, 192);
const QColor kWordInk(45, 45, 75);
const QColor kMarkInk(222, 28, 36);

// The colour of a letter follows its place in the grid (rows of seven), in diagonals.
QColor letterColor(int number) {
  const int i = number - 1;
  return kidColor(i % 7 + i / 7);
}

// Panels 1, 2, 3 (the letter at the beginning, inside, at the end of the word).
QColor panelColor(int k) {
  static const QColor colors[] = {QColor(67, 160, 71), QColor(30, 136, 229), QColor(245, 124, 0)};
  return colors[k];
}

// The outline of a letter at its usual size among the others: every letter is drawn at
// the same scale (fitted into the box only when it would not fit), centred by its ink.
void drawLetter(QPainter& p, const QRectF& box, const QString& letter, qreal pixelSize, const QBrush& fill,
                qreal outline, QColor outlineColor, qreal shadow) {
  const ArabicOutline shape = shapeArabic(letter);
  const QRectF room = box.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
  const QPainterPath placed = fitInto(shape.ink(), room, pixelSize / kShapeSize).map(shape.rest);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (shadow > 0) p.fillPath(placed.translated(shadow, shadow), QColor(0, 0, 0, 55));
  if (outline > 0) p.strokePath(placed, QPen(outlineColor, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.fillPath(placed, fill);
  p.restore();
}

// The one thing of the word lists that no emoji shows (the squeeze bottle of lotion would
// stand for it badly): a bottle of school glue, drawn.
const QString kGlueBottle = QStringLiteral("glue-bottle");

void drawGlueBottle(QPainter& p, const QRectF& box) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const qreal cx = box.center().x(), bottom = box.bottom() - 2;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 30));
  p.drawEllipse(QPointF(cx, bottom), 26, 5);
  // The body: white, with a label of two bands.
  const QRectF body(cx - 21, bottom - 58, 42, 57);
  QLinearGradient white(body.topLeft(), body.topRight());
  white.setColorAt(0, QColor(236, 238, 242));
  white.setColorAt(0.35, Qt::white);
  white.setColorAt(1, QColor(205, 210, 218));
  p.setPen(QPen(QColor(150, 156, 170), 1.2));
  p.setBrush(white);
  p.drawRoundedRect(body, 9, 9);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 193, 7));
  p.drawRect(QRectF(body.left() + 0.6, body.top() + 18, body.width() - 1.2, 22));
  p.setBrush(QColor(30, 110, 220));
  p.drawRect(QRectF(body.left() + 0.6, body.top() + 25, body.width() - 1.2, 8));
  // The shoulder and the orange pointed cap.
  QPainterPath shoulder;
  shoulder.moveTo(cx - 15, body.top() + 3);
  shoulder.lineTo(cx - 9, body.top() - 7);
  shoulder.lineTo(cx + 9, body.top() - 7);
  shoulder.lineTo(cx + 15, body.top() + 3);
  shoulder.closeSubpath();
  p.setBrush(QColor(236, 238, 242));
  p.drawPath(shoulder);
  QPainterPath cap;
  cap.moveTo(cx - 10, body.top() - 6);
  cap.lineTo(cx - 2.5, body.top() - 27);
  cap.lineTo(cx + 2.5, body.top() - 27);
  cap.lineTo(cx + 10, body.top() - 6);
  cap.closeSubpath();
  QLinearGradient orange(cx - 10, 0, cx + 10, 0);
  orange.setColorAt(0, QColor(255, 150, 40));
  orange.setColorAt(1, QColor(220, 95, 10));
  p.setBrush(orange);
  p.drawPath(cap);
  // A drop of glue at the tip.
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(170, 176, 190), 1));
  p.drawEllipse(QPointF(cx, body.top() - 30), 2.6, 3.2);
  p.restore();
}

QImage gridPicture(const Letter& l, int scale) {
  QImage img = newPicture(60, 60, kScreenGrey, scale);
  QPainter p(&img);
  const QColor c = letterColor(l.number);
  drawGridCard(p, c);
  QLinearGradient fill(0, 8, 0, 52);
  fill.setColorAt(0, c.lighter(112));
  fill.setColorAt(1, c.darker(135));
  drawLetter(p, QRectF(7, 5, 46, 50), l.letter, 54, fill, 2.5, Qt::white, 1.2);
  return img;
}

QImage largePicture(const Letter& l, int scale) {
  QImage img = newPicture(240, 240, kScreenGrey, scale);
  QPainter p(&img);
  const QColor c = letterColor(l.number);
  drawLargeCard(p, {240, 2, 30, 5, QPointF(120, 100), 105, 95}, c);
  // Little dots in the corners.
  for (int i = 0; i < 4; ++i) {
    const QPointF corner(i % 2 ? 212 : 28, i / 2 ? 212 : 28);
    p.setBrush(pale(kidColor(l.number + i + 1), 0.35));
    p.drawEllipse(corner, 7, 7);
  }
  QLinearGradient fill(0, 20, 0, 180);
  fill.setColorAt(0, c.lighter(118));
  fill.setColorAt(1, c.darker(140));
  drawLetter(p, QRectF(22, 10, 196, 156), l.letter, 164, fill, 9, Qt::white, 4);
  const ArabicOutline name = shapeArabic(l.name);
  fillArabic(p, QRectF(30, 174, 180, 58), name.rest, 34, c.darker(170), 1.2, c.darker(170));
  return img;
}

QImage namePicture(const ExampleWord& w, int k, int scale) {
  const int width = 180;
  QImage img = newPicture(width, 60, kScreenGrey, scale);
  QPainter p(&img);
  const QColor c = panelColor(k);
  drawCard(p, QRectF(0, 0, width, 60), 12, pale(c, 0.82), pale(c, 0.62), c, 3);
  // One size for every word (the tallest words, with marks above and below, just fit), so
  // that no word looks thinner than the others.
  const ArabicOutline word = shapeArabic(w.text);
  fillArabic(p, QRectF(6, 2, width - 12, 56), word.rest, 34, kWordInk, 1.1, kWordInk);
  return img;
}

QImage positionPicture(const ExampleWord& w, int k, int width, int scale) {
  QImage img = newPicture(width, 167, kScreenGrey, scale);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = panelColor(k);
  drawCard(p, QRectF(0, 0, width, 167), 14, QColor(255, 255, 252), pale(c, 0.85), c, 3);
  // The thing, standing on a soft shadow.
  const QRectF thing(20, 10, width - 40, 90);
  if (w.emoji == kGlueBottle)
    drawGlueBottle(p, thing);
  else if (!w.emoji.isEmpty())
    drawEmojiFitted(p, thing, w.emoji, 86, QColor(0, 0, 0, 30));
  // The word, its letter in colour; the word is shaped whole so the letters keep joining.
  // The reading font keeps every letter a glyph of its own, so the coloured glyphs are
  // exactly the letter.
  const ArabicOutline word = shapeArabic(w.text, kReadingFont, true, w.markFrom, w.markLength);
  if (word.sharedGlyphs > 0)
    std::fprintf(stderr, "content: in %s the letter shares a glyph with its neighbours\n", qPrintable(w.text));
  const QTransform fit = fitInto(word.ink(), QRectF(10, 108, width - 20, 52), 0.42);
  p.fillPath(fit.map(word.rest), kWordInk);
  const QPainterPath marked = fit.map(word.marked);
  p.strokePath(marked, QPen(QColor(255, 220, 220), 1.2));
  p.fillPath(marked, kMarkInk);
  return img;
}

void writeLetterPictures(Writer& out) {
  QString error;
  const std::vector<Letter> letters = loadLetters(&error);
  if (letters.empty()) {
    out.fail(error);
    return;
  }
  for (const Letter& l : letters) {
    writeScaledPicture(out, lessons::letterPicture(l.number), [l](int scale) { return gridPicture(l, scale); });
    writeScaledPicture(out, lessons::largeLetterPicture(l.number), [l](int scale) { return largePicture(l, scale); });
    for (int k = 0; k < 3; ++k) {
      const ExampleWord& w = l.words[size_t(k)];
      writeScaledPicture(out, lessons::panelNamePicture(k + 1, l.number),
                         [w, k](int scale) { return namePicture(w, k, scale); });
      writeScaledPicture(out, lessons::panelPositionPicture(k + 1, l.number),
                         [w, k](int scale) { return positionPicture(w, k, k == 0 ? 180 : 181, scale); });
    }
  }
}

void writeLetterSounds(Writer& out) {
  QString error;
  const std::vector<Letter> letters = loadLetters(&error);
  Pronunciations spelled;
  if (letters.empty() || !loadPronunciations(&spelled, &error)) {
    out.fail(error);
    return;
  }
  std::vector<SpeechJob> jobs;
  for (const SpokenWord& v : letterVoices(letters)) jobs.push_back({v.file, speechInput(v.word, spelled)});
  speak(out, jobs);
}

// The part of the lesson, with its button on the main menu.
[[maybe_unused]] const bool partAdded = addLessonPart(
    {activities::Group::Letters,
     {QRect(420, 146, 250, 172), QColor(245, 140, 40), {}, QStringLiteral("الحروف"), QStringLiteral("أ ب ت")},
     {{QStringLiteral("letters pictures"), writeLetterPictures},
      {QStringLiteral("letters voices"), writeLetterSounds}}});

}  // namespace

}  // namespace zumirel::content
