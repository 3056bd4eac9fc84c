/*
 * Takes screens through their open life: present enters a screen in its shell's openScreens and
 * shows its stage, closeScreen takes it out again, runs onLeave and closes the stage. Membership
 * in that set decides whether a close still acts and when the program quits. Transitions show the
 * new screen before closing the old one, so the set does not run empty between the two.
 */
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

// The program ends when its last screen has closed (checked once the transition that
// closed it has shown its next screen).
void quitWhenNoScreenIsLeft(Shell& shell) {
  QTimer::singleShot(0, shell.context(), [&shell] {
    if (shell.openScreens.empty()) QApplication::quit();
  });
}

platform::Stage* present(Screen* screen, platform::Stage::Mode mode, bool modal = false,
                         std::optional<QPoint> at = std::nullopt, Qt::WindowModality modality = Qt::NonModal) {
  platform::Stage* stage = platform::stageOf(screen);  // made ahead by stageAhead
  // A stage made ahead is used only while hidden and of the wanted mode; otherwise the screen gets
  // a new one.
  if (!stage || stage->mode() != mode || stage->isVisible()) stage = new platform::Stage(screen, mode);
  stage->setWindowModality(modality);
  Shell& shell = screen->shell();
  shell.openScreens.insert(screen);
  // Catches a screen destroyed without closeScreen. After closeScreen the erase finds nothing, so
  // no second quit check is queued.
  QObject::connect(screen, &QObject::destroyed, shell.context(), [&shell, screen] {
    if (shell.openScreens.erase(screen)) quitWhenNoScreenIsLeft(shell);
  });
  // The stage may ask to close after the screen is gone; the guard is null then.
  QPointer<Screen> guard(screen);
  stage->onCloseRequest = [guard] {
    if (guard) closeScreen(guard);
  };
  // The screen is registered and its close handler set by now, since runModal returns only after
  // the screen has closed.
  if (modal)
    stage->runModal(at);
  else
    stage->present(at);
  return stage;
}

}  // namespace

void showScreen(Screen* screen) { present(screen, platform::Stage::Mode::FullScreen); }

void stageAhead(Screen* screen) {
  if (platform::stageOf(screen)) return;
  auto* stage = new platform::Stage(screen, platform::Stage::Mode::FullScreen);
  stage->makeWindowAhead();
}

void deleteUnshownScreen(Screen* screen) {
  if (platform::Stage* stage = platform::stageOf(screen))
    delete stage;  // and the screen with it
  else
    delete screen;
}

void showWindowScreen(Screen* screen) { present(screen, platform::Stage::Mode::Window); }

void runModalScreen(Screen* screen, bool titled, std::optional<QPoint> at) {
  present(screen, titled ? platform::Stage::Mode::Dialog : platform::Stage::Mode::Window, true, at);
}

void showModalScreen(Screen* screen) {
  auto* stage = present(screen, platform::Stage::Mode::Dialog, false, std::nullopt, Qt::ApplicationModal);
  stage->activateWindow();
}

void closeScreen(Screen* screen) {
  // A repeated close ends here. The screen leaves the set before onLeave runs, so a closeScreen
  // called from within onLeave does nothing either.
  if (!screen || !screen->shell().openScreens.count(screen)) return;
  // Taken now because the screen goes with its stage, while the quit check below still needs the
  // shell.
  Shell& shell = screen->shell();
  shell.openScreens.erase(screen);
  screen->onLeave();
  platform::closeStage(platform::stageOf(screen));
  quitWhenNoScreenIsLeft(shell);
}

void minimizeScreen(Screen* screen) {
  if (platform::Stage* stage = platform::stageOf(screen)) stage->showMinimized();
}

void goHome(Screen* from) {
  showScreen(new MainMenu(from->shell(), from->folders()));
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

int openScreenCount(const Shell& shell) { return int(shell.openScreens.size()); }

}  // namespace zumirel
