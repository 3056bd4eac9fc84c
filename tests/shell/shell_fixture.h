// A scratch content folder for the shell's screens, with the program's folders pointing
// into it and a shell of the test's own, message boxes captured and exitProgram observed
// instead of ending the test.
#pragma once

#include "games/games_state.h"
#include "platform/process.h"
#include "platform/stage.h"
#include "shell/folders.h"
#include "shell/navigation.h"
#include "shell/screen.h"
#include "shell/shell.h"
#include "shell/skins.h"
#include "test_support.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

// The point of a stage's window that shows the design pixel `design` of its screen.
inline QPoint stagePoint(zumirel::platform::Stage* stage, QPoint design) {
  return stage->viewport()->mapTo(stage, stage->mapFromScene(QPointF(design)));
}
// Moves the pointer over a stage's window as the window system does, to the design pixel
// `design` of its screen.
inline void moveOnStage(zumirel::platform::Stage* stage, QPoint design) {
  QTest::mouseMove(stage->windowHandle(), stagePoint(stage, design));
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folders = zumirel::Folders::of(dir.path(), dir.makeFolder("tmp") + "/");
    zumirel::platform::setEndProcessHook([this] { ++exits; });
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* stage = qobject_cast<zumirel::platform::Stage*>(w)) zumirel::platform::closeStage(stage);
    testing_support::pump();
    zumirel::platform::setEndProcessHook({});
  }

  // Writes a screen's skin with every button it uses, all of one size.
  void writeSkin(const zumirel::skins::Skin& skin, QSize buttonSize) {
    writeSkin(QLatin1String(skin.folder), std::vector<QSize>(size_t(skin.buttonCount), buttonSize));
  }
  // Writes a skin folder: button n (from 1) for each given size, with places in pic.ini.
  void writeSkin(const QString& tag, const std::vector<QSize>& sizes, const QString& extraIni = {}) {
    const QString folder = "data/graphic/" + tag + "/";
    dir.writePicture(folder + "MAIN.jpg", QSize(800, 600), Qt::darkGreen);
    QString ini = "[xy]\n";
    for (size_t i = 0; i < sizes.size(); ++i) {
      const QString n = QString::number(i + 1);
      dir.writePicture(folder + n + "u.bmp", sizes[i], Qt::gray);
      dir.writePicture(folder + n + "f.bmp", sizes[i] + QSize(4, 2), Qt::yellow);
      ini += n + QString("l=%1\n%2t=%3\n").arg(100 * i + 10).arg(n).arg(20 + i);
    }
    dir.write(folder + "pic.ini", (ini + extraIni).toUtf8());
  }

  // The screens that are on a stage now, newest last.
  template <class T>
  std::vector<T*> screensOf() const {
    std::vector<T*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* stage = qobject_cast<zumirel::platform::Stage*>(w))
        if (auto* s = qobject_cast<T*>(stage->screen()); s && stage->isVisible()) found.push_back(s);
    return found;
  }

  // The test's shell, handed to the screens it makes; it outlives them.
  zumirel::Shell shell;
  testing_support::ScratchFolder dir;
  zumirel::Folders folders;
  zumirel::GamesState games;
  testing_support::MessageBoxes boxes;
  int exits = 0;
};
