// The main menu: the hub from which every activity is opened.
#pragma once

#include "shell/screen.h"

namespace zumirel {

class frm_main : public Screen {
  Q_OBJECT
 public:
  frm_main();
  void image1_Click(int index) override;
};

}  // namespace zumirel
