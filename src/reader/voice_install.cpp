/*
 * Runs the recitation command as a child process to add a voice, and turns what it prints into
 * signals. Output is gathered in `pending_` and cut into lines, and each progress line goes out as
 * `progressed`. A normal end, a cancel and a command that cannot be started all come out as
 * `finished`. There is one run at a time, and the next start resets the state the last one left.
 */
#include "reader/voice_install.h"

#include <QStringList>

namespace zumirel::reader {

namespace {
// What of the command's error output is kept for the message.
constexpr qsizetype kMostErrorBytes = 4000;
}  // namespace

// All seven fields must be there and all five numbers must parse, or the line is ignored whole:
// "progress fetch 3 20 1500 9000 12.5" gives 3 of 20 files, 1500 of 9000 bytes and 12.5 seconds
// left.
std::optional<InstallProgress> parseProgressLine(const QString& line) {
  const QStringList f = line.trimmed().split(' ', Qt::SkipEmptyParts);
  if (f.size() != 7 || f[0] != QLatin1String("progress")) return std::nullopt;
  InstallProgress p;
  bool ok[5] = {};
  p.phase = f[1];
  p.done = f[2].toInt(&ok[0]);
  p.total = f[3].toInt(&ok[1]);
  p.bytesDone = f[4].toLongLong(&ok[2]);
  p.bytesTotal = f[5].toLongLong(&ok[3]);
  p.secondsLeft = f[6].toDouble(&ok[4]);
  for (bool b : ok)
    if (!b) return std::nullopt;
  // `secondsLeft` is left out of this test because -1 is a proper value for it.
  if (p.done < 0 || p.total < 0 || p.bytesDone < 0 || p.bytesTotal < 0) return std::nullopt;
  return p;
}

VoiceInstall::VoiceInstall(QString program, QObject* parent) : QObject(parent), program_(std::move(program)) {
  connect(&process_, &QProcess::readyReadStandardOutput, this, &VoiceInstall::readOutput);
  connect(&process_, &QProcess::finished, this, &VoiceInstall::onFinished);
  // QProcess sends no `finished` of its own when the program cannot be started, so that case is
  // reported here. The other errors are passed over: a killed process, for one, still reaches
  // `onFinished`.
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart)
      emit finished(false, QStringLiteral("%1: %2").arg(program_, process_.errorString()));
  });
}

VoiceInstall::~VoiceInstall() {
  // Disconnected first, so that the kill and the wait below cannot call back into an object being
  // destroyed.
  process_.disconnect(this);
  if (isRunning()) {
    process_.kill();
    process_.waitForFinished(3000);
  }
}

void VoiceInstall::start(const FetchableVoice& voice, const QString& dataFolder) {
  if (isRunning()) return;
  voice_ = voice;
  cancelled_ = false;
  pending_.clear();
  QStringList args = {QStringLiteral("add"),
                      voice.base.toString(),
                      dataFolder,
                      QStringLiteral("--user"),
                      voice.id,
                      QStringLiteral("--name"),
                      voice.name,
                      QStringLiteral("--progress-lines")};
  if (voice.typedByUser) args << QStringLiteral("--typed-url");
  // Kept apart so that error text cannot break up the progress lines, and so that `onFinished` can
  // read it alone.
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.start(program_, args, QIODevice::ReadOnly);
}

void VoiceInstall::cancel() {
  if (!isRunning()) return;
  cancelled_ = true;
  process_.kill();
}

void VoiceInstall::readOutput() {
  pending_ += process_.readAllStandardOutput();
  qsizetype end;
  // Output comes in pieces of no set size: a line cut in the middle stays in `pending_` until its
  // newline arrives.
  while ((end = pending_.indexOf('\n')) >= 0) {
    const QString line = QString::fromUtf8(pending_.left(end));
    pending_.remove(0, end + 1);
    if (const std::optional<InstallProgress> p = parseProgressLine(line)) emit progressed(*p);
  }
}

void VoiceInstall::onFinished(int code, QProcess::ExitStatus status) {
  // Progress still in the pipe goes out before `finished`, so listeners get no progress after the
  // end.
  readOutput();
  if (cancelled_) {
    emit finished(false, QString());
    return;
  }
  const bool installed = status == QProcess::NormalExit && code == 0;
  QString why;
  if (!installed) {
    why = QString::fromUtf8(process_.readAllStandardError().right(kMostErrorBytes)).trimmed();
    if (why.isEmpty()) why = QStringLiteral("%1 ended with %2").arg(program_).arg(code);
  }
  emit finished(installed, why);
}

}  // namespace zumirel::reader
