// The reader's skin "graphic/TELAWA/": the page frame left plain (the page is drawn over
// it), a green patterned surround, the right panel behind the part label, the voice name
// and the three selectors with their captions, and the toolbar of 19 buttons.
#include "art.h"
#include "quran_content.h"
#include "writer.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace zumirel::content {

namespace {

const QColor kBack(128, 128, 128);  // the reader's back colour, seen in the page frame
const QColor kDeepGreen(24, 74, 56);
const QColor kGold(206, 166, 64);
const QColor kParchment(250, 240, 212);
const QColor kCaption(120, 20, 20);

const QRect kPageFrame(71, 24, 362, 556);
// The light panel behind the voice name, the part label and the selectors.
const QRectF kPanel(441, 88, 352, 288);

// An eight-pointed star (two squares) centred at c.
QPainterPath star(QPointF c, qreal r) {
  QPainterPath path;
  for (int square = 0; square < 2; ++square) {
    QPolygonF poly;
    for (int k = 0; k < 4; ++k) {
      const qreal angle = (square * 45 + k * 90) * M_PI / 180.0;
      poly << c + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    poly << poly.first();
    path.addPolygon(poly);
  }
  path.setFillRule(Qt::WindingFill);
  return path;
}

void drawSurround(QPainter& p) {
  p.fillRect(QRect(0, 0, 800, 600), kDeepGreen);
  p.setRenderHint(QPainter::Antialiasing);
  // A lattice of stars.
  for (int row = 0; row < 14; ++row) {
    for (int col = 0; col < 19; ++col) {
      const QPointF c(col * 44.0 + (row % 2) * 22.0, row * 44.0 + 10);
      p.fillPath(star(c, 11), QColor(255, 255, 255, 14));
      p.setPen(QPen(QColor(206, 166, 64, 60), 1));
      p.drawPath(star(c, 11));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(206, 166, 64, 70));
      p.drawEllipse(c, 2, 2);
    }
  }
  // The page frame: plain, with a gilded border round it.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(120, 90, 30), 7));
  p.drawRect(QRectF(kPageFrame).adjusted(-4.5, -4.5, 4.5, 4.5));
  p.setPen(QPen(kGold, 3));
  p.drawRect(QRectF(kPageFrame).adjusted(-4.5, -4.5, 4.5, 4.5));
  p.setPen(QPen(kGold.lighter(130), 1));
  p.drawRect(QRectF(kPageFrame).adjusted(-8.5, -8.5, 8.5, 8.5));
  p.fillRect(kPageFrame, kBack);
  // Left margin: a column of gilded stars.
  for (int k = 0; k < 8; ++k) {
    const QPointF c(33, 50 + k * 71.0);
    p.fillPath(star(c, 16), QColor(206, 166, 64, 200));
    p.fillPath(star(c, 9), kDeepGreen);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawEllipse(c, 3, 3);
  }
}

void drawPanel(QPainter& p, const QRectF& r, QColor fill) {
  drawCard(p, r, 10, fill.lighter(104), fill.darker(106), kGold.darker(120), 2.5);
}

void drawCaption(QPainter& p, const QRectF& box, const QString& text) {
  drawArabic(p, box, text, kCaption, 22, true, Qt::AlignRight | Qt::AlignVCenter);
}

void drawRightPanel(QPainter& p) {
  // Title.
  drawPanel(p, QRectF(445, 12, 348, 72), kDeepGreen.lighter(135));
  drawArabic(p, QRectF(455, 14, 328, 44), QStringLiteral("المصحف المرتَّل"), kGold.lighter(125), 34);
  drawArabic(p, QRectF(455, 52, 328, 28), QStringLiteral("جزء عمَّ"), QColor(245, 235, 200), 22);
  // Voice name, part, selectors.
  drawPanel(p, kPanel, kParchment);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kGold, 1.5));
  p.setBrush(QColor(255, 252, 238));
  p.drawRoundedRect(QRectF(497, 92, 184, 44), 8, 8);  // voice name (499,94 180 x 40)
  p.drawRoundedRect(QRectF(506, 168, 98, 44), 8, 8);  // part label (508,170 94 x 40)
  p.setBrush(QColor(255, 248, 215));
  p.drawRoundedRect(QRectF(506, 215, 98, 39), 6, 6);  // surah selector (508,217 94 x 35)
  p.drawRoundedRect(QRectF(521, 273, 69, 39), 6, 6);  // page selector (523,275 65 x 35)
  p.drawRoundedRect(QRectF(521, 333, 69, 39), 6, 6);  // aya selector (523,335 65 x 35)
  p.setPen(QPen(kGold.darker(110), 1));
  p.drawLine(QPointF(452, 150), QPointF(782, 150));
  p.restore();
  drawCaption(p, QRectF(608, 170, 84, 40), QStringLiteral("الجزء"));
  drawCaption(p, QRectF(608, 217, 84, 35), QStringLiteral("السورة"));
  drawCaption(p, QRectF(594, 275, 98, 35), QStringLiteral("الصفحة"));
  drawCaption(p, QRectF(594, 335, 98, 35), QStringLiteral("الآية"));
  drawEmoji(p, QRectF(684, 94, 104, 40), QStringLiteral("🎧"), 26);
}

}  // namespace

