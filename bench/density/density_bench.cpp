// The screens at the monitor's own size, measured in one run (start it on a display of the
// size to measure, e.g. xvfb-run -s "-screen 0 3840x2160x24" bench_density):
//  - edge detail of the reader's page and of the letters grid as the full-screen stage
//    paints them, against the same region of the 800 x 600 screen blown up to the stage's
//    size with a bicubic filter (1 when the stage shows no more detail than a blow-up);
//  - the reader opened to its first page drawn on the stage, and a page turn while it
//    recites, each against one decode of the page picture the reader shows;
//  - the process's resident memory with the reader open;
//  - each full screen opened on its stage until drawn.
// Options: --runs N measures the reader N times (5 by default; the medians are of N);
// --reader-only measures the reader alone.
// Edge detail is the energy of the luminance gradient (the sum of its squares over the
// region): a blow-up spreads each edge over more pixels and loses it, drawing at the
// screen's size keeps edges one pixel wide.
#include "games/games_state.h"
#include "learn/activity_screens.h"
#include "lessons/letters/letters_lesson.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/sound/audio_output.h"
#include "platform/stage.h"
#include "process_memory.h"
#include "reader/quran_reader.h"
#include "shell/folders.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/shell.h"
#include "shell/skins.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

void pump(int ms) {
  QElapsedTimer t;
  t.start();
  do QApplication::processEvents(QEventLoop::AllEvents, 10);
  while (t.elapsed() < ms);
}

// Closes `screen` and deletes its stage now: a closed stage is deleted later, by an event
// loop, and this bench runs none, so the stages it leaves would stay in the memory it
// measures.
void closeAndDelete(zumirel::Screen* screen) {
  zumirel::closeScreen(screen);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Catmull-Rom weights, the usual bicubic filter.
double cubic(double x) {
  x = std::abs(x);
  if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
  if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
  return 0;
}

// Luminance of `image` as doubles, row by row.
std::vector<double> luminance(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  std::vector<double> out(size_t(rgb.width()) * size_t(rgb.height()));
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      out[size_t(y) * size_t(rgb.width()) + size_t(x)] =
          0.299 * qRed(line[x]) + 0.587 * qGreen(line[x]) + 0.114 * qBlue(line[x]);
  }
  return out;
}

// The luminance of `image` blown up to `size` with the bicubic filter (centres aligned).
std::vector<double> bicubicLuminance(const QImage& image, QSize size) {
  const std::vector<double> src = luminance(image);
  const int sw = image.width(), sh = image.height(), dw = size.width(), dh = size.height();
  auto at = [&](int x, int y) {
    return src[size_t(std::clamp(y, 0, sh - 1)) * size_t(sw) + size_t(std::clamp(x, 0, sw - 1))];
  };
  std::vector<double> rows(size_t(dw) * size_t(sh));  // horizontal pass
  for (int x = 0; x < dw; ++x) {
    const double sx = (x + 0.5) * sw / dw - 0.5;
    const int x0 = int(std::floor(sx));
    for (int y = 0; y < sh; ++y) {
      double v = 0;
      for (int k = -1; k <= 2; ++k) v += at(x0 + k, y) * cubic(sx - (x0 + k));
      rows[size_t(y) * size_t(dw) + size_t(x)] = v;
    }
  }
  std::vector<double> out(size_t(dw) * size_t(dh));  // vertical pass
  for (int y = 0; y < dh; ++y) {
    const double sy = (y + 0.5) * sh / dh - 0.5;
    const int y0 = int(std::floor(sy));
    for (int x = 0; x < dw; ++x) {
      double v = 0;
      for (int k = -1; k <= 2; ++k)
        v += rows[size_t(std::clamp(y0 + k, 0, sh - 1)) * size_t(dw) + size_t(x)] * cubic(sy - (y0 + k));
      out[size_t(y) * size_t(dw) + size_t(x)] = std::clamp(v, 0.0, 255.0);
    }
  }
  return out;
}

// The gradient energy of `lum` (width `w`) inside `region`.
double edgeDetail(const std::vector<double>& lum, int w, const QRect& region) {
  double sum = 0;
  const int h = int(lum.size() / size_t(w));
  const QRect r = region.intersected(QRect(0, 0, w - 1, h - 1));
  for (int y = r.top(); y < r.bottom(); ++y) {
    for (int x = r.left(); x < r.right(); ++x) {
      const double v = lum[size_t(y) * size_t(w) + size_t(x)];
      const double dx = lum[size_t(y) * size_t(w) + size_t(x + 1)] - v;
      const double dy = lum[size_t(y + 1) * size_t(w) + size_t(x)] - v;
      sum += dx * dx + dy * dy;
    }
  }
  return sum;
}

