// Fetching and installing a voice for the reader, done by the recitation command
// (zumirel-recitation, beside the program) in a process of its own:
//   zumirel-recitation add URL DATA --user ID --name NAME --progress-lines [--typed-url]
// The command fetches the archive into the user's cache (a stopped fetch goes on from
// there next time), checks every file and installs the voice into the user's voices
// folder; it reports on its standard output, a line at a time:
//   progress PHASE DONE TOTAL BYTES_DONE BYTES_TOTAL SECONDS_LEFT
// (PHASE "fetch" or "check"; SECONDS_LEFT -1 when not yet known), and says why it failed
// on its standard error.
#pragma once

#include "reader/voice_catalog.h"

#include <QObject>
#include <QProcess>
#include <QString>

#include <optional>

namespace zumirel::reader {

struct InstallProgress {
  QString phase;
  int done = 0;
  int total = 0;
  qint64 bytesDone = 0;
  qint64 bytesTotal = 0;
  double secondsLeft = -1;
};

// A progress line of the command; nullopt for any other line.
std::optional<InstallProgress> parseProgressLine(const QString& line);

class VoiceInstall : public QObject {
  Q_OBJECT
 public:
  // `program`: the recitation command's file.
  explicit VoiceInstall(QString program, QObject* parent = nullptr);
  ~VoiceInstall() override;

  void start(const FetchableVoice& voice, const QString& dataFolder);
  // Ends the command at once; what it fetched stays in the cache for the next time.
  void cancel();
  bool isRunning() const { return process_.state() != QProcess::NotRunning; }
  const FetchableVoice& voice() const { return voice_; }

 signals:
  void progressed(const zumirel::reader::InstallProgress& progress);
  // `why`: the command's own words when it failed; empty when cancelled or done.
  void finished(bool installed, const QString& why);

 private:
  void readOutput();
  void onFinished(int code, QProcess::ExitStatus status);

  QString program_;
  QProcess process_;
  FetchableVoice voice_;
  QByteArray pending_;
  bool cancelled_ = false;
};

}  // namespace zumirel::reader
