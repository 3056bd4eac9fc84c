/*
 * Builds the digit clips and the score script shared by the games. defineDigits registers ten
 * shapes and wraps them in a sprite whose frame d + 1 shows digit d; placeScoreDigits puts three
 * instances of it on the stage, and the script from startScoredGame turns them with gotoAndStop.
 * The instances must sit on _root under the names d0 to d2 when showScore() runs.
 */
#include "game_art.h"

namespace zumirel::swf::art {

QColor rgb(unsigned hex, int alpha) { return QColor((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, alpha); }

Shape digit(int d, QColor ink) {
  Shape s;
  s.stroke(7, ink);
  switch (d) {
    case 0:
      s.ellipse(0, 0, 13, 23);
      break;
    case 1:
      s.moveTo(-8, -14).lineTo(2, -23).lineTo(2, 23);
      break;
    case 2:
      s.arc(0, -10, 12, 13, 195, 395).lineTo(-13, 23).lineTo(13, 23);
      break;
    case 3:
      // The first arc ends at 450 degrees, which is (0, 0), just where the second starts at 270,
      // so they join without a visible link.
      s.arc(0, -11.5, 11, 11.5, 205, 450).arc(0, 11.5, 12.5, 11.5, 270, 515);
      break;
    case 4:
      s.moveTo(6, 23).lineTo(6, -23).lineTo(-14, 9).lineTo(14, 9);
      break;
    case 5:
      s.moveTo(12, -23).lineTo(-9, -23).lineTo(-11, -3).arc(0, 8, 13, 14, 225, 515);
      break;
    case 6:
      s.moveTo(10, -22).curveTo(-13, -15, -12.5, 10).arc(0, 10, 12.5, 13, 180, 540);
      break;
    case 7:
      s.moveTo(-13, -23).lineTo(13, -23).lineTo(-3, 23);
      break;
    case 8:
      s.ellipse(0, -12, 10, 11).ellipse(0, 11, 12.5, 12);
      break;
    default:
      s.arc(0, -9, 12.5, 13, 0, 360).curveTo(13, 15, -9, 22);
      break;
  }
  return s;
}

Actions stopHere() {
  Actions a;
  a.stop();
  return a;
}

int defineDigits(Movie& m, QColor ink) {
  int shapes[10];
  for (int d = 0; d < 10; ++d) shapes[d] = m.defineShape(digit(d, ink));
  Timeline t;
  t.doAction(stopHere());
  for (int d = 0; d < 10; ++d) {
    // A depth holds one character, so the old digit must go before the next is placed.
    if (d > 0) t.remove(1);
    t.place(1, shapes[d]);
    t.showFrame();
  }
  return m.defineSprite(t);
}

Timeline stoppedFrames(Movie& m, int count, const std::function<Shape(int)>& shapeOf) {
  Timeline t;
  t.doAction(stopHere());
  for (int i = 0; i < count; ++i) {
    if (i > 0) t.remove(1);
    t.place(1, m.defineShape(shapeOf(i)));
    t.showFrame();
  }
  return t;
}

void placeScoreDigits(Movie& m, int digits, int firstDepth, double x, double y, double spacing) {
  for (int i = 0; i < 3; ++i)
    m.place(firstDepth + i, digits, Matrix::translate(x + spacing * i, y), QStringLiteral("d%1").arg(i));
}

namespace {

void defineShowScore(Actions& a) {
  a.function("showScore", {}, [](Actions& f) {
    const Expr root = var("_root");
    f.local("n", root["score"] % 1000);
    const Expr n = var("n");
    f.run(root["d2"].call("gotoAndStop", {n % 10 + 1}));
    // Script division keeps fractions: for 234, n / 10 is 23.4, cut to 23, and 23 % 10 + 1 selects
    // frame 4, the digit 3.
    f.run(root["d1"].call("gotoAndStop", {truncated(n / 10) % 10 + 1}));
    f.setMember(root["d1"], "_visible", n >= 10);
    f.run(root["d0"].call("gotoAndStop", {truncated(n / 100) + 1}));
    f.setMember(root["d0"], "_visible", n >= 100);
  });
}

}  // namespace

void startScoredGame(Actions& a) {
  a.stop();
  a.setMember(var("_root"), "score", 0);
  defineShowScore(a);
}

}  // namespace zumirel::swf::art
