// Fetching a voice from a web folder, against a loopback server of the test's own that
// serves files from a map and does each fault on a switch.
#include "recitation/fetch.h"

#include "loopback_http.h"
#include "test_support.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace zumirel::recitation;
using testing_support::bodyOf;
using testing_support::LoopbackHttp;
using testing_support::ScratchFolder;

// The slash at the end matters: file names are appended straight to this, and it serves both as
// the server path and as the path of the base address.
const QString kFolder = QStringLiteral("/voice/");
const QString kBasmala = QStringLiteral("001001.mp3");
constexpr int kGuardMs = 20000;  // a fetch that never ends is stopped here and fails the test

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// instead of stopping the test.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Numbers are padded to three digits, so namesOf(9, 2) gives 078009.mp3 and 078010.mp3.
QStringList namesOf(int first, int count) {
  QStringList names;
  for (int aya = first; aya < first + count; ++aya) names << QStringLiteral("078%1.mp3").arg(aya, 3, 10, QChar('0'));
  return names;
}

// GoogleTest builds a new fixture for each test, so the server, cache folder and reports start
// fresh there. Within one test they last from run to run: a test that loops over cases has to
// empty the voice folder itself, or the next case would find the files of the one before.
class FetchTest : public ::testing::Test {
 protected:
  // Serves `names` under the voice folder, `length` bytes each.
  void serve(const QStringList& names, int length = 3000) {
    // The body is computed from the name and length, so a test gets the expected bytes by calling
    // bodyOf again with the same two values.
    for (const QString& name : names) server.serve(kFolder + name, bodyOf(name, length));
  }

  // A request with short waits against the test's server. Tests change single fields of it
  // afterwards when they need other limits, pauses or addresses.
  FetchRequest requestFor(const QStringList& names, const QStringList& optional = {}) {
    FetchRequest r;
    r.baseUrl = server.url(kFolder);
    for (const QString& name : names) r.files << FetchFile{name, false};
    for (const QString& name : optional) r.files << FetchFile{name, true};
    // This has to stay the same folder as the one cached() looks in.
    r.cacheFolder = cache.path() + "voice";
    // The server speaks plain http, which a fetch accepts only for an address the user typed.
    r.typedByUser = true;
    r.firstPauseMs = 20;
    // Long enough that a slow build is not taken for a silent server: 400 ms with a slack of 0,
    // 5400 ms with a slack of 1.
    r.stallTimeoutMs = 400 + int(testing_support::kSanitizerSlack * 5000);
    return r;
  }

  // Runs a fetch to its end; `during` sees every progress report and may stop it.
  FetchResult run(const FetchRequest& request,
                  const std::function<void(VoiceFetch&, const FetchProgress&)>& during = {}) {
    // The fetch lives only for this call. The signals are connected before start(), so nothing it
    // reports early is lost, and the result is copied out before it is destroyed.
    VoiceFetch fetch(request);
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&fetch, &VoiceFetch::finished, &loop, [&] {
      ended = true;
      loop.quit();
    });
    // Connected ahead of the recorder below, so `during` sees a report before it is added to
    // `reports`.
    if (during)
      QObject::connect(&fetch, &VoiceFetch::progress, &loop, [&](const FetchProgress& p) { during(fetch, p); });
    QObject::connect(&fetch, &VoiceFetch::progress, &loop, [&](const FetchProgress& p) { reports.push_back(p); });
    QTimer guard;
    guard.setSingleShot(true);
    // Cancelling, rather than quitting the loop, lets the fetch end by its usual way through
    // finished(), so the caller still gets a result beside the recorded failure.
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
      ADD_FAILURE() << "the fetch did not end";
      fetch.cancel();
    });
    guard.start(kGuardMs);
    fetch.start();
    // A fetch may finish inside start(), for instance when it is refused at once. The quit() has
    // then come before the loop runs and has no effect on it, so exec() would wait until the guard
    // fires.
    if (!ended) loop.exec();
    return fetch.result();
  }

  QString cached(const QString& name) const { return cache.path() + "voice/" + name; }
  // The length must match the default of serve(), or each comparison with a served file fails.
  QByteArray served(const QString& name) { return bodyOf(name, 3000); }

  LoopbackHttp server;
  ScratchFolder cache;
  std::vector<FetchProgress> reports;
};

