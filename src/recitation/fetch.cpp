/*
 * Downloads the recitation files of one voice into a cache folder, several at a time, going on
 * from what an earlier run left. Names move from a queue into transfers; an answer's headers
 * decide whether it is written, followed elsewhere, tried again after a pause or given up, and a
 * whole file is checked, then renamed from its `.part`. The run ends when queue, transfers and
 * pauses are all empty, or early on a refusal, a cancel or an exceeded total. Stopping a reply can
 * call straight back into `onReplyFinished`, so outcomes are recorded before replies are stopped.
 */
#include "recitation/fetch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace zumirel::recitation {

namespace {

// Counted within one try; a new try starts again at 0.
constexpr int kMaxRedirects = 5;
constexpr int kMaxPauseMs = 60000;
constexpr int kProgressEveryMs = 100;

// Sizes under 1048576 are given in bytes, larger ones to four significant digits: 1572864 gives
// "1.5 MB".
QString sizeText(qint64 bytes) {
  if (bytes < (1 << 20)) return QStringLiteral("%1 bytes").arg(bytes);
  return QString::number(double(bytes) / (1 << 20), 'g', 4) + QStringLiteral(" MB");
}

// "bytes FIRST-LAST/TOTAL" (TOTAL may be "*", given as -1).
bool parseContentRange(const QByteArray& header, qint64* first, qint64* last, qint64* total) {
  static const QRegularExpression form(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
  static const QRegularExpression unsatisfied(QStringLiteral("^bytes \\*/(\\d+)$"));
  const QString text = QString::fromLatin1(header.trimmed());
  if (const auto u = unsatisfied.match(text); u.hasMatch()) {
    *total = u.captured(1).toLongLong();
    return false;
  }
  const auto m = form.match(text);
  if (!m.hasMatch()) return false;
  *first = m.captured(1).toLongLong();
  *last = m.captured(2).toLongLong();
  *total = m.captured(3) == QLatin1String("*") ? -1 : m.captured(3).toLongLong();
  return *first <= *last;
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Answers worth another try later: the server is busy or failing for now.
bool isPassing(int status) { return status >= 500 || status == 408 || status == 429; }

}  // namespace

// The state of one request for one file. A redirect or a new try gets a fresh Transfer, and what
// carries over is the part on disk. It is held by shared pointers, so it outlives its removal from
// `transfers_` while a handler still works on it.
struct VoiceFetch::Transfer {
  QString name;
  QNetworkReply* reply = nullptr;
  QTimer* stall = nullptr;
  QFile part;
  qint64 offset = 0;     // bytes the part held when the file was asked for
  qint64 expected = -1;  // the whole file's size, when the server gave it
  qint64 written = 0;    // bytes the part holds now
  qint64 dropped = 0;    // bytes of an answer whose outcome was decided before it ended
  bool headersSeen = false;
  // True once the answer was accepted and the part opened; still false at the end of the reply, it
  // means no usable answer came.
  bool writing = false;
  bool handled = false;  // its outcome is decided; the reply only has to end
  int redirects = 0;
  // Valid only after an accepted redirect; `onReplyFinished` then starts the next request from it.
  QUrl redirectTo;
};

// The same address must give the same folder in every run, or nothing could be resumed. So it is
// normalised before hashing: paths ending in "/v/" and "/v" share a folder. The 24 hex digits kept
// are 96 bits of the hash.
QString voiceCacheFolder(const QString& cacheRoot, const QUrl& baseUrl) {
  const QUrl address = baseUrl.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments | QUrl::RemoveFragment);
  const QByteArray hash = QCryptographicHash::hash(address.toEncoded(), QCryptographicHash::Sha256).toHex();
  return QDir(cacheRoot).filePath(QString::fromLatin1(hash.left(24)));
}

// An empty result means the address may be fetched.
QString refusedAddress(const QUrl& baseUrl, bool typedByUser) {
  if (!baseUrl.isValid() || baseUrl.host().isEmpty())
    return QStringLiteral("%1 is not a web address").arg(baseUrl.toDisplayString());
  const QString scheme = baseUrl.scheme().toLower();
  if (scheme == QLatin1String("https")) return {};
  if (scheme == QLatin1String("http")) {
    if (typedByUser) return {};
    return QStringLiteral("%1 is plain http: only https addresses are fetched, or a plain http one typed by the user")
        .arg(baseUrl.toDisplayString());
  }
  return QStringLiteral("%1 is not an https address").arg(baseUrl.toDisplayString());
}

// The name is joined to the cache folder and to the URL, and the fixed form leaves no room for a
// path separator. The upper bound 286 is one for all surahs: "002286.mp3" and "001286.mp3" both
// pass, "002287.mp3" and "115001.mp3" do not.
bool isFetchName(const QString& name) {
  static const QRegularExpression form(QStringLiteral("^(\\d{3})(\\d{3})\\.mp3$"));
  const auto m = form.match(name);
  if (!m.hasMatch()) return false;
  const int surah = m.captured(1).toInt(), aya = m.captured(2).toInt();
  return surah >= 1 && surah <= 114 && aya >= 1 && aya <= 286;
}

VoiceFetch::VoiceFetch(FetchRequest request, QObject* parent) : QObject(parent), request_(std::move(request)) {
  network_ = new QNetworkAccessManager(this);
  // Redirects are handled by `followRedirect`, which limits their number and refuses a change of
  // scheme.
  network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  result_.folder = request_.cacheFolder;
}

VoiceFetch::~VoiceFetch() {
  // Disconnecting before the abort keeps `onReplyFinished` from running on a half-destroyed
  // object. Parts stay on disk, and no `finished` is sent.
  ended_ = true;
  const auto transfers = transfers_;
  for (const auto& t : transfers) {
    disconnect(t->reply, nullptr, this, nullptr);
    t->part.close();
    t->reply->abort();
  }
}

QString VoiceFetch::partPath(const QString& name) const {
  return QDir(request_.cacheFolder).filePath(name + QStringLiteral(".part"));
}

QString VoiceFetch::filePath(const QString& name) const { return QDir(request_.cacheFolder).filePath(name); }

QUrl VoiceFetch::urlOf(const QString& name) const {
  QUrl url = request_.baseUrl.adjusted(QUrl::RemoveFragment);
  // The path is taken encoded and set back in tolerant mode, so a "%20" in it stays as it is
  // instead of having its percent sign encoded again.
  QString path = url.path(QUrl::FullyEncoded);
  if (!path.endsWith('/')) path += '/';
  url.setPath(path + name, QUrl::TolerantMode);
  return url;
}

void VoiceFetch::start() {
  // A run that has ended leaves `ended_` set, so a second start does nothing.
  if (running_ || ended_) return;
  running_ = true;
  QString refused = refusedAddress(request_.baseUrl, request_.typedByUser);
  if (refused.isEmpty() && request_.cacheFolder.isEmpty()) refused = QStringLiteral("no cache folder was given");
  // The first refusal found is the one kept. The folder is made only after these tests, so a
  // refused request leaves nothing on disk.
  for (const FetchFile& f : request_.files)
    if (refused.isEmpty() && !isFetchName(f.name))
      refused = QStringLiteral("%1 is not the name of a recitation file").arg(f.name);
  if (refused.isEmpty() && !QDir().mkpath(request_.cacheFolder))
    refused = QStringLiteral("cannot make the folder %1").arg(request_.cacheFolder);
  if (!refused.isEmpty()) {
    result_.error = refused;
    // Queued, here and below, so that `finished` is not sent from inside `start`: `fetchVoice`
    // enters its event loop only after `start` returns, and a quit sent before that would be lost.
    QMetaObject::invokeMethod(this, &VoiceFetch::finish, Qt::QueuedConnection);
    return;
  }
  QSet<QString> seen;
  for (const FetchFile& f : request_.files) {
    // A name given twice is fetched once, and its first entry decides whether it is optional.
    if (seen.contains(f.name)) continue;
    seen.insert(f.name);
    names_ << f.name;
    if (f.optional) optional_.insert(f.name);
    takeCached(f.name);
  }
  // Bytes from earlier runs are set apart, so that the speed in `currentProgress` counts only what
  // this run fetched.
  bytesAtStart_ = bytesOnDisk_;
  clock_.start();
  sinceProgress_.start();
  if (bytesOnDisk_ > request_.maxTotalBytes) {
    QMetaObject::invokeMethod(this, &VoiceFetch::overTotal, Qt::QueuedConnection);
    return;
  }
  emitProgress(true);
  startNext();
  // With every file cached, or none asked for, no reply would ever end the run; this call does.
  QMetaObject::invokeMethod(this, &VoiceFetch::finishIfDone, Qt::QueuedConnection);
}

// A complete file from an earlier run is kept; its part, when there is one, is resumed.
void VoiceFetch::takeCached(const QString& name) {
  // A link, a folder, or a file that is empty or too large is not accepted as cached: it is
  // removed and the name is queued. A complete file makes its part useless, so that goes too.
  const QFileInfo file(filePath(name)), part(partPath(name));
  if (file.isSymLink() ||
      (file.exists() && (!file.isFile() || file.size() == 0 || file.size() > request_.maxFileBytes)))
    QFile::remove(file.filePath());
  else if (file.exists()) {
    QFile::remove(part.filePath());
    sizes_[name] = onDisk_[name] = file.size();
    bytesOnDisk_ += file.size();
    result_.fetched << name;
    ++filesDone_;
    return;
  }
  if (part.isSymLink() || (part.exists() && (!part.isFile() || part.size() > request_.maxFileBytes)))
    QFile::remove(part.filePath());
  else if (part.exists()) {
    onDisk_[name] = part.size();
    bytesOnDisk_ += part.size();
  }
  queue_.push_back(name);
}

void VoiceFetch::startNext() {
  // At least one transfer is allowed, as a `parallel` of 0 would leave the queue waiting for ever.
  while (!ended_ && !queue_.empty() && transfers_.size() < std::max(1, request_.parallel)) {
    const QString name = queue_.front();
    queue_.pop_front();
    // Tries are counted here and not in `startTransfer`, so a followed redirect does not use one
    // up.
    ++tries_[name];
    startTransfer(name, urlOf(name), 0);
  }
}

void VoiceFetch::startTransfer(const QString& name, const QUrl& url, int redirects) {
  auto t = std::make_shared<Transfer>();
  t->name = name;
  t->redirects = redirects;
  t->part.setFileName(partPath(name));
  // The size on disk is the point to go on from; it is 0 when there is no part.
  t->offset = QFileInfo(t->part.fileName()).size();
  t->written = t->offset;

  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // The bytes as they are stored: a compressed answer would not match its Content-Length.
  request.setRawHeader("Accept-Encoding", "identity");
  // Asks for the rest only: with 5000 bytes in the part, "bytes=5000-".
  if (t->offset > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(t->offset) + '-');
  t->reply = network_->get(request);
  t->stall = new QTimer(t->reply);
  t->stall->setSingleShot(true);
  t->stall->setInterval(request_.stallTimeoutMs);
  QNetworkReply* reply = t->reply;
  transfers_.insert(reply, t);
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    // This copy of the shared pointer keeps the Transfer alive when `onData` stops the reply and
    // so removes it from `transfers_`.
    if (auto t = transfers_.value(reply)) onData(*t);
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
  connect(t->stall, &QTimer::timeout, this, [this, reply] { onStalled(reply); });
  t->stall->start();
}

void VoiceFetch::onHeaders(Transfer& t) {
  t.headersSeen = true;
  const QVariant statusValue = t.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!statusValue.isValid()) return;  // no answer at all: the reply's error says why
  const int status = statusValue.toInt();
  if (isRedirect(status)) {
    QString why;
    if (followRedirect(t, &why)) {
      // Set before the abort, whose `finished` signal leads to `onReplyFinished`: with `handled`
      // set it goes on to `redirectTo` instead of reporting an error.
      t.handled = true;
      t.reply->abort();
    } else {
      abortTransfer(t, why, false);
    }
    return;
  }
  // The file does not exist there, so it is not tried again. It counts as done, and `finish` makes
  // it a problem only when the file is not optional.
  if (status == 404 || status == 410) {
    t.handled = true;
    t.part.close();
    dropPart(t.name);
    result_.notOnServer << t.name;
    noteFileDone();
    stopReply(t.reply);
    return;
  }
  if (isPassing(status)) return abortTransfer(t, QStringLiteral("the server answered %1").arg(status), true);
  if (status == 416) {
    qint64 first = 0, last = 0, total = -1;
    parseContentRange(t.reply->rawHeader("Content-Range"), &first, &last, &total);
    if (total == t.offset && t.offset > 0) {  // the part was whole already
      t.handled = true;
      completeFile(t);
      return stopReply(t.reply);
    }
    dropPart(t.name);
    return abortTransfer(t, QStringLiteral("the server refused to go on with the part fetched"), true);
  }
  if (status != 200 && status != 206)
    return abortTransfer(t, QStringLiteral("the server answered %1").arg(status), false);

