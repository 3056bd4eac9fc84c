// The shadow game: six coloured pictures and six shadows drawn on the background. A child
// drags a picture onto its own shadow: the shadow fills, the pair locks and a short sound
// plays; a drop anywhere else does nothing.
#pragma once

#include "platform/controls.h"
#include "platform/sound/effect_device.h"
#include "shell/screen.h"

#include <array>

namespace zumirel {

class ShadowGame : public Screen {
  Q_OBJECT
 public:
  explicit ShadowGame(const Folders& folders);
  void onSkinButton(int index) override;

  // The drop routine of target `target` (0 to 5 for img1 to img6) for a dragged picture.
  void img_DragDrop(int target, platform::ImageControl* source);

  // Every content file the game names, relative to DataFolder.
  static QStringList contentFiles();

  std::array<platform::ImageControl*, 6> img;  // img1 to img6, the drop targets
  std::array<platform::ImageControl*, 6> pic;  // pic1 to pic6, the draggable pictures
  platform::EffectDevice media;

  // The outline that follows the pointer while a picture is dragged (null otherwise).
  platform::OutlineShape* dragOutline() const { return outline_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void beginDrag(platform::ImageControl* source, QPoint inSource);
  void endDrag(QPoint onScreen);

  platform::ImageControl* dragged_ = nullptr;
  QPoint grab_;
  platform::OutlineShape* outline_ = nullptr;
};

}  // namespace zumirel
