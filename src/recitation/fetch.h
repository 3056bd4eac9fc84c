// Fetching a voice from the web folder of a per-aya recitation archive (URL/SSSAAA.mp3)
// into a cache folder, for `zumirel-recitation add` and the reader. Files are fetched
// several at a time; a dropped, stalled or 5xx transfer is tried again after a growing
// pause and resumed from its ".part" file with a Range request. A file becomes NAME only
// when it is complete (its size as the server gave it, and the caller's check passed), so
// a fetch stopped half way goes on where it stopped. Only https is used, with Qt's
// certificate checks; plain http only for an address the user typed.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace zumirel::recitation {

inline constexpr qint64 kMaxFetchFileBytes = qint64(20) << 20;  // 20 MB a file
inline constexpr qint64 kMaxFetchTotalBytes = qint64(2) << 30;  // 2 GiB in all

struct FetchFile {
  QString name;           // a layout name, "078001.mp3"
  bool optional = false;  // the server may not have it (the basmala): a 404 on it is no fault
};

// Decides whether a complete file (given as its ".part" path) is good; says why not.
using FetchCheck = std::function<bool(const QString& file, QString* why)>;

struct FetchRequest {
  QUrl baseUrl;                // the archive's web folder; a file is baseUrl/NAME
  QList<FetchFile> files;      // the files wanted
  QString cacheFolder;         // where the files go (made when missing); see voiceCacheFolder
  bool typedByUser = false;    // the user typed the address: plain http is allowed then
  FetchCheck check;            // optional: run on every complete file before it is kept
  int parallel = 6;            // transfers at a time
  int maxTries = 6;            // tries of one file, the first included
  int firstPauseMs = 500;      // pause before the second try; doubled for every further one
  int stallTimeoutMs = 30000;  // a transfer that receives nothing for this long is dropped
  qint64 maxFileBytes = kMaxFetchFileBytes;
  qint64 maxTotalBytes = kMaxFetchTotalBytes;  // the cache folder's files and parts together
};

struct FetchProgress {
  int filesDone = 0;  // complete in the cache folder, or known to be absent or bad
  int filesTotal = 0;
  qint64 bytesDone = 0;      // bytes in the cache folder's files of this fetch (parts included)
  qint64 bytesExpected = 0;  // sizes the server gave, and an estimate for the files not yet seen
  double etaSeconds = -1;    // at the rate of this run; -1 while unknown
};

struct FetchResult {
  bool ok = false;                 // every file is in the cache folder, but optional ones the server lacks
  bool cancelled = false;          // cancel() stopped it; the ".part" files are kept
  QString folder;                  // the cache folder
  QString error;                   // in plain words when not ok, naming every file at fault
  QStringList fetched;             // the files complete in the cache folder (from this run or an earlier one)
  QStringList notOnServer;         // answered 404 or 410, optional ones included
  QMap<QString, QString> damaged;  // refused by the check, and deleted: name -> why
  QMap<QString, QString> failed;   // could not be fetched: name -> why
};

// The cache folder of the archive at `baseUrl` below `cacheRoot`: one per address.
QString voiceCacheFolder(const QString& cacheRoot, const QUrl& baseUrl);
// Why `baseUrl` is not fetched from (empty when it is).
QString refusedAddress(const QUrl& baseUrl, bool typedByUser);
// Whether `name` may be written by a fetch: "SSSAAA.mp3", surah 001-114, aya 001-286.
bool isFetchName(const QString& name);

// One fetch, driven by the event loop of the thread it lives in.
class VoiceFetch : public QObject {
  Q_OBJECT

 public:
  explicit VoiceFetch(FetchRequest request, QObject* parent = nullptr);
  ~VoiceFetch() override;

  // Starts fetching; finished() follows, also when the request is refused at once.
  void start();
  // Stops every transfer at once, keeping the ".part" files; finished() follows.
  void cancel();
  bool isRunning() const { return running_; }
  const FetchResult& result() const { return result_; }
  FetchProgress currentProgress() const;

 signals:
  void progress(const zumirel::recitation::FetchProgress& progress);
  void fileDone(const QString& name);  // a file came into the cache folder
  void finished(const zumirel::recitation::FetchResult& result);

 private:
  struct Transfer;
  void takeCached(const QString& name);
  void startNext();
  void startTransfer(const QString& name, const QUrl& url, int redirects);
  void onHeaders(Transfer& t);
  void onData(Transfer& t);
  void onReplyFinished(QNetworkReply* reply);
  void onStalled(QNetworkReply* reply);
  bool followRedirect(Transfer& t, QString* why);
  void completeFile(Transfer& t);
  void retryLater(const QString& name, const QString& why);
  void failFile(const QString& name, const QString& why);
  void dropPart(const QString& name);
  void endTransfer(QNetworkReply* reply);
  void abortTransfer(Transfer& t, const QString& why, bool retry);
  void stopReply(QNetworkReply* reply);
  void stopAll();
  void overTotal();
  void noteFileDone();
  void emitProgress(bool force);
  void finishIfDone();
  void finish();
  QString partPath(const QString& name) const;
  QString filePath(const QString& name) const;
  QUrl urlOf(const QString& name) const;

  FetchRequest request_;
  FetchResult result_;
  QNetworkAccessManager* network_ = nullptr;
  QHash<QNetworkReply*, std::shared_ptr<Transfer>> transfers_;
  QStringList names_;  // the files wanted, each once
  std::deque<QString> queue_;
  QHash<QString, int> tries_;
  QHash<QString, qint64> sizes_;   // sizes the server gave
  QHash<QString, qint64> onDisk_;  // bytes of each file's part or file
  QSet<QString> optional_;
  QList<QTimer*> pauses_;
  QElapsedTimer clock_;
  QElapsedTimer sinceProgress_;
  qint64 bytesAtStart_ = 0;
  qint64 bytesOnDisk_ = 0;
  int filesDone_ = 0;
  bool running_ = false;
  bool ended_ = false;
};

// Runs a fetch to its end in a local event loop (for the command line). `onProgress`, when
// given, sees every progress report.
FetchResult fetchVoice(const FetchRequest& request, const std::function<void(const FetchProgress&)>& onProgress = {});

}  // namespace zumirel::recitation