  const QVariant lengthValue = t.reply->header(QNetworkRequest::ContentLengthHeader);
  const qint64 length = lengthValue.isValid() ? lengthValue.toLongLong() : -1;
  if (status == 206) {
    qint64 first = 0, last = 0, total = -1;
    // What follows is appended to the part, so it must begin exactly at `offset` and, when the
    // total is known, run to the last byte: for 5000 held of 9000, "bytes 5000-8999/9000".
    if (!parseContentRange(t.reply->rawHeader("Content-Range"), &first, &last, &total) || first != t.offset ||
        (total >= 0 && last != total - 1)) {
      dropPart(t.name);
      return abortTransfer(t, QStringLiteral("the server sent another part of the file than was asked"), true);
    }
    t.expected = total >= 0 ? total : (length >= 0 ? t.offset + length : -1);
  } else {
    // A 200 answer to a range request means the server ignored the range; appending the whole file
    // to the part would corrupt it.
    if (t.offset > 0) {
      dropPart(t.name);  // the whole file comes again
      t.offset = t.written = 0;
    }
    t.expected = length;
  }
  // Without a length, a cut connection looks like the end of the file unless the transfer marks
  // its own end, as chunked encoding and HTTP/2 do.
  const bool endMarked = t.reply->rawHeader("Transfer-Encoding").toLower().contains("chunked") ||
                         t.reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
  if (t.expected < 0 && !endMarked)
    return abortTransfer(t, QStringLiteral("the server did not say how large the file is"), false);
  if (t.expected > request_.maxFileBytes)
    return abortTransfer(
        t, QStringLiteral("it is %1, more than %2 a file").arg(sizeText(t.expected), sizeText(request_.maxFileBytes)),
        false);
  // Kept for the estimate in `currentProgress`.
  if (t.expected >= 0) sizes_[t.name] = t.expected;
  if (!t.part.open(QIODevice::WriteOnly | QIODevice::Append))
    return abortTransfer(t, QStringLiteral("cannot write %1").arg(t.part.fileName()), false);
  t.writing = true;
}

