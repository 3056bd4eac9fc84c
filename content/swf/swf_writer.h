// A small writer of Flash movies (SWF 6 to 8, ActionScript 1 bytecode for AVM1).
//
// A Movie is a stage with a root timeline. Shapes are drawn from simple geometry in pixels
// and stored in twips (20 to the pixel). Sprites are movie clips with their own timeline.
// Actions is an assembler for AVM1 bytecode: plain instructions with labels for the
// jumps, and on top of them a few statements (set, if, while, function) over expressions
// (Expr), so that game logic reads like the script it stands for.
//
// The output depends on nothing but the calls made: the same calls give the same bytes.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <vector>

namespace zumirel::swf {

constexpr int kTwipsPerPixel = 20;
int twips(double pixels);

// Tag codes of the tags this writer produces or a reader of its output meets.
namespace tag {
constexpr int End = 0;
constexpr int ShowFrame = 1;
constexpr int DefineShape = 2;
constexpr int SetBackgroundColor = 9;
constexpr int DoAction = 12;
constexpr int DefineShape2 = 22;
constexpr int PlaceObject2 = 26;
constexpr int RemoveObject2 = 28;
constexpr int DefineShape3 = 32;
constexpr int DefineSprite = 39;
constexpr int FrameLabel = 43;
constexpr int FileAttributes = 69;
}  // namespace tag

// Little-endian bytes and bit fields, most significant bit first, as the file stores them.
class BitWriter {
 public:
  void ub(int bits, uint32_t value);
  void sb(int bits, int32_t value);
  void fb(int bits, double value);  // 16.16 fixed point
  void align();
  void u8(int v);
  void u16(int v);
  void u32(uint32_t v);
  void raw(const QByteArray& b);
  void string(const QString& s);  // UTF-8, ended by a zero byte
  QByteArray take();

  static int signedBits(int32_t v);
  static int unsignedBits(uint32_t v);
  static int32_t fixed(double v);  // 16.16

 private:
  QByteArray out_;
  uint32_t acc_ = 0;
  int used_ = 0;
};

// x' = a x + c y + tx, y' = b x + d y + ty; the translation is in pixels.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1;
  double tx = 0, ty = 0;

  static Matrix translate(double x, double y);
  // Scale, then turn by degrees clockwise on the screen, then move to (x, y).
  static Matrix placed(double x, double y, double scale = 1, double degrees = 0);
  void write(BitWriter& w) const;  // translation written in twips
  void writeRaw(BitWriter& w, int txTwips, int tyTwips) const;
};

// Colour transform with alpha: channel' = channel * mult + add (mult 1 leaves it).
struct ColorTransform {
  double mr = 1, mg = 1, mb = 1, ma = 1;
  int ar = 0, ag = 0, ab = 0, aa = 0;
  void write(BitWriter& w) const;
};

// A fill: solid colour, or a linear or radial gradient of up to 15 colour stops.
struct Fill {
  enum Kind { Solid, Linear, Radial };
  struct Stop {
    double at;  // 0 to 1
    QColor color;
  };
  Kind kind = Solid;
  QColor color;
  std::vector<Stop> stops;
  QPointF from, to;  // linear: from stop 0 to stop 1; radial: centre and a point on the rim

  static Fill solid(QColor c);
  static Fill linearGradient(QPointF from, QPointF to, std::vector<Stop> stops);
  static Fill radialGradient(QPointF centre, double radius, std::vector<Stop> stops);
};

// A shape of layers painted in order; each layer has at most one fill and one line style
// and any number of closed (filled) or open (stroked) paths. Coordinates are pixels
// relative to the shape's origin. Stored as DefineShape3 (colours with alpha).
class Shape {
 public:
  Shape& layer(std::optional<Fill> fill, double lineWidth = 0, QColor lineColor = QColor());
  Shape& fill(QColor c) { return layer(Fill::solid(c)); }
  Shape& fill(QColor c, double lineWidth, QColor lineColor) { return layer(Fill::solid(c), lineWidth, lineColor); }
  Shape& stroke(double width, QColor c) { return layer(std::nullopt, width, c); }

  Shape& moveTo(double x, double y);
  Shape& lineTo(double x, double y);
  Shape& curveTo(double cx, double cy, double x, double y);  // quadratic Bezier
  Shape& close();
  // An elliptic arc from angle a0 to a1 in degrees (0 = right, 90 = down), continuing the
  // current path with a line to its start, or starting a path.
  Shape& arc(double cx, double cy, double rx, double ry, double a0, double a1);

  Shape& rect(double x, double y, double w, double h);
  Shape& roundRect(double x, double y, double w, double h, double r);
  Shape& ellipse(double cx, double cy, double rx, double ry);
  Shape& circle(double cx, double cy, double r) { return ellipse(cx, cy, r, r); }
  Shape& polygon(const std::vector<QPointF>& points);
  Shape& regular(double cx, double cy, double r, int corners, double degrees = -90);
  Shape& star(double cx, double cy, double outer, double inner, int points, double degrees = -90);

