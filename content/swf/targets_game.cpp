// The targets game: balloons float up the sky; a click pops one, counts a star and a new
// balloon rises from below. It never ends.
#include "game_art.h"
#include "sample_games_parts.h"

namespace swf {

using namespace art;

namespace {

constexpr int kBalloons = 6;
constexpr int kBurstFrame = 7;

const unsigned kBalloonColors[6] = {0xFF3B3B, 0xFF9F1A, 0xFFE12B, 0x3DDC5A, 0x2F8CFF, 0xC04DFF};

Shape Sky() {
  Shape s;
  s.layer(Fill::LinearGradient({0, 0}, {0, kStageHeight},
                               {{0, Rgb(0x46B7FF)}, {0.7, Rgb(0xB8E8FF)}, {1, Rgb(0xE6F8FF)}}));
  s.rect(0, 0, kStageWidth, kStageHeight);
  // The sun in the top-left corner, rays behind it.
  s.fill(Rgb(0xFFD23F)).star(90, 85, 78, 56, 14, 0);
  s.layer(Fill::RadialGradient({80, 75}, 55, {{0, Rgb(0xFFF7B0)}, {1, Rgb(0xFFC41F)}}));
  s.circle(90, 85, 50);
  // Clouds.
  // Clouds: the puffs of one cloud overlap, so each is a layer of its own.
  for (const QPointF c : {QPointF(330, 90), QPointF(560, 150), QPointF(250, 260)}) {
    s.fill(Rgb(0xFFFFFF)).ellipse(c.x() - 38, c.y() + 6, 36, 24);
    s.fill(Rgb(0xFFFFFF)).ellipse(c.x() + 40, c.y() + 8, 34, 22);
    s.fill(Rgb(0xFFFFFF)).ellipse(c.x(), c.y() - 8, 46, 34);
  }
  // Green hills along the bottom.
  s.fill(Rgb(0x5BCB4B)).ellipse(150, 640, 330, 150);
  s.fill(Rgb(0x44B53A)).ellipse(640, 660, 360, 150);
  s.fill(Rgb(0x7AD957)).ellipse(420, 700, 300, 150);
  return s;
}

Shape Balloon(QColor c) {
  Shape s;
  // The string hangs below the knot.
  s.stroke(2.5, Rgb(0x6B6B6B)).moveTo(0, 60).curveTo(12, 82, 0, 100).curveTo(-12, 118, 2, 136);
  s.fill(c.darker(115)).polygon({{0, 52}, {-9, 64}, {9, 64}});
  s.layer(Fill::RadialGradient({-14, -20}, 80, {{0, c.lighter(160)}, {0.45, c}, {1, c.darker(140)}}), 2,
          c.darker(160));
  s.ellipse(0, 0, 44, 54);
  s.fill(Rgb(0xFFFFFF, 170)).ellipse(-17, -24, 9, 15);
  return s;
}

Shape Burst() {
  Shape s;
  s.fill(Rgb(0xFF7A1A)).star(0, 0, 70, 34, 12, -90);
  s.fill(Rgb(0xFFE14D)).star(0, 0, 52, 26, 12, -75);
  s.fill(Rgb(0xFFFFFF)).circle(0, 0, 16);
  s.fill(Rgb(0xFF3B8D));
  for (int i = 0; i < 6; ++i) {
    const double a = i * M_PI / 3 + 0.3;
    s.circle(86 * std::cos(a), 86 * std::sin(a), 7);
  }
  return s;
}

Shape ScorePanel() {
  Shape s;
  s.fill(Rgb(0xFFFFFF, 215), 4, Rgb(0xFF8A00)).roundRect(598, 10, 188, 76, 24);
  s.fill(Rgb(0xFFD400), 3, Rgb(0xE07800)).star(640, 48, 28, 12, 5);
  return s;
}

Actions Script() {
  Actions a;
  const Expr root = Var("_root");
  const Expr self = Var("this");
  const Expr math = Var("Math");
  a.stop();
  a.setMember(root, "score", 0);
  DefineShowScore(a);

  // A balloon starts again below the stage with a new colour, place and speed.
  a.function("respawn", {"b"}, [&](Actions& f) {
    const Expr b = Var("b");
    f.setMember(b, "baseX", Random(658) + 70);
    f.setMember(b, "_x", b["baseX"]);
    f.setMember(b, "_y", Random(260) + 620);
    f.setMember(b, "speed", (Random(5) + 3) / 2);
    f.setMember(b, "phase", Random(628) / 100);
    f.run(b.call("gotoAndStop", {Random(6) + 1}));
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
          g.if_(self["popping"] == 0, [&](Actions& h) { h.run(Call("respawn", {self})); });
        },
        [&](Actions& g) {
          g.setMember(self, "_y", self["_y"] - self["speed"]);
          g.setMember(self, "phase", self["phase"] + 0.05);
          g.setMember(self, "_x", self["baseX"] + math.call("sin", {self["phase"]}) * 25);
          g.setMember(self, "_rotation", math.call("cos", {self["phase"]}) * 6);
          g.if_(self["_y"] < -150, [&](Actions& h) { h.run(Call("respawn", {self})); });
        });
  });

  // A click pops the balloon and counts it.
  a.function("balloonPress", {}, [&](Actions& f) {
    f.if_(self["popping"] == 0, [&](Actions& g) {
      g.setMember(self, "popping", 10);
      g.setMember(self, "_rotation", 0);
      g.run(self.call("gotoAndStop", {kBurstFrame}));
      g.setMember(root, "score", root["score"] + 1);
      g.run(Call("showScore"));
    });
  });

  for (int i = 0; i < kBalloons; ++i) {
    const Expr b = Var(QStringLiteral("b%1").arg(i));
    a.run(Call("respawn", {b}));
    a.setMember(b, "_y", Random(80) + 120 + 75 * i);  // the first ones are already in the sky
    a.setMember(b, "onEnterFrame", Var("balloonStep"));
    a.setMember(b, "onPress", Var("balloonPress"));
  }
  a.run(Call("showScore"));
  return a;
}

}  // namespace

QByteArray TargetsGame() {
  Movie m(kStageWidth, kStageHeight, kFps, Rgb(0x8FD8FF));
  const int sky = m.defineShape(Sky());

  Timeline balloon;
  balloon.doAction(StopHere());
  for (int i = 0; i < 6; ++i) {
    if (i > 0) balloon.remove(1);
    balloon.place(1, m.defineShape(Balloon(Rgb(kBalloonColors[i]))));
    balloon.showFrame();
  }
  balloon.remove(1);
  balloon.place(1, m.defineShape(Burst()));
  balloon.showFrame();
  const int balloonClip = m.defineSprite(balloon);

  const int panel = m.defineShape(ScorePanel());
  const int digits = DefineDigits(m, Rgb(0x7A2E00));

  m.place(1, sky);
  for (int i = 0; i < kBalloons; ++i)
    m.place(10 + i, balloonClip, Matrix::Translate(100 + 120 * i, 700), QStringLiteral("b%1").arg(i));
  m.place(50, panel);
  PlaceScoreDigits(m, digits, 51, 690, 48, 34);
  m.doAction(Script());
  m.showFrame();
  return m.bytes(true);
}

}  // namespace swf
