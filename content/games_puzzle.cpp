// The picture puzzle's sample content: the screen's skin (a sunny frame around the board,
// the buttons above and below it) and twelve pictures to solve. The board cuts a picture
// 3 x 3, so every picture is a scene with one main emoji in each ninth, on a background
// whose hills, waves, rails or roads run across the cells.
#include "art.h"
#include "games/games_content.h"
#include "writer.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <vector>

namespace zumirel::content {

namespace {

// The width and height are sums of the cells that scenePicture() and fruitBackground() spell out
// as numbers: columns of 117 + 117 + 118 = 352 and rows of 3 x 127 = 381. A change here has to be
// carried into those cell sizes and into the fixed coordinates of the scenes.
constexpr int kPictureWidth = 352;
constexpr int kPictureHeight = 381;
// The board's place on the screen; the skin leaves it plain.
const QRect kBoard(43, 85, 720, 422);

// ---------------------------------------------------------------- scene pieces

void sky(QPainter& p, qreal bottom, QColor top, QColor low) {
  // What lies below `bottom` stays white until something else covers it. The scenes that follow
  // with ground() therefore start its wavy edge no lower than the sky's end: in the farm the sky
  // reaches 170 and the ground's edge swings between 142 and 158.
  QLinearGradient g(0, 0, 0, bottom);
  g.setColorAt(0, top);
  g.setColorAt(1, low);
  p.fillRect(QRectF(0, 0, kPictureWidth, bottom), g);
}

// A band of ground from the wavy line near `y` down to the bottom of the picture.
void ground(QPainter& p, qreal y, qreal wave, qreal phase, QColor top, QColor low) {
  QPainterPath path;
  path.moveTo(0, y + wave * std::sin(phase));
  // One full wave takes 2 * pi * 58, about 364 pixels, so the picture shows roughly a single swell
  // and `phase` picks which part of it. The last point is at x = 360, past the right edge, and the
  // path closes below the bottom edge, which keeps those two sides of the shape out of sight.
  for (int x = 8; x <= kPictureWidth + 8; x += 8) path.lineTo(x, y + wave * std::sin(phase + x / 58.0));
  path.lineTo(kPictureWidth + 8, kPictureHeight + 1);
  path.lineTo(0, kPictureHeight + 1);
  path.closeSubpath();
  // The gradient starts at y - wave, the highest point the edge can reach. Afterwards the painter
  // keeps this gradient as its brush and has no pen, so a scene sets its own pen or brush before
  // drawing further shapes.
  QLinearGradient g(0, y - wave, 0, kPictureHeight);
  g.setColorAt(0, top);
  g.setColorAt(1, low);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(path);
}

void cloud(QPainter& p, QPointF at, qreal size, QColor color = QColor(255, 255, 255, 235)) {
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  // `at` is the centre of the left puff, not of the whole cloud, which spreads from at.x - size to
  // at.x + 2.25 * size. A cloud of size 20 at x = 150 covers 130 to 195.
  p.drawEllipse(at, size, size * 0.62);
  p.drawEllipse(at + QPointF(size * 0.8, -size * 0.25), size * 0.78, size * 0.72);
  p.drawEllipse(at + QPointF(size * 1.55, 0), size * 0.7, size * 0.52);
}

void dots(QPainter& p, Dice& dice, int count, QRectF area, qreal low, qreal high,
          const std::function<QColor(int)>& color) {
  p.setPen(Qt::NoPen);
  for (int i = 0; i < count; ++i) {
    // The colour is asked for before the position and radius are rolled. spaceBackground() passes
    // a callback that rolls the same dice, so moving this call would change where its stars land
    // and, through the shared sequence, everything rolled later.
    p.setBrush(color(i));
    const QPointF c(dice.between(area.left(), area.right()), dice.between(area.top(), area.bottom()));
    const qreal r = dice.between(low, high);
    p.drawEllipse(c, r, r);
  }
}

void stripes(QPainter& p, QRectF area, qreal step, QColor color, qreal width) {
  p.save();
  p.setClipRect(area);
  p.setPen(QPen(color, width));
  // The lines climb at 45 degrees, so they start one area height to the left of the area;
  // otherwise the upper left corner would stay bare. The clip cuts off what sticks out, and
  // restore() gives the caller back its clip and pen. `step` is measured along the horizontal: 30
  // leaves about 21 pixels between neighbouring line centres.
  for (qreal x = area.left() - area.height(); x < area.right(); x += step)
    p.drawLine(QPointF(x, area.bottom()), QPointF(x + area.height(), area.top()));
  p.restore();
}

// ---------------------------------------------------------------- scenes

struct Extra {
  // UTF-8 text of a string literal, so copies of a scene can share the pointer for as long as the
  // program runs. x and y below give the centre of the emoji, not its corner.
  const char* emoji;
  qreal x, y, size;
};

// One puzzle picture as data. scenePicture() paints it in layers: the background first, then the
// extras, then the nine main emoji, which may cover parts of the extras.
struct Scene {
  std::function<void(QPainter&, Dice&)> background;
  const char* cells[9];       // the main emoji of each ninth, row by row from the top
  std::vector<Extra> extras;  // small emoji drawn behind the main ones
  bool shadows;               // the main emoji stand on the ground
};

void farmBackground(QPainter& p, Dice& dice) {
  sky(p, 170, QColor(110, 190, 250), QColor(200, 236, 255));
  cloud(p, QPointF(150, 40), 20);
  cloud(p, QPointF(268, 92), 15);
  ground(p, 150, 8, 0.4, QColor(140, 215, 90), QColor(70, 160, 60));
  // A wooden fence along the field, crossing all three columns.
  p.setPen(QPen(QColor(160, 100, 50), 4));
  p.drawLine(QPointF(0, 236), QPointF(kPictureWidth, 226));
  p.drawLine(QPointF(0, 258), QPointF(kPictureWidth, 248));
  // The rails rise 10 pixels over the 352 of the width, and x / 35.0 lifts the posts by the same
  // slope. At x = 350 the upper rail is at about 226 and the post runs from 214 to 260, still 12
  // pixels above that rail. A new slope for the rails needs a new divisor here.
  for (int x = 10; x < kPictureWidth; x += 34) p.drawLine(QPointF(x, 224 - x / 35.0), QPointF(x, 270 - x / 35.0));
  dots(p, dice, 40, QRectF(0, 280, kPictureWidth, 100), 2, 4,
       [](int i) { return i % 2 ? QColor(255, 240, 90) : QColor(255, 255, 255); });
}

void seaBackground(QPainter& p, Dice& dice) {
  QLinearGradient water(0, 0, 0, kPictureHeight);
  water.setColorAt(0, QColor(80, 200, 245));
  water.setColorAt(0.6, QColor(20, 120, 210));
  water.setColorAt(1, QColor(10, 70, 160));
  p.fillRect(QRect(0, 0, kPictureWidth, kPictureHeight), water);
  // Light waves near the top, sand and seaweed at the bottom.
  p.setBrush(Qt::NoBrush);
  // Four waves at y = 14, 44, 74 and 104 whose opacity falls from 90 to 36, so the light fades
  // with depth. Adding `row` to the angle shifts each wave against the one above it.
  for (int row = 0; row < 4; ++row) {
    QPainterPath wave;
    const qreal y = 14 + row * 30;
    wave.moveTo(0, y);
    for (int x = 0; x <= kPictureWidth; x += 6) wave.lineTo(x, y + 4 * std::sin(x / 14.0 + row));
    p.setPen(QPen(QColor(255, 255, 255, 90 - row * 18), 3));
    p.drawPath(wave);
  }
  ground(p, 338, 7, 1.3, QColor(250, 220, 140), QColor(225, 180, 100));
  p.setPen(QPen(QColor(40, 170, 90), 5, Qt::SolidLine, Qt::RoundCap));
  // The weeds are painted after the sand and rooted at y = 350, below the lowest point of the
  // sand's edge (338 + 7), so their feet stand in the sand. Their tips end between 262 and 292.
  for (int i = 0; i < 9; ++i) {
    const qreal x = 20 + i * 40 + dice.between(-8, 8);
    QPainterPath weed;
    weed.moveTo(x, 350);
    weed.cubicTo(x - 12, 320, x + 12, 300, x - 4, 262 + dice.between(0, 30));
    p.drawPath(weed);
  }
  p.setPen(QPen(QColor(255, 255, 255, 170), 1.5));
  p.setBrush(QColor(255, 255, 255, 50));
  for (int i = 0; i < 34; ++i) {
    const qreal r = dice.between(2, 7);
    p.drawEllipse(QPointF(dice.between(0, kPictureWidth), dice.between(40, 330)), r, r);
  }
}

void spaceBackground(QPainter& p, Dice& dice) {
  QLinearGradient night(0, 0, kPictureWidth, kPictureHeight);
  night.setColorAt(0, QColor(20, 16, 70));
  night.setColorAt(0.5, QColor(60, 30, 120));
  night.setColorAt(1, QColor(15, 40, 100));
  p.fillRect(QRect(0, 0, kPictureWidth, kPictureHeight), night);
  // A soft pink nebula across the middle.
  QRadialGradient cloud(QPointF(180, 200), 170);
  // Both stops have the same pink and differ in opacity alone. Beyond the radius of 170 the
  // gradient goes on with its last stop, which is fully transparent, so filling the whole picture
  // tints just the circle and leaves no visible edge.
  cloud.setColorAt(0, QColor(255, 120, 200, 90));
  cloud.setColorAt(1, QColor(255, 120, 200, 0));
  p.fillRect(QRect(0, 0, kPictureWidth, kPictureHeight), cloud);
  // The colour callback takes a roll of its own for each star, about three in ten being yellow, so
  // a star uses up four values of the sequence instead of three.
  dots(p, dice, 150, QRectF(0, 0, kPictureWidth, kPictureHeight), 0.6, 2.2,
       [&dice](int) { return dice.next() < 0.3 ? QColor(255, 240, 150) : QColor(255, 255, 255); });
}

void gardenBackground(QPainter& p, Dice& dice) {
  sky(p, 150, QColor(150, 215, 255), QColor(230, 248, 255));
  // A rainbow over the garden.
  const QColor bands[] = {QColor(240, 70, 70), QColor(250, 160, 50), QColor(250, 230, 70),
                          QColor(90, 200, 90), QColor(70, 150, 240), QColor(150, 90, 220)};
  p.setBrush(Qt::NoBrush);
  // The radius shrinks by 7 per band, the same as the pen width, so the bands touch without gaps:
  // 190 for the red one down to 155 for the violet. drawArc() counts in sixteenths of a degree,
  // hence 10 to 170 degrees here. The ground comes afterwards and hides what falls below its edge.
  for (int i = 0; i < 6; ++i) {
    QColor c = bands[i];
    c.setAlpha(150);
    p.setPen(QPen(c, 7));
    const qreal r = 190 - i * 7;
    p.drawArc(QRectF(176 - r, 170 - r, 2 * r, 2 * r), 10 * 16, 160 * 16);
  }
  ground(p, 140, 10, 2.0, QColor(150, 225, 100), QColor(60, 150, 60));
  // A winding path of stepping stones.
  p.setPen(Qt::NoPen);
  // t runs from 0 to 1 over the twelve stones. The first is at (40, 180) and the last near (299,
  // 370), with the sine bending the path between them. The half axes grow from 13 x 6 to 19 x 9,
  // which makes the lower stones look nearer.
  for (int i = 0; i < 12; ++i) {
    const qreal t = i / 11.0;
    const QPointF c(40 + t * 270 + 40 * std::sin(t * 6), 180 + t * 190);
    p.setBrush(QColor(225, 205, 170));
    p.drawEllipse(c, 13 + t * 6, 6 + t * 3);
  }
  dots(p, dice, 60, QRectF(0, 160, kPictureWidth, 220), 1.5, 3.5, [](int i) { return pale(kidColor(i), 0.2); });
}

// `dice` is taken because Scene::background has one signature for all scenes; this one rolls
// nothing, so the first roll of its sequence goes to the first main emoji.
void fruitBackground(QPainter& p, Dice& dice) {
  (void)dice;
  // A checked table cloth, each ninth in its own light colour.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      p.fillRect(QRect(c * 117, r * 127, c == 2 ? 118 : 117, 127), pale(kidColor(r * 3 + c), 0.72));
  // Odd rows start 24 pixels further right, which turns the squares into a chequered pattern: row
  // 0 has them at 0, 48, 96 and row 1 at 24, 72, 120. They are translucent, so the colour of the
  // ninth shows through them.
  for (int y = 0; y < kPictureHeight; y += 24)
    for (int x = ((y / 24) % 2) * 24; x < kPictureWidth; x += 48)
      p.fillRect(QRect(x, y, 24, 24), QColor(255, 255, 255, 110));
}

void trainBackground(QPainter& p, Dice& dice) {
  (void)dice;
  sky(p, 230, QColor(255, 190, 120), QColor(255, 236, 190));
  // Mountains behind, a green valley, the rails in the lowest row.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 130, 200));
  // The outline ends at y = 240 although the mountains' feet are not meant to show: the ground
  // painted next begins at 215, give or take 6, and covers them.
  QPainterPath hills;
  hills.moveTo(0, 200);
  hills.lineTo(60, 130);
  hills.lineTo(120, 190);
  hills.lineTo(200, 110);
  hills.lineTo(280, 185);
  hills.lineTo(330, 140);
  hills.lineTo(kPictureWidth, 170);
  hills.lineTo(kPictureWidth, 240);
  hills.lineTo(0, 240);
  p.drawPath(hills);
  p.setBrush(QColor(255, 255, 255));
  // These three points repeat the peaks of the outline above; moving a peak means moving its snow
  // cap too.
  for (QPointF top : {QPointF(60, 130), QPointF(200, 110), QPointF(330, 140)}) {
    QPainterPath snow;
    snow.moveTo(top);
    snow.lineTo(top + QPointF(-14, 16));
    snow.lineTo(top + QPointF(14, 16));
    snow.closeSubpath();
    p.drawPath(snow);
  }
  ground(p, 215, 6, 0.8, QColor(130, 210, 90), QColor(80, 165, 70));
  p.fillRect(QRectF(0, 340, kPictureWidth, 10), QColor(150, 110, 80));
  // Painted in the order bed, sleepers, rails. The sleepers (336 to 354) stick out on both sides
  // of the bed (340 to 350), and the two rails must come last to lie across them.
  for (int x = 4; x < kPictureWidth; x += 18) p.fillRect(QRectF(x, 336, 8, 18), QColor(120, 80, 50));
  p.fillRect(QRectF(0, 338, kPictureWidth, 3), QColor(90, 90, 100));
  p.fillRect(QRectF(0, 348, kPictureWidth, 3), QColor(90, 90, 100));
}

void jungleBackground(QPainter& p, Dice& dice) {
  sky(p, 180, QColor(255, 220, 110), QColor(255, 245, 200));
  QRadialGradient sun(QPointF(176, 40), 60);
  sun.setColorAt(0, QColor(255, 140, 60, 200));
  sun.setColorAt(1, QColor(255, 140, 60, 0));
  // The glow ends at y = 40 + 60 = 100, so a strip 120 pixels high is enough. The ground follows
  // and would cover anything of it lower down.
  p.fillRect(QRect(0, 0, kPictureWidth, 120), sun);
  ground(p, 160, 12, 3.0, QColor(200, 210, 80), QColor(150, 160, 50));
  p.setPen(QPen(QColor(120, 140, 40), 2));
  for (int i = 0; i < 60; ++i) {
    const QPointF at(dice.between(0, kPictureWidth), dice.between(180, kPictureHeight));
    p.drawLine(at, at + QPointF(dice.between(-4, 4), -10));
  }
}

void partyBackground(QPainter& p, Dice& dice) {
  QLinearGradient g(0, 0, 0, kPictureHeight);
  g.setColorAt(0, QColor(255, 205, 230));
  g.setColorAt(1, QColor(210, 190, 255));
  p.fillRect(QRect(0, 0, kPictureWidth, kPictureHeight), g);
  stripes(p, QRectF(0, 0, kPictureWidth, kPictureHeight), 30, QColor(255, 255, 255, 70), 10);
  // Bunting across the top and confetti everywhere.
  for (int i = 0; i < 11; ++i) {
    QPainterPath flag;
    const qreal x = i * 33;
    const qreal y = 6 + 10 * std::sin(i * 0.6);
    flag.moveTo(x, y);
    flag.lineTo(x + 28, y + 3);
    flag.lineTo(x + 14, y + 26);
    flag.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kidColor(i));
    p.drawPath(flag);
  }
  for (int i = 0; i < 70; ++i) {
    // Each piece is a rectangle around the origin, so it turns about its own middle once the
    // origin has been moved to its place. Without save() and restore() the moves and turns of
    // successive pieces would add up.
    p.save();
    p.translate(dice.between(0, kPictureWidth), dice.between(34, kPictureHeight));
    p.rotate(dice.between(0, 180));
    p.fillRect(QRectF(-4, -1.5, 8, 3), pale(kidColor(i), 0.1));
    p.restore();
  }
}

void winterBackground(QPainter& p, Dice& dice) {
  sky(p, 200, QColor(120, 160, 230), QColor(205, 225, 250));
  ground(p, 170, 14, 1.0, QColor(250, 252, 255), QColor(210, 225, 245));
  // The brush is switched off because drawPath() also fills an open path; the brush left by
  // ground() would otherwise fill the area between the curve and its chord.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(170, 195, 230), 3));
  QPainterPath track;
  track.moveTo(10, 370);
  track.cubicTo(120, 300, 220, 330, 340, 220);
  p.drawPath(track);
  dots(p, dice, 90, QRectF(0, 0, kPictureWidth, kPictureHeight), 1.5, 3.5,
       [](int) { return QColor(255, 255, 255, 230); });
}

void cityBackground(QPainter& p, Dice& dice) {
  sky(p, 250, QColor(100, 180, 255), QColor(200, 235, 255));
  cloud(p, QPointF(140, 30), 16);
  // Houses in many colours behind the road.
  for (int i = 0; i < 9; ++i) {
    const qreal x = i * 40 - 4;
    const qreal h = 50 + dice.between(0, 60);
    // A house is 50 to 110 pixels high above y = 260 and reaches down to 270, where the road,
    // painted later from 262 on, covers its foot. Windows begin 10 pixels below the roof, three to
    // a row at x + 6, x + 18 and x + 30, and the limit of 250 ends them above the road.
    p.fillRect(QRectF(x, 260 - h, 38, h + 10), pale(kidColor(i + 2), 0.35));
    for (qreal wy = 270 - h; wy < 250; wy += 16)
      for (qreal wx = x + 6; wx < x + 32; wx += 12) p.fillRect(QRectF(wx, wy, 6, 8), QColor(255, 250, 200));
  }
  p.fillRect(QRectF(0, 262, kPictureWidth, 119), QColor(90, 95, 105));
  p.fillRect(QRectF(0, 262, kPictureWidth, 8), QColor(200, 200, 200));
  for (int x = 0; x < kPictureWidth; x += 40) p.fillRect(QRectF(x + 6, 330, 24, 5), QColor(255, 255, 255));
}

void desertBackground(QPainter& p, Dice& dice) {
  (void)dice;
  sky(p, 200, QColor(255, 170, 100), QColor(255, 225, 170));
  ground(p, 175, 14, 0.3, QColor(250, 210, 120), QColor(235, 180, 90));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(225, 165, 80, 160));
  QPainterPath dune;
  dune.moveTo(0, 300);
  dune.cubicTo(100, 250, 200, 330, kPictureWidth, 270);
  dune.lineTo(kPictureWidth, kPictureHeight);
  dune.lineTo(0, kPictureHeight);
  p.drawPath(dune);
  p.setPen(QPen(QColor(210, 150, 70), 2));
  // i % 3 puts the ripples in turn at 200, 250 and 300, and 20 to 160 degrees draws just the upper
  // curve of each ellipse.
  for (int i = 0; i < 7; ++i) p.drawArc(QRectF(i * 52 - 10, 200 + (i % 3) * 50, 50, 16), 20 * 16, 140 * 16);
}

