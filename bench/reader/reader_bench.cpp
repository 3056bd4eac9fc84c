// The reader on the sample content, measured in one run:
//  - opening the reader to its first page drawn, and a page turn, each against a plain
//    decode of the same page picture;
//  - how late the aya end watch finds each aya's end (stream time from the end to the markers
//    moved), p50 and p99, while a whole surah is recited on the null output;
//  - the process's CPU while reciting, against the player playing alone.
//   bench_reader            (run from the build's bin folder or anywhere: it finds data/)
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/sound/audio_output.h"
#include "reader/quran_reader.h"
#include "shell/folders.h"
#include "shell/skins.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double cpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v, double q = 0.5) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// Decodes a page picture as the reader's loader does, in milliseconds.
double decodeMs(const QString& path) {
  QElapsedTimer t;
  t.start();
  QImageReader reader(path);
  const QImage img = reader.read();
  const double ms = t.nsecsElapsed() / 1e6;
  return img.isNull() ? -1 : ms;
}

// Runs the event loop, sleeping between events, until `done` (looked at ten times a
// second) or `ms` have passed.
void runFor(int ms, const std::function<bool()>& done = {}) {
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (done && done()) loop.quit();
  });
  look.start(100);
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zumirel::platform::setNullAudioOutput(true);
  const zumirel::Folders folders = zumirel::Folders::ofProgram(zumirel::platform::programFolder());

  // Opening and a page turn, against a plain decode of the same pictures.
  std::vector<double> open, turn, decodeOpen, decodeTurn;
  for (int i = 0; i < 7; ++i) {
    QElapsedTimer t;
    t.start();
    auto q = std::make_unique<zumirel::QuranReader>(folders);
    q->show();
    q->repaint();
    open.push_back(t.nsecsElapsed() / 1e6);
    decodeOpen.push_back(decodeMs(folders.temp + "582.jpg"));
    t.restart();
    q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::NextPage));
    q->repaint();
    turn.push_back(t.nsecsElapsed() / 1e6);
    decodeTurn.push_back(decodeMs(folders.temp + "583.jpg"));
    q->onLeave();
  }
  std::printf("reader open to first page drawn: %.1f ms, plain decode of the page %.1f ms, ratio %.1f\n", median(open),
              median(decodeOpen), median(open) / median(decodeOpen));
  std::printf("page turn: %.1f ms, plain decode of the page %.1f ms, ratio %.1f\n", median(turn), median(decodeTurn),
              median(turn) / median(decodeTurn));

  // A whole surah recited: the monitor's lateness and the CPU it costs.
  auto q = std::make_unique<zumirel::QuranReader>(folders);
  q->show();
  q->surahSelector->setText(QString::fromUtf8("الانفطار"));  // 19 ayas over one page
  q->chooseSurah();
  std::vector<double> lateMs;
  double endOfAya = q->model().ayaEnd();
  q->onAyaFollowed = [&] {
    const double at = q->recitation.currentPosition().value_or(0);
    // When the file changed the new aya's start stands; skip that step.
    if (at >= endOfAya - 0.02) lateMs.push_back((at - (endOfAya - 0.02)) * 1000);
    endOfAya = q->model().ayaEnd();
  };
  const QString surah = q->surahSelector->text();
  const double cpu0 = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Recite));
  runFor(120000, [&] { return q->surahSelector->text() != surah; });
  const double reciteCpu = (cpuSeconds() - cpu0) / (wall.elapsed() / 1000.0) * 100;
  const double reciteWall = wall.elapsed() / 1000.0;
  q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Stop));

  // The player alone for as long, with nothing watching it.
  zumirel::platform::RecitationPlayer alone;
  alone.setFileName(q->recitationFile());
  const double cpu1 = cpuSeconds();
  wall.restart();
  alone.play();
  runFor(int(std::min(reciteWall, 30.0) * 1000));
  const double aloneCpu = (cpuSeconds() - cpu1) / (wall.elapsed() / 1000.0) * 100;
  alone.stop();

  std::printf("aya end to markers moved (stream time, %zu ends): p50 %.1f ms, p99 %.1f ms, worst %.1f ms\n",
              lateMs.size(), median(lateMs), median(lateMs, 0.99),
              lateMs.empty() ? 0 : *std::max_element(lateMs.begin(), lateMs.end()));
  std::printf(
      "CPU while reciting %s (%.1f s): %.2f %% of one core; the player alone: %.2f %%; the monitor's share: %.2f "
      "points\n",
      qPrintable(surah), reciteWall, reciteCpu, aloneCpu, reciteCpu - aloneCpu);
  return 0;
}
