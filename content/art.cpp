/*
 * Paints text, emoji, cards, button faces and a landscape with QPainter, and hands finished
 * pictures to a Writer at several pixel densities. Drawing code works in scale-1 units; the
 * image's device pixel ratio turns them into pixels, so one routine serves each density. Scale 1
 * is written at once and the larger scales are queued with Writer::later. A skin is painted whole,
 * then cut into one normal and one highlighted piece per button. Arabic is either drawn as text
 * shrunk to its box, or shaped into outlines that are fitted and filled afterwards.
 */
#include "art.h"

#include "platform/paths.h"
#include "writer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>

namespace zumirel::content {

// Family names are compared without regard to case, and an empty result means that the four fonts
// are installed. QFontDatabase needs the GUI application object to exist first.
QStringList missingFonts() {
  const QStringList have = QFontDatabase::families();
  QStringList missing;
  for (const char* family : {"Amiri", "Noto Naskh Arabic", "Noto Color Emoji", "DejaVu Sans"})
    if (!have.contains(QLatin1String(family), Qt::CaseInsensitive)) missing << QLatin1String(family);
  return missing;
}

// A 60 x 60 picture at scale 2 has 120 x 120 pixels, yet a painter on it still works in 0 to 60.
// The fill is needed even for a transparent picture, since a new QImage holds uninitialised
// pixels.
QImage newPicture(int width, int height, QColor fill, int scale) {
  QImage img(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(scale);
  img.fill(fill);
  return img;
}

QString scaledName(const QString& name, int scale) {
  if (scale == 1) return name;
  // A bitmap's variants are kept as PNG (the same pixels in a twentieth of the bytes);
  // the others in the picture's own format.
  const QStringList names = platform::densityVariantNames(name, scale);
  // The last variant name is taken for a bitmap and the first for other formats, so this relies on
  // the order of that list and on its not being empty.
  return name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? names.back() : names.front();
}

// Scales the width and height rather than the corners, because QRect::right() is left + width - 1.
// Left 10 and width 30 at scale 2 give 20 and 60; doubling the right edge, 39, would give a width
// of 59.
QRect scaledRect(const QRect& rect, int scale) {
  return QRect(rect.left() * scale, rect.top() * scale, rect.width() * scale, rect.height() * scale);
}

void writeScaledPicture(Writer& out, const QString& name, const ScaledDrawing& draw) {
  out.picture(name, draw(1));
  // The name and the drawing are captured by value, so the queued step doesn't depend on the
  // caller's objects. The drawing is run afresh for each scale instead of enlarging the first
  // picture.
  out.later([name, draw](Writer& w) {
    for (int scale : kScales)
      if (scale > 1) w.picture(scaledName(name, scale), draw(scale));
  });
}

// Tries pixel sizes downwards from maxPixelSize until the text fits on a single line. When nothing
// down to 7 fits, 6 is used; a maxPixelSize of 6 or less is taken as it is, unmeasured.
void drawArabic(QPainter& p, const QRectF& box, const QString& text, QColor color, int maxPixelSize, bool bold,
                Qt::Alignment align, const QString& family) {
  QFont font(family);
  font.setBold(bold);
  int size = maxPixelSize;
  for (; size > 6; --size) {
    font.setPixelSize(size);
    const QRectF need = QFontMetricsF(font).boundingRect(box, int(align) | Qt::TextSingleLine, text);
    // The measured height is that of the font's whole line, with its ascent and descent, so it may
    // exceed the box: a box 40 high accepts a line up to 76.
    if (need.width() <= box.width() && need.height() <= box.height() * 1.9) break;
  }
  // Needed when the loop runs out: the font was last set to 7 while size has already dropped to 6.
  font.setPixelSize(size);
  p.save();
  p.setFont(font);
  p.setPen(color);
  p.setLayoutDirection(Qt::RightToLeft);
  p.drawText(box, int(align) | Qt::TextSingleLine, text);
  p.restore();
}

void drawEmoji(QPainter& p, const QRectF& box, const QString& emoji, int pixelSize) {
  p.save();
  QFont font(QStringLiteral("Noto Color Emoji"));
  font.setPixelSize(pixelSize);
  p.setFont(font);
  p.setPen(Qt::black);  // with no pen even colour glyphs are not drawn
  p.drawText(box, Qt::AlignCenter, emoji);
  p.restore();
}

// Paints the emoji on a scratch image, finds the rectangle its visible pixels cover and scales
// that part into the box, so the font's own margins don't affect size or centring. Returns the
// rectangle covered in the painter's units, without the shadow, or a null rectangle when nothing
// visible was drawn.
QRectF drawEmojiFitted(QPainter& p, const QRectF& box, const QString& emoji, qreal maxSide, QColor shadow) {
  constexpr int kSize = 128;  // Noto Color Emoji's own bitmaps are 136 pixels
  // The canvas is twice the glyph's size, so that a glyph wider or taller than its nominal size
  // isn't cut at the edge.
  QImage glyph(kSize * 2, kSize * 2, QImage::Format_ARGB32_Premultiplied);
  glyph.fill(Qt::transparent);
  {
    QPainter g(&glyph);
    drawEmoji(g, QRectF(0, 0, glyph.width(), glyph.height()), emoji, kSize);
  }
  // The bounds start inside out, so the first visible pixel sets the four of them, and right stays
  // -1 if there is none.
  int left = glyph.width(), top = glyph.height(), right = -1, bottom = -1;
  for (int y = 0; y < glyph.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(glyph.constScanLine(y));
    for (int x = 0; x < glyph.width(); ++x) {
      // Nearly transparent pixels, with alpha 12 or less, don't count as ink; a faint fringe would
      // otherwise widen the rectangle.
      if (qAlpha(row[x]) > 12) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0) return {};
  const QRect ink(QPoint(left, top), QPoint(right, bottom));
  // The tightest of three limits wins. Ink of 120 x 100 with maxSide 60 in an 80 x 40 box gives
  // 0.5, 0.67 and 0.4, so it is drawn 48 x 40. Small ink is enlarged by the same rule.
  const qreal scale =
      std::min({maxSide / std::max(ink.width(), ink.height()), box.width() / ink.width(), box.height() / ink.height()});
  const QSizeF size(ink.width() * scale, ink.height() * scale);
  const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                      size.height());
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Drawn before the glyph so that it lies beneath it. The half-width is 42 for a target 100 wide,
  // but never below 12.
  if (shadow.alpha() > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(target.center().x(), target.bottom() - 1), std::max(12.0, target.width() * 0.42), 5);
  }
  p.drawImage(target, glyph, ink);
  p.restore();
  return target;
}

// Shapes the whole text as one line, so letters keep their joined forms, and only then sorts the
// glyph outlines into marked and rest. Shaping the marked letters separately would break the
// joins. The outlines come out at kShapeSize with the baseline at y = 0.
ArabicOutline shapeArabic(const QString& text, const QString& family, bool bold, int markFrom, int markLength) {
  QFont font(family);
  font.setBold(bold);
  font.setPixelSize(kShapeSize);
  font.setHintingPreference(QFont::PreferNoHinting);
  QTextLayout layout(text, font);
  // Without AlignAbsolute, left would be mirrored for right-to-left text and the line would sit at
  // the far end of its very wide space.
  QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setTextDirection(Qt::RightToLeft);
  layout.setTextOption(option);
  // Keeps the layout data after endLayout, as the glyph runs are asked for several times below.
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // Only one line is created, so it must be wide enough for the text; whatever wrapped past it
  // would be missing from the outlines.
  line.setLineWidth(kShapeSize * 100.0);
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  const QPointF baseline(0, line.ascent());

  // A glyph is known by its index and its place in the line.
  struct Key {
    quint32 index;
    qint64 x, y;
    bool operator==(const Key& o) const { return index == o.index && x == o.x && y == o.y; }
  };
  // Positions are rounded to 64ths, so the same glyph compares equal when it comes from different
  // glyphRuns calls: x = 10.5 becomes 672.
  auto keyOf = [](quint32 index, QPointF at) { return Key{index, qRound64(at.x() * 64), qRound64(at.y() * 64)}; };
  std::vector<Key> inRange, outside;
  // With a negative start or no length both lists stay empty, and every glyph goes to rest.
  if (markFrom >= 0 && markLength > 0) {
    for (const QGlyphRun& run : layout.glyphRuns(markFrom, markLength)) {
      const auto idx = run.glyphIndexes();
      const auto pos = run.positions();
      for (int i = 0; i < idx.size(); ++i) inRange.push_back(keyOf(idx[i], pos[i]));
    }
    auto collect = [&](int from, int length) {
      // A marked range that touches the start or end of the text leaves nothing on that side.
      if (length <= 0) return;
      for (const QGlyphRun& run : layout.glyphRuns(from, length)) {
        const auto idx = run.glyphIndexes();
        const auto pos = run.positions();
        for (int i = 0; i < idx.size(); ++i) outside.push_back(keyOf(idx[i], pos[i]));
      }
    };
    // For 10 characters with 2 marked from 3, these calls gather characters 0 to 2 and 5 to 9.
    collect(0, markFrom);
    collect(markFrom + markLength, int(text.size()) - markFrom - markLength);
  }
  auto contains = [](const std::vector<Key>& keys, const Key& k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
  };

  ArabicOutline out;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QRawFont raw = run.rawFont();
    const auto idx = run.glyphIndexes();
    const auto pos = run.positions();
    for (int i = 0; i < idx.size(); ++i) {
      QPainterPath glyph = raw.pathForGlyph(idx[i]);
      glyph.translate(pos[i] - baseline);
      const Key k = keyOf(idx[i], pos[i]);
      if (contains(inRange, k)) {
        out.marked.addPath(glyph);
        // A glyph found on both sides, such as a ligature across the border of the range, can't be
        // split. It goes wholly to marked and is counted, so the caller can tell.
        if (contains(outside, k)) ++out.sharedGlyphs;
      } else {
        out.rest.addPath(glyph);
      }
    }
  }
  // Joined letters overlap, and the default odd-even rule would leave holes where they do.
  out.rest.setFillRule(Qt::WindingFill);
  out.marked.setFillRule(Qt::WindingFill);
  return out;
}

