/*
 * Serialises vector shapes, timelines and ActionScript into the bytes of an SWF movie. BitWriter
 * packs the bit fields; shapes, fills, matrices and push values are written through it, while Expr
 * closures emit stack code into an Actions assembler once they are compiled. Timeline turns
 * placements, scripts and frames into tag records in call order, and Movie appends its definitions
 * to such a stream too, so a character has to be defined before the frame that uses it.
 * Movie::bytes puts the header in front and the end tag behind, and compresses on request.
 */
#include "swf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace zumirel::swf {

// Halves round away from zero, so mirrored coordinates stay mirrored in twips.
int twips(double pixels) { return static_cast<int>(std::lround(pixels * kTwipsPerPixel)); }

// ---------------------------------------------------------------------------------------
// Bits and bytes

void BitWriter::ub(int bits, uint32_t value) {
  // The highest bit goes out first, and a byte moves to out_ once eight bits are collected. ub(5,
  // 3) adds 00011; bits of value above the given width are dropped without a check.
  for (int i = bits - 1; i >= 0; --i) {
    acc_ = (acc_ << 1) | ((value >> i) & 1u);
    if (++used_ == 8) {
      out_.append(static_cast<char>(acc_ & 0xFF));
      acc_ = 0;
      used_ = 0;
    }
  }
}

void BitWriter::sb(int bits, int32_t value) {
  // A field of n bits holds -2^(n-1) to 2^(n-1) - 1, so 4 bits take -8 to 7. At 32 bits every
  // int32_t fits and the test is skipped, as the shift would overflow. The width must be at least
  // 1.
  if (bits < 32 && (value < -(1 << (bits - 1)) || value >= (1 << (bits - 1))))
    throw std::logic_error("swf: signed value does not fit its bit field");
  ub(bits, static_cast<uint32_t>(value));
}

void BitWriter::fb(int bits, double value) { sb(bits, fixed(value)); }

void BitWriter::align() {
  // With 5 bits pending, 3 zero bits fill the byte and ub() flushes it. On a byte boundary nothing
  // is written, so aligning twice does no harm.
  if (used_ > 0) ub(8 - used_, 0);
}

// The whole-byte writers align first, so they can follow bit fields directly. Only the low 8 bits
// are kept, which lets u16 pass v >> 8 unmasked.
void BitWriter::u8(int v) {
  align();
  out_.append(static_cast<char>(v & 0xFF));
}

// SWF integers are little-endian: 0x1234 goes out as 34 12.
void BitWriter::u16(int v) {
  u8(v);
  u8(v >> 8);
}

void BitWriter::u32(uint32_t v) {
  u16(static_cast<int>(v & 0xFFFF));
  u16(static_cast<int>(v >> 16));
}

void BitWriter::raw(const QByteArray& b) {
  align();
  out_.append(b);
}

// Strings end at their zero byte, so one inside the text would cut it short for the reader.
void BitWriter::string(const QString& s) {
  align();
  out_.append(s.toUtf8());
  out_.append('\0');
}

// Hands over the bytes and leaves the writer empty and aligned, ready for another record.
QByteArray BitWriter::take() {
  align();
  QByteArray r = out_;
  out_.clear();
  return r;
}