TEST_F(FetchTest, EveryFileServedComesIntoTheCacheAsItWasServed) {
  const QStringList names = namesOf(1, 8);
  serve(names);
  serve({kBasmala});
  const FetchResult result = run(requestFor(names, {kBasmala}));
  ASSERT_TRUE(result.ok) << result.error;
  // Eight ayas and the optional basmala: an optional file that is there counts like the others.
  EXPECT_EQ(result.fetched.size(), 9);
  for (const QString& name : names + QStringList{kBasmala}) {
    EXPECT_EQ(readAll(cached(name)), served(name)) << name;
    EXPECT_FALSE(QFile::exists(cached(name) + ".part")) << name;
  }
  // Exactly the nine files and no leftover of another name.
  EXPECT_EQ(QDir(cache.path() + "voice").entryList(QDir::Files).size(), 9);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().filesDone, 9);
  EXPECT_EQ(reports.back().filesTotal, 9);
  EXPECT_EQ(reports.back().bytesDone, 9 * 3000);
  EXPECT_EQ(reports.back().bytesExpected, 9 * 3000);
}

// A transfer broken half way is tried again and resumed from its part with a Range
// request; a server that ignores Range sends the whole file again, which replaces the part.
TEST_F(FetchTest, ABrokenTransferIsResumedOrStartedAgainAndEndsEqual) {
  struct Case {
    const char* what;
    bool stall;  // the server goes silent instead of closing the connection
    int at;      // after this many bytes of the body
    bool ignoreRange;
  };
  for (const Case c : {Case{"dropped", false, 1200, false}, Case{"dropped, Range ignored", false, 1200, true},
                       Case{"stalled", true, 1200, false}, Case{"stalled, Range ignored", true, 1200, true},
                       Case{"stalled before the body", true, 0, false}}) {
    SCOPED_TRACE(c.what);
    server.clearRequests();
    // Without this the file finished in the case before would be found complete and the server not
    // asked at all.
    QDir(cache.path() + "voice").removeRecursively();
    const QString name = QStringLiteral("078001.mp3");
    server.serve(kFolder + name, bodyOf(name, 5000));
    server.setIgnoreRange(c.ignoreRange);
    auto& f = server.faults(kFolder + name);
    // `f` refers to the server's own switches for this path, so those set by the previous case are
    // cleared before the new one is set.
    f = {};
    (c.stall ? f.stallAt : f.dropAt) = c.at;
    (c.stall ? f.stalls : f.drops) = 1;
    const FetchResult result = run(requestFor({name}));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(readAll(cached(name)), bodyOf(name, 5000));
    const auto asked = server.requestsFor(kFolder + name);
    // One broken transfer and one that completes: the fault is armed for a single request.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].range.isEmpty());
    // The second request starts where the part ends: 1200 bytes kept ask for "bytes=1200-". With
    // nothing kept there is no part to resume, so no Range is sent. A server that ignores Range is
    // still asked with one.
    EXPECT_EQ(asked[1].range, c.at > 0 ? "bytes=" + QByteArray::number(c.at) + "-" : QByteArray());
  }
}

TEST_F(FetchTest, ABusyServerIsAskedAgainAfterAGrowingPause) {
  const QString name = QStringLiteral("078001.mp3");
  serve({name});
  // The first two requests are answered as busy and the third gets the file, which makes the three
  // requests counted below.
  server.faults(kFolder + name).busy = 2;
  FetchRequest request = requestFor({name});
  request.firstPauseMs = 150;
  const FetchResult result = run(request);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(readAll(cached(name)), served(name));
  const auto asked = server.requestsFor(kFolder + name);
  ASSERT_EQ(asked.size(), 3);
  // Lower bounds only, with room for coarse timers: the pauses are 150 ms and 300 ms.
  EXPECT_GE(asked[1].msSinceStart - asked[0].msSinceStart, 120);
  EXPECT_GE(asked[2].msSinceStart - asked[1].msSinceStart, 240);
}

TEST_F(FetchTest, AServerStillBusyAfterEveryTryFailsTheFileNamingIt) {
  const QString name = QStringLiteral("078002.mp3");
  serve({name});
  // Far more than the tries allowed, so the server cannot recover before the fetch gives up.
  server.faults(kFolder + name).busy = 100;
  FetchRequest request = requestFor({name});
  request.maxTries = 3;
  const FetchResult result = run(request);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.failed.contains(name));
  EXPECT_TRUE(result.error.contains(name)) << result.error;
  EXPECT_EQ(server.requestsFor(kFolder + name).size(), 3);
  EXPECT_FALSE(QFile::exists(cached(name)));
}

