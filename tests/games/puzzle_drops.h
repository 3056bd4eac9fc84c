// The drops of a tile on a 3 x 3 cut of the 352 x 381 picture (tiles of 117 x 127), as
// the puzzle's rules place them: checked on the model alone and through the board's mouse.
#pragma once

#include <QPoint>

#include <vector>

struct PuzzleDrop {
  const char* what;
  int tile;
  QPoint to;      // where the drag brings its corner
  QPoint rests;   // where it comes to rest
  int displaced;  // the tile sent to the dropped tile's start (0: none)
};

inline std::vector<PuzzleDrop> puzzleDrops() {
  return {
      {"back on its own place", 5, QPoint(120, 130), QPoint(117, 127), 0},
      {"onto another tile", 1, QPoint(240, 260), QPoint(234, 254), 9},
      {"left of the tray", 2, QPoint(-50, 0), QPoint(0, 0), 1},
      {"more than a tile left of the tray", 2, QPoint(-150, -130), QPoint(0, 0), 1},
      {"far right, past the visible inside", 4, QPoint(351, 127), QPoint(234, 127), 6},
      {"on the tray's last visible pixels", 4, QPoint(349, 127), QPoint(234, 127), 6},
      {"far below", 3, QPoint(234, 700), QPoint(234, 254), 9},
  };
}
