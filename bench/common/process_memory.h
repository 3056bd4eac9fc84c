// The benchmarks' reading of a process's memory from /proc.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace bench {

// The resident memory of this process (VmRSS), in KiB; -1 when /proc cannot be read.
inline long residentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

}  // namespace bench
