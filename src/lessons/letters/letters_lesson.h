// The letters lesson: the 28 letters in a grid, right to left; a click shows the letter
// large, fills its three panels (name picture and position picture of a word) and speaks
// it; a click on a panel frames it and plays its word.
#pragma once

#include "lessons/lesson_content.h"
#include "platform/controls.h"
#include "platform/sound/effect_device.h"
#include "shell/screen.h"

#include <QStringList>

#include <array>

namespace zumirel {

class LettersLesson : public Screen {
  Q_OBJECT
 public:
  LettersLesson(Shell& shell, const Folders& folders);

  void onSkinButton(int index) override;
  // A mouse button went down on letter `index` (from 0): its panels' words are the ones
  // played from now on.
  void onLetterPressed(int index);
  // Letter `index` was clicked: it is framed, shown large with its panels and spoken.
  void onLetterClicked(int index);
  // The name picture or the position picture of panel `index` (from 0) was clicked.
  void onPanelNameClicked(int index);
  void onPanelPositionClicked(int index);

  // Every content file the lesson names, relative to the data folder.
  static QStringList contentFiles() { return lessons::letterContentFiles(); }

  platform::ControlArray<platform::ImageControl> letterButtons;
  platform::OutlineShape* letterFrame;  // red, around the letter shown
  platform::ImageControl* largeLetter;
  std::array<platform::ImageControl*, lessons::kPanelCount> panelNames;
  std::array<platform::ImageControl*, lessons::kPanelCount> panelPositions;
  platform::OutlineShape* panelFrame;  // blue, around the panel played last
  platform::EffectDevice effects;

  // The next letter click shows the letter without speaking it (the first one, at open).
  bool nextClickSilent = true;
  int pressedLetter = 0;

 private:
  // Plays the word of panel `index` for the letter pressed last.
  void playPanelWord(int index);
};

}  // namespace zumirel
