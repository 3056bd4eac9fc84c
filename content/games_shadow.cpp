// The shadow game's sample content: one background with six coloured pictures on the
// right and their six shadows on the left, and for each picture the bitmap that fills
// its shadow when it is dropped there. A shadow is the emoji's own outline filled dark,
// and the bitmap is the same emoji drawn at the same place on the same card, so that it
// covers the shadow exactly and sits on the background without a seam.
#include "art.h"
#include "writer.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <array>
#include <vector>

namespace zumirel::content {

namespace {

// The six drop targets and the picture each accepts; the six draggable pictures.
struct Target {
  QRect area;
  int accepts;  // the number of the picture (1 .. 6)
};
constexpr std::array<Target, 6> kTargets = {{{QRect(89, 91, 139, 143), 6},
                                             {QRect(78, 246, 149, 133), 1},
                                             {QRect(87, 388, 151, 132), 5},
                                             {QRect(230, 101, 147, 143), 2},
                                             {QRect(227, 251, 170, 129), 3},
                                             {QRect(242, 388, 148, 124), 4}}};
constexpr std::array<QRect, 6> kPictures = {{QRect(415, 97, 163, 137), QRect(416, 239, 159, 141),
                                             QRect(416, 384, 176, 129), QRect(582, 96, 147, 129),
                                             QRect(578, 237, 148, 134), QRect(593, 377, 136, 142)}};

// Picture n (from 1): an animal, a fruit or a vehicle whose outline a child knows.
const char* const kEmoji[6] = {"🐘", "🍎", "🚜", "🐇", "🍌", "🐫"};

const QColor kShadow(48, 44, 62);

QRect targetOf(int picture) {
  for (const Target& t : kTargets)
    if (t.accepts == picture) return t.area;
  return {};
}

// The emoji of picture n drawn in colour on a transparent layer of `size` (design pixels)
// at `scale`.
QImage emojiLayer(int picture, QSize size, int scale) {
  QImage layer = newPicture(size.width(), size.height(), Qt::transparent, scale);
  QPainter p(&layer);
  const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(12, 12, -12, -12);
  drawEmojiFitted(p, box, QString::fromUtf8(kEmoji[picture - 1]), std::min(box.width(), box.height()));
  return layer;
}

// The same layer with every drawn pixel dark, its edges as soft as the emoji's.
QImage silhouette(const QImage& layer) {
  QImage dark = layer;
  QPainter p(&dark);
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(dark.rect(), kShadow);  // the layer's pixels: at any scale at least the whole layer
  return dark;
}

void drawTargetCard(QPainter& p, const QRect& area) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(255, 255, 255, 150));
  p.setPen(QPen(QColor(120, 110, 170), 2, Qt::DashLine));
  p.drawRoundedRect(QRectF(area).adjusted(4, 4, -4, -4), 14, 14);
  p.restore();
}

void drawPictureCard(QPainter& p, const QRect& area, int picture) {
  const QColor c = kidColor(picture * 2);
  drawCard(p, QRectF(area).adjusted(3, 3, -3, -3), 16, QColor(255, 255, 255), pale(c, 0.75), c, 3);
}