void pondBackground(QPainter& p, Dice& dice) {
  sky(p, 130, QColor(140, 210, 255), QColor(220, 245, 255));
  ground(p, 110, 8, 2.2, QColor(140, 210, 100), QColor(90, 170, 70));
  QRadialGradient pond(QPointF(176, 265), 200);
  pond.setColorAt(0, QColor(120, 210, 240));
  pond.setColorAt(1, QColor(40, 140, 200));
  p.setPen(QPen(QColor(60, 140, 70), 4));
  p.setBrush(pond);
  // The ellipse spans -30 to 382 across and 150 to 400 down, so the picture's left, right and
  // bottom edges cut it and the near shore stays out of view.
  p.drawEllipse(QRectF(-30, 150, 412, 250));
  p.setPen(QPen(QColor(255, 255, 255, 120), 2));
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 10; ++i)
    p.drawEllipse(QPointF(dice.between(30, 320), dice.between(200, 360)), dice.between(10, 22), dice.between(3, 6));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 170, 80));
  // The pie starts at 30 degrees and turns through 300, which leaves a 60 degree notch open to the
  // right, as on a lily pad. The pads alternate between y = 175 and y = 325.
  for (int i = 0; i < 6; ++i) p.drawPie(QRectF(20 + i * 55, 175 + (i % 2) * 150, 26, 16), 30 * 16, 300 * 16);
}

