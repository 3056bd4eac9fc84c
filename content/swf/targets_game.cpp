// The targets game: balloons float up the sky; a click pops one, counts a star and a new
// balloon rises from below. It never ends.
#include "game_art.h"
#include "sample_games_parts.h"

namespace zumirel::swf {

using namespace art;

namespace {

constexpr int kBalloons = 6;
constexpr int kBurstFrame = 7;

const unsigned kBalloonColors[6] = {0xFF3B3B, 0xFF9F1A, 0xFFE12B, 0x3DDC5A, 0x2F8CFF, 0xC04DFF};

Shape skyShape() {
  Shape s;
  s.layer(
      Fill::linearGradient({0, 0}, {0, kStageHeight}, {{0, rgb(0x46B7FF)}, {0.7, rgb(0xB8E8FF)}, {1, rgb(0xE6F8FF)}}));
  s.rect(0, 0, kStageWidth, kStageHeight);
  // The sun in the top-left corner, rays behind it.
  s.fill(rgb(0xFFD23F)).star(90, 85, 78, 56, 14, 0);
  s.layer(Fill::radialGradient({80, 75}, 55, {{0, rgb(0xFFF7B0)}, {1, rgb(0xFFC41F)}}));
  s.circle(90, 85, 50);
  // Clouds.
  // Clouds: the puffs of one cloud overlap, so each is a layer of its own.
  for (const QPointF c : {QPointF(330, 90), QPointF(560, 150), QPointF(250, 260)}) {
    s.fill(rgb(0xFFFFFF)).ellipse(c.x() - 38, c.y() + 6, 36, 24);
    s.fill(rgb(0xFFFFFF)).ellipse(c.x() + 40, c.y() + 8, 34, 22);
    s.fill(rgb(0xFFFFFF)).ellipse(c.x(), c.y() - 8, 46, 34);
  }
  // Green hills along the bottom.
  s.fill(rgb(0x5BCB4B)).ellipse(150, 640, 330, 150);
  s.fill(rgb(0x44B53A)).ellipse(640, 660, 360, 150);
  s.fill(rgb(0x7AD957)).ellipse(420, 700, 300, 150);
  return s;
}

Shape balloonShape(QColor c) {
  Shape s;
  // The string hangs below the knot.
  s.stroke(2.5, rgb(0x6B6B6B)).moveTo(0, 60).curveTo(12, 82, 0, 100).curveTo(-12, 118, 2, 136);
  s.fill(c.darker(115)).polygon({{0, 52}, {-9, 64}, {9, 64}});
  s.layer(Fill::radialGradient({-14, -20}, 80, {{0, c.lighter(160)}, {0.45, c}, {1, c.darker(140)}}), 2, c.darker(160));
  s.ellipse(0, 0, 44, 54);
  s.fill(rgb(0xFFFFFF, 170)).ellipse(-17, -24, 9, 15);
  return s;
}

Shape burst() {
  Shape s;
  s.fill(rgb(0xFF7A1A)).star(0, 0, 70, 34, 12, -90);
  s.fill(rgb(0xFFE14D)).star(0, 0, 52, 26, 12, -75);
  s.fill(rgb(0xFFFFFF)).circle(0, 0, 16);
  s.fill(rgb(0xFF3B8D));
  for (int i = 0; i < 6; ++i) {
    const double a = i * M_PI / 3 + 0.3;
    s.circle(86 * std::cos(a), 86 * std::sin(a), 7);
  }
  return s;
}

Shape scorePanel() {
  Shape s;
  s.fill(rgb(0xFFFFFF, 215), 4, rgb(0xFF8A00)).roundRect(598, 10, 188, 76, 24);
  s.fill(rgb(0xFFD400), 3, rgb(0xE07800)).star(640, 48, 28, 12, 5);
  return s;
}

Actions script() {
  Actions a;
  const Expr root = var("_root");
  const Expr self = var("this");
  const Expr math = var("Math");
  startScoredGame(a);

  // A balloon starts again below the stage with a new colour, place and speed.
  a.function("respawn", {"b"}, [&](Actions& f) {
    const Expr b = var("b");
    f.setMember(b, "baseX", random(658) + 70);
    f.setMember(b, "_x", b["baseX"]);
    f.setMember(b, "_y", random(260) + 620);
    f.setMember(b, "speed", (random(5) + 3) / 2);
    f.setMember(b, "phase", random(628) / 100);
    f.run(b.call("gotoAndStop", {random(6) + 1}));
    f.setMember(b, "_xscale", 100);
    f.setMember(b, "_yscale", 100);
    f.setMember(b, "_alpha", 100);
    f.setMember(b, "_rotation", 0);
    f.setMember(b, "popping", 0);
  });

  // Every frame: rise and sway, or, once popped, grow and fade.
  a.function("balloonStep", {}, [&](Actions& f) {
    f.if_(
        self["popping"] > 0,
        [&](Actions& g) {
          g.setMember(self, "popping", self["popping"] - 1);
          g.setMember(self, "_xscale", self["_xscale"] + 7);
          g.setMember(self, "_yscale", self["_xscale"]);
          g.setMember(self, "_alpha", self["popping"] * 10);
          g.if_(self["popping"] == 0, [&](Actions& h) { h.run(call("respawn", {self})); });
        },
        [&](Actions& g) {
          g.setMember(self, "_y", self["_y"] - self["speed"]);
          g.setMember(self, "phase", self["phase"] + 0.05);
          g.setMember(self, "_x", self["baseX"] + math.call("sin", {self["phase"]}) * 25);
          g.setMember(self, "_rotation", math.call("cos", {self["phase"]}) * 6);
          g.if_(self["_y"] < -150, [&](Actions& h) { h.run(call("respawn", {self})); });
        });
  });

  // A click pops the balloon and counts it.
  a.function("balloonPress", {}, [&](Actions& f) {
    f.if_(self["popping"] == 0, [&](Actions& g) {
      g.setMember(self, "popping", 10);
      g.setMember(self, "_rotation", 0);
      g.run(self.call("gotoAndStop", {kBurstFrame}));
      g.setMember(root, "score", root["score"] + 1);
      g.run(call("showScore"));
    });
  });

  for (int i = 0; i < kBalloons; ++i) {
    const Expr b = var(QStringLiteral("b%1").arg(i));
    a.run(call("respawn", {b}));
    a.setMember(b, "_y", random(80) + 120 + 75 * i);  // the first ones are already in the sky
    a.setMember(b, "onEnterFrame", var("balloonStep"));
    a.setMember(b, "onPress", var("balloonPress"));
  }
  a.run(call("showScore"));
  return a;
}

}  // namespace

QByteArray targetsGame() {
  Movie m(kStageWidth, kStageHeight, kFps, rgb(0x8FD8FF));
  const int sky = m.defineShape(skyShape());

  Timeline balloon = stoppedFrames(m, 6, [](int i) { return balloonShape(rgb(kBalloonColors[i])); });
  balloon.remove(1);
  balloon.place(1, m.defineShape(burst()));
  balloon.showFrame();
  const int balloonClip = m.defineSprite(balloon);

  const int panel = m.defineShape(scorePanel());
  const int digits = defineDigits(m, rgb(0x7A2E00));

  m.place(1, sky);
  for (int i = 0; i < kBalloons; ++i)
    m.place(10 + i, balloonClip, Matrix::translate(100 + 120 * i, 700), QStringLiteral("b%1").arg(i));
  m.place(50, panel);
  placeScoreDigits(m, digits, 51, 690, 48, 34);
  m.doAction(script());
  m.showFrame();
  return m.bytes(true);
}

}  // namespace zumirel::swf
