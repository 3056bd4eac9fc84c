// Helpers of the delivery tests: stand-in programs that record their own start, scratch
// CD folders, the environment of started programs, and waiting for processes.
#pragma once

#include "test_support.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace delivery {

// The stand-in program (tests/delivery/stand_in.cpp) and the CD image of the build.
QString standIn();
QString cdImage();

// This test program's own file.
QString testProgram();

// What a stand-in saw of its own start.
struct Record {
  qint64 pid = 0;
  QString exe;
  QStringList argv;
  QStringList ancestors;  // program files of the processes above it, nearest first
};

// A records folder, and the environment that makes stand-ins write into it. While alive,
// this process's own environment carries it too (for programs it starts itself).
class Recorder {
 public:
  explicit Recorder(const testing_support::ScratchFolder& dir);
  ~Recorder();
  std::vector<Record> read() const;
  // Waits up to `ms` for at least `count` records.
  std::vector<Record> waitFor(size_t count, int ms = 15000) const;
  // Makes stand-ins wait after recording until release() (or 30 s).
  void hold();
  void release();
  QProcessEnvironment environment() const;

 private:
  QString folder_;
  QString holdFile_;
};

// Copies a program file to `to` (making its folder) with rights 0755.
void placeProgram(const QString& from, const QString& to);

// True when the program file is a shell.
bool isShell(const QString& exe);

// Checks that `r` is `program` started directly by one of `starters` (or by this test
// program): the right file, its path as the only argument, and no other process (no
// shell) between it and this test program.
void expectStartedDirectly(const Record& r, const QString& program, const QStringList& starters);

// Collects the ended processes that were handed to this program as their ancestor.
// Call only while no QProcess of the test runs.
void reapOrphans();

// Waits up to `ms` for `done`, sleeping a little between tries.
bool waitUntil(const std::function<bool()>& done, int ms = 15000);

// A file that exists in its folder but that cannot be opened for reading: one without any
// read right; where rights do not bind (as root), a link that leads to itself. Returns
// how it was made.
QString makeUnreadable(const QString& path);

// Sets environment variables of this process for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value);
  ~ScopedEnv();

 private:
  const char* name_;
  QByteArray old_;
  bool had_;
};

}  // namespace delivery