// The position in this list decides the file name and the seed in writePuzzlePictures(), so
// inserting or reordering scenes renames the pictures after that place and changes their layout.
// Many extras sit where cells meet (x = 117 or 234, y = 127 or 254), where the main emoji leave
// the most room.
std::vector<Scene> puzzleScenes() {
  return {
      {farmBackground,
       {"☀️", "🐦", "🌳", "🐄", "🏡", "🐑", "🐐", "🚜", "🐓"},
       {{"🌻", 117, 300, 30}, {"🌼", 234, 356, 26}, {"🌷", 20, 366, 24}, {"🌻", 330, 296, 28}},
       true},
      {seaBackground,
       {"🐬", "🐟", "🐳", "🐠", "🐙", "🐡", "🦀", "🐚", "🐢"},
       {{"⭐", 116, 350, 26}, {"🐟", 236, 128, 26}},
       false},
      {spaceBackground,
       {"🌙", "⭐", "🪐", "🛸", "🚀", "🌟", "🌍", "🛰️", "☄️"},
       {{"✨", 117, 127, 28}, {"✨", 234, 254, 28}, {"⭐", 40, 240, 20}, {"⭐", 320, 130, 18}},
       false},
      {gardenBackground,
       {"🦋", "☀️", "🐝", "🌷", "🐞", "🌸", "🌻", "🐌", "🌼"},
       {{"🌱", 117, 254, 26}, {"🍀", 234, 370, 24}, {"🌷", 340, 250, 22}},
       true},
      {fruitBackground,
       {"🍎", "🍌", "🍇", "🍓", "🍉", "🍊", "🍍", "🍒", "🍐"},
       {{"🍋", 117, 127, 28}, {"🥝", 234, 254, 28}, {"🍑", 234, 127, 26}, {"🍏", 117, 254, 26}},
       true},
      {trainBackground,
       {"☁️", "🐦", "🌞", "🌲", "🏠", "🌳", "🚋", "🚃", "🚂"},
       {{"🌲", 117, 230, 30}, {"🌷", 250, 290, 22}, {"🌼", 60, 300, 22}},
       true},
      {jungleBackground,
       {"🦜", "🌴", "🐒", "🦒", "🦁", "🐘", "🦓", "🐊", "🐆"},
       {{"🌿", 117, 150, 30}, {"🌴", 330, 150, 34}, {"🌺", 234, 372, 24}},
       true},
      {partyBackground,
       {"🎈", "🎉", "🪁", "🧁", "🎂", "🍭", "🎁", "🍬", "🧸"},
       {{"⭐", 117, 127, 24}, {"🎀", 234, 254, 28}, {"✨", 234, 127, 24}},
       false},
      {winterBackground,
       {"❄️", "🦉", "🌲", "🐧", "⛄", "🦊", "🐇", "🛷", "🧤"},
       {{"❄️", 117, 60, 22}, {"❄️", 300, 140, 20}, {"🌲", 20, 200, 30}},
       true},
      {cityBackground,
       {"✈️", "☁️", "🚁", "🏢", "🚦", "🏫", "🚒", "🚌", "🚗"},
       {{"🌳", 117, 250, 30}, {"🚲", 234, 360, 30}},
       true},
      {desertBackground,
       {"☀️", "🦅", "☁️", "🌴", "⛺", "🌵", "🐪", "🦎", "🐎"},
       {{"🌵", 117, 250, 26}, {"🌴", 234, 180, 30}},
       true},
      {pondBackground,
       {"🌤️", "🐝", "🌳", "🦢", "🐸", "🦆", "🐟", "🐢", "🌷"},
       {{"🌾", 20, 150, 30}, {"🌾", 330, 170, 30}, {"🐞", 234, 118, 22}},
       false},
  };
}

