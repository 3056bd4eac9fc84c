/*
 * Parses SWF bytes and checks their structure with a cursor that can stop in the middle of a byte.
 * A file goes through uncompressed, then readHeader, whose tagsStart tells readTags where to
 * begin; the tag bodies then suit checkShape, readPlacement or checkActions. Reads past the end
 * return 0 and set an error that stays, so a run of reads can be followed by one ok() test. Byte
 * reads align first, but skip does not, so it has to start on a byte boundary.
 */
#include "swf_reader.h"

#include <QtEndian>

#include <set>

namespace swftest {

// Takes bits from the top of each byte down and leaves the cursor after the last one: ub(5) on
// 0xB0 (10110000) gives 10110, which is 22. A width of 0 reads nothing and gives 0.
uint32_t Bits::ub(int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    if (pos_ >= end_) {
      fail(QStringLiteral("bit field past the end"));
      return 0;
    }
    const int byte = static_cast<unsigned char>(d_[pos_]);
    v = (v << 1) | ((byte >> (7 - bit_)) & 1);
    if (++bit_ == 8) {
      bit_ = 0;
      ++pos_;
    }
  }
  return v;
}

int32_t Bits::sb(int n) {
  if (n == 0) return 0;
  const uint32_t v = ub(n);
  // Copies the sign bit into the unused upper bits: with n = 5, 11110 becomes -2. Width 32 is
  // excluded because shifting a 32-bit value by 32 is undefined.
  if (n < 32 && (v & (1u << (n - 1)))) return static_cast<int32_t>(v | ~((1u << n) - 1));
  return static_cast<int32_t>(v);
}

int Bits::u8() {
  align();
  if (pos_ >= end_) {
    fail(QStringLiteral("byte past the end"));
    return 0;
  }
  return static_cast<unsigned char>(d_[pos_++]);
}

int Bits::u16() {
  // Read in its own statement because the operands of | have no fixed order, and the low byte
  // comes first.
  const int lo = u8();
  return lo | (u8() << 8);
}

uint32_t Bits::u32() {
  const uint32_t lo = static_cast<uint32_t>(u16());
  return lo | (static_cast<uint32_t>(u16()) << 16);
}

QByteArray Bits::string() {
  QByteArray s;
  while (ok()) {
    const int c = u8();
    // Tells a terminating zero from the 0 that u8 returns at the end of the data; in the second
    // case the partial string is returned and the error is set.
    if (!ok() || c == 0) break;
    s.append(static_cast<char>(c));
  }
  return s;
}

void Bits::skip(int n) {
  if (n < 0 || pos_ + n > end_) {
    fail(QStringLiteral("skip past the end"));
    // Moving to the end makes loops that compare pos() with end stop as well.
    pos_ = end_;
    return;
  }
  pos_ += n;
}

QByteArray uncompressed(const QByteArray& file, QString* error) {
  if (file.size() < 8) {
    *error = QStringLiteral("shorter than a header");
    return {};
  }
  if (file.startsWith("FWS")) return file;
  if (!file.startsWith("CWS")) {
    *error = QStringLiteral("unknown signature");
    return {};
  }
  const uint32_t length = qFromLittleEndian<uint32_t>(file.constData() + 4);
  // The lower bound keeps length - 8 from wrapping below zero, and the upper one limits what a
  // damaged length can ask for to 64 MiB.
  if (length < 8 || length > (64u << 20)) {
    *error = QStringLiteral("implausible file length %1").arg(length);
    return {};
  }
  // qUncompress expects the inflated size as four big-endian bytes before the zlib stream. The
  // length in the file also counts the 8 header bytes, which are not compressed, so they are taken
  // off.
  QByteArray prefixed(4, '\0');
  qToBigEndian<uint32_t>(length - 8, prefixed.data());
  const QByteArray body = qUncompress(prefixed + file.mid(8));
  if (body.isEmpty()) {
    *error = QStringLiteral("the zlib stream does not inflate");
    return {};
  }
  // The first 8 bytes are copied unchanged, so an inflated file still starts with "CWS".
  return file.left(8) + body;
}

Header readHeader(const QByteArray& data, QString* error) {
  Header h;
  Bits b(data);
  h.signature = data.left(3);
  b.skip(3);
  h.version = b.u8();
  h.fileLength = b.u32();
  // The bounds are four signed fields that share one 5-bit width. The u16 after them drops the
  // padding bits up to the next byte.
  const int n = static_cast<int>(b.ub(5));
  h.xmin = b.sb(n);
  h.xmax = b.sb(n);
  h.ymin = b.sb(n);
  h.ymax = b.sb(n);
  const int rate = b.u16();
  // The rate is 8.8 fixed point: 0x1900 is 6400, and 6400 / 256 gives 25.
  h.fps = rate / 256.0;
  h.frameCount = b.u16();
  h.tagsStart = b.pos();
  if (!b.ok()) *error = b.error();
  return h;
}

