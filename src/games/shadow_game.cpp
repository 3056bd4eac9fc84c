/*
 * Runs a drag-and-drop matching game in which a drag moves only an outline, not the picture
 * itself. The constructor puts an event filter on each picture, and the filter turns mouse events
 * into beginDrag, moves of the outline and endDrag. Releasing the left button looks up the shadow
 * under the pointer and hands it to dropOnShadow, which compares picture numbers. The controls'
 * enabled flags record which pairs are done.
 */
#include "games/shadow_game.h"

#include "shell/folders.h"
#include "shell/navigation.h"
#include "shell/skin.h"
#include "shell/skins.h"

#include <QMouseEvent>

#include <algorithm>

namespace zumirel {

namespace {

struct Shadow {
  QRect area;
  int picture;  // the number of the picture that fills it
};

// The shadows and the picture each takes; the draggable pictures 1 to 6.
constexpr Shadow kShadows[games::kShadowPairCount] = {{{89, 91, 139, 143}, 6},   {{78, 246, 149, 133}, 1},
                                                      {{87, 388, 151, 132}, 5},  {{230, 101, 147, 143}, 2},
                                                      {{227, 251, 170, 129}, 3}, {{242, 388, 148, 124}, 4}};
// Entry i belongs to picture i + 1, so the order matters: kShadows[0] asks for picture 6, which is
// the last rectangle here, at (593, 377).
constexpr QRect kPictures[games::kShadowPairCount] = {{415, 97, 163, 137}, {416, 239, 159, 141}, {416, 384, 176, 129},
                                                      {582, 96, 147, 129}, {578, 237, 148, 134}, {593, 377, 136, 142}};

}  // namespace

ShadowGame::ShadowGame(Shell& shell, const Folders& folders)
    : Screen(shell, folders, QSize(800, 600), QColor(255, 255, 255)) {
  skinName = QLatin1String(skins::kShadowGame.folder);
  for (int i = 0; i < games::kShadowPairCount; ++i) {
    shadows[i] = new platform::ImageControl(this);
    shadows[i]->setGeometry(kShadows[i].area);
    pictures[i] = new platform::ImageControl(this);
    pictures[i]->setGeometry(kPictures[i]);
    pictures[i]->installEventFilter(this);
  }
  loadScreenSkin(*this);
  raiseSkinButtons(*this);
}

void ShadowGame::onSkinButton(int index) {
  navigateStandard(*this, static_cast<skins::ShadowGameButton>(index), skins::ShadowGameButton::Home);
}

int ShadowGame::pictureOfShadow(int shadow) { return kShadows[shadow].picture; }

int ShadowGame::numberOf(const platform::ImageControl* picture) const {
  const auto found = std::find(pictures.begin(), pictures.end(), picture);
  return found == pictures.end() ? 0 : int(found - pictures.begin()) + 1;
}

void ShadowGame::dropOnShadow(int shadow, platform::ImageControl* picture) {
  if (shadow < 0 || shadow >= games::kShadowPairCount || !picture) return;
  const int number = pictureOfShadow(shadow);
  if (numberOf(picture) != number) return;
  // A missing picture leaves the pair open and the game going.
  const QPixmap coloured = loadContentPicture(folders().data + games::shadowGamePicture(number));
  if (coloured.isNull()) return;
  platform::ImageControl* target = shadows[size_t(shadow)];
  target->setPicture(coloured);
  // Disabling both halves locks the pair: endDrag passes over a disabled shadow, and eventFilter
  // starts no drag from a disabled picture.
  target->setEnabled(false);
  picture->setEnabled(false);
  platform::playEffect(effects, folders().data + games::shadowGameSound());
}

bool ShadowGame::eventFilter(QObject* watched, QEvent* event) {
  auto* picture = qobject_cast<platform::ImageControl*>(watched);
  if (!picture) return Screen::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second quick press; without this case a picture
    // grabbed that way would not start to drag.
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton && picture->isEnabled()) beginDrag(picture, e->position().toPoint());
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Taking off grab_ keeps the outline gripped at the same point: picture 1 at (415, 97),
      // gripped at (10, 20), with the pointer now at (315, 147) in this screen, puts the outline
      // at (305, 127).
      if (dragged_ == picture && outline_) outline_->move(picture->mapTo(this, e->position().toPoint()) - grab_);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (dragged_ == picture && e->button() == Qt::LeftButton) endDrag(picture->mapTo(this, e->position().toPoint()));
      return true;
    }
    default:
      return Screen::eventFilter(watched, event);
  }
}

void ShadowGame::beginDrag(platform::ImageControl* picture, QPoint inPicture) {
  dragged_ = picture;
  grab_ = inPicture;
  delete outline_;
  outline_ = new platform::OutlineShape(Qt::black, 2, this);
  outline_->setGeometry(picture->geometry());
  outline_->show();
  outline_->raise();
}

void ShadowGame::endDrag(QPoint onScreen) {
  platform::ImageControl* picture = dragged_;
  dragged_ = nullptr;
  delete outline_;
  outline_ = nullptr;
  for (int i = 0; i < games::kShadowPairCount; ++i) {
    // The pointer's position decides, not the outline's; the rectangles of kShadows do not
    // overlap, so at most one can match.
    if (shadows[i]->isEnabled() && shadows[i]->geometry().contains(onScreen)) {
      dropOnShadow(i, picture);
      return;
    }
  }
}

}  // namespace zumirel
