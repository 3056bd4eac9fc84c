// What learn's shell keeps for the run: the screens that are open, what the main menu's
// activity buttons open, the content files waiting to be named in a message, and the
// Flash player program waiting for a game. learn's main() owns the program's Shell and
// hands it on (the activities plug into it); the navigation and content report functions
// work on it.
#pragma once

#include "platform/flash_process.h"
#include "shell/skins.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <set>

namespace zumirel {

class MainMenu;
class Screen;

// What one of the main menu's activity buttons opens.
using MainMenuEntry = std::function<void(MainMenu& menu)>;

class Shell {
 public:
  // Becomes the program's shell until it ends.
  Shell();
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // The program's shell: the one its main() made; a program that makes none (a test, a
  // tool) has one made on first use.
  static Shell& instance();

  // What the main menu's activity `button` opens.
  void setMainMenuEntry(skins::MainMenuButton button, MainMenuEntry entry);
  const MainMenuEntry* findMainMenuEntry(skins::MainMenuButton button) const;

  // The screens shown on a stage and not closed yet.
  std::set<Screen*> openScreens;

  // Content files that could not be used, waiting for their one message.
  struct ContentReport {
    QStringList pending;     // one line per file, in the order they were met
    bool scheduled = false;  // the message is to be shown once the event loop runs again
  };
  ContentReport contentReport;

  // The Flash player program started when the games menu opened, waiting for the game the
  // child may choose.
  QPointer<platform::FlashPlayerProcess> waitingFlashPlayer;

 private:
  std::map<skins::MainMenuButton, MainMenuEntry> mainMenuEntries_;
  Shell* previous_;
};

}  // namespace zumirel
