// The shadow game: six coloured pictures and six shadows drawn on the background. A child
// drags a picture onto its own shadow: the shadow fills, the pair locks and a short sound
// plays; a drop anywhere else does nothing.
#pragma once

#include "games/games_content.h"
#include "platform/controls.h"
#include "platform/sound/effect_device.h"
#include "shell/screen.h"
#include "shell/skins.h"

#include <array>

namespace zumirel {

class ShadowGame : public Screen {
  Q_OBJECT
 public:
  ShadowGame(Shell& shell, const Folders& folders);
  void onSkinButton(int index) override;

  // A dragged picture dropped on shadow `shadow` (0 to 5): it fills and locks the shadow
  // when it is the shadow's own picture.
  void dropOnShadow(int shadow, platform::ImageControl* picture);

  // The number (1 to 6) of the picture whose shadow is shadow `shadow` (0 to 5).
  static int pictureOfShadow(int shadow);

  // Every content file the game names, relative to the data folder.
  static QStringList contentFiles() { return games::shadowGameFiles(); }

  std::array<platform::ImageControl*, games::kShadowPairCount> shadows;   // the drop targets
  std::array<platform::ImageControl*, games::kShadowPairCount> pictures;  // the draggable pictures
  platform::EffectDevice effects;

  // The outline that follows the pointer while a picture is dragged (null otherwise).
  platform::OutlineShape* dragOutline() const { return outline_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The number of `picture`: 1 to 6 for pictures[0] to pictures[5], 0 for any other control.
  int numberOf(const platform::ImageControl* picture) const;
  void beginDrag(platform::ImageControl* picture, QPoint inPicture);
  void endDrag(QPoint onScreen);

  platform::ImageControl* dragged_ = nullptr;
  QPoint grab_;
  platform::OutlineShape* outline_ = nullptr;
};

}  // namespace zumirel