std::vector<Tag> readTags(const QByteArray& data, int pos, int end, QString* error) {
  std::vector<Tag> tags;
  Bits b(data, pos, end);
  while (b.pos() < end) {
    const int head = b.u16();
    Tag t;
    t.code = head >> 6;
    // The head holds the code above a 6-bit length: 0x0042 is code 1 with 2 bytes. A length of 63
    // means that a 32-bit one follows, which turns negative here when it exceeds the int range,
    // hence the test below.
    int length = head & 0x3F;
    if (length == 0x3F) length = static_cast<int>(b.u32());
    if (!b.ok() || length < 0 || b.pos() + length > end) {
      *error = QStringLiteral("tag %1 at byte %2 runs past its container").arg(t.code).arg(b.pos());
      return tags;
    }
    // The cursor runs over the whole of data, so this offset is absolute and can serve as a start
    // for nested reads.
    t.offset = b.pos();
    t.body = data.mid(b.pos(), length);
    b.skip(length);
    tags.push_back(t);
    if (t.code == 0) {
      // The tags are returned even when bytes follow the End tag, so callers have to look at
      // *error as well.
      if (b.pos() != end) *error = QStringLiteral("End tag at byte %1 before the end %2").arg(b.pos()).arg(end);
      return tags;
    }
  }
  *error = QStringLiteral("no End tag");
  return tags;
}

namespace {

// Steps over typed values by their size, since a push stores no count. An integer is 07 plus four
// bytes, so a push that claims only 4 bytes for it fails in skip.
bool checkPush(const QByteArray& data, int pos, int end, QString* error) {
  Bits b(data, pos, end);
  while (b.ok() && b.pos() < end) {
    const int type = b.u8();
    switch (type) {
      case 0:
        b.string();
        break;  // fails when no zero byte ends it inside the action
      case 1:
        b.skip(4);
        break;
      case 2:
      case 3:
        break;
      case 4:
      case 5:
      case 8:
        b.skip(1);
        break;
      case 6:
        b.skip(8);
        break;
      case 7:
        b.skip(4);
        break;
      case 9:
        b.skip(2);
        break;
      default:
        b.fail(QStringLiteral("unknown push type %1").arg(type));
    }
  }
  if (!b.ok()) *error = b.error();
  return b.ok() && b.pos() == end;
}

// Two optional pairs and one mandatory pair, each with its own 5-bit width. The values are
// dropped; what counts is that the cursor ends on a byte boundary, because callers go on with
// skip.
bool readMatrix(Bits& b) {
  if (b.ub(1)) {
    const int n = static_cast<int>(b.ub(5));
    b.sb(n);
    b.sb(n);
  }
  if (b.ub(1)) {
    const int n = static_cast<int>(b.ub(5));
    b.sb(n);
    b.sb(n);
  }
  const int n = static_cast<int>(b.ub(5));
  b.sb(n);
  b.sb(n);
  b.align();
  return b.ok();
}

}  // namespace

