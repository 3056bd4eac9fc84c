// The Flash games window: the chosen movie plays in a player over the whole window, with
// a back button in its lower left corner. The main menu waits hidden and comes back on
// every way out.
#pragma once

#include "platform/flash_player.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>

namespace zumirel {

class frm_main;

class frm_games : public QWidget {
  Q_OBJECT
 public:
  explicit frm_games(frm_main* menu);
  ~frm_games() override;

  // Opens the player for ChosenFlashGame and hides `menu`.
  static frm_games* OpenOver(frm_main& menu);

  void Command1_Click();

  platform::FlashPlayer* ShockwaveFlash1() const { return player_.get(); }
  QPushButton* Command1;

 protected:
  void closeEvent(QCloseEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void showMainMenu();

  QPointer<frm_main> menu_;
  std::unique_ptr<platform::FlashPlayer> player_;
  QWidget* stand_in_ = nullptr;  // shown when the player cannot be had
};

}  // namespace zumirel