// What the stage of `screen` paints, at the stage's own pixels, and the rectangle of
// `designRegion` (design pixels of the screen) in it.
QImage stagePicture(QWidget* screen, const QRect& designRegion, QRect* region) {
  zumirel::platform::Stage* stage = zumirel::platform::stageOf(screen);
  if (!stage) return {};
  pump(200);
  const QImage shown = stage->grab().toImage();
  const double s = stage->scale();
  const QPointF origin((shown.width() - screen->width() * s * shown.devicePixelRatio()) / 2,
                       (shown.height() - screen->height() * s * shown.devicePixelRatio()) / 2);
  const double k = s * shown.devicePixelRatio();
  *region = QRectF(origin + QPointF(designRegion.topLeft()) * k, QSizeF(designRegion.size()) * k).toRect();
  return shown;
}

// The detail of `designRegion` of `screen` as its stage shows it, against the 800 x 600
// screen blown up to the same size.
double detailRatio(QWidget* screen, const QRect& designRegion) {
  QRect region;
  const QImage shown = stagePicture(screen, designRegion, &region);
  if (shown.isNull()) return 0;
  QImage design = screen->grab().toImage();  // the screen at its design size, as at 800 x 600
  design.setDevicePixelRatio(1);
  if (design.size() != screen->size())
    design = design.scaled(screen->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const zumirel::platform::Stage* stage = zumirel::platform::stageOf(screen);
  const QSize blownUp = (QSizeF(screen->size()) * stage->scale() * shown.devicePixelRatio()).toSize();
  const std::vector<double> up = bicubicLuminance(design, blownUp);
  const QRect upRegion =
      region.translated(-(shown.width() - blownUp.width()) / 2, -(shown.height() - blownUp.height()) / 2);
  const double native = edgeDetail(luminance(shown), shown.width(), region);
  const double reference = edgeDetail(up, blownUp.width(), upRegion);
  return reference > 0 ? native / reference : 0;
}

// Decodes `path` once as the reader's loader does, in milliseconds.
double decodeMs(const QString& path) {
  QElapsedTimer t;
  t.start();
  QImageReader reader(path);
  const QImage img = reader.read();
  return img.isNull() ? -1 : t.nsecsElapsed() / 1e6;
}

// The page picture the reader shows for `page`: the densest variant it unpacked that it
// would take, else the picture itself.
QString shownPagePicture(const zumirel::Folders& folders, int page, double density) {
  for (int k : {3, 2}) {
    if (!(density > k - 1 + 1e-6)) continue;
    // "582@3x.jpg", then "582@3x.png", as the reader's loader looks for them.
    for (const QString& name : zumirel::platform::densityVariantNames(QStringLiteral("%1.jpg").arg(page), k))
      if (QFile::exists(folders.temp + name)) return folders.temp + name;
  }
  return folders.temp + QStringLiteral("%1.jpg").arg(page);
}

}  // namespace

