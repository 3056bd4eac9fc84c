// What learn's shell keeps for the run: the screens that are open, what the main menu's
// activity buttons open, the content files waiting to be named in a message, and the
// Flash player program waiting for a game. learn's main() owns the program's Shell and
// hands it on as it hands on the Folders: to every screen it makes, which keeps it
// (Screen::shell()) and gives it to the screens it opens. The activities plug into it; the
// navigation and content report functions work on the shell of the screen they are given.
// A test or tool that shows screens makes a Shell of its own, which outlives them.
#pragma once

#include "platform/flash_process.h"
#include "shell/skins.h"

#include <QObject>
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
  Shell();
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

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

  // What is made ahead while a main menu waits for a click (once for each menu, after it
  // was first painted), such as the screen one of its buttons opens.
  std::function<void(MainMenu& menu)> whileMainMenuWaits;

  // A screen made ahead of the click that opens it, on its stage and hidden
  // (navigation's stageAhead); one at a time. Until it is taken the shell deletes it with
  // its stage: when another is kept, when the application is about to quit, with the shell.
  void keepScreenAhead(Screen* screen);
  // The screen kept ahead when it is a `S`, now out of the shell's care; else null.
  template <class S>
  S* takeScreenAhead() {
    S* taken = qobject_cast<S*>(screenAhead_.data());
    if (taken) screenAhead_ = nullptr;
    return taken;
  }
  bool hasScreenAhead() const { return !screenAhead_.isNull(); }
  void dropScreenAhead();

  // The context of what the shell's functions leave for the event loop (a screen's end
  // seen, a message to show): it goes with the shell.
  QObject* context() { return &context_; }

 private:
  std::map<skins::MainMenuButton, MainMenuEntry> mainMenuEntries_;
  QPointer<QObject> screenAhead_;  // a Screen
  bool droppedOnQuit_ = false;  // the application's quitting drops the screen ahead
  QObject context_;
};

}  // namespace zumirel