  QRect boundsTwips() const;
  QByteArray body(uint16_t id) const;  // the DefineShape3 tag body

 private:
  struct Segment {
    bool curve;
    int cx, cy, x, y;  // twips, absolute
  };
  struct Path {
    int x0, y0;
    std::vector<Segment> segments;
    bool closed = false;
  };
  struct Layer {
    std::optional<Fill> fill;
    int lineWidth = 0;  // twips
    QColor lineColor;
    std::vector<Path> paths;
  };
  Layer& current();
  Path& openPath();
  std::vector<Layer> layers_;
  bool pathOpen_ = false;
};

// Property numbers of GetProperty / SetProperty.
enum class Property : int {
  X = 0,
  Y = 1,
  XScale = 2,
  YScale = 3,
  CurrentFrame = 4,
  TotalFrames = 5,
  Alpha = 6,
  Visible = 7,
  Width = 8,
  Height = 9,
  Rotation = 10,
  Target = 11,
  FramesLoaded = 12,
  Name = 13,
  DropTarget = 14,
  Url = 15,
  HighQuality = 16,
  FocusRect = 17,
  SoundBufTime = 18,
  Quality = 19,
  XMouse = 20,
  YMouse = 21
};

// A value for ActionPush.
class Value {
 public:
  enum Kind { String, Number, Boolean, Register, Null, Undefined };
  Value(const char* s) : kind_(String), s_(QString::fromUtf8(s)) {}
  Value(const QString& s) : kind_(String), s_(s) {}
  Value(int v) : kind_(Number), n_(v) {}
  Value(double v) : kind_(Number), n_(v) {}
  Value(bool v) : kind_(Boolean), n_(v ? 1 : 0) {}
  static Value reg(int n);
  static Value makeNull();
  static Value makeUndefined();
  void write(BitWriter& w) const;

 private:
  Value(Kind k, double n) : kind_(k), n_(n) {}
  Kind kind_;
  QString s_;
  double n_ = 0;
};

class Actions;

// An expression: code that leaves exactly one value on the stack.
class Expr {
 public:
  using Emitter = std::function<void(Actions&)>;
  Expr(int v);
  Expr(double v);
  template <typename B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
  Expr(B v) : Expr(Emitter([v](Actions& a) { pushBool(a, v); })) {}
  Expr(const char*) = delete;  // strings are Str("...") and variables Var("...")
  explicit Expr(Emitter e) : emit_(std::move(e)) {}

  void compile(Actions& a) const { emit_(a); }
  Expr operator[](const QString& member) const;  // obj.member
  Expr at(const Expr& key) const;
  static void pushBool(Actions& a, bool v);                             // obj[key]
  Expr call(const QString& method, std::vector<Expr> args = {}) const;  // obj.method(...)

 private:
  Emitter emit_;
};

Expr str(const QString& s);
Expr var(const QString& name);  // a variable by name ("this", "_root", "Math" too)
Expr reg(int n);
Expr null();
Expr call(const QString& function, std::vector<Expr> args = {});
Expr random(const Expr& n);     // whole number 0 to n - 1
Expr truncated(const Expr& v);  // toward zero
Expr logicalNot(const Expr& v);
Expr prop(const Expr& target, Property p);  // GetProperty; target is a path or a clip
Expr array(std::vector<Expr> items);
Expr object(std::vector<std::pair<QString, Expr>> members);
Expr fn(QStringList params, std::function<void(Actions&)> body);  // an anonymous function
Expr operator+(const Expr& a, const Expr& b);
Expr operator-(const Expr& a, const Expr& b);
Expr operator-(const Expr& a);
Expr operator*(const Expr& a, const Expr& b);
Expr operator/(const Expr& a, const Expr& b);
Expr operator%(const Expr& a, const Expr& b);
Expr operator<(const Expr& a, const Expr& b);
Expr operator>(const Expr& a, const Expr& b);
Expr operator<=(const Expr& a, const Expr& b);
Expr operator>=(const Expr& a, const Expr& b);
Expr operator==(const Expr& a, const Expr& b);
Expr operator!=(const Expr& a, const Expr& b);
Expr operator&&(const Expr& a, const Expr& b);  // both evaluated, as the AVM1 And action
Expr operator||(const Expr& a, const Expr& b);

// AVM1 bytecode: instructions appended in order, labels for jumps, and statements.
class Actions {
 public:
  struct Label {
    int id;
  };
  using Body = std::function<void(Actions&)>;

  Label label();
  Actions& bind(Label l);

