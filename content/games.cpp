// The sample content of the picture puzzle and the shadow game, and the chime that the
// shadow game plays on a right drop.
#include "sections.h"
#include "speech.h"
#include "writer.h"

namespace zumirel::content {

// Drawn in games_puzzle.cpp and games_shadow.cpp.
void writePuzzleSkin(Writer& out);
void writePuzzlePictures(Writer& out);
void writeShadowGame(Writer& out);

namespace {

constexpr int kChimeRate = 22050;

// Three plucked notes rising (E5, G5, C6) a tenth of a second apart, each dying away,
// the whole fading out at 0.6 s: 16-bit mono PCM, the same bytes on every run (-R).
void writeChime(Writer& out, const QString& file) {
  // The three notes are made as three channels of one synth (the plucked string needs
  // 44.1 kHz), delayed one after the other and mixed down to one.
  const QStringList args = {"-R",
                            "-D",
                            "-r",
                            "44100",
                            "-c",
                            "3",
                            "-n",
                            "-r",
                            QString::number(kChimeRate),
                            "-b",
                            "16",
                            "-c",
                            "1",
                            "-e",
                            "signed-integer",
                            "-L",
                            "-t",
                            "raw",
                            "-",
                            "synth",
                            "0.4",
                            "pluck",
                            "E5",
                            "pluck",
                            "G5",
                            "pluck",
                            "C6",
                            "fade",
                            "h",
                            "0.003",
                            "0.4",
                            "0.34",
                            "delay",
                            "0",
                            "0.1",
                            "0.2",
                            "remix",
                            "-",
                            "highpass",
                            "80",
                            "fade",
                            "t",
                            "0",
                            "0.6",
                            "0.12",
                            "rate",
                            QString::number(kChimeRate),
                            "gain",
                            "-n",
                            "-2"};
  soxToWav(out, file, args, kChimeRate);
}

}  // namespace

void writeGamesContent(Writer& out) {
  writePuzzleSkin(out);
  writePuzzlePictures(out);
  writeShadowGame(out);
  writeChime(out, QStringLiteral("snd/Cone2.wav"));
}

}  // namespace zumirel::content
