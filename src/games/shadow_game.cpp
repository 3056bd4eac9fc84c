#include "games/shadow_game.h"

#include "shell/skins.h"
#include "shell/folders.h"
#include "shell/navigation.h"
#include "shell/skin.h"

#include <QMouseEvent>

namespace zumirel {

namespace {

struct Place {
  QRect area;
  const char* tag;
};

// The targets and the picture each accepts (by its Tag); the draggable pictures.
constexpr Place kTargets[6] = {{{89, 91, 139, 143}, "6"},  {{78, 246, 149, 133}, "1"},  {{87, 388, 151, 132}, "5"},
                               {{230, 101, 147, 143}, "2"}, {{227, 251, 170, 129}, "3"}, {{242, 388, 148, 124}, "4"}};
constexpr QRect kPictures[6] = {{415, 97, 163, 137},  {416, 239, 159, 141}, {416, 384, 176, 129},
                                {582, 96, 147, 129},  {578, 237, 148, 134}, {593, 377, 136, 142}};

}  // namespace

ShadowGame::ShadowGame(const Folders& folders) : Screen(folders, QSize(800, 600), QColor(255, 255, 255)) {
  skinName = QLatin1String(skins::kShadowGame.folder);
  for (int i = 0; i < 6; ++i) {
    img[i] = new platform::ImageControl(this);
    img[i]->setGeometry(kTargets[i].area);
    img[i]->setProperty("accepts", QString::fromLatin1(kTargets[i].tag));
    pic[i] = new platform::ImageControl(this);
    pic[i]->setGeometry(kPictures[i]);
    pic[i]->setProperty("Tag", QString::number(i + 1));
    pic[i]->installEventFilter(this);
  }
  loadScreenSkin(*this);
  for (int i = 0; i <= skinButtons.upperBound(); ++i)
    if (skinButtons[i]) skinButtons[i]->raise();
}

void ShadowGame::onSkinButton(int index) { navigateStandard(*this, index, 2); }

void ShadowGame::img_DragDrop(int target, platform::ImageControl* source) {
  if (target < 0 || target > 5 || !source) return;
  platform::ImageControl* shadow = img[size_t(target)];
  const QString accepted = shadow->property("accepts").toString();
  if (source->property("Tag").toString() != accepted) return;
  // A missing picture leaves the pair open and the game going.
  const QPixmap coloured = loadContentPicture(folders().graphic + QStringLiteral("games/zell/") + accepted + QStringLiteral(".bmp"));
  if (coloured.isNull()) return;
  shadow->setPicture(coloured);
  shadow->setEnabled(false);
  source->setEnabled(false);
  platform::playEffect(media, folders().data + QStringLiteral("snd/Cone2.wav"));
}

bool ShadowGame::eventFilter(QObject* watched, QEvent* event) {
  auto* source = qobject_cast<platform::ImageControl*>(watched);
  if (!source) return Screen::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton && source->isEnabled()) beginDrag(source, e->position().toPoint());
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (dragged_ == source && outline_) outline_->move(source->mapTo(this, e->position().toPoint()) - grab_);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (dragged_ == source && e->button() == Qt::LeftButton) endDrag(source->mapTo(this, e->position().toPoint()));
      return true;
    }
    default:
      return Screen::eventFilter(watched, event);
  }
}

void ShadowGame::beginDrag(platform::ImageControl* source, QPoint inSource) {
  dragged_ = source;
  grab_ = inSource;
  delete outline_;
  outline_ = new platform::OutlineShape(Qt::black, 2, this);
  outline_->setGeometry(source->geometry());
  outline_->show();
  outline_->raise();
}

void ShadowGame::endDrag(QPoint onScreen) {
  platform::ImageControl* source = dragged_;
  dragged_ = nullptr;
  delete outline_;
  outline_ = nullptr;
  for (int i = 0; i < 6; ++i) {
    if (img[i]->isEnabled() && img[i]->geometry().contains(onScreen)) {
      img_DragDrop(i, source);
      return;
    }
  }
}

QStringList ShadowGame::contentFiles() {
  QStringList files{QStringLiteral("snd/Cone2.wav")};
  for (int n = 1; n <= 6; ++n) files << QStringLiteral("graphic/games/zell/%1.bmp").arg(n);
  return files;
}

}  // namespace zumirel