void VoiceFetch::onData(Transfer& t) {
  // The headers are judged once, at the first data or, for an answer without a body, when the
  // reply ends.
  if (!t.headersSeen) onHeaders(t);
  if (t.handled) {
    // The headers may just have led to an abort, which closes the reply. Otherwise the body is
    // read away, without restarting the stall timer, so it cannot trickle on for long.
    if (!t.reply->isOpen()) return;
    t.dropped += t.reply->readAll().size();
    if (t.dropped > request_.maxFileBytes) t.reply->abort();
    return;
  }
  const QByteArray data = t.reply->readAll();
  if (data.isEmpty()) return;
  t.stall->start();
  // Tested before writing, as a size that was never announced could not be refused in `onHeaders`.
  if (t.written + data.size() > request_.maxFileBytes)
    return abortTransfer(t, QStringLiteral("it is more than %1 a file").arg(sizeText(request_.maxFileBytes)), false);
  // This ends every transfer, the current one included, so nothing may be done with `t` after it.
  if (bytesOnDisk_ + data.size() > request_.maxTotalBytes) return overTotal();
  if (t.part.write(data) != data.size())
    return abortTransfer(t, QStringLiteral("cannot write %1").arg(t.part.fileName()), false);
  // The three counts rise together: `dropPart` later takes back from `bytesOnDisk_` exactly what
  // `onDisk_` holds for the file.
  t.written += data.size();
  onDisk_[t.name] = t.written;
  bytesOnDisk_ += data.size();
  emitProgress(false);
}

