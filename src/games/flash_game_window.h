// The Flash games window: the chosen movie plays in a player over the whole window, with
// a back button in its lower left corner. The main menu waits hidden and comes back on
// every way out.
#pragma once

#include "games/games_state.h"
#include "platform/flash_player.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>

namespace zumirel {

class MainMenu;

class FlashGameWindow : public QWidget {
  Q_OBJECT
 public:
  FlashGameWindow(MainMenu* menu, const GamesState& games);
  ~FlashGameWindow() override;

  // Opens the player for the Flash game chosen last and hides `menu`.
  static FlashGameWindow* openOver(MainMenu& menu, const GamesState& games);

  void onBack();

  platform::FlashPlayer* player() const { return player_.get(); }
  QPushButton* backButton;

 protected:
  void closeEvent(QCloseEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void showMainMenu();

  QPointer<MainMenu> menu_;
  std::unique_ptr<platform::FlashPlayer> player_;
  QWidget* standIn_ = nullptr;  // shown when the player cannot be had
};

}  // namespace zumirel
