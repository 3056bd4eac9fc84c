// A small HTTP/1.1 server on 127.0.0.1 (a port of the system's choosing) serving files
// from a map, with a switch for each fault a fetch must live through; plain or over TLS
// with a self-signed certificate of its own. It lives in the test's thread and event
// loop, and stops with its object.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <memory>

namespace testing_support {

class LoopbackHttp : public QObject {
  Q_OBJECT

 public:
  // What one file's answers do wrong; counts go down with every answer that used them.
  struct Faults {
    int dropAt = -1;        // send this many bytes of the body, then close the connection
    int drops = 0;          // ... this many times
    int stallAt = -1;       // send this many bytes of the body, then nothing, the connection open
    int stalls = 0;         // ... this many times
    int busy = 0;           // answer 503 this many times first
    int trickleBytes = 0;   // the body in pieces of this many bytes ...
    int trickleMs = 0;      // ... one every this many ms
    bool chunked = false;   // the body chunked, with no Content-Length
    bool endless = false;   // a chunked body that never ends
    QByteArray redirectTo;  // answer 302 with this Location
  };
  struct Request {
    QString path;
    QByteArray range;  // the Range header, empty when none
    qint64 msSinceStart = 0;
  };

  explicit LoopbackHttp(bool tls = false);
  // The certificate a TLS server shows (for 127.0.0.1, signed by itself).
  static QSslCertificate certificate();
  ~LoopbackHttp() override;

  QUrl url(const QString& path = QString()) const;
  void serve(const QString& path, const QByteArray& body) { files_[path] = body; }
  Faults& faults(const QString& path) { return faults_[path]; }
  void setIgnoreRange(bool ignore) { ignoreRange_ = ignore; }

  const QList<Request>& requests() const { return requests_; }
  QList<Request> requestsFor(const QString& path) const;
  // Forgets the requests seen, and leaves out those still to come on the connections open now.
  void clearRequests() {
    requests_.clear();
    ++generation_;
  }

 private:
  class Connection;
  friend class Connection;
  void answer(Connection* connection, const QString& path, const QByteArray& range);

  std::unique_ptr<QTcpServer> server_;
  bool tls_;
  QMap<QString, QByteArray> files_;
  QMap<QString, Faults> faults_;
  QList<Request> requests_;
  QElapsedTimer clock_;
  bool ignoreRange_ = false;
  int generation_ = 0;
};

// Bytes of a given length that differ from name to name and from place to place.
QByteArray bodyOf(const QString& name, int length);

}  // namespace testing_support
