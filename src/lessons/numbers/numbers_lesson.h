// The numbers lesson: 0 to 10 in a grid; a click shows the number large, speaks it, then
// counts it out on the board, one apple and numeral after another with a click sound,
// never before the sound before has ended.
#pragma once

#include "lessons/numbers/numbers_content.h"
#include "platform/controls.h"
#include "platform/sound/effect_device.h"
#include "shell/screen.h"

#include <QLabel>
#include <QStringList>
#include <QTimer>

#include <array>

namespace zumirel {

class NumbersLesson : public Screen {
  Q_OBJECT
 public:
  // The apples (and numerals) the board holds.
  static constexpr int kAppleCount = 10;

  NumbersLesson(Shell& shell, const Folders& folders);

  void onSkinButton(int index) override;
  void onLeave() override;
  // A mouse button went down on number `index` (0 to 10): the count to come goes to it.
  void onNumberPressed(int index);
  // Number `index` was clicked: it is framed, shown large and spoken, the board is
  // cleared and the count starts.
  void onNumberClicked(int index);
  // One step of the count: the next apple and numeral with a click sound, once the sound
  // before has ended.
  void countNextApple();

  // Every content file the lesson names, relative to the data folder.
  static QStringList contentFiles() { return lessons::numberContentFiles(); }

  platform::ControlArray<platform::ImageControl> numberButtons;
  platform::OutlineShape* numberFrame;  // red, around the number shown
  platform::ImageControl* largeNumber;
  QWidget* board;
  std::array<platform::ImageControl*, kAppleCount> apples;
  std::array<QLabel*, kAppleCount> numerals;
  QTimer countTimer;
  platform::EffectDevice effects;

  // The next number click shows the number without speaking or counting (the first one,
  // at open).
  bool nextClickSilent = true;
  // The count goes up to countTarget; countShown apples are up.
  int countTarget = 0;
  int countShown = 0;
};

}  // namespace zumirel
