// The Flash games window: the chosen movie plays in a player over the whole window, with
// a back button in its lower left corner. It runs in the player program (zumirel-flash),
// which learn starts for the Flash games; learn's main menu waits hidden and comes back on
// every way out (see games_menu.cpp). Tests run it inside learn with a stand-in player.
#pragma once

#include "games/games_state.h"
#include "platform/flash_player.h"

#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <vector>

namespace zumirel {

class MainMenu;

class FlashGameWindow : public QWidget {
  Q_OBJECT
 public:
  // The player is made at once (its page loads and its runtime starts) while the window
  // stays hidden.
  FlashGameWindow();
  ~FlashGameWindow() override;

  // Loads the movie at `path` (none when empty) and plays it.
  void play(const QString& path);
  // Shows the window over the whole monitor, the movie holding the keyboard focus.
  void showOverMonitor();

  // Inside learn (tests, with a stand-in player): opens the window for the Flash game
  // chosen last and hides `menu`, which comes back when the window closes. Defined with
  // the games menu.
  static FlashGameWindow* openOver(MainMenu& menu, const GamesState& games);

  void onBack();

  platform::FlashPlayer* player() const { return player_.get(); }
  QPushButton* backButton;

 signals:
  // The child left the game (the back button or the close box); the window is hidden.
  void left();
  // What the player tells (ready, first frame drawn, its renderer ended).
  void playerEvent(platform::FlashPlayerEvent event, const QString& detail);

 protected:
  void closeEvent(QCloseEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void leave();
  void replayHeldKeys();

  std::unique_ptr<platform::FlashPlayer> player_;
  QWidget* standIn_ = nullptr;  // shown when the player cannot be had
  bool playing_ = false;
  bool drawn_ = false;  // the movie has drawn its first frame
  bool left_ = false;
  // Keys pressed after the window opened and before the movie's first frame: they reach
  // the movie once it can take them.
  std::vector<std::unique_ptr<QEvent>> heldKeys_;
};

}  // namespace zumirel
