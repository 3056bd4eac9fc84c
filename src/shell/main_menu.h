// The main menu: the hub from which every activity is opened.
#pragma once

#include "shell/screen.h"

namespace zumirel {

class MainMenu : public Screen {
  Q_OBJECT
 public:
  MainMenu(Shell& shell, const Folders& folders);
  void onSkinButton(int index) override;

 protected:
  // Once the menu has been painted, the shell's whileMainMenuWaits runs (once).
  void paintEvent(QPaintEvent* event) override;

 private:
  bool waitingWorkAsked_ = false;
};

}  // namespace zumirel