// Walks the actions once, noting where each starts, and checks the jumps afterwards because a
// target may lie ahead. Positions are absolute in data, and end must not exceed its size, as bytes
// are read directly. Function bodies are checked by recursion with `ended` false.
bool checkActions(const QByteArray& data, int pos, int end, bool ended, QString* error, int* functions) {
  std::set<int> starts;
  std::vector<std::pair<int, int>> jumps;  // (action, target)
  int p = pos;
  bool sawEnd = false;
  while (p < end) {
    starts.insert(p);
    const int code = static_cast<unsigned char>(data[p]);
    if (code == 0) {
      // A zero byte is accepted only as the last byte of a block that has to be ended; in a
      // function body it is an error.
      if (!ended || p != end - 1) {
        *error = QStringLiteral("End action at byte %1 inside the code").arg(p);
        return false;
      }
      sawEnd = true;
      ++p;
      break;
    }
    // Codes below 0x80 are a single byte; the others carry a 16-bit length and that much data.
    if (code < 0x80) {
      ++p;
      continue;
    }
    if (p + 3 > end) {
      *error = QStringLiteral("action 0x%1 at byte %2 has no length").arg(code, 0, 16).arg(p);
      return false;
    }
    const int length = qFromLittleEndian<uint16_t>(data.constData() + p + 1);
    const int dataStart = p + 3, dataEnd = dataStart + length;
    if (dataEnd > end) {
      *error = QStringLiteral("action 0x%1 at byte %2 runs past its block").arg(code, 0, 16).arg(p);
      return false;
    }
    switch (code) {
      case 0x96:
        if (!checkPush(data, dataStart, dataEnd, error)) {
          if (error->isEmpty()) *error = QStringLiteral("push at byte %1 misreads its values").arg(p);
          return false;
        }
        break;
      case 0x99:
      case 0x9D:
        if (length != 2) {
          *error = QStringLiteral("jump at byte %1 has length %2").arg(p).arg(length);
          return false;
        }
        // The signed offset counts from the end of the jump action: for a jump at 10, dataEnd is
        // 15, so -15 leads to byte 0.
        jumps.emplace_back(p, dataEnd + qFromLittleEndian<int16_t>(data.constData() + dataStart));
        break;
      case 0x81:
      case 0x87:
        if (length != (code == 0x81 ? 2 : 1)) {
          *error = QStringLiteral("action 0x%1 at byte %2 has length %3").arg(code, 0, 16).arg(p).arg(length);
          return false;
        }
        break;
      case 0x9B: {
        Bits b(data, dataStart, dataEnd);
        b.string();
        const int params = b.u16();
        for (int i = 0; i < params && b.ok(); ++i) b.string();
        const int size = b.u16();
        if (!b.ok() || b.pos() != dataEnd) {
          *error = QStringLiteral("function at byte %1 misreads its header").arg(p);
          return false;
        }
        if (dataEnd + size > end) {
          *error = QStringLiteral("function body at byte %1 runs past its block").arg(p);
          return false;
        }
        if (functions) ++*functions;
        // The body lies after the action and is not part of its length. Its actions go into the
        // set of the recursive call, so a jump from this block into the body finds no start there
        // and is refused.
        if (!checkActions(data, dataEnd, dataEnd + size, false, error, functions)) return false;
        p = dataEnd + size;
        continue;
      }
      default:
        break;
    }
    p = dataEnd;
  }
  if (ended && !sawEnd) {
    *error = QStringLiteral("code does not end with the End action");
    return false;
  }
  for (const auto& [at, target] : jumps) {
    // In a function body a jump to the end leaves the function. In an ended block the target must
    // be a recorded start, and the End action is one.
    const bool fallsOut = !ended && target == end;
    if (!fallsOut && !starts.count(target)) {
      *error = QStringLiteral("jump at byte %1 lands at %2, not on an action").arg(at).arg(target);
      return false;
    }
  }
  return true;
}

namespace {

bool readStyles(Bits& b, int tagCode, int* fills, int* lines, int* fillBits, int* lineBits) {
  const int colorBytes = tagCode == 32 ? 4 : 3;
  int count = b.u8();
  // 0xFF announces a 16-bit count, except in tag 2, where it is the count itself.
  if (count == 0xFF && tagCode != 2) count = b.u16();
  *fills = count;
  for (int i = 0; i < count && b.ok(); ++i) {
    const int type = b.u8();
    if (type == 0x00) {
      b.skip(colorBytes);
    } else if (type == 0x10 || type == 0x12 || type == 0x13) {
      readMatrix(b);
      // Only the low four bits of this byte count the stops. Both halves are read, so the cursor
      // is aligned again for skip.
      b.ub(4);
      const int stops = static_cast<int>(b.ub(4));
      if (stops == 0) b.fail(QStringLiteral("gradient without stops"));
      // One ratio byte and a colour for each stop.
      for (int s = 0; s < stops; ++s) b.skip(1 + colorBytes);
      if (type == 0x13) b.skip(2);
    } else if (type >= 0x40 && type <= 0x43) {
      b.skip(2);
      readMatrix(b);
    } else {
      b.fail(QStringLiteral("unknown fill type %1").arg(type));
    }
  }
  count = b.u8();
  if (count == 0xFF && tagCode != 2) count = b.u16();
  *lines = count;
  for (int i = 0; i < count && b.ok(); ++i) b.skip(2 + colorBytes);
  *fillBits = static_cast<int>(b.ub(4));
  *lineBits = static_cast<int>(b.ub(4));
  return b.ok();
}

}  // namespace

