// The fisherman game: fish swim across the sea at different depths; the hook on the
// fisherman's line follows the mouse, and a click on a fish catches it: it flies into the
// basket, which counts it, and a new fish swims in.
#include "game_art.h"
#include "sample_games_parts.h"

namespace zumirel::swf {

using namespace art;

namespace {

constexpr int kFish = 5;
constexpr double kWaterTop = 170;
// Shared by the drawn rod, the hook's starting place and the line drawn in hookFrame(), so that
// the line stays joined to the rod.
constexpr double kRodTipX = 446, kRodTipY = 28;
constexpr double kBasketX = 636, kBasketY = 56;
const double kLanes[kFish] = {250, 320, 390, 460, 525};
// The count of 5 recurs in fishermanGame() and in respawnFish's random(5) + 1, so all three change
// together.
const unsigned kFishColors[5] = {0xFF8A1F, 0xFFD21F, 0xFF5FA2, 0x45D46A, 0xA35BFF};

Shape sceneShape() {
  Shape s;
  s.layer(Fill::linearGradient({0, 0}, {0, kWaterTop}, {{0, rgb(0x5CC6FF)}, {1, rgb(0xC8EEFF)}}));
  // Reaches 10 below the waterline, so that sky shows in the wave troughs: their control points
  // lie 12 below, which bends the curve down by 6.
  s.rect(0, 0, kStageWidth, kWaterTop + 10);
  // Clouds; overlapping puffs are layers of their own.
  s.fill(rgb(0xFFFFFF)).ellipse(500, 60, 50, 20).ellipse(300, 40, 44, 16);
  s.fill(rgb(0xFFFFFF)).ellipse(540, 48, 40, 22);
  // The sea with a wavy surface, darker further down.
  s.layer(Fill::linearGradient({0, kWaterTop}, {0, kStageHeight},
                               {{0, rgb(0x3FB6F2)}, {0.6, rgb(0x1C7FD0)}, {1, rgb(0x0F5AA8)}}));
  s.moveTo(0, kWaterTop);
  // A wave is a crest and a trough, starting and ending at kWaterTop so that neighbours join.
  // Fourteen of 57 pixels reach x = 798, where the sand ends too.
  for (int i = 0; i < 14; ++i) {
    const double x = i * 57;
    s.curveTo(x + 14, kWaterTop - 12, x + 28.5, kWaterTop).curveTo(x + 43, kWaterTop + 12, x + 57, kWaterTop);
  }
  s.lineTo(kStageWidth, kStageHeight).lineTo(0, kStageHeight).close();
  // Sand, stones and weed on the sea floor.
  s.fill(rgb(0xF2D38B))
      .moveTo(0, 548)
      .curveTo(200, 530, 400, 548)
      .curveTo(600, 566, 798, 540)
      .lineTo(798, 580)
      .lineTo(0, 580)
      .close();
  s.fill(rgb(0x8C8C9E)).ellipse(90, 552, 30, 16).ellipse(700, 548, 36, 18);
  s.stroke(9, rgb(0x2FA84F));
  for (const double x : {40.0, 170.0, 330.0, 520.0, 640.0, 770.0}) {
    s.moveTo(x, 560).curveTo(x - 18, 520, x, 490).curveTo(x + 16, 462, x - 4, 430);
  }
  // The boat on the surface and the fisherman in it.
  s.fill(rgb(0xB5652B), 3, rgb(0x6E3510)).polygon({{70, 128}, {320, 128}, {290, 176}, {100, 176}});
  s.fill(rgb(0xFFFFFF)).rect(88, 138, 214, 9);
  s.fill(rgb(0x2F6FE0), 2, rgb(0x17409A)).roundRect(176, 70, 42, 62, 12);  // body
  s.fill(rgb(0xFFC89A), 2, rgb(0xB07850)).circle(197, 52, 19);             // head
  s.fill(rgb(0xFFDD33), 2, rgb(0xB09000)).moveTo(172, 44).curveTo(197, 14, 222, 44).close();
  s.fill(rgb(0x222222)).circle(204, 52, 2.5);
  s.stroke(2.5, rgb(0x7A3D20)).arc(199, 58, 7, 5, 20, 160);
  s.stroke(6, rgb(0x6E3510)).moveTo(214, 96).lineTo(kRodTipX, kRodTipY);  // the rod
  s.stroke(6, rgb(0xFFC89A)).moveTo(200, 92).lineTo(222, 100);            // the arm
  // The basket: a woven bowl on the right.
  s.fill(rgb(0xFFFFFF, 215), 4, rgb(0x1C7FD0)).roundRect(580, 10, 206, 90, 26);
  s.fill(rgb(0xD9963C), 3, rgb(0x8A5218)).polygon({{600, 50}, {672, 50}, {660, 92}, {612, 92}});
  s.stroke(2, rgb(0x8A5218)).moveTo(604, 64).lineTo(668, 64).moveTo(608, 78).lineTo(664, 78);
  s.stroke(4, rgb(0x8A5218)).arc(636, 50, 30, 26, 180, 360);
  return s;
}

// Drawn around (0, 0) and facing right, so that a negative _xscale turns the fish to the left
// about its middle. The body comes after tail and fin to cover their roots.
Shape fishShape(QColor c) {
  Shape s;
  const QColor dark = c.darker(135);
  s.fill(dark, 2, c.darker(170)).polygon({{-36, 0}, {-74, -28}, {-62, 0}, {-74, 28}});
  s.fill(dark, 2, c.darker(170)).moveTo(-16, -22).curveTo(0, -50, 24, -22).close();
  s.layer(Fill::radialGradient({8, -8}, 60, {{0, c.lighter(150)}, {0.6, c}, {1, dark}}), 2, c.darker(170));
  s.ellipse(0, 0, 48, 28);
  s.stroke(3, c.darker(160)).arc(12, 0, 8, 17, -60, 60);
  s.fill(rgb(0xFFFFFF), 1.5, rgb(0x333333)).circle(27, -8, 8.5);
  s.fill(rgb(0x1A1A1A)).circle(29, -8, 4.5);
  s.fill(rgb(0xFFFFFF)).circle(30.5, -10, 1.6);
  s.stroke(2.5, c.darker(190)).arc(40, 6, 6, 5, 90, 180);
  return s;
}

Shape hook() {
  Shape s;
  s.stroke(4, rgb(0x4A4A55)).moveTo(0, 0).lineTo(0, 26).arc(-9, 26, 9, 10, 0, 180).lineTo(-18, 18);
  s.fill(rgb(0xE23B3B), 1.5, rgb(0x801818)).circle(0, -4, 6);
  return s;
}

Shape bubble() {
  Shape s;
  s.fill(rgb(0xFFFFFF, 60), 2, rgb(0xFFFFFF, 190)).circle(0, 0, 7);
  s.fill(rgb(0xFFFFFF, 200)).circle(-2.5, -2.5, 2);
  return s;
}

// Builds the movie's script: the lambdas run now and emit code, while the expressions are
// evaluated in the player. The C++ loops below therefore emit separate statements for each fish
// and bubble.
Actions script() {
  Actions a;
  const Expr root = var("_root");
  const Expr self = var("this");
  const Expr math = var("Math");
  startScoredGame(a);

  // A fish comes in from one side or the other, in its own lane.
  a.function("respawnFish", {"f"}, [&](Actions& g) {
    const Expr f = var("f");
    // Gives -1 or 1. The start is then off stage on the side the fish comes from: x from -229 to
    // -80, or from 880 to 1029.
    g.setMember(f, "dir", random(2) * 2 - 1);
    g.if_(
        f["dir"] > 0, [&](Actions& h) { h.setMember(f, "_x", -random(150) - 80); },
        [&](Actions& h) { h.setMember(f, "_x", random(150) + 880); });
    g.setMember(f, "baseY", f["lane"] + random(21) - 10);
    g.setMember(f, "_y", f["baseY"]);
    // From 2 to 4.5 pixels a frame in steps of a half; the random phase keeps the fish from
    // bobbing in step.
    g.setMember(f, "speed", (random(6) + 4) / 2);
    g.setMember(f, "phase", random(628) / 100);
    g.run(f.call("gotoAndStop", {random(5) + 1}));
    // Mirrors the fish to face its way and, with the lines below, undoes the shrinking of a caught
    // one, as the same clip is used again.
    g.setMember(f, "_xscale", f["dir"] * 100);
    g.setMember(f, "_yscale", 100);
    g.setMember(f, "_rotation", 0);
    g.setMember(f, "caught", false);
  });

  // Every frame: swim and bob, or, once caught, fly into the basket.
  a.function("fishStep", {}, [&](Actions& g) {
    g.if_(
        self["caught"],
        [&](Actions& h) {
          // Covers a fifth of the remaining way each frame while shrinking by a tenth. The scale
          // falls from 100 to below 22 on the fifteenth frame, with under 4 % of the way left.
          h.setMember(self, "_x", self["_x"] + (Expr(kBasketX) - self["_x"]) * 0.2);
          h.setMember(self, "_y", self["_y"] + (Expr(kBasketY) - self["_y"]) * 0.2);
          h.setMember(self, "_xscale", self["_xscale"] * 0.9);
          h.setMember(self, "_yscale", self["_yscale"] * 0.9);
          // Tests _yscale because _xscale is negative for a fish facing left. respawnFish clears
          // `caught`, so a catch scores once.
          h.if_(self["_yscale"] < 22, [&](Actions& k) {
            k.setMember(root, "score", root["score"] + 1);
            k.run(call("showScore"));
            k.run(call("respawnFish", {self}));
          });
        },
        [&](Actions& h) {
          h.setMember(self, "_x", self["_x"] + self["dir"] * self["speed"]);
          h.setMember(self, "phase", self["phase"] + 0.08);
          h.setMember(self, "_y", self["baseY"] + math.call("sin", {self["phase"]}) * 8);
          // The cosine is the slope of the sine above, so the nose tilts along the path; `dir`
          // turns the tilt round for a mirrored fish.
          h.setMember(self, "_rotation", math.call("cos", {self["phase"]}) * 6 * self["dir"]);
          // The direction is tested as well, since a fish entering from the left may start at x =
          // -229, already beyond the left limit.
          h.if_((self["dir"] > 0 && self["_x"] > 900) || (self["dir"] < 0 && self["_x"] < -110),
                [&](Actions& k) { k.run(call("respawnFish", {self})); });
        });
  });

  // A click on a swimming fish catches it.
  a.function("fishPress", {}, [&](Actions& g) {
    // Further clicks during the flight do nothing. The rotation is levelled here because the
    // flight branch of fishStep leaves it alone.
    g.if_(logicalNot(self["caught"]), [&](Actions& h) {
      h.setMember(self, "caught", true);
      h.setMember(self, "_rotation", 0);
      h.setMember(root["hook"], "dip", 8);
    });
  });

  // The fishing line, drawn anew every frame from the rod's tip to the hook.
  a.run(root.call("createEmptyMovieClip", {str("line"), 40}));

  for (int i = 0; i < kFish; ++i) {
    const Expr f = var(QStringLiteral("fish%1").arg(i));
    // respawnFish reads the lane, so it is set first; _x is replaced after the call, which would
    // otherwise leave the fish off stage.
    a.setMember(f, "lane", kLanes[i]);
    a.run(call("respawnFish", {f}));
    a.setMember(f, "_x", random(600) + 100);  // the first ones are already swimming
    a.setMember(f, "onEnterFrame", var("fishStep"));
    a.setMember(f, "onPress", var("fishPress"));
  }
  for (int i = 0; i < 4; ++i) {
    const Expr b = var(QStringLiteral("bubble%1").arg(i));
    a.setMember(b, "onEnterFrame", fn({}, [&](Actions& g) {
                  g.setMember(self, "_y", self["_y"] - 1.5);
                  // The sway follows from the bubble's own height, so no counter is needed. A rise
                  // from 570 to above 185 takes 257 frames.
                  g.setMember(self, "_x", self["_x"] + math.call("sin", {self["_y"] / 12}) * 0.8);
                  g.if_(self["_y"] < kWaterTop + 15, [&](Actions& h) {
                    h.setMember(self, "_y", 570);
                    h.setMember(self, "_x", random(740) + 30);
                  });
                }));
  }
  a.run(call("showScore"));
  return a;
}

// The hook follows the mouse inside the water and dips when the mouse is pressed.
Actions hookFrame() {
  Actions a;
  const Expr self = var("this");
  const Expr root = var("_root");
  a.local("tx", prop(str("/"), Property::XMouse));
  a.local("ty", prop(str("/"), Property::YMouse));
  a.if_(var("tx") < 30, [](Actions& g) { g.set("tx", 30); });
  a.if_(var("tx") > 768, [](Actions& g) { g.set("tx", 768); });
  a.if_(var("ty") < kWaterTop + 30, [](Actions& g) { g.set("ty", kWaterTop + 30); });
  a.if_(var("ty") > 540, [](Actions& g) { g.set("ty", 540); });
  // Added after the limits, so a dip may go below 540. Starting from 8, the count drops first: the
  // target moves down by 21, then 18, and so on to 0.
  a.if_(self["dip"] > 0, [&](Actions& g) {
    g.setMember(self, "dip", self["dip"] - 1);
    g.set("ty", var("ty") + self["dip"] * 3);
  });
  a.setMember(self, "_x", self["_x"] + (var("tx") - self["_x"]) * 0.35);
  a.setMember(self, "_y", self["_y"] + (var("ty") - self["_y"]) * 0.35);
  const Expr line = root["line"];
  // Without clearing, the lines of earlier frames would stay. Drawn after the hook has moved, the
  // new one ends at the bead, 4 pixels above the hook's origin.
  a.run(line.call("clear"));
  a.run(line.call("lineStyle", {2, 0x333333, 100}));
  a.run(line.call("moveTo", {kRodTipX, kRodTipY}));
  a.run(line.call("curveTo", {(self["_x"] + kRodTipX) / 2, self["_y"] - 60, self["_x"], self["_y"] - 4}));
  return a;
}

// Fires for a press anywhere, so a miss dips the hook too. Like fishPress it sets the count rather
// than adding to it, so a catch does not dip twice as deep.
Actions hookMouseDown() {
  Actions a;
  a.setMember(var("this"), "dip", 8);
  return a;
}

}  // namespace

QByteArray fishermanGame() {
  Movie m(kStageWidth, kStageHeight, kFps, rgb(0x5CC6FF));
  const int scene = m.defineShape(sceneShape());

  Timeline fish = stoppedFrames(m, 5, [](int i) { return fishShape(rgb(kFishColors[i])); });
  const int fishClip = m.defineSprite(fish);
  // Must come before the local timeline `hook`, which hides the function of that name from there
  // on; the same holds for `bubble`.
  const int hookShape = m.defineShape(hook());
  Timeline hook;
  hook.place(1, hookShape);
  hook.showFrame();
  const int hookClip = m.defineSprite(hook);
  const int bubbleShape = m.defineShape(bubble());
  Timeline bubble;
  bubble.place(1, bubbleShape);
  bubble.showFrame();
  const int bubbleClip = m.defineSprite(bubble);
  const int digits = defineDigits(m, rgb(0x0F4C8A));

  // Higher depths lie in front: scene 1, bubbles 5 to 8, fish 10 to 14, hook 41, digits from 51.
  // The instance names must match those the scripts look up.
  m.place(1, scene);
  for (int i = 0; i < 4; ++i)
    m.place(5 + i, bubbleClip, Matrix::translate(120 + 180 * i, 260 + 90 * i), QStringLiteral("bubble%1").arg(i));
  for (int i = 0; i < kFish; ++i)
    m.place(10 + i, fishClip, Matrix::translate(-200, kLanes[i]), QStringLiteral("fish%1").arg(i));
  Placement h;
  h.depth = 41;
  h.character = hookClip;
  h.matrix = Matrix::translate(kRodTipX, 300);
  h.name = "hook";
  h.clipActions.push_back({event::EnterFrame, hookFrame()});
  h.clipActions.push_back({event::MouseDown, hookMouseDown()});
  m.place(h);
  placeScoreDigits(m, digits, 51, 698, 55, 32);
  m.doAction(script());
  m.showFrame();
  return m.bytes(true);
}

}  // namespace zumirel::swf
