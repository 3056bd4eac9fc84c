// The benchmarks' reading of a process's memory from /proc.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace bench {

// A figure of process `pid` ("self": this one) in KiB: the number after `key` in its
// /proc file `file`; -1 when it cannot be read (the process has gone).
inline long procKiB(const QString& pid, const char* file, const QByteArray& key) {
  QFile f(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(file)));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
  return -1;
}

// Resident memory (VmRSS) and proportional memory (PSS) in KiB; -1 when unreadable.
inline long residentKiB(const QString& pid = QStringLiteral("self")) { return procKiB(pid, "status", "VmRSS:"); }
inline long pssKiB(const QString& pid) { return procKiB(pid, "smaps_rollup", "Pss:"); }

}  // namespace bench