// While a slow server trickles a file, the progress moves; cancel stops it at once and
// keeps the part, which the next fetch resumes.
TEST_F(FetchTest, ProgressMovesWhileBytesTrickleAndCancelKeepsThePartForTheNextRun) {
  const QString name = QStringLiteral("078003.mp3");
  server.serve(kFolder + name, bodyOf(name, 40000));
  auto& f = server.faults(kFolder + name);
  f.trickleBytes = 500;
  f.trickleMs = 15;
  std::vector<qint64> seen;
  FetchResult first = run(requestFor({name}), [&](VoiceFetch& fetch, const FetchProgress& p) {
    // Reports that repeat a byte count are left out, so the size of `seen` counts real steps
    // forward.
    if (p.bytesDone > 0 && (seen.empty() || seen.back() != p.bytesDone)) seen.push_back(p.bytesDone);
    // The cancel comes from inside a progress report, so the fetch has to bear being stopped while
    // it is emitting its own signal.
    if (p.bytesDone >= 8000) fetch.cancel();
  });
  EXPECT_TRUE(first.cancelled);
  EXPECT_FALSE(first.ok);
  EXPECT_GE(seen.size(), 3u) << "progress reports while the bytes came";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // The last report still expects more than the bytes at which the fetch was stopped, so the total
  // is known ahead and does not just follow what has arrived.
  EXPECT_GT(reports.back().bytesExpected, 8000);
  EXPECT_GE(reports.back().filesTotal, 1);
  EXPECT_FALSE(QFile::exists(cached(name)));
  // Read before the second run, which turns the part into the finished file; the exact size is
  // needed to check the Range it asks for.
  const qint64 kept = QFileInfo(cached(name) + ".part").size();
  EXPECT_GE(kept, 8000);
  EXPECT_LT(kept, 40000);

  // Trickling is switched off so that the rest comes at full speed: 32000 bytes in pieces of 500
  // every 15 ms would take about a second.
  f.trickleMs = 0;
  f.trickleBytes = 0;
  const FetchResult second = run(requestFor({name}));
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_EQ(readAll(cached(name)), bodyOf(name, 40000));
  const auto asked = server.requestsFor(kFolder + name);
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[1].range, "bytes=" + QByteArray::number(kept) + "-");
}

TEST_F(FetchTest, AFetchStoppedHalfWayGoesOnWithOnlyTheFilesMissing) {
  const QStringList names = namesOf(1, 30);
  serve(names);
  FetchRequest request = requestFor(names);
  request.parallel = 2;
  int done = 0;
  {
    // Built by hand because run() passes on progress only, and this test stops on finished files.
    // The block ends the first fetch's life before the second one uses the same cache folder.
    VoiceFetch fetch(request);
    QEventLoop loop;
    QObject::connect(&fetch, &VoiceFetch::fileDone, &loop, [&] {
      // The tenth file cancels, and exactly ten are expected as fetched afterwards: a file still
      // in flight on the other connection must not be counted once cancel() was called.
      if (++done == 10) fetch.cancel();
    });
    QObject::connect(&fetch, &VoiceFetch::finished, &loop, &QEventLoop::quit);
    // If the fetch hangs, this only leaves the loop; the check for `cancelled` then fails the
    // test.
    QTimer::singleShot(kGuardMs, &loop, &QEventLoop::quit);
    fetch.start();
    loop.exec();
    ASSERT_TRUE(fetch.result().cancelled);
    ASSERT_EQ(fetch.result().fetched.size(), 10);
  }
  server.clearRequests();
  const FetchResult result = run(request);
  ASSERT_TRUE(result.ok) << result.error;
  // Files found complete in the cache count as fetched too: 10 from the first run and 20 asked for
  // now.
  EXPECT_EQ(result.fetched.size(), 30);
  EXPECT_EQ(server.requests().size(), 20) << "only the files not yet complete are asked for";
  for (const QString& name : names) EXPECT_EQ(readAll(cached(name)), served(name)) << name;
}

// A part that already holds the whole file (the fetch was stopped just before its end) is
// checked and kept when the server says there is nothing after it.
TEST_F(FetchTest, APartAlreadyWholeIsKeptWithoutFetchingItAgain) {
  const QString name = QStringLiteral("078001.mp3");
  serve({name});
  // No fetch has run yet to make the folder, and opening the part for writing would fail without
  // it.
  QDir().mkpath(cache.path() + "voice");
  QFile part(cached(name) + ".part");
  ASSERT_TRUE(part.open(QIODevice::WriteOnly));
  part.write(served(name));
  // Closed before the fetch starts, so that all 3000 bytes are on disk when it measures the part.
  part.close();
  const FetchResult result = run(requestFor({name}));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(readAll(cached(name)), served(name));
  ASSERT_EQ(server.requests().size(), 1);
  // The part holds bytes 0 to 2999, so the request begins just past the end of the file.
  EXPECT_EQ(server.requests()[0].range, "bytes=3000-");
}

