// The numbers lesson: 0 to 10 in a grid; a click shows the number large, speaks it, then
// counts it out on the board, one apple and numeral after another with a click sound,
// never before the sound before has ended.
#pragma once

#include "platform/controls.h"
#include "platform/sound/effect_device.h"
#include "shell/screen.h"

#include <QLabel>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>

namespace zumirel {

class NumbersLesson : public Screen {
  Q_OBJECT
 public:
  explicit NumbersLesson(const Folders& folders);

  void onSkinButton(int index) override;
  void onLeave() override;
  void PIC_MouseDown(int index);
  void PIC_Click(int index);
  void Timer1_Timer();

  // Every content file the lesson names, relative to DataFolder.
  static QStringList contentFiles();

  platform::ControlArray<platform::ImageControl> PIC;
  platform::OutlineShape* Shape1;
  platform::ImageControl* img_large_char;
  QWidget* Picture1;
  std::array<platform::ImageControl*, 10> img_pic;
  std::array<QLabel*, 10> Label1;
  QTimer Timer1;
  platform::EffectDevice MM;

  bool SilentSelect = true;
  int16_t CountTarget = 0;
  int16_t CountShown = 0;
};

}  // namespace zumirel
