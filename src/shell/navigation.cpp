#include "shell/navigation.h"

#include "platform/process.h"
#include "platform/stage.h"
#include "shell/main_menu.h"
#include "shell/screen.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <map>
#include <set>

namespace zumirel {

namespace {

std::set<Screen*>& OpenScreens() {
  static std::set<Screen*> screens;
  return screens;
}

std::map<int, MainMenuEntry>& MainMenuEntries() {
  static std::map<int, MainMenuEntry> entries;
  return entries;
}

// The program ends when its last screen has closed (checked once the transition that
// closed it has shown its next screen).
void QuitWhenNoScreenIsLeft() {
  QTimer::singleShot(0, qApp, [] {
    if (OpenScreens().empty()) QApplication::quit();
  });
}

platform::Stage* Present(Screen* screen, platform::Stage::Mode mode, bool modal = false,
                         std::optional<QPoint> at = std::nullopt) {
  auto* stage = new platform::Stage(screen, mode);
  OpenScreens().insert(screen);
  QObject::connect(screen, &QObject::destroyed, qApp, [screen] {
    if (OpenScreens().erase(screen)) QuitWhenNoScreenIsLeft();
  });
  QPointer<Screen> guard(screen);
  stage->onCloseRequest = [guard] {
    if (guard) CloseScreen(guard);
  };
  if (modal)
    stage->runModal(at);
  else
    stage->present(at);
  return stage;
}

}  // namespace

void ShowScreen(Screen* screen) { Present(screen, platform::Stage::Mode::FullScreen); }

void ShowWindowScreen(Screen* screen) { Present(screen, platform::Stage::Mode::Window); }

void RunModalScreen(Screen* screen, bool titled, std::optional<QPoint> at) {
  Present(screen, titled ? platform::Stage::Mode::Dialog : platform::Stage::Mode::Window, true, at);
}

void CloseScreen(Screen* screen) {
  if (!screen || !OpenScreens().count(screen)) return;
  OpenScreens().erase(screen);
  screen->Form_Unload();
  platform::CloseStage(platform::StageOf(screen));
  QuitWhenNoScreenIsLeft();
}

void MinimizeScreen(Screen* screen) {
  if (platform::Stage* stage = platform::StageOf(screen)) stage->showMinimized();
}

void GoHome(Screen* from) {
  ShowScreen(new frm_main());
  CloseScreen(from);
}

void OpenActivity(Screen* mainMenu, Screen* activity) {
  ShowScreen(activity);
  CloseScreen(mainMenu);
}

void ExitProgram() { platform::RequestEndProcess(); }

bool NavigateStandard(Screen& screen, int index, int homeIndex) {
  if (index == 0) {
    MinimizeScreen(&screen);
    ExitProgram();
    return true;
  }
  if (index == 1) {
    MinimizeScreen(&screen);
    return true;
  }
  if (index == homeIndex) {
    GoHome(&screen);
    return true;
  }
  return false;
}

int OpenScreenCount() { return int(OpenScreens().size()); }

void SetMainMenuEntry(int index, MainMenuEntry entry) { MainMenuEntries()[index] = std::move(entry); }

const MainMenuEntry* FindMainMenuEntry(int index) {
  auto it = MainMenuEntries().find(index);
  return it == MainMenuEntries().end() || !it->second ? nullptr : &it->second;
}

}  // namespace zumirel