// The layout depends on `scene` and `seed` alone; `scale` reaches nothing but newPicture(), so the
// three densities show the same picture. The background and the main emoji share one sequence, and
// an extra roll in a background therefore shifts and resizes all nine main emoji.
QImage scenePicture(const Scene& scene, quint32 seed, int scale) {
  QImage img = newPicture(kPictureWidth, kPictureHeight, Qt::white, scale);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Dice dice(seed);
  scene.background(p, dice);
  for (const Extra& e : scene.extras) {
    const QRectF box(e.x - e.size / 2, e.y - e.size / 2, e.size, e.size);
    drawEmojiFitted(p, box, QString::fromUtf8(e.emoji), e.size);
  }
  const int widths[3] = {117, 117, 118};
  for (int i = 0; i < 9; ++i) {
    const int r = i / 3, c = i % 3;
    const QRectF cell(c * 117, r * 127, widths[c], 127);
    const qreal size = dice.between(68, 82);
    // The room is how far the emoji may stray from the middle of its cell while its box keeps 6
    // pixels from the sides and 8 from the top and bottom. In a cell of 117 x 127 a size of 68
    // gives 18.5 and 21.5, a size of 82 gives 11.5 and 14.5. The lower bound of 0 would matter if
    // sizes grew, keeping the range from turning inside out.
    const qreal roomX = std::max(0.0, (cell.width() - size) / 2 - 6);
    const qreal roomY = std::max(0.0, (cell.height() - size) / 2 - 8);
    const QPointF centre = cell.center() + QPointF(dice.between(-roomX, roomX), dice.between(-roomY, roomY));
    const QRectF box(centre.x() - size / 2, centre.y() - size / 2, size, size);
    drawEmojiFitted(p, box, QString::fromUtf8(scene.cells[i]), size,
                    scene.shadows ? QColor(0, 0, 0, 45) : QColor(Qt::transparent));
  }
  // A thin frame so that the picture reads as a card in the chooser.
  p.setPen(QPen(QColor(255, 255, 255, 160), 3));
  p.setBrush(Qt::NoBrush);
  // A 3 pixel pen reaches 1.5 pixels to either side of its line, so with this inset the frame
  // covers exactly the outermost 3 pixels and none of it is cut off.
  p.drawRect(QRectF(1.5, 1.5, kPictureWidth - 3, kPictureHeight - 3));
  return img;
}