bool checkShape(const QByteArray& body, int tagCode, QString* error) {
  Bits b(body);
  b.u16();
  const int n = static_cast<int>(b.ub(5));
  const int xmin = b.sb(n), xmax = b.sb(n), ymin = b.sb(n), ymax = b.sb(n);
  b.align();
  if (xmin > xmax || ymin > ymax) b.fail(QStringLiteral("inverted bounds"));
  int fills = 0, lines = 0, fillBits = 0, lineBits = 0;
  readStyles(b, tagCode, &fills, &lines, &fillBits, &lineBits);
  int records = 0;
  while (b.ok()) {
    // A 0 bit opens a style change, and one whose five flags are all 0 ends the shape; a 1 bit
    // opens an edge.
    if (b.ub(1) == 0) {
      const uint32_t flags = b.ub(5);
      if (flags == 0) break;
      if (flags & 1) {
        const int m = static_cast<int>(b.ub(5));
        b.sb(m);
        b.sb(m);
      }
      // Index 0 means no style and real ones count from 1, so an index equal to the number of
      // fills is still valid.
      if ((flags & 2) && static_cast<int>(b.ub(fillBits)) > fills) b.fail(QStringLiteral("fill style 0 out of range"));
      if ((flags & 4) && static_cast<int>(b.ub(fillBits)) > fills) b.fail(QStringLiteral("fill style 1 out of range"));
      if ((flags & 8) && static_cast<int>(b.ub(lineBits)) > lines) b.fail(QStringLiteral("line style out of range"));
      if (flags & 16) {
        if (tagCode == 2) b.fail(QStringLiteral("new styles in a DefineShape"));
        b.align();
        // The new lists replace the counts and the index widths for the records that follow.
        readStyles(b, tagCode, &fills, &lines, &fillBits, &lineBits);
      }
    } else {
      const bool straight = b.ub(1);
      // The width is stored less 2, so 0 means 2 bits.
      const int m = static_cast<int>(b.ub(4)) + 2;
      if (straight) {
        // A general line has both deltas. Otherwise one more bit picks the axis and a single delta
        // follows.
        if (b.ub(1)) {
          b.sb(m);
          b.sb(m);
        } else {
          b.ub(1);
          b.sb(m);
        }
      } else {
        for (int i = 0; i < 4; ++i) b.sb(m);
      }
      ++records;
    }
  }
  b.align();
  // The loop also ends on an error, so these last checks run only while the reader is still ok.
  if (b.ok() && records == 0) b.fail(QStringLiteral("a shape without edges"));
  if (b.ok() && b.pos() != body.size())
    b.fail(QStringLiteral("shape records end at %1 of %2").arg(b.pos()).arg(body.size()));
  if (!b.ok()) *error = b.error();
  return b.ok();
}

// The optional fields have no markers of their own, so they must be read in exactly this order,
// each under its flag. Without flag 0x02 the character stays -1.
bool readPlacement(const QByteArray& body, int version, Placement* out, QString* error) {
  Bits b(body);
  const int flags = b.u8();
  out->depth = b.u16();
  if (flags & 0x02) out->character = b.u16();
  if (flags & 0x04) readMatrix(b);
  if (flags & 0x08) {
    const bool add = b.ub(1), mult = b.ub(1);
    const int n = static_cast<int>(b.ub(4));
    // Each half of the colour transform has four values: with both present, 8 fields of n bits.
    for (int i = 0; i < (add ? 4 : 0) + (mult ? 4 : 0); ++i) b.sb(n);
    b.align();
  }
  if (flags & 0x10) b.u16();
  if (flags & 0x20) out->name = QString::fromUtf8(b.string());
  if (flags & 0x40) b.u16();
  if (flags & 0x80) {
    if (b.u16() != 0) b.fail(QStringLiteral("clip actions reserved field is not 0"));
    // Event masks are 32 bits wide from version 6 on and 16 bits before, here and in each record.
    const uint32_t all = version >= 6 ? b.u32() : static_cast<uint32_t>(b.u16());
    uint32_t seen = 0;
    while (b.ok()) {
      const uint32_t events = version >= 6 ? b.u32() : static_cast<uint32_t>(b.u16());
      if (events == 0) break;
      seen |= events;
      const int size = static_cast<int>(b.u32());
      const int start = b.pos();
      if (size < 0 || start + size > body.size()) {
        b.fail(QStringLiteral("clip action record runs past the tag"));
        break;
      }
      // Records for this event have one byte before the bytecode. It is included in size, so the
      // code starts one later but ends at the same place.
      const int codeStart = start + ((events & 0x20000) ? 1 : 0);
      out->clipActionCode.push_back(body.mid(codeStart, start + size - codeStart));
      b.skip(size);
    }
    // The mask at the front must be exactly the union of the events in the records.
    if (b.ok() && seen != all) b.fail(QStringLiteral("clip events differ from their union"));
  }
  if (b.ok() && b.pos() != body.size()) b.fail(QStringLiteral("placement ends before its tag"));
  if (!b.ok()) *error = b.error();
  return b.ok();
}

}  // namespace swftest