// Points pass through these steps in reverse order of the calls: the ink's centre moves to the
// origin, is scaled, then moves to the box's centre. Ink of 200 x 100 in a 60 x 60 box with
// maxScale 1 gets 0.3, the smallest of 1, 0.3 and 0.6.
QTransform fitInto(const QRectF& ink, const QRectF& box, qreal maxScale) {
  // Ink without width or height would mean dividing by zero below, so it is only moved.
  if (ink.isEmpty()) return QTransform::fromTranslate(box.center().x(), box.center().y());
  const qreal scale = std::min({maxScale, box.width() / ink.width(), box.height() / ink.height()});
  QTransform t;
  t.translate(box.center().x(), box.center().y());
  t.scale(scale, scale);
  t.translate(-ink.center().x(), -ink.center().y());
  return t;
}

void fillArabic(QPainter& p, const QRectF& box, const QPainterPath& path, int maxPixelSize, const QBrush& fill,
                qreal outline, QColor outlineColor) {
  // A stroke is centred on the path's edge and reaches half its width outside, so the box gives up
  // that much on each side.
  const QRectF room = box.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
  // The path was shaped at kShapeSize, so this ratio limits the letters to the size they would
  // have at maxPixelSize.
  const QPainterPath placed = fitInto(path.boundingRect(), room, qreal(maxPixelSize) / kShapeSize).map(path);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Stroked before the fill, which then covers the inner half: with an opaque fill an outline of 4
  // shows as a rim of 2 and the letters keep their thickness.
  if (outline > 0) p.strokePath(placed, QPen(outlineColor, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.fillPath(placed, fill);
  p.restore();
}

namespace {

// A button's caption, light on a soft shadow.
void drawCaption(QPainter& p, const QRectF& box, const QString& caption, bool highlighted, int maxPixelSize) {
  // Both calls measure the same text in boxes of equal size, so the shadow and the caption settle
  // on the same font size.
  drawArabic(p, box.translated(1, 1), caption, QColor(0, 0, 0, 90), maxPixelSize, true, Qt::AlignCenter, kReadingFont);
  drawArabic(p, box, caption, highlighted ? QColor(255, 255, 200) : Qt::white, maxPixelSize, true, Qt::AlignCenter,
             kReadingFont);
}

}  // namespace

// Paints the shadow, face and gloss, then places the art and caption by the face's shape. The
// highlighted state keeps the same geometry and changes only colours, rim and art size, so the two
// pieces of a button can replace each other.
void drawButtonFace(QPainter& p, const ButtonFace& face, bool highlighted) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The margin of 3 holds the shadow, shifted by 2 and 3, and the outer half of the rim; a
  // button's piece is cut exactly at face.rect.
  const QRectF r = QRectF(face.rect).adjusted(3, 3, -3, -3);
  const qreal radius = std::min(r.width(), r.height()) * 0.22;
  // shadow
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawRoundedRect(r.translated(2, 3), radius, radius);
  // face
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  const QColor base = highlighted ? face.color.lighter(125) : face.color;
  g.setColorAt(0, base.lighter(135));
  g.setColorAt(1, base.darker(110));
  p.setBrush(g);
  p.setPen(QPen(highlighted ? QColor(255, 215, 0) : base.darker(150), highlighted ? 4 : 2));
  p.drawRoundedRect(r, radius, radius);
  // gloss
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, highlighted ? 90 : 60));
  p.drawRoundedRect(QRectF(r.left() + 6, r.top() + 4, r.width() - 12, r.height() * 0.35), radius * 0.7, radius * 0.7);

  const bool hasCaption = !face.caption.isEmpty();
  if (hasCaption && !face.emoji.isEmpty() && r.height() < 56 && r.width() >= 1.6 * r.height()) {
    // Low and wide: the emoji on the right (where Arabic starts), the caption to its left.
    const qreal artWidth = r.height() * 0.95;
    // A face rectangle of 120 x 46 leaves 114 x 40 here, so the art takes 38 on the right and the
    // caption gets 68.
    const QRectF art(r.right() - artWidth - 2, r.top(), artWidth, r.height());
    drawEmoji(p, art, face.emoji, int(r.height() * (highlighted ? 0.68 : 0.6)));
    const QRectF cap(r.left() + 4, r.top() + 2, r.width() - artWidth - 8, r.height() - 4);
    const int capSize = int(r.height() * 0.72);
    drawCaption(p, cap, face.caption, highlighted, capSize);
    // This early return needs its own restore to match the save at the top.
    p.restore();
    return;
  }
  // A face 60 high gives its caption 24, one 100 high gives 30. Without a caption the art gets the
  // whole height.
  const qreal captionHeight = hasCaption ? std::max(24.0, r.height() * 0.3) : 0;
  const QRectF art(r.left(), r.top() + 2, r.width(), r.height() - captionHeight - 2);
  const int artSize = int(std::min(art.width(), art.height()) * (highlighted ? 0.74 : 0.66));
  if (!face.emoji.isEmpty()) drawEmoji(p, art, face.emoji, artSize);
  // Letters and numerals carry marks above them (the hamza of alif): a little smaller than
  // an emoji, so that the marks stay inside the face.
  const int symbolSize = int(std::min(art.width(), art.height()) * (highlighted ? 0.6 : 0.56));
  if (!face.symbol.isEmpty())
    drawArabic(p, art, face.symbol, Qt::white, symbolSize, true, Qt::AlignCenter, kReadingFont);
  if (hasCaption) {
    const QRectF cap(r.left() + 4, r.bottom() - captionHeight - 2, r.width() - 8, captionHeight);
    drawCaption(p, cap, face.caption, highlighted, int(captionHeight * 0.9));
  }
  p.restore();
}

