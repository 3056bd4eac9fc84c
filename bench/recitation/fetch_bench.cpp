// Fetches 566 files of about 40 kB each (part 30 and the basmala) from a loopback HTTP
// server into an empty cache folder, six at a time, and prints the wall time.
#include "loopback_http.h"
#include "recitation/fetch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing_support::LoopbackHttp server;
  zumirel::recitation::FetchRequest request;
  request.baseUrl = server.url(QStringLiteral("/voice/"));
  request.typedByUser = true;
  QTemporaryDir cache;
  // The subfolder lies in a temporary folder made for this run, so files left by an earlier run
  // can't shorten the time.
  request.cacheFolder = cache.path() + QStringLiteral("/voice");
  qint64 bytes = 0;
  for (int i = 0; i < 566; ++i) {
    // After the first name the numbers run 20 to a group: i = 1 gives 078001.mp3, i = 20 gives
    // 078020.mp3, i = 21 gives 079001.mp3 and i = 565 gives 106005.mp3.
    const QString name = i == 0 ? QStringLiteral("001001.mp3")
                                : QStringLiteral("%1%2.mp3")
                                      .arg(78 + (i - 1) / 20, 3, 10, QChar('0'))
                                      .arg((i - 1) % 20 + 1, 3, 10, QChar('0'));
    // The sizes asked for vary between 36000 and 43999 bytes: i = 1 adds 7919, i = 2 adds 7838.
    const QByteArray body = testing_support::bodyOf(name, 36000 + (i * 7919) % 8000);
    bytes += body.size();
    server.serve(QStringLiteral("/voice/") + name, body);
    request.files << zumirel::recitation::FetchFile{name, i == 0};
  }
  // The clock starts once the bodies are made and registered, so that work stays out of the
  // figure.
  QElapsedTimer clock;
  clock.start();
  const auto result = zumirel::recitation::fetchVoice(request);
  const qint64 ms = clock.elapsed();
  std::printf("%lld files, %.1f MB, fetched from the loopback server in %lld ms (%.1f MB/s, %d at a time)%s\n",
              qlonglong(result.fetched.size()), bytes / 1048576.0, qlonglong(ms), bytes / 1048576.0 / (ms / 1000.0),
              request.parallel, result.ok ? "" : qPrintable(" FAILED: " + result.error));
  return result.ok ? 0 : 1;
}