void VoiceFetch::onStalled(QNetworkReply* reply) {
  auto t = transfers_.value(reply);
  if (!t) return;
  if (t->handled) return reply->abort();
  abortTransfer(*t, QStringLiteral("nothing came for %1 s").arg(request_.stallTimeoutMs / 1000.0), true);
}

void VoiceFetch::onReplyFinished(QNetworkReply* reply) {
  auto t = transfers_.value(reply);
  if (!t) return;
  if (!t->handled) {
    // Takes the last bytes, and judges the headers if no data ever came; either can decide the
    // outcome, hence the second test.
    onData(*t);
    if (!t->handled) {
      // Closing writes out what is still buffered, before `completeFile` has the part checked by
      // its file name.
      t->part.close();
      t->handled = true;
      if (reply->error() == QNetworkReply::SslHandshakeFailedError)
        failFile(t->name, QStringLiteral("the server's certificate is not trusted (%1)").arg(reply->errorString()));
      else if (reply->error() != QNetworkReply::NoError)
        retryLater(t->name, reply->errorString());
      else if (!t->writing)
        retryLater(t->name, QStringLiteral("the server sent no answer"));
      else if (t->expected >= 0 && t->written != t->expected)
        retryLater(t->name, QStringLiteral("the file ended after %1 of %2 bytes").arg(t->written).arg(t->expected));
      else
        completeFile(*t);
    }
    if (!transfers_.contains(reply)) return;  // ended while its outcome was being decided
  }
  const QUrl redirect = t->redirectTo;
  const QString name = t->name;
  const int redirects = t->redirects;
  // The old transfer gives up its place first; the redirect then takes it before `startNext` hands
  // free places to other files.
  endTransfer(reply);
  if (ended_) return;
  if (redirect.isValid()) startTransfer(name, redirect, redirects + 1);
  startNext();
  finishIfDone();
}