namespace {

// The skin's pictures at `scale`: the background with the buttons, and every button's two
// pieces cut from it (rectangles times the scale) or drawn on its piece of the background.
void writeSkinPictures(Writer& out, const QString& base, const ScaledDrawing& background,
                       const std::vector<ButtonFace>& buttons, int scale) {
  // The plain background is kept apart from main, because the highlighted pieces need it without
  // the normal buttons.
  const QImage back = background(scale);
  QImage main = back.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  main.setDevicePixelRatio(scale);
  {
    QPainter p(&main);
    for (const ButtonFace& b : buttons) drawButtonFace(p, b, false);
  }
  out.picture(scaledName(base + skins::kSkinBackground, scale), main);
  for (size_t i = 0; i < buttons.size(); ++i) {
    const ButtonFace& b = buttons[i];
    const int n = int(i) + 1;
    // QImage::copy works in pixels, while the painters here use scale-1 units. A button at (100,
    // 50) of 80 x 40 is cut at scale 2 from (200, 100) as 160 x 80.
    const QRect cut = scaledRect(b.rect, scale);
    out.picture(scaledName(base + skins::skinButtonPicture(n), scale), main.copy(cut));
    QImage hover = back.copy(cut).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    hover.setDevicePixelRatio(scale);
    {
      QPainter p(&hover);
      ButtonFace local = b;
      // The piece's own corner is its origin, so the face moves to (0, 0) and keeps its size.
      local.rect = QRect(QPoint(0, 0), b.rect.size());
      drawButtonFace(p, local, true);
    }
    out.picture(scaledName(base + skins::skinHighlightPicture(n), scale), hover);
  }
}

}  // namespace

