// Drawing helpers of the sample content: Arabic text, colour emoji, buttons and skins.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <vector>

namespace content {

class Writer;

QImage NewPicture(int width, int height, QColor fill = Qt::white);

// Arabic text (Amiri, bold or not) fitted into `box`: the size shrinks until it fits.
void DrawArabic(QPainter& p, const QRectF& box, const QString& text, QColor color, int maxPixelSize,
                bool bold = true, Qt::Alignment align = Qt::AlignCenter);

// A colour emoji centred in `box` at `pixelSize`.
void DrawEmoji(QPainter& p, const QRectF& box, const QString& emoji, int pixelSize);

// A rounded, raised button face with an emoji (or a short text) and an Arabic caption.
struct ButtonFace {
  QRect rect;            // place on the screen, design pixels
  QColor color;          // main colour of the face
  QString emoji;         // drawn large, may be empty
  QString caption;       // Arabic caption under the emoji, may be empty
  QString symbol;        // text drawn instead of an emoji (letters, digits), may be empty
};
void DrawButtonFace(QPainter& p, const ButtonFace& face, bool highlighted);

// A skin folder below "graphic/": the background with every button drawn normal, and
// per button n (from 1) "nu.bmp" (normal), "nf.bmp" (highlighted) and its place in
// "pic.ini".
void WriteSkin(Writer& out, const QString& folder, const QImage& background,
               const std::vector<ButtonFace>& buttons);

// A cheerful sky with sun, clouds and grass hills, the background of several skins.
void DrawSkyScene(QPainter& p, const QRect& area);

}  // namespace content