TEST_F(FetchTest, FilesTheServerLacksAreNamedAndFailTheFetchUnlessOptional) {
  struct Case {
    const char* what;
    QStringList absent;
    bool basmalaServed;
    bool ok;
  };
  const QStringList names = namesOf(1, 5);
  for (const Case& c :
       {Case{"two ayas absent", {"078002.mp3", "078004.mp3"}, true, false}, Case{"the basmala absent", {}, false, true},
        Case{"an aya and the basmala absent", {"078005.mp3"}, false, false}}) {
    SCOPED_TRACE(c.what);
    LoopbackHttp fresh;  // a server of its own for each case
    QDir(cache.path() + "voice").removeRecursively();
    for (const QString& name : names)
      if (!c.absent.contains(name)) fresh.serve(kFolder + name, served(name));
    if (c.basmalaServed) fresh.serve(kFolder + kBasmala, served(kBasmala));
    FetchRequest request = requestFor(names, {kBasmala});
    request.baseUrl = fresh.url(kFolder);
    const FetchResult result = run(request);
    EXPECT_EQ(result.ok, c.ok) << result.error;
    QStringList lacking = c.absent;
    if (!c.basmalaServed) lacking << kBasmala;
    // The list of absent files is expected in name order, and the basmala, appended last here,
    // sorts first: 001001.mp3 comes before 078005.mp3.
    lacking.sort();
    // An absent optional file is listed here as well, even when the fetch as a whole succeeds.
    EXPECT_EQ(result.notOnServer, lacking);
    for (const QString& name : c.absent) {
      EXPECT_TRUE(result.error.contains(name)) << result.error;
      EXPECT_FALSE(QFile::exists(cached(name))) << name;
      EXPECT_FALSE(QFile::exists(cached(name) + ".part")) << name;
      EXPECT_EQ(fresh.requestsFor(kFolder + name).size(), 1) << "not asked again";
    }
    // For the three cases: 5 - 2 + 1 = 4, 5 - 0 + 0 = 5 and 5 - 1 + 0 = 4. The files that are
    // there are fetched even when the fetch fails.
    EXPECT_EQ(result.fetched.size(), names.size() - c.absent.size() + (c.basmalaServed ? 1 : 0));
  }
}

// A file over the limit is refused whether its Content-Length says so or its bytes keep
// coming; so is a voice over the limit in all.
TEST_F(FetchTest, FilesAndVoicesOverTheSizeLimitsAreRefused) {
  struct Case {
    const char* what;
    bool chunked, endless;
    qint64 maxFile, maxTotal;
    const char* why;
  };
  // The first three cases exceed the limit for one file with a generous total. In the last each
  // file is within its own limit, but 30000 and 3000 bytes together exceed 12000.
  for (const Case c :
       {Case{"Content-Length over the limit", false, false, 10000, 1 << 30, "it is 30000 bytes, more than 10000"},
        Case{"a chunked body over the limit", true, false, 10000, 1 << 30, "more than 10000 bytes"},
        Case{"a body that never ends", true, true, 10000, 1 << 30, "more than 10000 bytes"},
        Case{"the voice over the limit in all", false, false, 1 << 20, 12000, ""}}) {
    SCOPED_TRACE(c.what);
    QDir(cache.path() + "voice").removeRecursively();
    const QString big = QStringLiteral("078001.mp3"), small = QStringLiteral("078002.mp3");
    server.serve(kFolder + big, bodyOf(big, 30000));
    server.serve(kFolder + small, served(small));
    auto& f = server.faults(kFolder + big);
    f.chunked = c.chunked;
    f.endless = c.endless;
    // A chunked body announces no length, so the limit can only be met by counting. In pieces of
    // 2000 bytes, five reach 10000 exactly and the sixth goes over.
    f.trickleBytes = c.chunked ? 2000 : 0;
    FetchRequest request = requestFor({big, small});
    request.maxFileBytes = c.maxFile;
    request.maxTotalBytes = c.maxTotal;
    const FetchResult result = run(request);
    EXPECT_FALSE(result.ok);
    // A total below 20000 marks the last case, whose error speaks of the whole voice instead of
    // naming a file.
    EXPECT_TRUE(result.error.contains(c.maxTotal < 20000 ? QStringLiteral("in all") : big)) << result.error;
    EXPECT_FALSE(QFile::exists(cached(big)));
    // Only a file over its own limit leaves the other one unharmed and its part deleted. When the
    // total is exceeded, what became of the small file is left open here.
    if (c.maxTotal >= 20000) {
      EXPECT_TRUE(result.failed.value(big).contains(c.why)) << result.failed.value(big);
      EXPECT_FALSE(QFile::exists(cached(big) + ".part"));
      EXPECT_EQ(readAll(cached(small)), served(small));
    }
  }
}