void writeSkin(Writer& out, const skins::Skin& skin, const ScaledDrawing& background,
               const std::vector<ButtonFace>& buttons) {
  // Both checks come before the first write, so a rejected skin leaves no partial set of pictures.
  if (int(buttons.size()) != skin.buttonCount) {
    out.fail(QStringLiteral("the skin %1 has %2 buttons, its screen uses %3")
                 .arg(QLatin1String(skin.folder))
                 .arg(buttons.size())
                 .arg(skin.buttonCount));
    return;
  }
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].rect.isEmpty()) {
      out.fail(QStringLiteral("the skin %1 has no face for its button %2").arg(QLatin1String(skin.folder)).arg(i + 1));
      return;
    }
  }
  const QString base = QStringLiteral("graphic/") + QLatin1String(skin.folder) + '/';
  writeSkinPictures(out, base, background, buttons, 1);
  QString ini = QStringLiteral("[xy]\n");
  for (size_t i = 0; i < buttons.size(); ++i) {
    const ButtonFace& b = buttons[i];
    const QString n = QString::number(i + 1);
    ini += n + QStringLiteral("l=%1\n").arg(b.rect.left()) + n + QStringLiteral("t=%1\n").arg(b.rect.top());
  }
  out.text(base + skins::kSkinPlaces, ini);
  out.later([base, background, buttons](Writer& w) {
    for (int scale : kScales)
      if (scale > 1) writeSkinPictures(w, base, background, buttons, scale);
  });
}

