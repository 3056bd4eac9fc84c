// The reader on the sample content, measured in one run:
//  - opening the reader to its first page drawn, and a page turn (a moment after the page
//    was shown), each against a plain decode of the page picture it shows (the variant
//    taken for the display's density);
//  - how late the aya end watch finds each aya's end (stream time from the end to the markers
//    moved), p50 and p99, while a whole surah is recited on the null output;
//  - the process's CPU while reciting, against the player playing alone;
//  - with one sound file per aya (as recitation archives have them: a tiny part made here,
//    32 ayas over two surahs and three pages), how long the output is silent between the
//    end of one aya's file and the first sound of the next one's: wall time from the first
//    block the null output plays of a file plus the file's decoded length to the first
//    block of the next file, p50, p99 and worst over the 31 changes (below 0: the end of
//    the file before was cut by as much).
//   bench_reader            (run from the build's bin folder or anywhere: it finds data/)
//   bench_reader --per-aya  (the measurement with a file per aya only)
//   bench_reader --write-per-aya-part FOLDER
//                           writes the whole part (564 ayas) with a file per aya of short
//                           tones into FOLDER (database, page packs, snd/), to measure what
//                           reads such a voice, such as zumirel-check.
#include "platform/ini.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/sound/audio_output.h"
#include "quran_content.h"
#include "quran_text.h"
#include "reader/quran_reader.h"
#include "reader/surah_names.h"
#include "shell/folders.h"
#include "shell/shell.h"
#include "shell/skins.h"
#include "writer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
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

// A block the null output played: when (wall time) and for how long.
struct Played {
  std::chrono::steady_clock::time_point at;
  double seconds = 0;
};

// The reader reciting a part with a file per aya, from its first aya to its last; the
// silences between the blocks the output plays at the changes of file, in milliseconds.
std::vector<double> perAyaGaps(zumirel::Shell& shell, int* changes) {
  QTemporaryDir scratch;
  const QString app = scratch.path() + "/";
  zumirel::content::ReaderTestPart part;
  part.skin = true;
  QStringList first, second;
  std::vector<int> firstPages, secondPages;
  for (int k = 1; k <= 20; ++k) {
    first << QString::fromUtf8("آية %1").arg(k);
    firstPages.push_back(k <= 10 ? 582 : 583);  // a page turn inside the first surah
  }
  for (int k = 1; k <= 12; ++k) {
    second << QString::fromUtf8("آية %1").arg(k);
    secondPages.push_back(584);  // and one with the surah change
  }
  part.surahs.push_back({QString::fromUtf8("النبإ"), first, firstPages, std::vector<double>(20, 0.4), {}, true});
  part.surahs.push_back({QString::fromUtf8("النازعات"), second, secondPages, std::vector<double>(12, 0.4), {}, true});
  zumirel::content::Writer out(app + "data");
  const auto rows = zumirel::content::writeReaderTestContent(out, part);
  if (out.failed() != 0 || rows.empty()) {
    std::printf("the per-aya content could not be made\n");
    return {};
  }
  QDir().mkpath(app + "tmp");
  const zumirel::Folders folders = zumirel::Folders::of(app, app + "tmp/");

  std::mutex mutex;
  std::vector<Played> played;
  played.reserve(100000);
  zumirel::platform::setNullOutputListener([&](const zumirel::platform::PlayedBlock& b) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex);
    if (b.rate > 0) played.push_back({now, double(b.frames) / b.rate});
  });
  auto q = std::make_unique<zumirel::QuranReader>(shell, folders);
  q->show();
  int follows = 0;
  const int wanted = int(rows.size()) - 1;
  std::vector<size_t> firstBlocks = {0};  // of each file played, in `played`
  q->onAyaFollowed = [&] {
    ++follows;
    std::lock_guard lock(mutex);
    firstBlocks.push_back(played.size());  // the file before has been let go: what comes next is the new one's
  };
  q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Recite));
  runFor(120000, [&] { return follows >= wanted; });
  runFor(300);  // the last aya's first sound
  q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Stop));
  zumirel::platform::setNullOutputListener({});
  q->onLeave();
  *changes = follows;

  // Each file is heard from its first block on, for its decoded length; the next file's
  // first block comes that long after, less when the file before was not heard to its
  // end (a negative gap: so much of its end was cut).
  const auto wall = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
  };
  std::vector<double> gaps;
  for (size_t n = 0; n + 1 < firstBlocks.size() && n + 1 < rows.size(); ++n) {
    if (firstBlocks[n + 1] >= played.size()) break;
    const double end = wall(played[firstBlocks[n]].at) + rows[n].end;
    gaps.push_back((wall(played[firstBlocks[n + 1]].at) - end) * 1000);
    if (qEnvironmentVariableIsSet("ZUMIREL_BENCH_EACH")) std::printf("change %zu: %.1f ms\n", n + 1, gaps.back());
  }
  return gaps;
}

