#include "art.h"

#include "writer.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace content {

QImage NewPicture(int width, int height, QColor fill) {
  QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
  img.fill(fill);
  return img;
}

void DrawArabic(QPainter& p, const QRectF& box, const QString& text, QColor color, int maxPixelSize,
                bool bold, Qt::Alignment align) {
  QFont font(QStringLiteral("Amiri"));
  font.setBold(bold);
  int size = maxPixelSize;
  for (; size > 6; --size) {
    font.setPixelSize(size);
    const QRectF need = QFontMetricsF(font).boundingRect(box, int(align) | Qt::TextSingleLine, text);
    if (need.width() <= box.width() && need.height() <= box.height() * 1.9) break;
  }
  font.setPixelSize(size);
  p.save();
  p.setFont(font);
  p.setPen(color);
  p.setLayoutDirection(Qt::RightToLeft);
  p.drawText(box, int(align) | Qt::TextSingleLine, text);
  p.restore();
}

void DrawEmoji(QPainter& p, const QRectF& box, const QString& emoji, int pixelSize) {
  p.save();
  QFont font(QStringLiteral("Noto Color Emoji"));
  font.setPixelSize(pixelSize);
  p.setFont(font);
  p.setPen(Qt::black);  // with no pen even colour glyphs are not drawn
  p.drawText(box, Qt::AlignCenter, emoji);
  p.restore();
}

void DrawButtonFace(QPainter& p, const ButtonFace& face, bool highlighted) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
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
  p.drawRoundedRect(QRectF(r.left() + 6, r.top() + 4, r.width() - 12, r.height() * 0.35), radius * 0.7,
                    radius * 0.7);

  const bool hasCaption = !face.caption.isEmpty();
  const qreal captionHeight = hasCaption ? std::max(24.0, r.height() * 0.3) : 0;
  const QRectF art(r.left(), r.top() + 2, r.width(), r.height() - captionHeight - 2);
  const int artSize = int(std::min(art.width(), art.height()) * (highlighted ? 0.74 : 0.66));
  if (!face.emoji.isEmpty()) DrawEmoji(p, art, face.emoji, artSize);
  if (!face.symbol.isEmpty()) DrawArabic(p, art, face.symbol, Qt::white, artSize, true);
  if (hasCaption) {
    const QRectF cap(r.left() + 4, r.bottom() - captionHeight - 2, r.width() - 8, captionHeight);
    DrawArabic(p, cap.translated(1, 1), face.caption, QColor(0, 0, 0, 90), int(captionHeight * 0.9));
    DrawArabic(p, cap, face.caption, highlighted ? QColor(255, 255, 200) : Qt::white,
               int(captionHeight * 0.9));
  }
  p.restore();
}

void WriteSkin(Writer& out, const QString& folder, const QImage& background,
               const std::vector<ButtonFace>& buttons) {
  QImage main = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&main);
    for (const ButtonFace& b : buttons) DrawButtonFace(p, b, false);
  }
  const QString base = QStringLiteral("graphic/") + folder + '/';
  out.picture(base + QStringLiteral("MAIN.jpg"), main);
  QString ini = QStringLiteral("[xy]\n");
  for (size_t i = 0; i < buttons.size(); ++i) {
    const ButtonFace& b = buttons[i];
    const QString n = QString::number(i + 1);
    out.picture(base + n + QStringLiteral("u.bmp"), main.copy(b.rect));
    QImage hover = background.copy(b.rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
      QPainter p(&hover);
      ButtonFace local = b;
      local.rect = QRect(QPoint(0, 0), b.rect.size());
      DrawButtonFace(p, local, true);
    }
    out.picture(base + n + QStringLiteral("f.bmp"), hover);
    ini += n + QStringLiteral("l=%1\n").arg(b.rect.left()) + n + QStringLiteral("t=%1\n").arg(b.rect.top());
  }
  out.text(base + QStringLiteral("pic.ini"), ini);
}

void DrawSkyScene(QPainter& p, const QRect& area) {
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
  back.cubicTo(area.left() + w * 0.8, area.top() + h * 0.72, area.left() + w * 0.92, area.top() + h * 0.76,
               area.right() + 1, area.top() + h * 0.8);
  back.lineTo(area.right() + 1, area.bottom() + 1);
  back.lineTo(area.left(), area.bottom() + 1);
  back.closeSubpath();
  p.setBrush(QColor(120, 200, 95));
  p.drawPath(back);
  QPainterPath front;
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

}  // namespace content