TEST_F(FetchTest, AFileTheCheckRefusesIsNamedAsDamagedAndDeleted) {
  const QStringList names = namesOf(1, 4);
  serve(names);
  server.serve(kFolder + "078003.mp3", "not a sound at all");
  FetchRequest request = requestFor(names);
  QStringList checked;
  request.check = [&](const QString& file, QString* why) {
    checked << QFileInfo(file).fileName();
    if (readAll(file).startsWith("not a sound")) {
      *why = QStringLiteral("no MP3 frames");
      return false;
    }
    return true;
  };
  const FetchResult result = run(request);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.damaged.value("078003.mp3"), "no MP3 frames");
  EXPECT_TRUE(result.error.contains("078003.mp3")) << result.error;
  // Each file is checked once: the refused one is not fetched again for a second check.
  EXPECT_EQ(checked.size(), 4);
  EXPECT_FALSE(QFile::exists(cached("078003.mp3")));
  EXPECT_FALSE(QFile::exists(cached("078003.mp3.part")));
  // Compared as a list, so the order counts too: the files accepted stand in the order of their
  // names, with the refused one left out.
  EXPECT_EQ(result.fetched, (QStringList{"078001.mp3", "078002.mp3", "078004.mp3"}));
}

TEST_F(FetchTest, RedirectsAreFollowedOnlyOnTheSameScheme) {
  struct Case {
    const char* what;
    QByteArray location;
    bool ok;
  };
  const QString name = QStringLiteral("078001.mp3");
  // The address points at the plain server's own port. No https server is needed, as the redirect
  // has to be refused for its scheme.
  const QByteArray https = QStringLiteral("https://127.0.0.1:%1/mirror/078001.mp3").arg(server.url().port()).toLatin1();
  for (const Case& c :
       {Case{"to a path of the same server", "/mirror/078001.mp3", true}, Case{"to https", https, false},
        Case{"to a local file", "file:///etc/passwd", false}, Case{"round and round", "/voice/078001.mp3", false}}) {
    SCOPED_TRACE(c.what);
    QDir(cache.path() + "voice").removeRecursively();
    server.clearRequests();
    server.serve("/mirror/078001.mp3", served(name));
    // The last case redirects the file to itself, so only a limit on redirects can end it.
    server.faults(kFolder + name).redirectTo = c.location;
    const FetchResult result = run(requestFor({name}));
    EXPECT_EQ(result.ok, c.ok) << result.error;
    if (c.ok) {
      EXPECT_EQ(readAll(cached(name)), served(name));
    } else {
      EXPECT_TRUE(result.failed.contains(name));
      EXPECT_FALSE(QFile::exists(cached(name)));
      // For the https case this also shows that the mirror was not fetched over plain http
      // instead.
      EXPECT_TRUE(server.requestsFor("/mirror/078001.mp3").isEmpty());
    }
    // The bound covers redirects and tries together, so a redirect loop must not be started afresh
    // on each try.
    EXPECT_LE(server.requests().size(), 6);
  }
}

TEST_F(FetchTest, OnlyHttpsIsFetchedOrPlainHttpTypedByTheUser) {
  struct Case {
    const char* what;
    QString scheme;
    bool typed;
    bool ok;
  };
  const QString name = QStringLiteral("078001.mp3");
  serve({name});
  for (const Case& c : {Case{"plain http, not typed", "http", false, false},
                        Case{"plain http, typed", "http", true, true}, Case{"ftp, typed", "ftp", true, false}}) {
    SCOPED_TRACE(c.what);
    QDir(cache.path() + "voice").removeRecursively();
    server.clearRequests();
    FetchRequest request = requestFor({name});
    // Only the scheme changes; host and port stay the test server's, so a plain http request let
    // through by mistake would be counted below.
    request.baseUrl.setScheme(c.scheme);
    request.typedByUser = c.typed;
    const FetchResult result = run(request);
    EXPECT_EQ(result.ok, c.ok) << result.error;
    EXPECT_EQ(server.requests().size(), c.ok ? 1 : 0);
    EXPECT_EQ(QFile::exists(cached(name)), c.ok);
  }
  // An empty answer means the address is accepted: https needs no typing by the user.
  EXPECT_TRUE(refusedAddress(QUrl("https://example.org/voice/"), false).isEmpty());
}