// The page picture the reader shows for `page`: the variant it takes for the display's
// density among those it unpacked, else the picture itself.
QString shownPagePicture(const zumirel::Folders& folders, int page) {
  const double density = zumirel::platform::displayDensity();
  QString densest = folders.temp + QStringLiteral("%1.jpg").arg(page);
  if (!(density > 1 + 1e-6)) return densest;
  for (int k : {2, 3}) {
    const QString variant = folders.temp + QStringLiteral("%1@%2x.jpg").arg(page).arg(k);
    if (!QFile::exists(variant)) continue;
    if (k + 1e-6 >= density) return variant;
    densest = variant;
  }
  return densest;
}

// The reader on the sample content: opening, a page turn, and a whole surah recited.
void wholeSurahBench(zumirel::Shell& shell, const zumirel::Folders& folders) {
  std::vector<double> open, turn, decodeOpen, decodeTurn;
  for (int i = 0; i < 7; ++i) {
    QElapsedTimer t;
    t.start();
    auto q = std::make_unique<zumirel::QuranReader>(shell, folders);
    q->show();
    q->repaint();
    open.push_back(t.nsecsElapsed() / 1e6);
    decodeOpen.push_back(decodeMs(shownPagePicture(folders, 582)));
    runFor(200);  // the page is looked at before it is turned
    t.restart();
    q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::NextPage));
    q->repaint();
    turn.push_back(t.nsecsElapsed() / 1e6);
    decodeTurn.push_back(decodeMs(shownPagePicture(folders, 583)));
    q->onLeave();
  }
  std::printf("reader open to first page drawn: %.1f ms, plain decode of the page %.1f ms, ratio %.1f\n", median(open),
              median(decodeOpen), median(open) / median(decodeOpen));
  std::printf("page turn: %.1f ms, plain decode of the page %.1f ms, ratio %.1f\n", median(turn), median(decodeTurn),
              median(turn) / median(decodeTurn));

  // A whole surah recited: the monitor's lateness and the CPU it costs.
  auto q = std::make_unique<zumirel::QuranReader>(shell, folders);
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
}

// The whole part with a file per aya, tones of 0.3 s.
int writePerAyaPart(const QString& folder) {
  zumirel::content::quran::PartText text;
  QString error;
  if (!zumirel::content::quran::loadPartText(zumirel::content::quran::defaultQuranJsonPath(), &text, &error)) {
    std::printf("%s\n", qPrintable(error));
    return 1;
  }
  zumirel::content::ReaderTestPart part;
  part.skin = false;
  for (const auto& aya : text.ayas) {
    const QString name = zumirel::reader::surahNames().at(aya.surah - zumirel::content::quran::kFirstSurah);
    if (part.surahs.empty() || part.surahs.back().name != name) part.surahs.push_back({name, {}, {}, {}, {}, true});
    part.surahs.back().ayas << aya.text;
    part.surahs.back().pages.push_back(zumirel::content::quran::pageOf(aya.surah, aya.number));
    part.surahs.back().toneSeconds.push_back(0.3);
  }
  zumirel::content::Writer out(folder);
  const auto rows = zumirel::content::writeReaderTestContent(out, part);
  std::printf("%zu ayas, each in a file of its own, written into %s\n", rows.size(), qPrintable(folder));
  return out.failed() == 0 && !rows.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  zumirel::platform::useOneMemoryPool();  // as learn
  zumirel::Shell shell;                   // handed to the readers measured; it outlives the application
  QApplication app(argc, argv);
  zumirel::platform::setNullAudioOutput(true);
  const zumirel::Folders folders = zumirel::Folders::ofProgram(zumirel::platform::programFolder());
  if (argc > 2 && QByteArray(argv[1]) == "--write-per-aya-part")
    return writePerAyaPart(QString::fromLocal8Bit(argv[2]));
  const bool perAyaOnly = argc > 1 && QByteArray(argv[1]) == "--per-aya";

  if (!perAyaOnly) wholeSurahBench(shell, folders);
  int changes = 0;
  const std::vector<double> gaps = perAyaGaps(shell, &changes);
  std::printf(
      "a file per aya: from one aya's end to the next one's first sound (wall time, %zu of %d changes of file, a "
      "page turn and a surah change among them): p50 %.1f ms, p99 %.1f ms, worst %.1f ms; least %.1f ms\n",
      gaps.size(), changes, median(gaps), median(gaps, 0.99),
      gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end()),
      gaps.empty() ? 0 : *std::min_element(gaps.begin(), gaps.end()));
  return 0;
}
