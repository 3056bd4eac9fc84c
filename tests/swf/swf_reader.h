// A strict reader of the parts of SWF files that the writer produces: header, tag list,
// sprites, shapes, placements and AVM1 bytecode. Every read is bounds-checked; the first
// problem found is kept as the reader's error.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace swftest {

struct Tag {
  int code = -1;
  int offset = 0;  // of the body within the (uncompressed) file
  QByteArray body;
};

struct Header {
  QByteArray signature;
  int version = 0;
  uint32_t fileLength = 0;
  int xmin = 0, xmax = 0, ymin = 0, ymax = 0;  // twips
  double fps = 0;
  int frameCount = 0;
  int tagsStart = 0;
};

class Bits {
 public:
  Bits(const QByteArray& data, int pos = 0, int end = -1)
      : d_(data), pos_(pos), end_(end < 0 ? static_cast<int>(data.size()) : end) {}
  uint32_t ub(int n);
  int32_t sb(int n);
  void align() {
    if (bit_ != 0) {
      bit_ = 0;
      ++pos_;
    }
  }
  int u8();
  int u16();
  uint32_t u32();
  QByteArray string();
  void skip(int n);
  int pos() const { return pos_; }
  int end() const { return end_; }
  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }
  void fail(const QString& why) {
    if (error_.isEmpty()) error_ = why + QStringLiteral(" at byte %1").arg(pos_);
  }

 private:
  const QByteArray& d_;
  int pos_;
  int end_;
  int bit_ = 0;  // bits already used of the byte at pos_
  QString error_;
};

// The file with its body inflated if it is compressed ("CWS"); empty when it cannot be.
QByteArray uncompressed(const QByteArray& file, QString* error);

// The header of an uncompressed file.
Header readHeader(const QByteArray& data, QString* error);

// Tags from pos to the End tag, which must be the last thing before end.
std::vector<Tag> readTags(const QByteArray& data, int pos, int end, QString* error);

// AVM1 bytecode from pos to end: every action inside, every jump landing on an action in
// the same block, function bodies inside the block; with `ended`, the last action is End.
// Counts the DefineFunction actions met into *functions when given.
bool checkActions(const QByteArray& data, int pos, int end, bool ended, QString* error, int* functions = nullptr);

// A DefineShape/2/3 body: styles and shape records, ending exactly at the end of the tag.
bool checkShape(const QByteArray& body, int tagCode, QString* error);

struct Placement {
  int depth = 0;
  int character = -1;
  QString name;
  std::vector<QByteArray> clipActionCode;  // each record's bytecode
};

// A PlaceObject2 body; clip action records are split out, their lengths checked.
bool readPlacement(const QByteArray& body, int version, Placement* out, QString* error);

}  // namespace swftest
