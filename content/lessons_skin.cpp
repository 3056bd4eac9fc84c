// The skin shared by the lessons: a soft light grey room with
// floating bubbles, a title ribbon along the top and the three buttons exit, minimize and
// home in the top-left corner, where neither lesson puts a control.
#include "art.h"
#include "sections.h"
#include "writer.h"

#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace zumirel::content {

namespace {

constexpr int kTitleBottom = 46;  // both lessons start their controls below this line

void drawRoom(QPainter& p, const QRect& area) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The lessons' window colour is grey 192; the room stays close to it so that the
  // lesson pictures sit on it without a seam.
  QLinearGradient base(area.topLeft(), area.bottomLeft());
  base.setColorAt(0, QColor(196, 196, 200));
  base.setColorAt(1, QColor(190, 190, 192));
  p.fillRect(area, base);

  // Fine diagonal stripes, barely lighter.
  p.setPen(QPen(QColor(255, 255, 255, 12), 9));
  for (int x = -area.height(); x < area.width(); x += 26)
    p.drawLine(QPointF(x, area.bottom() + 1), QPointF(x + area.height(), area.top()));

  // Soft bubbles in the colours of the lessons.
  Dice dice(20240611);
  for (int i = 0; i < 46; ++i) {
    const QPointF c(dice.between(0, area.width()), dice.between(kTitleBottom + 10, area.height()));
    const qreal r = dice.between(8, 34);
    const QColor tint = pale(kidColor(i), 0.45);
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.35), r * 1.2);
    g.setColorAt(0, QColor(255, 255, 255, 70));
    g.setColorAt(0.6, QColor(tint.red(), tint.green(), tint.blue(), 46));
    g.setColorAt(1, QColor(tint.red(), tint.green(), tint.blue(), 20));
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1.2));
    p.drawEllipse(c, r, r);
  }

  // Bunting along the bottom edge, below every lesson control.
  const qreal top = area.bottom() - 26;
  p.setPen(QPen(QColor(120, 120, 130), 1.5));
  p.setBrush(Qt::NoBrush);
  QPainterPath string;
  string.moveTo(area.left(), top);
  for (int x = 0; x <= area.width(); x += 100)
    string.quadTo(QPointF(area.left() + x + 50, top + 8), QPointF(area.left() + x + 100, top));
  p.drawPath(string);
  int flag = 0;
  for (int x = 12; x + 24 < area.width(); x += 33, ++flag) {
    const qreal phase = std::fmod(qreal(x), 100.0) / 100.0;
    const qreal y = top + 8 * 4 * phase * (1 - phase);
    QPainterPath tri;
    tri.moveTo(area.left() + x, y);
    tri.lineTo(area.left() + x + 22, y);
    tri.lineTo(area.left() + x + 11, y + 22);
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(pale(kidColor(flag), 0.25));
    p.drawPath(tri);
  }
  p.restore();
}

void drawTitleRibbon(QPainter& p, int width) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF ribbon(0, 0, width, kTitleBottom - 2);
  QLinearGradient g(ribbon.topLeft(), ribbon.bottomLeft());
  g.setColorAt(0, QColor(250, 250, 255));
  g.setColorAt(1, QColor(226, 230, 242));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRect(ribbon);
  // A rainbow edge under the ribbon.
  for (int i = 0; i < 7; ++i) {
    p.setBrush(kidColor(i));
    p.drawRect(QRectF(width * i / 7.0, ribbon.bottom(), width / 7.0 + 1, 3));
  }
  // Title on the right, where Arabic starts.
  const QRectF titleBox(320, 1, 420, kTitleBottom - 3);
  const ArabicOutline title = shapeArabic(QStringLiteral("هيّا نتعلّم معًا"));
  const QTransform fit = fitInto(title.ink(), titleBox, 0.6);
  const QPainterPath placed = fit.map(title.rest);
  const QRectF at = placed.boundingRect();
  QLinearGradient ink(at.topLeft(), at.topRight());
  ink.setColorAt(0, kidColor(6));
  ink.setColorAt(0.5, kidColor(5));
  ink.setColorAt(1, kidColor(3));
  p.strokePath(placed, QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.fillPath(placed, ink);
  // Little stars on both sides of the title.
  drawEmoji(p, QRectF(at.right() + 6, 4, 36, 36), QStringLiteral("🌟"), 26);
  drawEmoji(p, QRectF(at.left() - 42, 4, 36, 36), QStringLiteral("✏️"), 24);
  p.restore();
}

QImage lessonsBackground(int scale) {
  QImage background = newPicture(800, 600, QColor(192, 192, 192), scale);
  {
    QPainter p(&background);
    drawRoom(p, QRect(0, 0, 800, 600));
    drawTitleRibbon(p, 800);
  }
  return background;
}

}  // namespace

void writeLessonsSkin(Writer& out) {
  const std::vector<ButtonFace> buttons = facesByButton<skins::LessonButton>(
      skins::kLessons,
      {
          {skins::LessonButton::MinimizeAndExit,
           {QRect(4, 1, 86, 42), QColor(220, 60, 60), QStringLiteral("✖️"), QStringLiteral("خروج"), {}}},
          {skins::LessonButton::Minimize,
           {QRect(96, 1, 86, 42), QColor(240, 170, 30), QStringLiteral("➖"), QStringLiteral("تصغير"), {}}},
          {skins::LessonButton::Home,
           {QRect(188, 1, 96, 42), QColor(40, 150, 90), QStringLiteral("🏠"), QStringLiteral("الرئيسية"), {}}},
      });
  writeSkin(out, skins::kLessons, lessonsBackground, buttons);
}

}  // namespace zumirel::content