// Redirect counts 0 to 4 are followed and a count of 5 is refused, so a try follows five at most.
// The scheme must stay that of the base address, which rules out a move from https to plain http.
// A relative Location is resolved against the current address.
bool VoiceFetch::followRedirect(Transfer& t, QString* why) {
  const QByteArray location = t.reply->rawHeader("Location");
  const QUrl target = t.reply->url().resolved(QUrl::fromEncoded(location.trimmed()));
  if (t.redirects >= kMaxRedirects) {
    *why = QStringLiteral("the server sent it on more than %1 times").arg(kMaxRedirects);
    return false;
  }
  if (location.isEmpty() || !target.isValid() || target.host().isEmpty() ||
      target.scheme().toLower() != request_.baseUrl.scheme().toLower()) {
    *why = QStringLiteral("the server sent it on to %1, which is not fetched from")
               .arg(target.isValid() ? target.toDisplayString() : QString::fromLatin1(location));
    return false;
  }
  t.redirectTo = target;
  return true;
}

void VoiceFetch::completeFile(Transfer& t) {
  QString why;
  // A file that fails its check is dropped and listed as damaged, with no further try in this run;
  // without a `check` each complete file is accepted.
  if (request_.check && !request_.check(t.part.fileName(), &why)) {
    dropPart(t.name);
    result_.damaged.insert(t.name, why.isEmpty() ? QStringLiteral("damaged") : why);
    noteFileDone();
    return;
  }
  // QFile::rename does not replace an existing file.
  QFile::remove(filePath(t.name));
  if (!QFile::rename(t.part.fileName(), filePath(t.name)))
    return failFile(t.name, QStringLiteral("cannot rename %1").arg(t.part.fileName()));
  // The server may not have announced a size; now it is known.
  sizes_[t.name] = t.written;
  result_.fetched << t.name;
  emit fileDone(t.name);
  noteFileDone();
}

