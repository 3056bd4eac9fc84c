// Drawing helpers of the sample content: Arabic text, colour emoji, buttons and skins.
#pragma once

#include "shell/skins.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace zumirel::content {

class Writer;

// A picture of width x height design pixels filled with `fill`, holding `scale` times the
// pixels each way: its device pixel ratio is `scale`, so that a painter on it draws in
// design pixels (fonts, shapes and emoji at the larger size).
QImage newPicture(int width, int height, QColor fill = Qt::white, int scale = 1);

// The densities every drawn picture is written at: X.jpg, X@2x.jpg, X@3x.jpg (a bitmap's
// as PNG: X.bmp, X@2x.png, X@3x.png).
constexpr int kScales[] = {1, 2, 3};
// The name of the picture `name` at `scale` ("a/b.jpg", 2 -> "a/b@2x.jpg"; "a/b.bmp", 2 ->
// "a/b@2x.png"); at 1 `name`.
QString scaledName(const QString& name, int scale);
// A rectangle of design pixels in the pixels of a picture drawn at `scale`.
QRect scaledRect(const QRect& rect, int scale);

// Writes the picture `name` drawn by draw(1), and keeps for Writer::finish() its variants
// at 2x and 3x, drawn by draw(scale) from the same description (never the 1x picture
// enlarged). `draw` must own what it draws from.
using ScaledDrawing = std::function<QImage(int scale)>;
void writeScaledPicture(Writer& out, const QString& name, const ScaledDrawing& draw);

// The fonts the drawings need that this system does not have (others would stand in).
QStringList missingFonts();

// The typeface of every word a child reads: Noto Naskh Arabic draws each letter as a glyph
// of its own, side by side, with the vowel marks clear above and below (Amiri stacks
// letters into ligatures a child cannot take apart, and crowds the marks).
inline const QString kReadingFont = QStringLiteral("Noto Naskh Arabic");
// Amiri, for ornamental titles such as those of the Quran reader.
inline const QString kTitleFont = QStringLiteral("Amiri");

// Arabic text (bold or not) fitted into `box`: the size shrinks until it fits.
void drawArabic(QPainter& p, const QRectF& box, const QString& text, QColor color, int maxPixelSize, bool bold = true,
                Qt::Alignment align = Qt::AlignCenter, const QString& family = kTitleFont);

// A colour emoji centred in `box` at `pixelSize`.
void drawEmoji(QPainter& p, const QRectF& box, const QString& emoji, int pixelSize);

// Arabic text as outlines, shaped as a whole word or line (so the letters join as they
// do in writing), the glyphs of the code units markFrom .. markFrom + markLength - 1 kept
// apart so that they can be coloured on their own. Outlines are at `kShapeSize` pixels,
// baseline at y 0.
constexpr int kShapeSize = 100;
struct ArabicOutline {
  QPainterPath rest;     // every glyph outside the marked range
  QPainterPath marked;   // the glyphs of the marked range (empty without a range)
  int sharedGlyphs = 0;  // glyphs that belong to the range and to letters beside it
  QRectF ink() const { return rest.boundingRect().united(marked.boundingRect()); }
};
ArabicOutline shapeArabic(const QString& text, const QString& family = kReadingFont, bool bold = true,
                          int markFrom = -1, int markLength = 0);

// The transform that centres `ink` in `box`, scaled to fit, never above `maxScale`.
QTransform fitInto(const QRectF& ink, const QRectF& box, qreal maxScale);

// Text outlines (at kShapeSize) fitted into `box` at most `maxPixelSize` pixels large,
// filled with `fill`; with `outline` > 0 first stroked with `outlineColor` that wide.
void fillArabic(QPainter& p, const QRectF& box, const QPainterPath& path, int maxPixelSize, const QBrush& fill,
                qreal outline = 0, QColor outlineColor = Qt::white);

// A colour emoji scaled so that its drawing (not its glyph box) fills `box`, centred,
// its larger side at most `maxSide` pixels; with a `shadow` colour it stands on a soft
// shadow of that colour. Returns where the drawing went.
QRectF drawEmojiFitted(QPainter& p, const QRectF& box, const QString& emoji, qreal maxSide,
                       QColor shadow = Qt::transparent);

// A rounded, raised button face with an emoji (or a short text) and an Arabic caption,
// both in the reading font.
// A low, wide face (under 56 pixels high, at least 1.6 times as wide as high) with both
// an emoji and a caption puts the emoji beside the caption instead of above it.
struct ButtonFace {
  QRect rect;       // place on the screen, design pixels
  QColor color;     // main colour of the face
  QString emoji;    // drawn large, may be empty
  QString caption;  // Arabic caption under the emoji, may be empty
  QString symbol;   // text drawn instead of an emoji (letters, digits), may be empty
};
void drawButtonFace(QPainter& p, const ButtonFace& face, bool highlighted);

// A skin folder below "graphic/": the background with every button drawn normal, and
// per button n (from 1) "nu.bmp" (normal), "nf.bmp" (highlighted) and its place in
// "pic.ini"; every picture also at 2x and 3x (kept for Writer::finish()), from
// background(scale), an 800 x 600 design picture drawn at that scale, which must own what
// it draws from.
void writeSkin(Writer& out, const skins::Skin& skin, const ScaledDrawing& background,
               const std::vector<ButtonFace>& buttons);

// The faces of a skin's buttons in the skin's order, each given with its button (its enum
// in shell/skins.h). A button left out keeps an empty face, which writeSkin refuses.
template <class Button>
std::vector<ButtonFace> facesByButton(const skins::Skin& skin,
                                      std::initializer_list<std::pair<Button, ButtonFace>> faces) {
  std::vector<ButtonFace> buttons(size_t(skin.buttonCount));
  for (const auto& [button, face] : faces) buttons[size_t(skins::indexOf(button))] = face;
  return buttons;
}

// A cheerful colour for index i (it repeats after seven), strong enough for letters.
QColor kidColor(int i);
// `c` mixed with white: 0 leaves it, 1 gives white.
QColor pale(QColor c, qreal whiteness);

// A rounded card with a soft top-to-bottom gradient and a border.
void drawCard(QPainter& p, const QRectF& rect, qreal radius, QColor top, QColor bottom, QColor border,
              qreal borderWidth);

// The card of a lesson's grid button (60 x 60): two pale shades of `c`, a rim of `c`.
void drawGridCard(QPainter& p, QColor c);

// The card of a lesson's large picture, `size` square, and a soft light behind its sign:
// the card stands `inset` in from the edges with corners of `radius` and a rim `rim` wide;
// the light is an ellipse around `glow`, `glowWidth` and `glowHeight` from its centre.
// It leaves the painter antialiased, with no pen.
struct LargeCard {
  int size;
  qreal inset, radius, rim;
  QPointF glow;
  qreal glowWidth, glowHeight;
};
void drawLargeCard(QPainter& p, const LargeCard& card, QColor c);

// A small pseudo-random sequence of its own, the same on every system.
class Dice {
 public:
  explicit Dice(quint32 seed) : state_(seed) {}
  double next();  // 0 <= value < 1
  double between(double low, double high) { return low + (high - low) * next(); }

 private:
  quint32 state_;
};

// A cheerful sky with sun, clouds and grass hills, the background of several skins.
void drawSkyScene(QPainter& p, const QRect& area);

}  // namespace zumirel::content
