// Pieces shared by the sample games: the stage, colours, digits and the score display.
#pragma once

#include "swf_writer.h"

namespace zumirel::swf::art {

constexpr double kStageWidth = 798;
constexpr double kStageHeight = 580;
constexpr double kFps = 24;

QColor rgb(unsigned hex, int alpha = 255);

// One digit 0 to 9 drawn with thick round strokes, about 28 x 46 pixels around the origin.
Shape digit(int d, QColor ink);

// A clip of ten frames showing the digits 0 to 9; it stands still on 0.
int defineDigits(Movie& m, QColor ink);

// Three digit clips named d0 (hundreds), d1 (tens) and d2 (ones), left to right from x.
void placeScoreDigits(Movie& m, int digits, int firstDepth, double x, double y, double spacing);

// The start of the frame script of a game that counts a score: the movie stops on its
// frame, _root.score starts at 0, and showScore() shows _root.score on d0..d2 without
// leading zeros.
void startScoredGame(Actions& a);

// A sprite that stops on its first frame (placed at the start of multi-frame clips).
Actions stopHere();

// A clip that stops on its first frame, of `count` frames: frame i shows shapeOf(i) at
// depth 1. More frames may follow.
Timeline stoppedFrames(Movie& m, int count, const std::function<Shape(int)>& shapeOf);

}  // namespace zumirel::swf::art