QColor kidColor(int i) {
  static const QColor colors[] = {
      QColor(229, 57, 53),   // red
      QColor(245, 124, 0),   // orange
      QColor(205, 148, 0),   // golden yellow
      QColor(67, 160, 71),   // green
      QColor(0, 150, 166),   // teal
      QColor(30, 110, 220),  // blue
      QColor(142, 68, 173),  // purple
  };
  // The second remainder brings negative numbers into range: -1 gives 6, purple, and 7 starts
  // again at red.
  return colors[((i % 7) + 7) % 7];
}

// Moves each channel the given part of the way to white: 0.2 at whiteness 0.5 becomes 0.6. The
// colour's alpha isn't carried over, so the result is opaque.
QColor pale(QColor c, qreal whiteness) {
  return QColor::fromRgbF(float(c.redF() + (1 - c.redF()) * whiteness),
                          float(c.greenF() + (1 - c.greenF()) * whiteness),
                          float(c.blueF() + (1 - c.blueF()) * whiteness));
}

void drawCard(QPainter& p, const QRectF& rect, qreal radius, QColor top, QColor bottom, QColor border,
              qreal borderWidth) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Pulls the path in by half the border, so the stroke's outer edge lands on rect: a side of 58
  // with a border of 2.5 has a path of 55.5.
  const QRectF r = rect.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setBrush(g);
  // A QPen of width 0 would still draw a thin line, hence the explicit empty pen.
  p.setPen(borderWidth > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
  p.drawRoundedRect(r, radius, radius);
  p.restore();
}

void drawGridCard(QPainter& p, QColor c) {
  drawCard(p, QRectF(1, 1, 58, 58), 11, pale(c, 0.86), pale(c, 0.66), c, 2.5);
}

