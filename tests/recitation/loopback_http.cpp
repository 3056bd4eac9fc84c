#include "loopback_http.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

namespace testing_support {

// One client connection: requests are read and answered one after the other.
class LoopbackHttp::Connection : public QObject {
 public:
  Connection(LoopbackHttp* server, QTcpSocket* socket)
      : QObject(server), server_(server), socket_(socket), generation_(server->generation_) {
    socket_->setParent(this);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);  // no wait for the client to acknowledge
    connect(socket_, &QTcpSocket::readyRead, this, &Connection::readRequests);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(&pieces_, &QTimer::timeout, this, &Connection::sendPiece);
  }

  // Whether its requests are counted: it came after the last clearRequests().
  bool current() const { return generation_ == server_->generation_; }

  void readRequests() {
    buffer_ += socket_->readAll();
    while (!busy_) {
      const int end = buffer_.indexOf("\r\n\r\n");
      if (end < 0) return;
      const QByteArray head = buffer_.left(end);
      buffer_.remove(0, end + 4);
      const QList<QByteArray> lines = head.split('\n');
      const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
      QByteArray range;
      for (const QByteArray& line : lines.mid(1))
        if (line.toLower().startsWith("range:")) range = line.mid(6).trimmed();
      busy_ = true;
      server_->answer(this, QString::fromLatin1(words.value(1)), range);
    }
  }

  // Sends `head`, then `body` (all at once, in pieces, or up to `cutAt` and then `cut`).
  void send(const QByteArray& head, const QByteArray& body, const Faults& faults, int cutAt = -1, bool drop = false) {
    socket_->write(head);
    body_ = body;
    sent_ = 0;
    chunked_ = faults.chunked || faults.endless;
    endless_ = faults.endless;
    cutAt_ = cutAt;
    drop_ = drop;
    piece_ = faults.trickleBytes > 0 ? faults.trickleBytes : (endless_ ? 65536 : int(body.size()));
    if (faults.trickleMs > 0 || endless_) {
      pieces_.start(std::max(faults.trickleMs, 1));  // a 0 ms timer would starve the client
    } else {
      while (sent_ >= 0 && busy_) sendPiece();
    }
  }

 private:
  void sendPiece() {
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) return stop();
    qint64 n = endless_ ? piece_ : std::min<qint64>(piece_, body_.size() - sent_);
    if (cutAt_ >= 0) n = std::min<qint64>(n, cutAt_ - sent_);
    if (n > 0) {
      const QByteArray bytes = endless_ ? QByteArray(n, 'x') : body_.mid(sent_, n);
      socket_->write(chunked_ ? QByteArray::number(n, 16) + "\r\n" + bytes + "\r\n" : bytes);
      sent_ += n;
    }
    if (cutAt_ >= 0 && sent_ >= cutAt_) {
      stop();
      if (drop_) socket_->disconnectFromHost();  // a stall keeps it open and says nothing more
      return;
    }
    if (!endless_ && sent_ >= body_.size()) {
      if (chunked_) socket_->write("0\r\n\r\n");
      stop();
      busy_ = false;
      QTimer::singleShot(0, this, &Connection::readRequests);
    }
  }

  void stop() {
    pieces_.stop();
    sent_ = -1;
  }

  LoopbackHttp* server_;
  QPointer<QTcpSocket> socket_;
  QByteArray buffer_, body_;
  QTimer pieces_;
  qint64 sent_ = 0;
  int piece_ = 0, cutAt_ = -1;
  int generation_;  // the server's when the connection came
  bool busy_ = false, chunked_ = false, endless_ = false, drop_ = false;
};

namespace {

// Made for these tests only: openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1
// -nodes -days 36500 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1
const char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUcapjUYWfWWIQGxXgqlObr2XgY1EwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIyMTEzNDczOFoYDzIxMjYxMTI3
MTM0NzM4WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQMek2FG4bjIPYKp7bjDHooznFpHcsJiyvVG+eGwA4QJES619itR2Tz
UA/2moXD2bwdFzPlXV3qUx//yy7ZqLKGo2QwYjAdBgNVHQ4EFgQUEjh0sARyXj42
ccusQwlyBuS1hsQwHwYDVR0jBBgwFoAUEjh0sARyXj42ccusQwlyBuS1hsQwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IFp1xC9Ew5UDOb28fvlhD7T7dlw1OGhXJ7bEz/mBmQ5aAiEAv6a6YQ95jgY+6MWo
8l2myZqK0PGrtTxx7aTdxXZndEI=
-----END CERTIFICATE-----
)";
const char kKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg0ygso+IIlyQEH+lE
VPwB1tEWmnGHGY8g8QpHQWPtLvyhRANCAAQMek2FG4bjIPYKp7bjDHooznFpHcsJ
iyvVG+eGwA4QJES619itR2TzUA/2moXD2bwdFzPlXV3qUx//yy7ZqLKG
-----END PRIVATE KEY-----
)";

}  // namespace

