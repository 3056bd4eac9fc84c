// The main menu: the hub from which every activity is opened.
#pragma once

#include "shell/screen.h"

namespace zumirel {

class MainMenu : public Screen {
  Q_OBJECT
 public:
  MainMenu(Shell& shell, const Folders& folders);
  void onSkinButton(int index) override;
};

}  // namespace zumirel
