// The sample content builder: writes a complete "data" folder for the Zumirel programs.
//   zumirel-content OUTPUT_FOLDER
#include "art.h"
#include "quran_content.h"
#include "sections.h"
#include "writer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <unistd.h>

#include <cstdio>

namespace {

void showProgress(int done, int total, const QString& what, bool terminal) {
  if (terminal) {
    constexpr int width = 30;
    const int filled = total ? done * width / total : width;
    std::fprintf(stderr, "\r[%.*s%.*s] %d/%d %-40s", filled, "##############################", width - filled,
                 "                              ", done, total, qPrintable(what.left(40)));
    if (done == total) std::fputc('\n', stderr);
  } else {
    std::fprintf(stderr, "content: %d/%d %s\n", done, total, qPrintable(what));
  }
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  // The builder only draws into pictures: it needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: zumirel-content OUTPUT_FOLDER\n");
    return 2;
  }
  const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  zumirel::content::Writer out(root);
  for (const QString& family : zumirel::content::missingFonts())
    std::fprintf(stderr, "content: warning: the font \"%s\" is not installed; another one stands in\n",
                 qPrintable(family));
  auto sections = zumirel::content::allSections();
  // The reader's part builds on the writers of the rest.
  sections.push_back({QStringLiteral("reader skin"), zumirel::content::writeReaderSkin});
  sections.push_back({QStringLiteral("Quran pages, timing tracks and database"), zumirel::content::writeQuranContent});
  const bool terminal = ::isatty(2);
  // The last step draws the pictures at 2x and 3x, after every 1x picture.
  const int steps = int(sections.size()) + 1;
  QElapsedTimer clock;
  clock.start();
  for (size_t i = 0; i < sections.size(); ++i) {
    showProgress(int(i), steps, sections[i].name, terminal);
    sections[i].write(out);
  }
  showProgress(steps - 1, steps, QStringLiteral("pictures at 2x and 3x"), terminal);
  out.finish();
  out.removeCaseTwins();
  showProgress(steps, steps, QStringLiteral("done"), terminal);
  std::fprintf(stderr, "content: %d files written, %d unchanged, %d failed in %.1f s -> %s\n", out.written(),
               out.unchanged(), out.failed(), clock.elapsed() / 1000.0, qPrintable(root));
  return out.failed() ? 1 : 0;
}