// The default certificate checks stand: a server whose certificate nothing vouches for is
// refused; trusted, it is fetched from, and a redirect from it to plain http is refused.
TEST_F(FetchTest, HttpsKeepsItsCertificateChecksAndIsNeverLeftForPlainHttp) {
  struct Case {
    const char* what;
    bool trusted;
  };
  const QString name = QStringLiteral("078001.mp3"), moved = QStringLiteral("078002.mp3");
  for (const Case& c : {Case{"a certificate signed by itself", false}, Case{"a trusted certificate", true}}) {
    SCOPED_TRACE(c.what);
    QDir(cache.path() + "voice").removeRecursively();
    server.clearRequests();
    LoopbackHttp secure(true);
    secure.serve(kFolder + name, served(name));
    secure.faults(kFolder + moved).redirectTo = server.url(kFolder + moved).toEncoded();
    // The plain server really has the file, so following the redirect would succeed and be
    // noticed.
    serve({moved});
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    if (c.trusted) {
      QSslConfiguration trusting = before;
      trusting.addCaCertificate(LoopbackHttp::certificate());
      // The default configuration belongs to the whole process. It is set before the fetch makes
      // its connections and put back right after the run, before any check, so that later cases
      // and tests do not trust this certificate.
      QSslConfiguration::setDefaultConfiguration(trusting);
    }
    FetchRequest request = requestFor({name, moved});
    request.baseUrl = secure.url(kFolder);
    request.typedByUser = true;
    const FetchResult result = run(request);
    QSslConfiguration::setDefaultConfiguration(before);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.fetched, c.trusted ? QStringList{name} : QStringList{}) << result.error;
    EXPECT_EQ(readAll(cached(name)), c.trusted ? served(name) : QByteArray());
    EXPECT_TRUE(result.failed.contains(moved)) << result.error;
    EXPECT_FALSE(QFile::exists(cached(moved)));
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing asked over plain http";
    if (!c.trusted) {
      EXPECT_TRUE(result.failed.value(name).contains("certificate")) << result.error;
    }
    // Trusted, the server gets one request for each file, the second answered with the redirect.
    // Untrusted, the handshake fails before any request is sent.
    EXPECT_EQ(secure.requests().size(), c.trusted ? 2 : 0);
  }
}

TEST_F(FetchTest, OnlyRecitationFileNamesAreEverWritten) {
  // In turn: a path out of the folder, a path below a file, a surah past 114, an extension in
  // capitals and a surah number of two digits.
  for (const QString& bad : {QStringLiteral("../078001.mp3"), QStringLiteral("078001.mp3/x"),
                             QStringLiteral("115001.mp3"), QStringLiteral("078001.MP3"), QStringLiteral("78001.mp3")}) {
    SCOPED_TRACE(bad.toStdString());
    server.clearRequests();
    // A good name goes along with the bad one: a single bad name stops the whole fetch before
    // anything is asked of the server.
    const FetchResult result = run(requestFor({QStringLiteral("078001.mp3"), bad}));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(bad)) << result.error;
    EXPECT_TRUE(server.requests().isEmpty());
  }
  // The first and last names of the range: the basmala's file, and the last aya of surah 114.
  EXPECT_TRUE(isFetchName("001001.mp3"));
  EXPECT_TRUE(isFetchName("114006.mp3"));
}

// The slash at the end of an address makes no difference, so a part is found again however the
// user typed it, while another path gets a folder of its own.
TEST(VoiceCacheFolder, IsOneFolderPerAddress) {
  const QString a = voiceCacheFolder("/c", QUrl("https://example.org/voice/"));
  EXPECT_EQ(a, voiceCacheFolder("/c", QUrl("https://example.org/voice")));
  EXPECT_NE(a, voiceCacheFolder("/c", QUrl("https://example.org/other/")));
  EXPECT_TRUE(a.startsWith("/c/"));
}

}  // namespace
