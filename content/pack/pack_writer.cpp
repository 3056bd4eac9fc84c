/*
 * Builds a pack in memory: the file count, the total size, a 24-byte index entry for each file,
 * then the data in the same order.
 */
#include "pack_writer.h"

namespace zumirel::content {

namespace {
void putInt(QByteArray& b, qint64 v, int bytes) {
  // Lowest byte first: 258 in two bytes becomes 2, 1.
  for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xff));
}
}  // namespace

QByteArray makePack(const std::vector<std::pair<QString, QByteArray>>& files) {
  qint64 total = 6 + 24 * qint64(files.size());
  for (const auto& f : files) total += f.second.size();
  QByteArray out;
  putInt(out, qint64(files.size()), 2);
  putInt(out, total, 4);
  // Positions count from 1: with two files the index ends at byte 54, so the first data starts at
  // 55.
  qint64 position = 6 + 24 * qint64(files.size()) + 1;
  for (const auto& f : files) {
    putInt(out, f.second.size(), 4);
    putInt(out, position, 4);
    QByteArray name = f.first.toLatin1().left(16);
    name.append(QByteArray(16 - name.size(), ' '));
    out.append(name);
    position += f.second.size();
  }
  for (const auto& f : files) out.append(f.second);
  return out;
}

}  // namespace zumirel::content
