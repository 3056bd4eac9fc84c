/*
 * Shows the splash picture for 1.1 seconds while the main menu's pictures are decoded ahead, then
 * gives way to the menu. The timer and a left or right click both lead to openMainMenu, which acts
 * only once.
 */
#include "shell/intro.h"

#include "platform/picture.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/skin.h"
#include "shell/skins.h"
#include "shell/splash.h"

#include <QMouseEvent>

namespace zumirel {

namespace {

// The main menu's skin, decoded while the intro shows: the menu opens without reading it.
void decodeMainMenuSkinAhead(const Folders& folders) {
  const QString skin = folders.graphic + QLatin1String(skins::kMainMenu.folder) + '/';
  // The background and the button pictures together; each call below is given this same total.
  const int pictures = 1 + skins::kMainMenu.buttonCount;
  platform::decodeFileAhead(skin + skins::kSkinBackground, mainMenuSkinAhead(), pictures,
                            platform::AheadUse::TakenOnce);
  for (int n = 1; n <= skins::kMainMenu.buttonCount; ++n)  // their sizes only, as the skin takes them
    platform::decodeFileAhead(skin + skins::skinButtonPicture(n), mainMenuSkinAhead(), pictures,
                              platform::AheadUse::TakenOnce, 1.0);
}

}  // namespace

Intro::Intro(Shell& shell, const Folders& folders) : Screen(shell, folders, QSize(434, 240), Qt::black) {
  // While the intro shows.
  decodeMainMenuSkinAhead(folders);
  placeFirstHoverButton(QRect(140, 55, 54, 38));
  setBackground(splashPicture());
  leaveTimer.setInterval(1100);
  leaveTimer.setSingleShot(true);
  connect(&leaveTimer, &QTimer::timeout, this, &Intro::openMainMenu);
  leaveTimer.start();
}

void Intro::openMainMenu() {
  // The timer and a click can both arrive here; the first one opens the menu and the other does
  // nothing.
  if (left_) return;
  left_ = true;
  leaveTimer.stop();
  closeScreen(this);
  showScreen(new MainMenu(shell(), folders()));
  platform::forgetPicturesAhead(mainMenuSkinAhead());  // what the menu did not take is stale
}

void Intro::mousePressEvent(QMouseEvent* e) {
  drag_.press(*e);
  pressedButton_ = e->button();
}

// Qt sends the second press of a double click here, so its release is matched like any other.
void Intro::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void Intro::mouseMoveEvent(QMouseEvent* e) {
  drag_.move(*e);
  clearSkinHighlights(*this);
}

void Intro::mouseReleaseEvent(QMouseEvent* e) {
  drag_.release();
  // The release must be of the button pressed last and inside the window; a drag that ends there
  // also counts as a click.
  const bool click = pressedButton_ == e->button() &&
                     (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) &&
                     rect().contains(e->position().toPoint());
  pressedButton_ = Qt::NoButton;
  if (click) openMainMenu();
}

}  // namespace zumirel