void VoiceFetch::retryLater(const QString& name, const QString& why) {
  const int tries = tries_.value(name);
  // The part is left in place when the tries run out, so a later run can go on from it.
  if (tries >= request_.maxTries) return failFile(name, QStringLiteral("%1 (tried %2 times)").arg(why).arg(tries));
  // The pause doubles with each try up to a minute: a first pause of 1000 ms gives 1000, 2000,
  // 4000 and, at the seventh try, 60000 instead of 64000. The shift is held to 20 so that a high
  // count of tries cannot overflow.
  const int pause = int(std::min<qint64>(kMaxPauseMs, qint64(request_.firstPauseMs) << std::min(tries - 1, 20)));
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  pauses_ << timer;
  connect(timer, &QTimer::timeout, this, [this, timer, name] {
    pauses_.removeOne(timer);
    timer->deleteLater();
    // Put at the front, so a file already begun goes before those not yet asked for.
    queue_.push_front(name);
    startNext();
  });
  timer->start(pause);
}

void VoiceFetch::failFile(const QString& name, const QString& why) {
  result_.failed.insert(name, why);
  noteFileDone();
}

void VoiceFetch::dropPart(const QString& name) {
  QFile::remove(partPath(name));
  // `take` gives 0 for a file with nothing counted, so dropping twice does no harm.
  bytesOnDisk_ -= onDisk_.take(name);
}

// With `retry` the part stays to be resumed; without it the part is removed and the file is given
// up.
void VoiceFetch::abortTransfer(Transfer& t, const QString& why, bool retry) {
  if (t.handled) return;
  t.handled = true;
  t.part.close();
  if (retry) {
    // This must come before the reply is stopped: the pause it adds keeps `finishIfDone` from
    // ending the run when this was the last transfer.
    retryLater(t.name, why);
  } else {
    dropPart(t.name);
    failFile(t.name, why);
  }
  stopReply(t.reply);
}

// An error answer (4xx, 5xx), which Qt reports as an error of its own, is left to end by
// itself, its body read and dropped (and cut when it grows too long or stalls); any other
// reply is stopped at once.
void VoiceFetch::stopReply(QNetworkReply* reply) {
  if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() < 400) reply->abort();
}

void VoiceFetch::endTransfer(QNetworkReply* reply) {
  auto t = transfers_.take(reply);
  // The abort in `stopAll` may already have ended this transfer through `onReplyFinished`.
  if (!t) return;
  t->part.close();
  t->stall->stop();
  disconnect(reply, nullptr, this, nullptr);
  // Deleted later, since this often runs inside one of the reply's own signals.
  reply->deleteLater();
}

void VoiceFetch::stopAll() {
  ended_ = true;  // no reply that ends now starts anything
  queue_.clear();
  qDeleteAll(pauses_);
  pauses_.clear();
  // A copy of the keys, because the loop takes entries out of `transfers_`.
  const auto replies = transfers_.keys();
  for (QNetworkReply* reply : replies) {
    if (auto t = transfers_.value(reply)) {
      t->handled = true;
      t->part.close();
    }
    reply->abort();
    endTransfer(reply);
  }
  // Cleared again because `finish`, which both callers run next, does nothing while it is set.
  ended_ = false;
}

void VoiceFetch::cancel() {
  if (!running_ || ended_) return;
  // Parts stay in the cache folder, so a later run resumes them.
  result_.cancelled = true;
  stopAll();
  finish();
}

void VoiceFetch::overTotal() {
  if (!running_ || ended_) return;
  result_.error = QStringLiteral("the voice is more than %1 in all").arg(sizeText(request_.maxTotalBytes));
  stopAll();
  finish();
}

void VoiceFetch::noteFileDone() {
  ++filesDone_;
  emitProgress(true);
}