// ---------------------------------------------------------------- the skin

// A jigsaw piece: a square with a knob on its top and right sides and a notch on the
// left and bottom.
QPainterPath puzzlePiece(qreal side) {
  // For a side of 30 the knobs have a radius of 6. Their centres lie 3.3 outside the square, so
  // they overlap it by 2.7, enough for united() to join them, and stick out 9.3. The notches reach
  // about 8.7 into the piece.
  const qreal knob = side * 0.2;
  QPainterPath square;
  square.addRect(QRectF(0, 0, side, side));
  QPainterPath knobs;
  knobs.addEllipse(QPointF(side / 2, -knob * 0.55), knob, knob);
  knobs.addEllipse(QPointF(side + knob * 0.55, side / 2), knob, knob);
  QPainterPath notches;
  notches.addEllipse(QPointF(knob * 0.45, side / 2), knob, knob);
  notches.addEllipse(QPointF(side / 2, side - knob * 0.45 + 0.01), knob, knob);
  QPainterPath piece = square.united(knobs).subtracted(notches);
  // This puts the middle of the square, not of the outline with its knobs, at the origin, so that
  // the caller's rotate() turns the piece about it.
  piece.translate(-side / 2, -side / 2);
  return piece;
}

QImage puzzleBackground(int scale) {
  QImage img = newPicture(800, 600, Qt::white, scale);
  const QRect area(0, 0, 800, 600);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 600);
  g.setColorAt(0, QColor(255, 226, 120));
  g.setColorAt(0.5, QColor(255, 196, 130));
  g.setColorAt(1, QColor(255, 160, 150));
  p.fillRect(area, g);
  stripes(p, QRectF(area), 44, QColor(255, 255, 255, 40), 16);

  // Scattered jigsaw pieces in every colour.
  Dice dice(5401);
  // The dice start from a fixed seed on every call, so the pieces lie in the same places at 1x, 2x
  // and 3x.
  for (int i = 0; i < 38; ++i) {
    p.save();
    p.translate(dice.between(0, 800), dice.between(0, 600));
    p.rotate(dice.between(-40, 40));
    const QColor c = pale(kidColor(i), 0.3);
    p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    // The colour is rebuilt from its channels to give it an opacity of 120, which lets the stripes
    // and the pieces underneath shine through.
    p.setBrush(QColor(c.red(), c.green(), c.blue(), 120));
    p.drawPath(puzzlePiece(dice.between(22, 40)));
    p.restore();
  }

  // The frame around the board, and the board's place left plain.
  drawCard(p, QRectF(kBoard).adjusted(-10, -8, 10, 8), 16, QColor(150, 90, 210), QColor(110, 60, 180),
           QColor(255, 255, 255), 3);
  // Painted after the scattered pieces and the card, so that nothing shows inside the board and a
  // rim of 10 pixels at the sides and 8 above and below remains. The card spans y = 77 to 515,
  // between the upper buttons, which end at 74, and the lower ones, which begin at 528.
  p.fillRect(kBoard, QColor(128, 128, 128));

  // The title with a jigsaw piece on either side.
  const ArabicOutline title = shapeArabic(QStringLiteral("بازل الصور"));
  // No range was marked in shapeArabic(), so `rest` holds the complete title and `marked` is
  // empty.
  fillArabic(p, QRectF(250, 2, 300, 50), title.rest, 46, QColor(120, 50, 170), 7, Qt::white);
  drawEmojiFitted(p, QRectF(200, 10, 44, 44), QStringLiteral("🧩"), 44);
  drawEmojiFitted(p, QRectF(556, 10, 44, 44), QStringLiteral("🧩"), 44);
  // The font has to be named because drawArabic() falls back to the title font; the alignment is
  // spelled out just to reach that last parameter.
  drawArabic(p, QRectF(230, 55, 340, 24), QStringLiteral("رتّب القطع حتى تكتمل الصورة"), QColor(110, 50, 40), 21, true,
             Qt::AlignCenter, kReadingFont);

  // Below the board, left of the two big buttons: what to do first.
  drawCard(p, QRectF(22, 530, 308, 56), 14, QColor(255, 255, 255, 210), QColor(255, 240, 220, 210),
           QColor(230, 120, 60), 2);
  drawArabic(p, QRectF(30, 534, 292, 48), QStringLiteral("اختر صورة ثم اضغط «ابدأ»"), QColor(170, 60, 30), 28, true,
             Qt::AlignCenter, kReadingFont);
  return img;
}

}  // namespace