// Everything of the screen but the buttons and the shadows.
QImage roomPicture(int scale) {
  QImage img = newPicture(800, 600, Qt::white, scale);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 600);
  g.setColorAt(0, QColor(170, 225, 255));
  g.setColorAt(1, QColor(200, 245, 200));
  p.fillRect(QRect(0, 0, 800, 600), g);
  Dice dice(7707);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 40; ++i) {
    const QColor c = pale(kidColor(i), 0.4);
    p.setBrush(QColor(c.red(), c.green(), c.blue(), 70));
    const qreal r = dice.between(6, 22);
    p.drawEllipse(QPointF(dice.between(0, 800), dice.between(0, 600)), r, r);
  }
  // The board of the game: shadows on the left half, pictures on the right half.
  drawCard(p, QRectF(66, 84, 676, 446), 20, QColor(255, 250, 235), QColor(250, 236, 215), QColor(240, 150, 60), 4);
  drawCard(p, QRectF(72, 88, 332, 438), 16, QColor(226, 222, 245), QColor(212, 206, 238), QColor(0, 0, 0, 0), 0);
  p.setPen(QPen(QColor(240, 150, 60), 3, Qt::DotLine, Qt::RoundCap));
  p.drawLine(QPointF(407, 100), QPointF(407, 514));

  // The title between the buttons at the top, the hint below the board.
  const ArabicOutline title = shapeArabic(QStringLiteral("لعبة الظلال"));
  fillArabic(p, QRectF(250, 2, 300, 52), title.rest, 48, QColor(30, 100, 180), 7, Qt::white);
  drawEmojiFitted(p, QRectF(196, 14, 44, 44), QStringLiteral("🌓"), 44);
  drawEmojiFitted(p, QRectF(560, 14, 44, 44), QStringLiteral("🎨"), 44);
  drawArabic(p, QRectF(240, 57, 320, 24), QStringLiteral("لكلّ صورة ظلّ يشبهها"), QColor(40, 80, 120), 20, true,
             Qt::AlignCenter, kReadingFont);
  drawCard(p, QRectF(150, 540, 500, 52), 16, QColor(255, 255, 255, 220), QColor(255, 246, 220, 220),
           QColor(240, 150, 60), 2);
  drawArabic(p, QRectF(210, 543, 380, 46), QStringLiteral("اسحب كلّ صورة ملوّنة إلى ظلّها"), QColor(170, 70, 20), 30, true,
             Qt::AlignCenter, kReadingFont);
  drawEmojiFitted(p, QRectF(160, 546, 40, 40), QStringLiteral("👈"), 40);
  drawEmojiFitted(p, QRectF(600, 546, 40, 40), QStringLiteral("😊"), 40);

  for (const Target& t : kTargets) drawTargetCard(p, t.area);
  for (int n = 1; n <= 6; ++n) {
    const QRect area = kPictures[size_t(n - 1)];
    drawPictureCard(p, area, n);
    p.drawImage(area.topLeft(), emojiLayer(n, area.size(), scale));
  }
  return img;
}

// For each picture the bitmap that fills its shadow: the room under the target with the
// coloured emoji on it, at `scale`.
void writeFilledPictures(Writer& out, int scale) {
  const QImage room = roomPicture(scale);
  for (int n = 1; n <= 6; ++n) {
    const QRect target = targetOf(n);
    QImage filled = room.copy(scaledRect(target, scale));
    filled.setDevicePixelRatio(scale);
    {
      QPainter p(&filled);
      p.drawImage(0, 0, emojiLayer(n, target.size(), scale));
    }
    const QString name = QStringLiteral("graphic/%1/%2.bmp").arg(QLatin1String(skins::kShadowGame.folder)).arg(n);
    out.picture(scaledName(name, scale), filled);
  }
}

}  // namespace

void writeShadowGame(Writer& out) {
  auto background = [](int scale) {
    QImage background = roomPicture(scale);
    QPainter p(&background);
    for (int n = 1; n <= 6; ++n) {
      const QRect target = targetOf(n);
      p.drawImage(target.topLeft(), silhouette(emojiLayer(n, target.size(), scale)));
    }
    p.end();
    return background;
  };
  const std::vector<ButtonFace> buttons = facesByButton<skins::ShadowGameButton>(
      skins::kShadowGame,
      {
          {skins::ShadowGameButton::MinimizeAndExit,
           {QRect(10, 6, 76, 72), QColor(220, 60, 60), QStringLiteral("✖️"), QStringLiteral("خروج"), {}}},
          {skins::ShadowGameButton::Minimize,
           {QRect(92, 6, 76, 72), QColor(240, 170, 30), QStringLiteral("➖"), QStringLiteral("تصغير"), {}}},
          {skins::ShadowGameButton::Home,
           {QRect(700, 6, 90, 72), QColor(240, 120, 40), QStringLiteral("🏠"), QStringLiteral("الرئيسية"), {}}},
      });
  writeSkin(out, skins::kShadowGame, background, buttons);
  writeFilledPictures(out, 1);
  out.later([](Writer& w) {
    for (int scale : kScales)
      if (scale > 1) writeFilledPictures(w, scale);
  });
}

}  // namespace zumirel::content