  // Instructions.
  Actions& push(std::initializer_list<Value> values);
  Actions& push(const std::vector<Value>& values);
  Actions& op(int code);  // an action without data
  Actions& nextFrame() { return op(0x04); }
  Actions& prevFrame() { return op(0x05); }
  Actions& play() { return op(0x06); }
  Actions& stop() { return op(0x07); }
  Actions& subtract() { return op(0x0B); }
  Actions& multiply() { return op(0x0C); }
  Actions& divide() { return op(0x0D); }
  Actions& logicalAnd() { return op(0x10); }
  Actions& logicalOr() { return op(0x11); }
  Actions& logicalNot() { return op(0x12); }
  Actions& pop() { return op(0x17); }
  Actions& toInteger() { return op(0x18); }
  Actions& getVariable() { return op(0x1C); }
  Actions& setVariable() { return op(0x1D); }
  Actions& getProperty() { return op(0x22); }
  Actions& setProperty() { return op(0x23); }
  Actions& trace() { return op(0x26); }
  Actions& startDrag() { return op(0x27); }
  Actions& endDrag() { return op(0x28); }
  Actions& randomNumber() { return op(0x30); }
  Actions& getTime() { return op(0x34); }
  Actions& defineLocal() { return op(0x3C); }
  Actions& callFunction() { return op(0x3D); }
  Actions& returnValue() { return op(0x3E); }
  Actions& modulo() { return op(0x3F); }
  Actions& newObject() { return op(0x40); }
  Actions& defineLocal2() { return op(0x41); }
  Actions& initArray() { return op(0x42); }
  Actions& initObject() { return op(0x43); }
  Actions& add2() { return op(0x47); }
  Actions& less2() { return op(0x48); }
  Actions& equals2() { return op(0x49); }
  Actions& toNumber() { return op(0x4A); }
  Actions& pushDuplicate() { return op(0x4C); }
  Actions& stackSwap() { return op(0x4D); }
  Actions& getMember() { return op(0x4E); }
  Actions& setMember() { return op(0x4F); }
  Actions& increment() { return op(0x50); }
  Actions& decrement() { return op(0x51); }
  Actions& callMethod() { return op(0x52); }
  Actions& greater() { return op(0x67); }
  Actions& gotoFrame(int frameIndex);  // 0 is the first frame
  Actions& gotoLabel(const QString& label);
  Actions& storeRegister(int n);
  Actions& constantPool(const QStringList& strings);
  Actions& jump(Label to);
  Actions& branchIfTrue(Label to);  // ActionIf
  Actions& defineFunction(const QString& name, const QStringList& params, const Actions& body);

  // Statements.
  Actions& set(const QString& variable, const Expr& value);
  Actions& local(const QString& variable, const Expr& value);
  Actions& setMember(const Expr& object, const QString& member, const Expr& value);
  Actions& setAt(const Expr& object, const Expr& key, const Expr& value);
  Actions& setProperty(const Expr& target, Property p, const Expr& value);
  Actions& run(const Expr& e);  // evaluate and drop the result
  Actions& if_(const Expr& condition, const Body& then, const Body& otherwise = {});
  Actions& while_(const Expr& condition, const Body& body);
  Actions& function(const QString& name, const QStringList& params, const Body& body);
  Actions& return_(const Expr& value);

  QByteArray code() const;     // the bytecode with every jump resolved
  QByteArray program() const;  // code() ended by ActionEnd, as a DoAction tag holds it

 private:
  struct Fixup {
    int at;    // position of the SI16 offset
    int next;  // position of the next action
    int label;
  };
  QByteArray code_;
  std::vector<int> labels_;
  std::vector<Fixup> fixups_;
};

// Clip events of PlaceObject2's clip actions (SWF 6 and later: 32 bits).
namespace event {
constexpr uint32_t load = 0x1, EnterFrame = 0x2, Unload = 0x4, MouseMove = 0x8, MouseDown = 0x10, MouseUp = 0x20,
                   KeyDown = 0x40, KeyUp = 0x80, data = 0x100, Initialize = 0x200, press = 0x400, release = 0x800,
                   ReleaseOutside = 0x1000, RollOver = 0x2000, RollOut = 0x4000, DragOver = 0x8000, DragOut = 0x10000,
                   KeyPress = 0x20000, Construct = 0x40000;
}

struct ClipAction {
  uint32_t events;
  Actions actions;
};

struct Placement {
  int depth = 1;
  std::optional<int> character;
  std::optional<Matrix> matrix;
  std::optional<ColorTransform> color;
  QString name;
  bool move = false;
  std::vector<ClipAction> clipActions;
};

// A timeline: the control tags of frames (placements, removals, actions, frame ends).
class Timeline {
 public:
  Timeline& place(int depth, int character, const Matrix& m = Matrix(), const QString& name = QString());
  Timeline& place(const Placement& p);
  Timeline& remove(int depth);
  Timeline& doAction(const Actions& a);
  Timeline& frameLabel(const QString& label);
  Timeline& showFrame();
  int frameCount() const { return frames_; }
  const QByteArray& tags() const { return tags_; }

  static QByteArray tagRecord(int code, const QByteArray& body);

 protected:
  QByteArray tags_;
  int frames_ = 0;
};

// A movie: the dictionary of characters and the root timeline in one tag stream.
class Movie : public Timeline {
 public:
  Movie(double width, double height, double fps, QColor background, int version = 8);
  int defineShape(const Shape& s);
  int defineSprite(const Timeline& t);
  QByteArray bytes(bool compressed = false) const;

 private:
  int nextId_ = 1;
  double width_, height_, fps_;
  QColor background_;
  int version_;
};

}  // namespace zumirel::swf