// A toolbar button: its face (an icon, no words) and a tiny caption under it, drawn on the
// background so that it shows beside both pictures of the button.
struct ToolButton {
  skins::ReaderButton button;
  QRect face;
  QColor color;
  QString icon;
  QString caption;
};

void writeReaderSkin(Writer& out) {
  const QColor play(46, 140, 80), move(30, 110, 190), text(214, 120, 20), window(150, 60, 160);
  const QColor quit(200, 50, 50), off(150, 150, 150);
  // The toolbar grid, read from the right: recitation; ayas and surahs; pages and text.
  auto cell = [](int row, int fromRight) { return QRect(708 - fromRight * 89, 382 + row * 71, 86, 52); };
  // The window commands in the column right of the selectors.
  auto column = [](int row) { return QRect(698, 160 + row * 71, 94, 52); };
  const std::vector<ToolButton> toolbar = {
      {skins::ReaderButton::Recite, cell(0, 0), play, QStringLiteral("▶️"), QStringLiteral("تلاوة الآية")},
      {skins::ReaderButton::PauseOrResume, cell(0, 1), play, QStringLiteral("⏯️"), QStringLiteral("إيقاف مؤقت")},
      {skins::ReaderButton::Stop, cell(0, 2), play, QStringLiteral("⏹️"), QStringLiteral("إيقاف")},
      {skins::ReaderButton::PreviousAya, cell(1, 0), move, QStringLiteral("➡️"), QStringLiteral("الآية السابقة")},
      {skins::ReaderButton::NextAya, cell(1, 1), move, QStringLiteral("⬅️"), QStringLiteral("الآية التالية")},
      {skins::ReaderButton::PreviousSurah, cell(1, 2), move, QStringLiteral("⏩"), QStringLiteral("السورة السابقة")},
      {skins::ReaderButton::NextSurah, cell(1, 3), move, QStringLiteral("⏪"), QStringLiteral("السورة التالية")},
      {skins::ReaderButton::PreviousPage, cell(2, 0), text, QStringLiteral("⏭️"), QStringLiteral("الصفحة السابقة")},
      {skins::ReaderButton::NextPage, cell(2, 1), text, QStringLiteral("⏮️"), QStringLiteral("الصفحة التالية")},
      {skins::ReaderButton::Print, cell(2, 2), text, QStringLiteral("🖨️"), QStringLiteral("طباعة")},
      {skins::ReaderButton::Copy, cell(2, 3), text, QStringLiteral("📋"), QStringLiteral("نسخ")},
      {skins::ReaderButton::Home, column(0), window, QStringLiteral("🏠"), QStringLiteral("الرئيسية")},
      {skins::ReaderButton::Minimize, column(1), window, QStringLiteral("🔽"), QStringLiteral("تصغير")},
      {skins::ReaderButton::Exit, column(2), quit, QStringLiteral("🚪"), QStringLiteral("خروج")},
  };

  std::vector<ButtonFace> buttons(size_t(skins::kReader.buttonCount));
  for (const ToolButton& t : toolbar) buttons[size_t(skins::indexOf(t.button))] = {t.face, t.color, t.icon, {}, {}};
  auto background = [toolbar](int scale) {
    QImage background = newPicture(800, 600, kBack, scale);
    QPainter p(&background);
    drawSurround(p);
    drawRightPanel(p);
    for (const ToolButton& t : toolbar) {
      const QRectF under(t.face.left() - 2, t.face.bottom() + 1, t.face.width() + 4, 17);
      if (t.face.top() < kPanel.bottom()) {  // on the light panel
        drawArabic(p, under, t.caption, kCaption, 15);
      } else {
        drawArabic(p, under.translated(1, 1), t.caption, QColor(0, 0, 0, 150), 15);
        drawArabic(p, under, t.caption, QColor(255, 244, 200), 15);
      }
    }
    p.end();
    return background;
  };
  // Switched off by the reader: plain grey tiles in a strip left of the selectors.
  const skins::ReaderButton offButtons[] = {skins::ReaderButton::Off0, skins::ReaderButton::Off1,
                                            skins::ReaderButton::Off6, skins::ReaderButton::Off7,
                                            skins::ReaderButton::None16};
  for (int k = 0; k < 5; ++k)
    buttons[size_t(skins::indexOf(offButtons[k]))] = {QRect(446, 166 + k * 42, 50, 38), off, {}, {}, {}};
  writeSkin(out, skins::kReader, background, buttons);
}

}  // namespace zumirel::content
