// The letters lesson: the 28 letters in a grid, right to left; a click shows the letter
// large, fills its three panels (name picture and position picture of a word) and speaks
// it; a click on a panel frames it and plays its word.
#pragma once

#include "platform/controls.h"
#include "platform/sound/effect_device.h"
#include "shell/screen.h"

#include <QStringList>

#include <array>
#include <cstdint>

namespace zumirel {

class LettersLesson : public Screen {
  Q_OBJECT
 public:
  explicit LettersLesson(const Folders& folders);

  void onSkinButton(int index) override;
  void PIC_MouseDown(int index);
  void PIC_Click(int index);
  void img_name_Click(int index);
  void img_chr_pos_Click(int index);

  // Every content file the lesson names, relative to DataFolder.
  static QStringList contentFiles();

  platform::ControlArray<platform::ImageControl> PIC;
  platform::OutlineShape* Shape1;
  platform::ImageControl* img_large_char;
  std::array<platform::ImageControl*, 3> img_name;
  std::array<platform::ImageControl*, 3> img_chr_pos;
  platform::OutlineShape* Shape2;
  platform::EffectDevice MM;

  bool SilentSelect = true;
  int16_t PressedLetter = 0;

 private:
  // Plays the word of panel `index` for the letter pressed last.
  void playPanelWord(int index);
};

}  // namespace zumirel
