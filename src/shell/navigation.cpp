#include "shell/navigation.h"

#include "platform/process.h"
#include "platform/stage.h"
#include "shell/main_menu.h"
#include "shell/screen.h"
#include "shell/shell.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace zumirel {

namespace {

std::set<Screen*>& openScreens() { return Shell::instance().openScreens; }

// The program ends when its last screen has closed (checked once the transition that
// closed it has shown its next screen).
void quitWhenNoScreenIsLeft() {
  QTimer::singleShot(0, qApp, [] {
    if (openScreens().empty()) QApplication::quit();
  });
}

platform::Stage* present(Screen* screen, platform::Stage::Mode mode, bool modal = false,
                         std::optional<QPoint> at = std::nullopt, Qt::WindowModality modality = Qt::NonModal) {
  auto* stage = new platform::Stage(screen, mode);
  stage->setWindowModality(modality);
  openScreens().insert(screen);
  QObject::connect(screen, &QObject::destroyed, qApp, [screen] {
    if (openScreens().erase(screen)) quitWhenNoScreenIsLeft();
  });
  QPointer<Screen> guard(screen);
  stage->onCloseRequest = [guard] {
    if (guard) closeScreen(guard);
  };
  if (modal)
    stage->runModal(at);
  else
    stage->present(at);
  return stage;
}

}  // namespace

void showScreen(Screen* screen) { present(screen, platform::Stage::Mode::FullScreen); }

void showWindowScreen(Screen* screen) { present(screen, platform::Stage::Mode::Window); }

void runModalScreen(Screen* screen, bool titled, std::optional<QPoint> at) {
  present(screen, titled ? platform::Stage::Mode::Dialog : platform::Stage::Mode::Window, true, at);
}

void showModalScreen(Screen* screen) {
  auto* stage = present(screen, platform::Stage::Mode::Dialog, false, std::nullopt, Qt::ApplicationModal);
  stage->activateWindow();
}

void closeScreen(Screen* screen) {
  if (!screen || !openScreens().count(screen)) return;
  openScreens().erase(screen);
  screen->onLeave();
  platform::closeStage(platform::stageOf(screen));
  quitWhenNoScreenIsLeft();
}

void minimizeScreen(Screen* screen) {
  if (platform::Stage* stage = platform::stageOf(screen)) stage->showMinimized();
}

void goHome(Screen* from) {
  showScreen(new MainMenu(from->folders()));
  closeScreen(from);
}

void openActivity(Screen* mainMenu, Screen* activity) {
  showScreen(activity);
  closeScreen(mainMenu);
}

void exitProgram() { platform::requestEndProcess(); }

void minimizeAndExit(Screen* screen) {
  minimizeScreen(screen);
  exitProgram();
}

int openScreenCount() { return int(openScreens().size()); }

void setMainMenuEntry(skins::MainMenuButton button, MainMenuEntry entry) {
  Shell::instance().setMainMenuEntry(button, std::move(entry));
}

const MainMenuEntry* findMainMenuEntry(skins::MainMenuButton button) {
  return Shell::instance().findMainMenuEntry(button);
}

}  // namespace zumirel
