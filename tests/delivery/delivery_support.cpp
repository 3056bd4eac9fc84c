#include "delivery_support.h"

#include "platform/process_start.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace delivery {

namespace {
// Orphaned descendants come to this program, so that the line of processes between a
// starter and what it started can be seen to the end.
const bool kSubreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}  // namespace

QString standIn() { return QStringLiteral(ZUMIREL_STAND_IN); }
QString cdImage() { return QStringLiteral(ZUMIREL_CD_DIR); }
QString testProgram() { return zumirel::platform::runningProgramFile(); }

Recorder::Recorder(const testing_support::ScratchFolder& dir)
    : folder_(dir.makeFolder(QStringLiteral("records"))), holdFile_(dir.path() + QStringLiteral("release")) {
  qputenv("ZUMIREL_STAND_IN_RECORDS", QFile::encodeName(folder_));
  qputenv("ZUMIREL_STAND_IN_TOP", QByteArray::number(qint64(::getpid())));
}

Recorder::~Recorder() {
  release();
  qunsetenv("ZUMIREL_STAND_IN_RECORDS");
  qunsetenv("ZUMIREL_STAND_IN_TOP");
  qunsetenv("ZUMIREL_STAND_IN_HOLD");
}

void Recorder::hold() { qputenv("ZUMIREL_STAND_IN_HOLD", QFile::encodeName(holdFile_)); }

void Recorder::release() {
  QFile f(holdFile_);
  if (!f.exists() && f.open(QIODevice::WriteOnly)) f.close();
}

QProcessEnvironment Recorder::environment() const { return QProcessEnvironment::systemEnvironment(); }

std::vector<Record> Recorder::read() const {
  std::vector<Record> records;
  // Sorted by name as text, so 1000.rec comes before 999.rec; a caller that needs the order of
  // pids sorts again.
  const QStringList files = QDir(folder_).entryList({QStringLiteral("*.rec")}, QDir::Files, QDir::Name);
  for (const QString& name : files) {
    QFile f(folder_ + '/' + name);
    if (!f.open(QIODevice::ReadOnly)) continue;
    Record r;
    r.pid = QFileInfo(name).baseName().toLongLong();
    for (const QString& line : QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
      const QString key = line.section('=', 0, 0);
      // Takes all after the first '=', so argv=--a=b yields --a=b. An ancestor value also loses
      // its first word: "12 /bin/x" leaves /bin/x.
      const QString value = line.section('=', 1);
      if (key == QLatin1String("exe"))
        r.exe = value;
      else if (key == QLatin1String("argv"))
        r.argv << value;
      else if (key == QLatin1String("ancestor"))
        r.ancestors << value.section(' ', 1);
    }
    records.push_back(r);
  }
  return records;
}

std::vector<Record> Recorder::waitFor(size_t count, int ms) const {
  std::vector<Record> records;
  // Each try reads the folder anew; on timeout the last, shorter list is returned, so callers must
  // check its size.
  waitUntil([&] { return (records = read()).size() >= count; }, ms);
  return records;
}

void placeProgram(const QString& from, const QString& to) {
  QDir().mkpath(QFileInfo(to).path());
  QFile::remove(to);
  ASSERT_TRUE(QFile::copy(from, to)) << from << " -> " << to;
  ASSERT_EQ(::chmod(QFile::encodeName(to).constData(), 0755), 0);
}

bool isShell(const QString& exe) {
  static const QStringList shells{"sh", "dash", "bash", "zsh", "ksh", "mksh", "busybox", "fish", "csh", "tcsh"};
  return shells.contains(QFileInfo(exe).fileName());
}

void expectStartedDirectly(const Record& r, const QString& program, const QStringList& starters) {
  ASSERT_TRUE(kSubreaper);
  // The running file is compared with links resolved, the argument below with the path exactly as
  // given.
  EXPECT_EQ(r.exe, QFileInfo(program).canonicalFilePath());
  EXPECT_EQ(r.argv, QStringList{program});
  ASSERT_FALSE(r.ancestors.isEmpty());
  EXPECT_EQ(r.ancestors.last(), testProgram()) << "the line of processes does not reach the test";
  QStringList allowed{testProgram()};
  for (const QString& s : starters) allowed << QFileInfo(s).canonicalFilePath();
  for (const QString& a : r.ancestors) {
    EXPECT_FALSE(isShell(a)) << a;
    EXPECT_TRUE(allowed.contains(a)) << "unexpected process between: " << a;
  }
}

void reapOrphans() {
  // Ends at 0 when the remaining children still run, and at -1 when there are none.
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

bool waitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QThread::msleep(10);
  }
  return true;
}

QString makeUnreadable(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) {
    f.write("x");
    f.close();
  }
  ::chmod(name.constData(), 0);
  // Root opens the file in spite of mode 0, so only a real try tells whether the link is needed.
  const int fd = ::open(name.constData(), O_RDONLY);
  if (fd < 0) return QStringLiteral("a file without read rights");
  ::close(fd);
  ::unlink(name.constData());
  // A bare name is resolved in the link's own folder, so the link meets itself and opening it
  // fails with ELOOP.
  const QByteArray self = QFile::encodeName(QFileInfo(path).fileName());
  if (::symlink(self.constData(), name.constData()) != 0) return QStringLiteral("(could not be made)");
  return QStringLiteral("a link that leads to itself");
}

// qgetenv gives empty bytes both for an unset and for an empty variable; had_ keeps the two apart
// for the destructor.
ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
  qputenv(name, value);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    qputenv(name_, old_);
  else
    qunsetenv(name_);
}

}  // namespace delivery