int main(int argc, char** argv) {
  zumirel::platform::useOneMemoryPool();  // as learn
  zumirel::Shell shell;                   // handed to every screen measured; it outlives the application
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  const bool readerOnly = args.contains(QStringLiteral("--reader-only"));
  const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
  const int runs = runsAt > 0 && runsAt + 1 < args.size() ? std::max(1, args[runsAt + 1].toInt()) : 5;
  QApplication::setQuitOnLastWindowClosed(false);
  zumirel::platform::setNullAudioOutput(true);
  const zumirel::Folders folders = zumirel::Folders::ofProgram(zumirel::platform::programFolder());
  const QScreen* monitor = QGuiApplication::primaryScreen();
  const double density = zumirel::platform::Stage::monitorScale() * monitor->devicePixelRatio();
  std::printf("monitor %d x %d, device pixel ratio %.2f: stage scale %.2f\n", monitor->size().width(),
              monitor->size().height(), monitor->devicePixelRatio(), zumirel::platform::Stage::monitorScale());

  // Opening the reader on its stage and a page turn while it recites.
  std::vector<double> open, turn, decodeOpen, decodeTurn;
  long readerKiB = 0;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    auto* q = new zumirel::QuranReader(shell, folders);
    zumirel::showScreen(q);
    zumirel::platform::stageOf(q)->repaint();
    open.push_back(t.nsecsElapsed() / 1e6);
    decodeOpen.push_back(decodeMs(shownPagePicture(folders, 582, density)));
    q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Recite));
    pump(300);
    t.restart();
    q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::NextPage));
    zumirel::platform::stageOf(q)->repaint();
    turn.push_back(t.nsecsElapsed() / 1e6);
    decodeTurn.push_back(decodeMs(shownPagePicture(folders, 583, density)));
    q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Stop));
    if (i == runs - 1) {
      pump(300);
      readerKiB = bench::residentKiB();
      q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::PreviousPage));
      pump(100);
      std::printf("edge detail of the reader's page against the 800 x 600 screen blown up: %.2f\n",
                  detailRatio(q, q->pageView->geometry()));
    }
    closeAndDelete(q);
    pump(50);
  }
  std::printf(
      "reader open to first page drawn (median of %d): %.1f ms, one decode of the page shown %.1f ms, "
      "ratio %.1f\n",
      runs, median(open), median(decodeOpen), median(open) / median(decodeOpen));
  std::printf("page turn while reciting (median of %d): %.1f ms, one decode of the page shown %.1f ms, ratio %.1f\n",
              runs, median(turn), median(decodeTurn), median(turn) / median(decodeTurn));
  std::printf("resident memory with the reader open: %.1f MiB\n", readerKiB / 1024.0);

  // As learn opens it: from the main menu's click, the reader made while the menu waited.
  shell.whileMainMenuWaits = [](zumirel::MainMenu& menu) { zumirel::QuranReader::makeAheadFor(menu); };
  std::vector<double> fromMenu;
  for (int i = 0; i < runs; ++i) {
    auto* menu = new zumirel::MainMenu(shell, folders);
    zumirel::showScreen(menu);
    for (int looks = 0; looks < 300 && !shell.hasScreenAhead(); ++looks) pump(10);
    pump(100);  // the menu waits a while for the click
    QElapsedTimer t;
    t.start();
    zumirel::QuranReader::openFrom(*menu);
    zumirel::Screen* reader = nullptr;
    for (zumirel::Screen* open : shell.openScreens)
      if (qobject_cast<zumirel::QuranReader*>(open)) reader = open;
    if (!reader) {
      std::printf("the reader did not open from the main menu\n");
      return 1;
    }
    zumirel::platform::stageOf(reader)->repaint();
    fromMenu.push_back(t.nsecsElapsed() / 1e6);
    closeAndDelete(reader);
    pump(50);
  }
  shell.whileMainMenuWaits = nullptr;
  std::printf("reader open from the main menu's click, made while the menu waited (median of %d): %.1f ms, ratio %.1f\n",
              runs, median(fromMenu), median(fromMenu) / median(decodeOpen));
  if (readerOnly) return 0;

  // Each full screen opened on its stage until drawn, median of 5.
  zumirel::GamesState games;
  for (const zumirel::activities::Activity& a : zumirel::activities::kActivities) {
    using zumirel::activities::Group;
    // The reader is measured above; the games menu is a window over the main menu.
    if (a.group == Group::Reader || a.group == Group::GamesMenu) continue;
    const char* name = a.who;
    std::vector<double> opened;
    for (int i = 0; i < 5; ++i) {
      QElapsedTimer t;
      t.start();
      zumirel::Screen* screen = zumirel::makeActivityScreen(a.group, shell, folders, games);
      zumirel::showScreen(screen);
      zumirel::platform::stageOf(screen)->repaint();
      opened.push_back(t.nsecsElapsed() / 1e6);
      closeAndDelete(screen);
    }
    std::printf("%s open to drawn: %.1f ms\n", name, median(opened));
  }

  auto* letters = new zumirel::LettersLesson(shell, folders);
  zumirel::showScreen(letters);
  QRect grid;
  for (int i = 0; i <= letters->letterButtons.upperBound(); ++i)
    if (letters->letterButtons.exists(i)) grid |= letters->letterButtons[i]->geometry();
  std::printf("edge detail of the letters grid against the 800 x 600 screen blown up: %.2f\n",
              detailRatio(letters, grid));
  closeAndDelete(letters);
  pump(50);
  return 0;
}
