// Writes the three sample games into the folder named on the command line.
#include "sample_games.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: swf_demo FOLDER\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  for (const auto& [name, movie] : zumirel::swf::sampleGames()) {
    const QString path = out.filePath(name);
    // A name such as games/1.swf carries a subfolder, and QFile does not create folders on
    // opening, so it is made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A short write counts as a failure too; movies written before it stay in the folder.
    if (!f.open(QIODevice::WriteOnly) || f.write(movie) != movie.size()) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s %lld bytes\n", qPrintable(path), static_cast<long long>(movie.size()));
  }
  return 0;
}