FetchProgress VoiceFetch::currentProgress() const {
  FetchProgress p;
  p.filesDone = filesDone_;
  p.filesTotal = int(names_.size());
  p.bytesDone = bytesOnDisk_;
  qint64 known = 0;
  int unknown = 0;
  for (const QString& name : names_) {
    // Files that will bring no more bytes are left out of the expected size.
    if (result_.notOnServer.contains(name) || result_.failed.contains(name) || result_.damaged.contains(name)) continue;
    if (sizes_.contains(name))
      known += sizes_.value(name);
    else
      ++unknown;
  }
  const int seen = int(sizes_.size());
  // Files of unknown size are taken to be as large as the average known one: with 300 and 500
  // bytes known and two files unknown, 800 + 400 * 2 = 1600.
  p.bytesExpected = known + (seen > 0 ? known / seen * unknown : 0);
  p.bytesExpected = std::max(p.bytesExpected, p.bytesDone);
  const qint64 gained = bytesOnDisk_ - bytesAtStart_;
  const double seconds = clock_.isValid() ? clock_.elapsed() / 1000.0 : 0;
  // With 800 of 1600 bytes done, 600 of them in this run's 3 seconds, the speed is 200 a second
  // and 4 seconds are left. Dropped parts can make `gained` negative, and then no time is worked
  // out.
  if (seen > 0 && gained > 0 && seconds > 0) p.etaSeconds = (p.bytesExpected - p.bytesDone) / (gained / seconds);
  if (ended_) p.etaSeconds = 0;
  return p;
}

void VoiceFetch::emitProgress(bool force) {
  // Data arrives in many small pieces; listeners are told at most every 100 ms, except when a file
  // is settled or the run starts.
  if (!force && sinceProgress_.elapsed() < kProgressEveryMs) return;
  sinceProgress_.restart();
  emit progress(currentProgress());
}

void VoiceFetch::finishIfDone() {
  // A file waiting out its pause is in neither the queue nor a transfer, so the pauses must be
  // looked at too.
  if (running_ && !ended_ && queue_.empty() && transfers_.isEmpty() && pauses_.isEmpty()) finish();
}

void VoiceFetch::finish() {
  if (ended_) return;
  ended_ = true;
  running_ = false;
  QStringList problems;
  QStringList requiredMissing;
  for (const QString& name : result_.notOnServer)
    if (!optional_.contains(name)) requiredMissing << name;
  if (!requiredMissing.isEmpty())
    problems << QStringLiteral("the server does not have %1").arg(requiredMissing.join(", "));
  for (auto it = result_.damaged.cbegin(); it != result_.damaged.cend(); ++it)
    problems << QStringLiteral("%1 is damaged: %2").arg(it.key(), it.value());
  for (auto it = result_.failed.cbegin(); it != result_.failed.cend(); ++it)
    problems << QStringLiteral("%1 was not fetched: %2").arg(it.key(), it.value());
  // A stop, a refusal or an exceeded total is given as the one reason, ahead of the problems of
  // single files, which stay listed in the result.
  if (result_.cancelled && result_.error.isEmpty()) result_.error = QStringLiteral("the fetch was stopped");
  if (!problems.isEmpty() && result_.error.isEmpty()) result_.error = problems.join("; ");
  result_.fetched.sort();
  result_.notOnServer.sort();
  result_.ok = result_.error.isEmpty();
  emit progress(currentProgress());
  emit finished(result_);
}

// Blocks its caller in a local event loop until the run has ended; `onProgress` is called from
// within that loop, and once from `start` before it.
FetchResult fetchVoice(const FetchRequest& request, const std::function<void(const FetchProgress&)>& onProgress) {
  VoiceFetch fetch(request);
  QEventLoop loop;
  QObject::connect(&fetch, &VoiceFetch::finished, &loop, &QEventLoop::quit);
  if (onProgress) QObject::connect(&fetch, &VoiceFetch::progress, &loop, onProgress);
  fetch.start();
  if (fetch.isRunning()) loop.exec();
  return fetch.result();
}

}  // namespace zumirel::recitation
