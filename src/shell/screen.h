// The screens of learn. A screen is a design-size widget with the product title as its
// caption; it is shown on a stage when opened and destroyed when left. It is made with the
// program's shell and folders, and hands both to the screens it opens. Every screen
// carries the array skinButtons of its skin's hover buttons (member 0 placed by the
// screen), which the skin routines fill and clear.
#pragma once

#include "platform/controls.h"
#include "platform/picture.h"
#include "shell/folders.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <set>

namespace zumirel {

class Shell;

class Screen : public QWidget {
  Q_OBJECT
 public:
  Screen(Shell& shell, const Folders& folders, QSize designSize, QColor backColor);
  ~Screen() override;

  // The program's shell, which outlives the screen.
  Shell& shell() const { return shell_; }

  // The program's folders.
  const Folders& folders() const { return folders_; }

  // The skin folder below the graphic folder ("main", "learn", "games/ZELL", ...); empty
  // for a screen without a skin.
  QString skinName;
  // The highest index of the skin buttons this screen counted in its skin (-1: none).
  int lastSkinButton = 0;

  // The skin's hover buttons; member 0 is the anchor the screen places.
  platform::ControlArray<platform::ImageControl> skinButtons;

  void setBackground(const QPixmap& picture);
  const QPixmap& background() const { return background_; }

  // Skin button `index` was clicked; the screen routes by index (its skin's enum in
  // shell/skins.h).
  virtual void onSkinButton(int index) { (void)index; }

  // The unload handling of the screen: runs when the screen is closed by the program
  // (home, a transition) or by the window system, never on exitProgram.
  virtual void onLeave() {}

  // Highlight pictures read for this visit, by button index (null: could not be read).
  std::map<int, QPixmap> highlightPictures;

  // Loads a content picture. One that cannot be loaded gives an empty picture and is
  // named in a message, once per visit of the screen however often it is asked for.
  QPixmap loadContentPicture(const QString& path);
  // The same for a picture taken out of the content file `source` (a page pack): the
  // message names `source`.
  QPixmap loadContentPicture(const QString& path, const QString& source);
  // Decodes the content pictures at `paths` side by side, ahead of the loads that take them
  // (each path once, by loadContentPicture).
  void preloadContentPictures(const QStringList& paths);
  // The same for a picture whose pixels are never shown, only its size in design pixels
  // (a skin button's normal picture): the picture itself, never a denser variant.
  QPixmap loadContentPictureForSize(const QString& path);
  // Names a content file that could not be used, once per visit of the screen.
  void reportContentFile(const QString& path, const QString& why);

 signals:
  void backgroundMouseMoved();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

  // Makes member 0 of skinButtons at a place and size (the skin moves it when it has
  // buttons).
  void placeFirstHoverButton(QRect rect);

 private:
  Shell& shell_;
  Folders folders_;
  QPixmap background_;
  QColor backColor_;
  // Pictures decoded ahead, by path, until loaded.
  std::map<QString, platform::DecodedPicture> preloaded_;
  // The content files named in a message during this visit.
  std::set<QString> reportedFiles_;
};

}  // namespace zumirel
