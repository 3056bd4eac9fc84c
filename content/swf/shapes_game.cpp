// The arranging game: five coloured shapes wait on the right, their holes on the board on
// the left. The child drags a shape onto its hole: the right hole takes it and keeps it,
// anywhere else it flies back. When all five are in, a smiling sun appears, and after a
// moment the shapes fly out to new places for the next round.
#include "game_art.h"
#include "sample_games_parts.h"

#include <functional>

namespace zumirel::swf {

using namespace art;

namespace {

constexpr int kShapes = 5;
constexpr int kCelebrationFrames = 84;  // 3.5 seconds
constexpr double kSnap = 60;            // how near the hole a drop must land, in pixels
const QPointF kHoles[kShapes] = {{110, 120}, {290, 120}, {110, 300}, {290, 300}, {200, 470}};
const QPointF kSlots[kShapes] = {{510, 120}, {690, 120}, {510, 300}, {690, 300}, {600, 470}};
const unsigned kColors[kShapes] = {0xFF3B3B, 0x2F8CFF, 0x35C84A, 0xFFD21F, 0xC04DFF};

// The outline of each shape around (x, y), about 110 pixels across.
void outline(Shape& s, int kind, double x = 0, double y = 0) {
  switch (kind) {
    case 0:
      s.circle(x, y, 52);
      break;
    case 1:
      s.roundRect(x - 48, y - 48, 96, 96, 8);
      break;
    case 2:
      s.polygon({{x, y - 58}, {x + 58, y + 44}, {x - 58, y + 44}});
      break;
    case 3:
      s.star(x, y + 4, 62, 27, 5);
      break;
    default:  // a heart
      s.moveTo(x, y - 26)
          .curveTo(x + 14, y - 54, x + 36, y - 50)
          .curveTo(x + 62, y - 44, x + 56, y - 12)
          .curveTo(x + 50, y + 16, x, y + 52)
          .curveTo(x - 50, y + 16, x - 56, y - 12)
          .curveTo(x - 62, y - 44, x - 36, y - 50)
          .curveTo(x - 14, y - 54, x, y - 26)
          .close();
      break;
  }
}

Shape piece(int kind) {
  const QColor c = rgb(kColors[kind]);
  Shape s;
  s.fill(rgb(0x000000, 50));  // a soft shadow below and to the right
  outline(s, kind, 6, 7);
  s.layer(Fill::radialGradient({-18, -22}, 80, {{0, c.lighter(150)}, {0.5, c}, {1, c.darker(135)}}), 4, c.darker(170));
  outline(s, kind);
  return s;
}

Shape hole(int kind) {
  Shape s;
  s.fill(rgb(0x6B4A2A, 110), 5, rgb(0x5A3A1A, 200));
  outline(s, kind);
  return s;
}

Shape boardShape() {
  Shape s;
  s.layer(Fill::linearGradient({0, 0}, {0, kStageHeight}, {{0, rgb(0xFFF4C9)}, {1, rgb(0xFFDB8A)}}));
  s.rect(0, 0, kStageWidth, kStageHeight);
  // The wooden board with the holes.
  s.layer(Fill::linearGradient({20, 0}, {380, 0}, {{0, rgb(0xE8B26A)}, {1, rgb(0xD89A4E)}}), 6, rgb(0x9A6128));
  s.roundRect(18, 18, 364, 544, 30);
  // The tray where the shapes wait.
  s.fill(rgb(0xFFFFFF, 120), 4, rgb(0xF0B54A, 200)).roundRect(416, 18, 364, 544, 30);
  // Little flowers in the corners of the tray.
  for (const QPointF p : {QPointF(438, 40), QPointF(758, 40), QPointF(438, 540), QPointF(758, 540)}) {
    s.fill(rgb(0xFF8FC7)).star(p.x(), p.y(), 12, 7, 5);
    s.fill(rgb(0xFFE14D)).circle(p.x(), p.y(), 4);
  }
  return s;
}

Shape happySun() {
  Shape s;
  s.fill(rgb(0xFF9A1F)).star(0, 0, 170, 118, 16, -90);
  s.layer(Fill::radialGradient({-30, -40}, 150, {{0, rgb(0xFFF6A8)}, {1, rgb(0xFFC81F)}}), 6, rgb(0xE88A00));
  s.circle(0, 0, 120);
  s.fill(rgb(0x4A2A10)).ellipse(-40, -28, 13, 20).ellipse(40, -28, 13, 20);
  s.fill(rgb(0xFFFFFF)).circle(-36, -34, 5).circle(44, -34, 5);
  s.fill(rgb(0xFF6F91, 150)).ellipse(-72, 22, 20, 13).ellipse(72, 22, 20, 13);
  s.fill(rgb(0xC2185B), 6, rgb(0x7A1038)).moveTo(-58, 20).curveTo(0, 110, 58, 20).curveTo(0, 44, -58, 20).close();
  const unsigned starColors[4] = {0xFF3B8D, 0x2F8CFF, 0x35C84A, 0xC04DFF};
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4 + M_PI / 8;
    s.fill(rgb(starColors[i % 4]), 3, rgb(0xFFFFFF)).star(215 * std::cos(a), 200 * std::sin(a), 28, 12, 5);
  }
  return s;
}

Actions script() {
  Actions a;
  const Expr root = var("_root");
  const Expr self = var("this");
  a.stop();
  a.setMember(root, "celebrate", 0);
  a.setMember(root, "placedCount", 0);
  a.setMember(root, "slotX", array({kSlots[0].x(), kSlots[1].x(), kSlots[2].x(), kSlots[3].x(), kSlots[4].x()}));
  a.setMember(root, "slotY", array({kSlots[0].y(), kSlots[1].y(), kSlots[2].y(), kSlots[3].y(), kSlots[4].y()}));
  a.setProperty(str("happy"), Property::Visible, false);
  // Script depths lie above every timeline depth: the sun goes above the lifted shape (200).
  a.run(var("happy").call("swapDepths", {1000}));

  // A shape leaves its hole (if it was in one) and flies to a waiting place.
  a.function("sendHome", {"s", "slot"}, [&](Actions& g) {
    const Expr s = var("s");
    g.setMember(s, "homeX", root["slotX"].at(var("slot")));
    g.setMember(s, "homeY", root["slotY"].at(var("slot")));
    g.setMember(s, "placed", false);
    g.setMember(s, "dragging", false);
    g.setMember(s, "returning", true);
    g.setMember(s, "useHandCursor", true);
  });

  // A new round: the waiting places are shuffled.
  a.function("newRound", {}, [&](Actions& g) {
    g.local("order", array({0, 1, 2, 3, 4}));
    g.local("i", kShapes - 1);
    const Expr order = var("order"), i = var("i");
    g.while_(i > 0, [&](Actions& h) {
      h.local("j", random(i + 1));
      h.local("t", order.at(i));
      h.setAt(order, i, order.at(var("j")));
      h.setAt(order, var("j"), var("t"));
      h.set("i", i - 1);
    });
    for (int k = 0; k < kShapes; ++k) g.run(call("sendHome", {root[QStringLiteral("shape%1").arg(k)], order.at(k)}));
    g.setMember(root, "placedCount", 0);
  });

  // Pressing a waiting shape picks it up; it follows the mouse above the others.
  a.function("shapePress", {}, [&](Actions& g) {
    g.if_(logicalNot(self["placed"]) && root["celebrate"] == 0, [&](Actions& h) {
      h.setMember(self, "dragging", true);
      h.setMember(self, "returning", false);
      h.run(self.call("swapDepths", {200}));
      h.setMember(self, "_xscale", 112);
      h.setMember(self, "_yscale", 112);
      // startDrag(this, false, left, top, right, bottom)
      h.push({50, 50, kStageWidth - 50, kStageHeight - 50, true, false});
      self.compile(h);
      h.startDrag();
    });
  });

  // Letting go: into its own hole it stays; anywhere else it flies back.
  a.function("shapeRelease", {}, [&](Actions& g) {
    g.if_(self["dragging"], [&](Actions& h) {
      h.endDrag();
      h.setMember(self, "dragging", false);
      h.setMember(self, "_xscale", 100);
      h.setMember(self, "_yscale", 100);
      h.local("dx", self["_x"] - self["holeX"]);
      h.local("dy", self["_y"] - self["holeY"]);
      const Expr dx = var("dx"), dy = var("dy");
      h.if_(
          dx * dx + dy * dy < kSnap * kSnap,
          [&](Actions& k) {
            k.setMember(self, "_x", self["holeX"]);
            k.setMember(self, "_y", self["holeY"]);
            k.setMember(self, "placed", true);
            k.setMember(self, "pulse", 10);
            k.setMember(self, "useHandCursor", false);
            k.setMember(root, "placedCount", root["placedCount"] + 1);
            k.if_(root["placedCount"] == kShapes,
                  [&](Actions& l) { l.setMember(root, "celebrate", kCelebrationFrames); });
          },
          [&](Actions& k) { k.setMember(self, "returning", true); });
    });
  });

  // Every frame: fly home when sent, bounce a little when just placed.
  a.function("shapeStep", {}, [&](Actions& g) {
    g.if_(self["returning"], [&](Actions& h) {
      h.setMember(self, "_x", self["_x"] + (self["homeX"] - self["_x"]) * 0.25);
      h.setMember(self, "_y", self["_y"] + (self["homeY"] - self["_y"]) * 0.25);
      h.local("dx", self["homeX"] - self["_x"]);
      h.local("dy", self["homeY"] - self["_y"]);
      h.if_(var("dx") * var("dx") + var("dy") * var("dy") < 1, [&](Actions& k) {
        k.setMember(self, "_x", self["homeX"]);
        k.setMember(self, "_y", self["homeY"]);
        k.setMember(self, "returning", false);
      });
    });
    g.if_(self["pulse"] > 0, [&](Actions& h) {
      h.setMember(self, "pulse", self["pulse"] - 1);
      h.setMember(self, "_xscale", self["pulse"] * 4 + 100);
      h.setMember(self, "_yscale", self["_xscale"]);
    });
  });

  for (int k = 0; k < kShapes; ++k) {
    const Expr s = var(QStringLiteral("shape%1").arg(k));
    a.setMember(s, "holeX", kHoles[k].x());
    a.setMember(s, "holeY", kHoles[k].y());
    a.setMember(s, "pulse", 0);
    a.setMember(s, "onPress", var("shapePress"));
    a.setMember(s, "onRelease", var("shapeRelease"));
    a.setMember(s, "onReleaseOutside", var("shapeRelease"));
    a.setMember(s, "onEnterFrame", var("shapeStep"));
  }
  a.run(call("newRound"));
  return a;
}

// The smiling sun grows in, sways, and starts the next round when its time is over.
Actions happyFrame() {
  Actions a;
  const Expr root = var("_root");
  const Expr self = var("this");
  a.if_(root["celebrate"] > 0, [&](Actions& g) {
    g.setMember(root, "celebrate", root["celebrate"] - 1);
    g.setMember(self, "t", Expr(kCelebrationFrames) - root["celebrate"]);
    g.setMember(self, "_visible", true);
    g.setMember(self, "_xscale", self["t"] * 9);
    g.if_(self["_xscale"] > 100, [&](Actions& h) { h.setMember(self, "_xscale", 100); });
    g.setMember(self, "_yscale", self["_xscale"]);
    g.setMember(self, "_rotation", var("Math").call("sin", {self["t"] * 0.3}) * 8);
    g.if_(root["celebrate"] == 0, [&](Actions& h) {
      h.setMember(self, "_visible", false);
      h.run(root.call("newRound"));
    });
  });
  return a;
}

}  // namespace