QSslCertificate LoopbackHttp::certificate() { return QSslCertificate(QByteArray(kCertificate), QSsl::Pem); }

LoopbackHttp::LoopbackHttp(bool tls) : tls_(tls) {
  clock_.start();
  if (tls) {
    auto ssl = std::make_unique<QSslServer>();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate());
    config.setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Ec, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    ssl->setSslConfiguration(config);
    server_ = std::move(ssl);
  } else {
    server_ = std::make_unique<QTcpServer>();
  }
  server_->listen(QHostAddress::LocalHost, 0);
  connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (QTcpSocket* socket = server_->nextPendingConnection()) new Connection(this, socket);
  });
}

LoopbackHttp::~LoopbackHttp() { server_->close(); }

QUrl LoopbackHttp::url(const QString& path) const {
  return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                  .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
                  .arg(server_->serverPort())
                  .arg(path));
}

QList<LoopbackHttp::Request> LoopbackHttp::requestsFor(const QString& path) const {
  QList<Request> found;
  for (const Request& r : requests_)
    if (r.path == path) found << r;
  return found;
}

namespace {

QByteArray head(const QByteArray& status, const QList<QByteArray>& headers) {
  QByteArray text = "HTTP/1.1 " + status + "\r\n";
  for (const QByteArray& h : headers) text += h + "\r\n";
  return text + "\r\n";
}

QByteArray lengthHeader(qint64 n) { return "Content-Length: " + QByteArray::number(n); }

}  // namespace

void LoopbackHttp::answer(Connection* connection, const QString& path, const QByteArray& range) {
  if (connection->current()) requests_ << Request{path, range, clock_.elapsed()};
  Faults& f = faults_[path];
  const Faults none;
  if (!f.redirectTo.isEmpty())
    return connection->send(head("302 Found", {"Location: " + f.redirectTo, lengthHeader(0)}), {}, none);
  if (f.busy > 0) {
    --f.busy;
    return connection->send(head("503 Service Unavailable", {lengthHeader(4)}), "busy", none);
  }
  if (!files_.contains(path)) return connection->send(head("404 Not Found", {lengthHeader(7)}), "missing", none);

  const QByteArray& file = files_[path];
  qint64 from = 0;
  static const QRegularExpression form(QStringLiteral("^bytes=(\\d+)-$"));
  const auto m = form.match(QString::fromLatin1(range));
  if (m.hasMatch() && !ignoreRange_) from = m.captured(1).toLongLong();
  if (from >= file.size() && from > 0) {
    return connection->send(head("416 Range Not Satisfiable",
                                 {"Content-Range: bytes */" + QByteArray::number(file.size()), lengthHeader(0)}),
                            {}, none);
  }
  QList<QByteArray> headers = {"Content-Type: audio/mpeg"};
  if (!f.chunked && !f.endless)
    headers << lengthHeader(file.size() - from);
  else
    headers << "Transfer-Encoding: chunked";
  if (from > 0)
    headers << "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(file.size() - 1) + '/' +
                   QByteArray::number(file.size());
  const QByteArray status = from > 0 ? "206 Partial Content" : "200 OK";
  if (f.drops > 0 && f.dropAt >= 0) {
    --f.drops;
    return connection->send(head(status, headers), file.mid(from), f, f.dropAt, true);
  }
  if (f.stalls > 0 && f.stallAt >= 0) {
    --f.stalls;
    return connection->send(head(status, headers), file.mid(from), f, f.stallAt, false);
  }
  connection->send(head(status, headers), file.mid(from), f);
}

QByteArray bodyOf(const QString& name, int length) {
  QByteArray bytes;
  QByteArray block = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
  while (bytes.size() < length) {
    bytes += block;
    block = QCryptographicHash::hash(block, QCryptographicHash::Sha256);
  }
  bytes.truncate(length);
  return bytes;
}

}  // namespace testing_support