int BitWriter::unsignedBits(uint32_t v) {
  int n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

// Complementing a negative value gives the bits it needs besides the sign: -8 becomes 7, which
// takes 3 bits, plus 1 for the sign makes 4. Positive 8 needs 5, while 0 and -1 need 1.
int BitWriter::signedBits(int32_t v) { return unsignedBits(static_cast<uint32_t>(v < 0 ? ~v : v)) + 1; }

// 16.16 fixed point: 1.0 becomes 65536 and 1.5 becomes 98304. The value must lie from -32768 to
// just below 32768 to fit.
int32_t BitWriter::fixed(double v) { return static_cast<int32_t>(std::lround(v * 65536.0)); }

namespace {

void writeRect(BitWriter& w, int xmin, int xmax, int ymin, int ymax) {
  // All four numbers share one width, set by the widest. With a largest value of 15960 twips,
  // which takes 14 bits and a sign, each is written in 15 bits. The width itself has 5 bits, so it
  // can reach 31.
  const int n = std::max({BitWriter::signedBits(xmin), BitWriter::signedBits(xmax), BitWriter::signedBits(ymin),
                          BitWriter::signedBits(ymax)});
  w.ub(5, n);
  w.sb(n, xmin);
  w.sb(n, xmax);
  w.sb(n, ymin);
  w.sb(n, ymax);
  w.align();
}

void writeRGBA(BitWriter& w, QColor c) {
  w.u8(c.red());
  w.u8(c.green());
  w.u8(c.blue());
  w.u8(c.alpha());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Matrix and colour transform

Matrix Matrix::translate(double x, double y) {
  Matrix m;
  m.tx = x;
  m.ty = y;
  return m;
}

Matrix Matrix::placed(double x, double y, double scale, double degrees) {
  // Since y points down, positive degrees turn clockwise on the screen.
  const double r = degrees * M_PI / 180.0;
  Matrix m;
  m.a = std::cos(r) * scale;
  m.b = std::sin(r) * scale;
  m.c = -std::sin(r) * scale;
  m.d = std::cos(r) * scale;
  // At 180 degrees std::sin leaves about 1e-16 instead of 0. The two skew terms differ only in
  // sign, so both are cleared together.
  if (std::fabs(m.b) < 1e-9) m.b = m.c = 0;
  m.tx = x;
  m.ty = y;
  return m;
}

void Matrix::write(BitWriter& w) const { writeRaw(w, twips(tx), twips(ty)); }

// Takes the translation in twips from the caller and ignores tx and ty, which lets writeFill pass
// its own origin.
void Matrix::writeRaw(BitWriter& w, int txTwips, int tyTwips) const {
  const int32_t fa = BitWriter::fixed(a), fd = BitWriter::fixed(d);
  const int32_t fb = BitWriter::fixed(b), fc = BitWriter::fixed(c);
  // The test uses the fixed-point numbers, so a scale that rounds to 65536 counts as 1 and is left
  // out; a reader then assumes 1, and likewise 0 for skew that is left out.
  const bool hasScale = fa != 65536 || fd != 65536;
  w.ub(1, hasScale);
  if (hasScale) {
    const int n = std::max(BitWriter::signedBits(fa), BitWriter::signedBits(fd));
    w.ub(5, n);
    w.sb(n, fa);
    w.sb(n, fd);
  }
  const bool hasRotate = fb != 0 || fc != 0;
  w.ub(1, hasRotate);
  if (hasRotate) {
    const int n = std::max(BitWriter::signedBits(fb), BitWriter::signedBits(fc));
    w.ub(5, n);
    w.sb(n, fb);
    w.sb(n, fc);
  }
  // Translation has no presence bit; a width of 0 says there is none. signedBits(0) is 1, so that
  // case has to be picked out by hand.
  const int n =
      (txTwips == 0 && tyTwips == 0) ? 0 : std::max(BitWriter::signedBits(txTwips), BitWriter::signedBits(tyTwips));
  w.ub(5, n);
  if (n > 0) {
    w.sb(n, txTwips);
    w.sb(n, tyTwips);
  }
  w.align();
}

void ColorTransform::write(BitWriter& w) const {
  // Multipliers are 8.8 fixed point, where 256 leaves a channel unchanged and 0.5 becomes 128.
  const int m[4] = {int(std::lround(mr * 256)), int(std::lround(mg * 256)), int(std::lround(mb * 256)),
                    int(std::lround(ma * 256))};
  const int add[4] = {ar, ag, ab, aa};
  const bool hasMult = m[0] != 256 || m[1] != 256 || m[2] != 256 || m[3] != 256;
  const bool hasAdd = ar || ag || ab || aa;
  // Both groups share one width, so it must cover the values of each group that is written. It
  // starts at 1 for the case where neither is.
  int n = 1;
  for (int i = 0; i < 4; ++i) {
    if (hasMult) n = std::max(n, BitWriter::signedBits(m[i]));
    if (hasAdd) n = std::max(n, BitWriter::signedBits(add[i]));
  }
  // The flag for the added terms comes first, yet the multipliers are written before them; the
  // format fixes both orders.
  w.ub(1, hasAdd);
  w.ub(1, hasMult);
  w.ub(4, n);
  if (hasMult)
    for (int v : m) w.sb(n, v);
  if (hasAdd)
    for (int v : add) w.sb(n, v);
  w.align();
}

// ---------------------------------------------------------------------------------------
// Fills and shapes

Fill Fill::solid(QColor c) {
  Fill f;
  f.color = c;
  return f;
}

Fill Fill::linearGradient(QPointF from, QPointF to, std::vector<Stop> stops) {
  Fill f;
  f.kind = Linear;
  f.from = from;
  f.to = to;
  f.stops = std::move(stops);
  return f;
}

Fill Fill::radialGradient(QPointF centre, double radius, std::vector<Stop> stops) {
  Fill f;
  f.kind = Radial;
  f.from = centre;
  // The radius is kept as a point to the right of the centre, and writeFill gets it back as the
  // distance between the two.
  f.to = centre + QPointF(radius, 0);
  f.stops = std::move(stops);
  return f;
}

namespace {

void writeFill(BitWriter& w, const Fill& f) {
  if (f.kind == Fill::Solid) {
    w.u8(0x00);
    writeRGBA(w, f.color);
    return;
  }
  w.u8(f.kind == Fill::Linear ? 0x10 : 0x12);
  // The gradient square runs from -16384 to 16384 twips; map it onto the given points.
  Matrix m;
  const double dx = (f.to.x() - f.from.x()) * kTwipsPerPixel;
  const double dy = (f.to.y() - f.from.y()) * kTwipsPerPixel;
  const double length = std::hypot(dx, dy);
  QPointF origin = f.from;
  double s;
  if (f.kind == Fill::Linear) {
    // A linear gradient spreads the full 32768 twips of the square over the distance, centred
    // between the points. A radial one needs only half the square for its radius, hence the factor
    // 2 below: a radius of 1638.4 twips gives a scale of 0.1.
    s = length / 32768.0;
    origin = (f.from + f.to) / 2;
  } else {
    s = 2 * length / 32768.0;
  }
  const double angle = std::atan2(dy, dx);
  m.a = std::cos(angle) * s;
  m.b = std::sin(angle) * s;
  m.c = -std::sin(angle) * s;
  m.d = std::cos(angle) * s;
  // A circle has no direction, so the rotation is dropped and only the scale stays.
  if (f.kind == Fill::Radial) {
    m.a = m.d = s;
    m.b = m.c = 0;
  }
  m.writeRaw(w, twips(origin.x()), twips(origin.y()));
  // The count has a 4-bit field, so stops after the fifteenth are left out.
  const int count = std::min<int>(15, static_cast<int>(f.stops.size()));
  w.ub(2, 0);  // pad
  w.ub(2, 0);  // normal RGB interpolation
  w.ub(4, count);
  for (int i = 0; i < count; ++i) {
    // Positions run from 0 to 255: 0.5 becomes 128, and values outside 0 to 1 are clamped to the
    // ends.
    w.u8(std::clamp(static_cast<int>(std::lround(f.stops[i].at * 255)), 0, 255));
    writeRGBA(w, f.stops[i].color);
  }
}

}  // namespace

Shape& Shape::layer(std::optional<Fill> fill, double lineWidth, QColor lineColor) {
  Layer l;
  l.fill = std::move(fill);
  l.lineWidth = lineWidth > 0 ? twips(lineWidth) : 0;
  l.lineColor = lineColor;
  layers_.push_back(std::move(l));
  // The next segment must not extend a path of the layer before, so drawing starts afresh here.
  pathOpen_ = false;
  return *this;
}

Shape::Layer& Shape::current() {
  if (layers_.empty()) throw std::logic_error("swf: a shape path needs a layer first");
  return layers_.back();
}

Shape::Path& Shape::openPath() {
  // Drawing without a moveTo starts at (0, 0). This also holds after close(): the next lineTo
  // begins at the origin, not at the start of the closed path.
  if (!pathOpen_) moveTo(0, 0);
  return current().paths.back();
}

Shape& Shape::moveTo(double x, double y) {
  Path p;
  p.x0 = twips(x);
  p.y0 = twips(y);
  current().paths.push_back(std::move(p));
  // While this is true, the current layer has at least one path, and openPath() and close() rely
  // on that when they take paths.back().
  pathOpen_ = true;
  return *this;
}

Shape& Shape::lineTo(double x, double y) {
  openPath().segments.push_back({false, 0, 0, twips(x), twips(y)});
  return *this;
}

Shape& Shape::curveTo(double cx, double cy, double x, double y) {
  openPath().segments.push_back({true, twips(cx), twips(cy), twips(x), twips(y)});
  return *this;
}

Shape& Shape::close() {
  if (pathOpen_) {
    Path& p = current().paths.back();
    p.closed = true;
    pathOpen_ = false;
  }
  return *this;
}

Shape& Shape::arc(double cx, double cy, double rx, double ry, double a0, double a1) {
  const double r0 = a0 * M_PI / 180.0;
  const QPointF start(cx + rx * std::cos(r0), cy + ry * std::sin(r0));
  // On an open path the arc is joined by a line from the last point. If both points are the same,
  // writeLine later leaves that line out.
  if (pathOpen_)
    lineTo(start.x(), start.y());
  else
    moveTo(start.x(), start.y());
  // Each curve covers at most 45 degrees, which keeps quadratics close to the ellipse: 90 degrees
  // take 2 curves and 360 take 8. The small subtraction stops rounding noise from adding another,
  // and the minimum of 1 avoids a division by zero when a0 equals a1.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / 45.0 - 1e-9)));
  const double step = (a1 - a0) / steps * M_PI / 180.0;
  for (int i = 0; i < steps; ++i) {
    const double s = r0 + step * i, e = s + step, m = s + step / 2;
    // The control point lies where the tangents at both ends meet, which is 1 / cos(step / 2)
    // radii out, about 1.082 for a step of 45 degrees.
    const double k = 1.0 / std::cos(step / 2);
    curveTo(cx + rx * k * std::cos(m), cy + ry * k * std::sin(m), cx + rx * std::cos(e), cy + ry * std::sin(e));
  }
  return *this;
}

Shape& Shape::rect(double x, double y, double w, double h) {
  moveTo(x, y);
  lineTo(x + w, y);
  lineTo(x + w, y + h);
  lineTo(x, y + h);
  // The side back to the start is drawn here because body() adds a closing line only to filled
  // paths; an unfilled rectangle would lack its fourth side.
  lineTo(x, y);
  return close();
}

Shape& Shape::roundRect(double x, double y, double w, double h, double r) {
  // Corners may not overlap: at a height of 20 a radius of 30 is cut to 10.
  r = std::min({r, w / 2, h / 2});
  moveTo(x + r, y);
  // Each arc() first draws a line to its own start, and those lines form the straight sides. The
  // last arc ends at 270 degrees, the point of the moveTo above.
  arc(x + w - r, y + r, r, r, -90, 0);
  arc(x + w - r, y + h - r, r, r, 0, 90);
  arc(x + r, y + h - r, r, r, 90, 180);
  arc(x + r, y + r, r, r, 180, 270);
  return close();
}

Shape& Shape::ellipse(double cx, double cy, double rx, double ry) {
  // Without this, arc() would draw a line from the end of an open path to the ellipse.
  pathOpen_ = false;
  arc(cx, cy, rx, ry, 0, 360);
  // The last point lands on the start after rounding to twips; make it exact.
  Path& p = current().paths.back();
  p.segments.back().x = p.x0;
  p.segments.back().y = p.y0;
  return close();
}

Shape& Shape::polygon(const std::vector<QPointF>& points) {
  if (points.size() < 2) return *this;
  moveTo(points[0].x(), points[0].y());
  for (size_t i = 1; i < points.size(); ++i) lineTo(points[i].x(), points[i].y());
  lineTo(points[0].x(), points[0].y());
  return close();
}

Shape& Shape::regular(double cx, double cy, double r, int corners, double degrees) {
  std::vector<QPointF> pts;
  for (int i = 0; i < corners; ++i) {
    // The first corner lies at the given angle and the rest follow clockwise; from -90, four
    // corners fall at -90, 0, 90 and 180.
    const double a = (degrees + 360.0 * i / corners) * M_PI / 180.0;
    pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return polygon(pts);
}

Shape& Shape::star(double cx, double cy, double outer, double inner, int points, double degrees) {
  std::vector<QPointF> pts;
  for (int i = 0; i < points * 2; ++i) {
    // Outer and inner corners alternate, so the step is half that of the points: five points give
    // ten corners, 36 degrees apart.
    const double a = (degrees + 180.0 * i / points) * M_PI / 180.0;
    const double r = i % 2 ? inner : outer;
    pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return polygon(pts);
}

QRect Shape::boundsTwips() const {
  // The limits start the wrong way round, so that the first point replaces them all; if they are
  // still reversed at the end, there was no point.
  int x0 = std::numeric_limits<int>::max(), y0 = x0, x1 = std::numeric_limits<int>::min(), y1 = x1;
  for (const Layer& l : layers_) {
    // A stroke reaches half its width beyond the path. The extra twip covers the half lost for odd
    // widths: 5 / 2 + 1 is 3.
    const int pad = l.lineWidth / 2 + 1;
    auto add = [&](int x, int y) {
      x0 = std::min(x0, x - pad);
      y0 = std::min(y0, y - pad);
      x1 = std::max(x1, x + pad);
      y1 = std::max(y1, y + pad);
    };
    for (const Path& p : l.paths) {
      add(p.x0, p.y0);
      for (const Segment& s : p.segments) {
        // A quadratic curve stays within the triangle of its start, control and end points, so
        // adding the control point may make the box too large but not too small.
        if (s.curve) add(s.cx, s.cy);
        add(s.x, s.y);
      }
    }
  }
  if (x0 > x1) return QRect(0, 0, 1, 1);
  // A QRect made from two corners gives them back unchanged from right() and bottom(), which
  // body() passes on as the limits.
  return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

namespace {

void writeStyles(BitWriter& w, const std::optional<Fill>& fill, int lineWidth, QColor lineColor) {
  // The counts of 0 or 1 match the one-bit style indices that body() writes for each path.
  w.u8(fill ? 1 : 0);
  if (fill) writeFill(w, *fill);
  w.u8(lineWidth > 0 ? 1 : 0);
  if (lineWidth > 0) {
    w.u16(lineWidth);
    writeRGBA(w, lineColor);
  }
}

void writeLine(BitWriter& w, int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  w.ub(1, 1);  // edge
  w.ub(1, 1);  // straight
  // A horizontal or vertical line stores a single delta and a bit for its direction. For dx 0 and
  // dy 100 the delta takes 8 bits.
  if (dx == 0 || dy == 0) {
    const int n = std::max(2, BitWriter::signedBits(dx == 0 ? dy : dx));
    w.ub(4, n - 2);
    w.ub(1, 0);  // not general
    w.ub(1, dx == 0 ? 1 : 0);
    w.sb(n, dx == 0 ? dy : dx);
  } else {
    const int n = std::max({2, BitWriter::signedBits(dx), BitWriter::signedBits(dy)});
    // The width is stored less 2 in 4 bits, hence the minimum of 2 above. It can reach 17 bits, so
    // a delta must lie from -65536 to 65535.
    w.ub(4, n - 2);
    w.ub(1, 1);
    w.sb(n, dx);
    w.sb(n, dy);
  }
}

void writeCurve(BitWriter& w, int cdx, int cdy, int adx, int ady) {
  const int n = std::max({2, BitWriter::signedBits(cdx), BitWriter::signedBits(cdy), BitWriter::signedBits(adx),
                          BitWriter::signedBits(ady)});
  w.ub(1, 1);  // edge
  w.ub(1, 0);  // curved
  w.ub(4, n - 2);
  w.sb(n, cdx);
  w.sb(n, cdy);
  w.sb(n, adx);
  w.sb(n, ady);
}

}  // namespace

QByteArray Shape::body(uint16_t id) const {
  BitWriter w;
  w.u16(id);
  const QRect b = boundsTwips();
  writeRect(w, b.left(), b.right(), b.top(), b.bottom());
  // Every layer has at most one fill and one line style: index 1, or 0 for none.
  constexpr int kFillBits = 1, kLineBits = 1;
  // The shape header needs a style set even when there are no layers. The first layer's styles go
  // here, and later layers bring theirs in a style change record.
  if (layers_.empty()) {
    writeStyles(w, std::nullopt, 0, QColor());
  } else {
    writeStyles(w, layers_[0].fill, layers_[0].lineWidth, layers_[0].lineColor);
  }
  w.ub(4, kFillBits);
  w.ub(4, kLineBits);
  for (size_t li = 0; li < layers_.size(); ++li) {
    const Layer& l = layers_[li];
    if (li > 0) {
      // A new set of styles: later layers paint over the earlier ones.
      w.ub(1, 0);
      // Only the new styles flag is set. Five zero flags would be read as the end of the shape.
      w.ub(5, 0b10000);
      w.align();
      writeStyles(w, l.fill, l.lineWidth, l.lineColor);
      // The index widths belong to the style set and have to be repeated after each new one.
      w.ub(4, kFillBits);
      w.ub(4, kLineBits);
    }
    for (const Path& p : l.paths) {
      // Style change: move to the start, choose this layer's fill and line.
      w.ub(1, 0);
      w.ub(1, 0);  // new styles
      w.ub(1, 1);  // line style
      w.ub(1, 0);  // fill style 1
      w.ub(1, 1);  // fill style 0
      w.ub(1, 1);  // move to
      const int n = std::max(BitWriter::signedBits(p.x0), BitWriter::signedBits(p.y0));
      w.ub(5, n);
      w.sb(n, p.x0);
      w.sb(n, p.y0);
      const bool filled = l.fill.has_value();
      w.ub(kFillBits, filled ? 1 : 0);
      w.ub(kLineBits, l.lineWidth > 0 ? 1 : 0);
      // The move above is measured from the shape's origin, but edges are relative to the pen,
      // which x and y follow.
      int x = p.x0, y = p.y0;
      for (const Segment& s : p.segments) {
        if (s.curve) {
          // The control point is stored relative to the pen, and the end point relative to the
          // control point.
          writeCurve(w, s.cx - x, s.cy - y, s.x - s.cx, s.y - s.cy);
        } else {
          writeLine(w, s.x - x, s.y - y);
        }
        x = s.x;
        y = s.y;
      }
      // A filled outline has to return to its start. Unfilled paths, such as the strokes of the
      // digits, stay open.
      if (filled && (x != p.x0 || y != p.y0)) writeLine(w, p.x0 - x, p.y0 - y);
    }
  }
  w.ub(1, 0);
  w.ub(5, 0);  // end of shape
  return w.take();
}

// ---------------------------------------------------------------------------------------
// Push values

Value Value::reg(int n) { return Value(Register, n); }
Value Value::makeNull() { return Value(Null, 0); }
Value Value::makeUndefined() { return Value(Undefined, 0); }

void Value::write(BitWriter& w) const {
  switch (kind_) {
    case String:
      w.u8(0);
      w.string(s_);
      return;
    case Null:
      w.u8(2);
      return;
    case Undefined:
      w.u8(3);
      return;
    case Register:
      w.u8(4);
      w.u8(static_cast<int>(n_));
      return;
    case Boolean:
      w.u8(5);
      w.u8(n_ != 0);
      return;
    case Number:
      // Whole numbers from 0 to 2147483647 take four bytes. Everything else, negative whole
      // numbers included, is written as a double; 0.5 gives the halves 0x3FE00000 and 0.
      if (n_ == std::floor(n_) && n_ >= 0 && n_ <= 2147483647.0) {
        w.u8(7);
        w.u32(static_cast<uint32_t>(n_));
      } else {
        // A double is stored as its two 32-bit halves, the high half first.
        uint64_t bits;
        std::memcpy(&bits, &n_, sizeof bits);
        w.u8(6);
        w.u32(static_cast<uint32_t>(bits >> 32));
        w.u32(static_cast<uint32_t>(bits & 0xFFFFFFFFu));
      }
      return;
  }
}

// ---------------------------------------------------------------------------------------
// Expressions

Expr::Expr(int v) : emit_([v](Actions& a) { a.push({v}); }) {}
Expr::Expr(double v) : emit_([v](Actions& a) { a.push({v}); }) {}
void Expr::pushBool(Actions& a, bool v) { a.push({v}); }

Expr Expr::operator[](const QString& member) const {
  // The closure runs only when the expression is compiled, perhaps long after this object is gone,
  // so it holds its own copies. Each use of an Expr emits its code again.
  Expr obj = *this;
  return Expr([obj, member](Actions& a) {
    obj.compile(a);
    a.push({member});
    a.getMember();
  });
}

Expr Expr::at(const Expr& key) const {
  Expr obj = *this;
  return Expr([obj, key](Actions& a) {
    obj.compile(a);
    key.compile(a);
    a.getMember();
  });
}

Expr Expr::call(const QString& method, std::vector<Expr> args) const {
  Expr obj = *this;
  return Expr([obj, method, args](Actions& a) {
    // Arguments are pushed last to first, which leaves the first on top, below the count. x.f(1,
    // 2) pushes 2, 1, the count 2, x and then "f".
    for (auto it = args.rbegin(); it != args.rend(); ++it) it->compile(a);
    a.push({static_cast<int>(args.size())});
    obj.compile(a);
    a.push({method});
    a.callMethod();
  });
}

Expr str(const QString& s) {
  return Expr([s](Actions& a) { a.push({s}); });
}

Expr var(const QString& name) {
  return Expr([name](Actions& a) {
    a.push({name});
    a.getVariable();
  });
}

Expr reg(int n) {
  return Expr([n](Actions& a) { a.push({Value::reg(n)}); });
}

Expr null() {
  return Expr([](Actions& a) { a.push({Value::makeNull()}); });
}

Expr call(const QString& function, std::vector<Expr> args) {
  return Expr([function, args](Actions& a) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) it->compile(a);
    a.push({static_cast<int>(args.size())});
    a.push({function});
    a.callFunction();
  });
}

// Every use of the expression draws a new number from 0 to n - 1; store it in a variable if the
// same one is needed twice.
Expr random(const Expr& n) {
  return Expr([n](Actions& a) {
    n.compile(a);
    a.randomNumber();
  });
}

Expr truncated(const Expr& v) {
  return Expr([v](Actions& a) {
    v.compile(a);
    a.toInteger();
  });
}

Expr logicalNot(const Expr& v) {
  return Expr([v](Actions& a) {
    v.compile(a);
    a.logicalNot();
  });
}

Expr prop(const Expr& target, Property p) {
  return Expr([target, p](Actions& a) {
    target.compile(a);
    a.push({static_cast<int>(p)});
    a.getProperty();
  });
}

Expr array(std::vector<Expr> items) {
  return Expr([items](Actions& a) {
    // The reader takes element 0 first, so it must be pushed last: [7, 8] pushes 8, 7 and the
    // count 2.
    for (auto it = items.rbegin(); it != items.rend(); ++it) it->compile(a);
    a.push({static_cast<int>(items.size())});
    a.initArray();
  });
}

Expr object(std::vector<std::pair<QString, Expr>> members) {
  return Expr([members](Actions& a) {
    for (const auto& [name, value] : members) {
      a.push({name});
      value.compile(a);
    }
    a.push({static_cast<int>(members.size())});
    a.initObject();
  });
}

Expr fn(QStringList params, std::function<void(Actions&)> body) {
  // The body runs at each compile and not here, so whatever it captures by reference must still
  // exist then.
  return Expr([params, body](Actions& a) {
    Actions b;
    body(b);
    a.defineFunction(QString(), params, b);
  });
}

namespace {

Expr binary(const Expr& x, const Expr& y, int code, bool negate = false) {
  return Expr([x, y, code, negate](Actions& a) {
    // The left operand goes first and ends up below the right one, which matters for subtraction,
    // division and comparison.
    x.compile(a);
    y.compile(a);
    a.op(code);
    if (negate) a.logicalNot();
  });
}

}  // namespace

Expr operator+(const Expr& a, const Expr& b) { return binary(a, b, 0x47); }
Expr operator-(const Expr& a, const Expr& b) { return binary(a, b, 0x0B); }
Expr operator-(const Expr& a) { return binary(Expr(0), a, 0x0B); }
Expr operator*(const Expr& a, const Expr& b) { return binary(a, b, 0x0C); }
Expr operator/(const Expr& a, const Expr& b) { return binary(a, b, 0x0D); }
Expr operator%(const Expr& a, const Expr& b) { return binary(a, b, 0x3F); }
Expr operator<(const Expr& a, const Expr& b) { return binary(a, b, 0x48); }
Expr operator>(const Expr& a, const Expr& b) { return binary(a, b, 0x67); }
// Built as not (a > b), and >= below as not (a < b): 5 >= 3 tests 5 < 3 and inverts the false.
Expr operator<=(const Expr& a, const Expr& b) { return binary(a, b, 0x67, true); }
Expr operator>=(const Expr& a, const Expr& b) { return binary(a, b, 0x48, true); }
Expr operator==(const Expr& a, const Expr& b) { return binary(a, b, 0x49); }
Expr operator!=(const Expr& a, const Expr& b) { return binary(a, b, 0x49, true); }
// Both sides are evaluated here and in ||, so the left one cannot guard the right.
Expr operator&&(const Expr& a, const Expr& b) { return binary(a, b, 0x10); }
Expr operator||(const Expr& a, const Expr& b) { return binary(a, b, 0x11); }

// ---------------------------------------------------------------------------------------
// The assembler

namespace {

void appendAction(QByteArray& code, int op, const QByteArray& data) {
  code.append(static_cast<char>(op));
  // Codes below 0x80 are a single byte. The others carry a 16-bit length, low byte first, and then
  // their data.
  if (op >= 0x80) {
    if (data.size() > 0xFFFF) throw std::logic_error("swf: action data too long");
    code.append(static_cast<char>(data.size() & 0xFF));
    code.append(static_cast<char>(data.size() >> 8));
    code.append(data);
  }
}

}  // namespace

Actions::Label Actions::label() {
  // The id is an index into labels_, and -1 marks a label without a position. Ids are valid only
  // in the Actions that created them.
  labels_.push_back(-1);
  return Label{static_cast<int>(labels_.size()) - 1};
}

Actions& Actions::bind(Label l) {
  labels_.at(l.id) = static_cast<int>(code_.size());
  return *this;
}

Actions& Actions::push(std::initializer_list<Value> values) { return push(std::vector<Value>(values)); }

Actions& Actions::push(const std::vector<Value>& values) {
  BitWriter w;
  // One action carries all the values, and the last of them ends on top of the stack.
  for (const Value& v : values) v.write(w);
  appendAction(code_, 0x96, w.take());
  return *this;
}

Actions& Actions::op(int code) {
  if (code >= 0x80) throw std::logic_error("swf: this action carries data");
  appendAction(code_, code, {});
  return *this;
}

Actions& Actions::gotoFrame(int frameIndex) {
  BitWriter w;
  w.u16(frameIndex);
  appendAction(code_, 0x81, w.take());
  return *this;
}

Actions& Actions::gotoLabel(const QString& label) {
  BitWriter w;
  w.string(label);
  appendAction(code_, 0x8C, w.take());
  return *this;
}

Actions& Actions::storeRegister(int n) {
  BitWriter w;
  w.u8(n);
  appendAction(code_, 0x87, w.take());
  return *this;
}

Actions& Actions::constantPool(const QStringList& strings) {
  BitWriter w;
  w.u16(static_cast<int>(strings.size()));
  for (const QString& s : strings) w.string(s);
  appendAction(code_, 0x88, w.take());
  return *this;
}

Actions& Actions::jump(Label to) {
  appendAction(code_, 0x99, QByteArray(2, '\0'));
  // The offset is still unknown, so two zero bytes hold its place. The fixup notes where they are
  // and where the next action starts, from which the offset is counted; code() fills them in.
  fixups_.push_back({static_cast<int>(code_.size()) - 2, static_cast<int>(code_.size()), to.id});
  return *this;
}

Actions& Actions::branchIfTrue(Label to) {
  appendAction(code_, 0x9D, QByteArray(2, '\0'));
  fixups_.push_back({static_cast<int>(code_.size()) - 2, static_cast<int>(code_.size()), to.id});
  return *this;
}

Actions& Actions::defineFunction(const QString& name, const QStringList& params, const Actions& body) {
  // The body's jumps are resolved in its own buffer. They are relative, so they stay right when
  // the code is copied in here.
  const QByteArray code = body.code();
  if (code.size() > 0xFFFF) throw std::logic_error("swf: function body too long");
  BitWriter w;
  w.string(name);
  w.u16(static_cast<int>(params.size()));
  for (const QString& p : params) w.string(p);
  w.u16(static_cast<int>(code.size()));
  appendAction(code_, 0x9B, w.take());
  code_.append(code);  // the body follows the action
  return *this;
}

Actions& Actions::set(const QString& variable, const Expr& value) {
  push({variable});
  value.compile(*this);
  return setVariable();
}

Actions& Actions::local(const QString& variable, const Expr& value) {
  push({variable});
  value.compile(*this);
  return defineLocal();
}

Actions& Actions::setMember(const Expr& object, const QString& member, const Expr& value) {
  // The action expects the object lowest, then the member name, with the value on top.
  object.compile(*this);
  push({member});
  value.compile(*this);
  return setMember();
}

Actions& Actions::setAt(const Expr& object, const Expr& key, const Expr& value) {
  object.compile(*this);
  key.compile(*this);
  value.compile(*this);
  return setMember();
}

Actions& Actions::setProperty(const Expr& target, Property p, const Expr& value) {
  target.compile(*this);
  push({static_cast<int>(p)});
  value.compile(*this);
  return setProperty();
}

Actions& Actions::run(const Expr& e) {
  e.compile(*this);
  // An expression leaves one value behind; dropping it keeps the stack level.
  return pop();
}

Actions& Actions::if_(const Expr& condition, const Body& then, const Body& otherwise) {
  const Label elseLabel = label(), end = label();
  condition.compile(*this);
  // The branch is taken on true, so the condition is inverted in order to skip the body when it is
  // false.
  logicalNot();
  branchIfTrue(elseLabel);
  then(*this);
  if (otherwise) {
    jump(end);
    bind(elseLabel);
    otherwise(*this);
  } else {
    // The branch refers to elseLabel in this case too; left unbound, it would make code() throw.
    bind(elseLabel);
  }
  return bind(end);
}

Actions& Actions::while_(const Expr& condition, const Body& body) {
  const Label top = label(), end = label();
  // The label comes before the condition, so the jump back from the end of the body tests it again
  // in every round.
  bind(top);
  condition.compile(*this);
  logicalNot();
  branchIfTrue(end);
  body(*this);
  jump(top);
  return bind(end);
}

Actions& Actions::function(const QString& name, const QStringList& params, const Body& body) {
  // The body gets its own Actions, so its labels cannot mix with those of the surrounding code.
  Actions b;
  body(b);
  return defineFunction(name, params, b);
}

Actions& Actions::return_(const Expr& value) {
  value.compile(*this);
  return returnValue();
}

QByteArray Actions::code() const {
  // Offsets are filled into a copy, so actions can still be added and code() called again.
  QByteArray out = code_;
  for (const Fixup& f : fixups_) {
    const int target = labels_.at(f.label);
    if (target < 0) throw std::logic_error("swf: jump to a label that was never placed");
    // A jump at position 10 takes 5 bytes, so next is 15. A label at 20 gives 5, and one at 4
    // gives -11, stored as F5 FF.
    const int offset = target - f.next;
    if (offset < -32768 || offset > 32767) throw std::logic_error("swf: jump too far");
    out[f.at] = static_cast<char>(offset & 0xFF);
    out[f.at + 1] = static_cast<char>((offset >> 8) & 0xFF);
  }
  return out;
}

// A zero byte ends an action list. Function bodies go without it because their length is written
// out.
QByteArray Actions::program() const { return code() + QByteArray(1, '\0'); }

// ---------------------------------------------------------------------------------------
// Timelines and the movie

QByteArray Timeline::tagRecord(int code, const QByteArray& body) {
  BitWriter w;
  // The tag code takes the upper 10 bits and the length the lower 6. The length 0x3F announces a
  // 32-bit one, so a body of 63 bytes already needs the long form.
  if (body.size() < 0x3F) {
    w.u16((code << 6) | static_cast<int>(body.size()));
  } else {
    w.u16((code << 6) | 0x3F);
    w.u32(static_cast<uint32_t>(body.size()));
  }
  w.raw(body);
  return w.take();
}

Timeline& Timeline::place(int depth, int character, const Matrix& m, const QString& name) {
  Placement p;
  p.depth = depth;
  p.character = character;
  p.matrix = m;
  p.name = name;
  return place(p);
}

Timeline& Timeline::place(const Placement& p) {
  BitWriter w;
  int flags = 0;
  if (!p.clipActions.empty()) flags |= 0x80;
  if (!p.name.isEmpty()) flags |= 0x20;
  if (p.color) flags |= 0x08;
  if (p.matrix) flags |= 0x04;
  if (p.character) flags |= 0x02;
  if (p.move) flags |= 0x01;
  // The flags tell the reader which fields follow, so each must match its write below, and the
  // order of the writes is fixed by the format.
  w.u8(flags);
  w.u16(p.depth);
  if (p.character) w.u16(*p.character);
  if (p.matrix) p.matrix->write(w);
  if (p.color) p.color->write(w);
  if (!p.name.isEmpty()) w.string(p.name);
  if (!p.clipActions.empty()) {
    uint32_t all = 0;
    // The union of all events comes before the single records.
    for (const ClipAction& c : p.clipActions) all |= c.events;
    w.u16(0);
    w.u32(all);
    for (const ClipAction& c : p.clipActions) {
      // Such a record would need a key code as well, which is not produced here.
      if (c.events & event::KeyPress) throw std::logic_error("swf: key press events are not written");
      const QByteArray code = c.actions.program();
      w.u32(c.events);
      w.u32(static_cast<uint32_t>(code.size()));
      w.raw(code);
    }
    // An empty event word ends the list.
    w.u32(0);
  }
  tags_ += tagRecord(tag::PlaceObject2, w.take());
  return *this;
}

Timeline& Timeline::remove(int depth) {
  BitWriter w;
  w.u16(depth);
  tags_ += tagRecord(tag::RemoveObject2, w.take());
  return *this;
}

Timeline& Timeline::doAction(const Actions& a) {
  tags_ += tagRecord(tag::DoAction, a.program());
  return *this;
}

Timeline& Timeline::frameLabel(const QString& label) {
  BitWriter w;
  w.string(label);
  tags_ += tagRecord(tag::FrameLabel, w.take());
  return *this;
}

Timeline& Timeline::showFrame() {
  tags_ += tagRecord(tag::ShowFrame, {});
  // The sprite and file headers state this count, so it must grow with each ShowFrame tag.
  ++frames_;
  return *this;
}

Movie::Movie(double width, double height, double fps, QColor background, int version)
    : width_(width), height_(height), fps_(fps), background_(background), version_(version) {
  // UTF-8 strings and 32-bit clip event flags, as written above, belong to version 6 and later.
  if (version < 6 || version > 8) throw std::logic_error("swf: versions 6 to 8 are written");
}

int Movie::defineShape(const Shape& s) {
  // Shapes and sprites draw from one counter, as they share a single id space of 16 bits.
  const int id = nextId_++;
  tags_ += tagRecord(tag::DefineShape3, s.body(static_cast<uint16_t>(id)));
  return id;
}

int Movie::defineSprite(const Timeline& t) {
  const int id = nextId_++;
  BitWriter w;
  w.u16(id);
  w.u16(t.frameCount());
  // The timeline's tags are copied, so later changes to t do not reach the sprite.
  w.raw(t.tags());
  w.raw(tagRecord(tag::End, {}));
  tags_ += tagRecord(tag::DefineSprite, w.take());
  return id;
}

QByteArray Movie::bytes(bool compressed) const {
  BitWriter rest;
  writeRect(rest, 0, twips(width_), 0, twips(height_));
  // The frame rate is 8.8 fixed point: 24 becomes 6144 and 12.5 becomes 3200.
  rest.u16(static_cast<int>(std::lround(fps_ * 256)));
  rest.u16(std::max(1, frames_));
  // From version 8 on, this tag has to be the first in the file.
  if (version_ >= 8) {
    BitWriter fa;
    fa.u32(0);  // ActionScript 1/2, local playback only
    rest.raw(tagRecord(tag::FileAttributes, fa.take()));
  }
  BitWriter bg;
  bg.u8(background_.red());
  bg.u8(background_.green());
  bg.u8(background_.blue());
  rest.raw(tagRecord(tag::SetBackgroundColor, bg.take()));
  rest.raw(tags_);
  rest.raw(tagRecord(tag::End, {}));
  const QByteArray body = rest.take();

  BitWriter head;
  head.raw(compressed ? "CWS" : "FWS");
  head.u8(version_);
  // The length counts the 8 header bytes and the body before compression, also in a compressed
  // file, where only the part after those 8 bytes is packed.
  head.u32(static_cast<uint32_t>(8 + body.size()));
  QByteArray out = head.take();
  if (compressed) {
    out += qCompress(body, 9).mid(4);  // the zlib stream without Qt's length prefix
  } else {
    out += body;
  }
  return out;
}

}  // namespace zumirel::swf