void writePuzzleSkin(Writer& out) {
  // The faces are placed by their enum value, so the order of the entries is free, but each button
  // of the skin needs one. The two lower buttons are 60 pixels high and thus keep the emoji above
  // the caption; at under 56 they would count as low and wide, and the emoji would move beside it.
  const std::vector<ButtonFace> buttons = facesByButton<skins::PuzzleButton>(
      skins::kPuzzle,
      {
          {skins::PuzzleButton::MinimizeAndExit,
           {QRect(10, 6, 76, 68), QColor(220, 60, 60), QStringLiteral("✖️"), QStringLiteral("خروج"), {}}},
          {skins::PuzzleButton::Minimize,
           {QRect(92, 6, 76, 68), QColor(240, 170, 30), QStringLiteral("➖"), QStringLiteral("تصغير"), {}}},
          {skins::PuzzleButton::ChoosePicture,
           {QRect(566, 528, 214, 60),
            QColor(30, 140, 220),
            QStringLiteral("🖼️"),
            QStringLiteral("اختر صورة"),
            {}}},
          {skins::PuzzleButton::Start,
           {QRect(346, 528, 206, 60), QColor(50, 170, 80), QStringLiteral("▶️"), QStringLiteral("ابدأ"), {}}},
          {skins::PuzzleButton::Home,
           {QRect(700, 6, 90, 68), QColor(240, 120, 40), QStringLiteral("🏠"), QStringLiteral("الرئيسية"), {}}},
      });
  writeSkin(out, skins::kPuzzle, puzzleBackground, buttons);
}

void writePuzzlePictures(Writer& out) {
  const std::vector<Scene> scenes = puzzleScenes();
  // The lambda copies its scene and seed because the 2x and 3x variants are kept for
  // Writer::finish(), when `scenes` no longer exists. The seeds are 97 apart, 7001 for the first
  // picture and 7098 for the second, so each picture gets its own layout and keeps it from run to
  // run.
  for (size_t i = 0; i < scenes.size(); ++i)
    writeScaledPicture(
        out, games::puzzlePictureFile(games::puzzlePictureName(int(i))),
        [scene = scenes[i], seed = quint32(7001 + 97 * i)](int scale) { return scenePicture(scene, seed, scale); });
}

}  // namespace zumirel::content