QByteArray shapesGame() {
  Movie m(kStageWidth, kStageHeight, kFps, rgb(0xFFF4C9));
  const int board = m.defineShape(boardShape());
  m.place(1, board);
  for (int k = 0; k < kShapes; ++k)
    m.place(2 + k, m.defineShape(hole(k)), Matrix::translate(kHoles[k].x(), kHoles[k].y()));
  for (int k = 0; k < kShapes; ++k) {
    const int shape = m.defineShape(piece(k));
    Timeline piece;
    piece.place(1, shape);
    piece.showFrame();
    m.place(20 + k, m.defineSprite(piece), Matrix::translate(kSlots[k].x(), kSlots[k].y()),
            QStringLiteral("shape%1").arg(k));
  }
  const int sunShape = m.defineShape(happySun());
  Timeline sun;
  sun.place(1, sunShape);
  sun.showFrame();
  Placement happy;
  happy.depth = 300;
  happy.character = m.defineSprite(sun);
  happy.matrix = Matrix::translate(kStageWidth / 2, kStageHeight / 2);
  happy.name = "happy";
  happy.clipActions.push_back({event::EnterFrame, happyFrame()});
  m.place(happy);
  m.doAction(script());
  m.showFrame();
  return m.bytes(true);
}

}  // namespace zumirel::swf