// The glow is laid over the finished card. Antialiasing, the empty pen and the glow's brush stay
// set on the painter afterwards.
void drawLargeCard(QPainter& p, const LargeCard& card, QColor c) {
  p.setRenderHint(QPainter::Antialiasing);
  const qreal side = card.size - 2 * card.inset;
  drawCard(p, QRectF(card.inset, card.inset, side, side), card.radius, pale(c, 0.9), pale(c, 0.7), c, card.rim);
  // The gradient reaches full transparency at glowWidth, the ellipse's horizontal radius, so the
  // glow fades out towards its sides.
  QRadialGradient glow(card.glow, card.glowWidth);
  glow.setColorAt(0, QColor(255, 255, 255, 200));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(card.glow, card.glowWidth, card.glowHeight);
}

// Steps a linear congruential generator, so equal starting states give equal sequences. With a
// 32-bit state the result runs from 0 to just below 1. The lowest 8 bits are dropped, since they
// repeat soonest in such a generator.
double Dice::next() {
  state_ = state_ * 1664525u + 1013904223u;
  return double(state_ >> 8) / double(1u << 24);
}

// Paints from back to front: sky, sun, clouds, far hill, near hill. Sizes and places are fractions
// of the area, so the scene fits other proportions; in an 800 x 600 area the first cloud starts at
// (240, 60).
void drawSkyScene(QPainter& p, const QRect& area) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(area.topLeft(), area.bottomLeft());
  sky.setColorAt(0, QColor(90, 170, 245));
  sky.setColorAt(0.7, QColor(175, 225, 255));
  sky.setColorAt(1, QColor(215, 245, 255));
  p.fillRect(area, sky);

  const qreal w = area.width(), h = area.height();
  QRadialGradient sun(area.left() + w * 0.1, area.top() + h * 0.12, h * 0.12);
  sun.setColorAt(0, QColor(255, 250, 180));
  sun.setColorAt(0.7, QColor(255, 215, 70));
  sun.setColorAt(1, QColor(255, 215, 70, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(area.left() + w * 0.1, area.top() + h * 0.12), h * 0.12, h * 0.12);

  p.setBrush(QColor(255, 255, 255, 230));
  for (QPointF c : {QPointF(0.3, 0.1), QPointF(0.62, 0.07), QPointF(0.85, 0.16)}) {
    const QPointF o(area.left() + w * c.x(), area.top() + h * c.y());
    p.drawEllipse(o, w * 0.05, h * 0.035);
    p.drawEllipse(o + QPointF(w * 0.04, -h * 0.015), w * 0.04, h * 0.04);
    p.drawEllipse(o + QPointF(w * 0.075, 0), w * 0.04, h * 0.03);
  }

  QPainterPath back;
  back.moveTo(area.left(), area.top() + h * 0.8);
  back.cubicTo(area.left() + w * 0.25, area.top() + h * 0.7, area.left() + w * 0.45, area.top() + h * 0.86,
               area.left() + w * 0.65, area.top() + h * 0.78);
  // QRect::right() and bottom() name the last unit inside the area, so 1 is added to reach its
  // real edge; otherwise a strip of sky would show there.
  back.cubicTo(area.left() + w * 0.8, area.top() + h * 0.72, area.left() + w * 0.92, area.top() + h * 0.76,
               area.right() + 1, area.top() + h * 0.8);
  back.lineTo(area.right() + 1, area.bottom() + 1);
  back.lineTo(area.left(), area.bottom() + 1);
  back.closeSubpath();
  p.setBrush(QColor(120, 200, 95));
  p.drawPath(back);
  QPainterPath front;
  // The near hill starts lower, at 0.9 of the height against 0.8, so the far one stays visible
  // above it.
  front.moveTo(area.left(), area.top() + h * 0.9);
  front.cubicTo(area.left() + w * 0.3, area.top() + h * 0.84, area.left() + w * 0.6, area.top() + h * 0.95,
                area.right() + 1, area.top() + h * 0.88);
  front.lineTo(area.right() + 1, area.bottom() + 1);
  front.lineTo(area.left(), area.bottom() + 1);
  front.closeSubpath();
  p.setBrush(QColor(80, 165, 70));
  p.drawPath(front);
  p.restore();
}

}  // namespace zumirel::content
