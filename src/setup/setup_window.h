// setup, the installer front: a borderless splash window, kept above all other windows,
// with a bar that runs for ever, and the start of the installation package
// "setup/setup.dat" in its own folder. It installs nothing itself and does not watch the
// package.
#pragma once

#include "shell/window_drag.h"

#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace zumirel {

class SetupWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr QSize kDesignSize{433, 260};
  static constexpr int kTrackWidth = 431;
  static constexpr int kBarStep = 20;

  SetupWindow();

  // The bar's light grey track below the splash picture, and the blue bar inside it.
  QWidget barTrack;
  QWidget bar;
  // Runs every 30 ms while the window is up, each time advancing the bar.
  QTimer barTimer;
  // The bar grows by 20 pixels while narrower than the track, else restarts at 0
  // (0, 20, ... 420, 440, 0, ...).
  void advanceBar();

  // The program's folder with one '/' at its end.
  QString programFolder;

 protected:
  void paintEvent(QPaintEvent*) override;
  // Any mouse button drags the window; a click does nothing else.
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  WindowDrag drag_{this};
};

// The installation package below `appFolder` (ending in '/'): appFolder +
// "setup/setup.dat", the folder and file names matched letter case aside as on the CD
// (a CD holds the program "setup" beside the folder "SETUP"). When there is none, the
// path as named, so that its start fails and names it.
QString packageIn(const QString& appFolder);

// The start of setup after the single-copy check: the window is made top-most,
// programFolder is built from `reportedProgramFolder`, the package is started, then the
// window is shown and the bar starts running. Returns the window (on its stage), or null when the package could
// not be started: then a message names it and nothing stays on the screen.
SetupWindow* startSetup(const QString& reportedProgramFolder);

}  // namespace zumirel
