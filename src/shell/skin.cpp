#include "shell/skin.h"

#include "platform/ini.h"
#include "platform/paths.h"
#include "shell/content_report.h"
#include "shell/folders.h"
#include "shell/screen.h"
#include "shell/skin_files.h"
#include "shell/skins.h"

#include <algorithm>
#include <cmath>

namespace zumirel {

namespace {

int iniPixels(const QString& text) {
  const double v = platform::leadingNumber(text);
  // Places are design pixels; a value far off the screen is kept off the screen.
  return int(std::lrint(std::clamp(v, -100000.0, 100000.0)));
}

}  // namespace

QString skinFolder(const Screen& screen) { return screen.folders().graphic + screen.skinName + '/'; }

void loadScreenSkin(Screen& screen) { loadScreenSkin(screen, readSkinFiles(skinFolder(screen))); }

void loadScreenSkin(Screen& screen, const SkinFiles& files) {
  screen.setBackground(screen.loadContentPicture(skinFolder(screen) + skins::kSkinBackground));
  countSkinButtons(screen, files.listed);
  placeSkinButtons(screen, files);
}

void countSkinButtons(Screen& screen, const ListedFolder& listed) {
  int n = 1;
  while (n <= kMostSkinButtonPictures && listed.holdsFile(skins::skinButtonPicture(n))) ++n;
  screen.lastSkinButton = n - 2;
  // The count ends at the first missing button picture. When the skin goes on past it
  // (its highlight or the next button is there), that picture was lost: say so.
  if (n <= kMostSkinButtonPictures &&
      (listed.holdsFile(skins::skinHighlightPicture(n)) || listed.holdsFile(skins::skinButtonPicture(n + 1))))
    reportContentFailure(screen.shell(), skinFolder(screen) + skins::skinButtonPicture(n),
                         QStringLiteral("file not found"));
}

void placeSkinButtons(Screen& screen, const SkinFiles& files) {
  const QString folder = skinFolder(screen);
  const QString ini = folder + skins::kSkinPlaces;
  const auto loadForSize = [&screen](const QString& path) { return screen.loadContentPictureForSize(path); };
  for (int i = 0; i <= screen.lastSkinButton; ++i) {
    platform::ImageControl* button = i > 0 ? screen.skinButtons.load(i) : screen.skinButtons[0];
    button->show();
    button->raise();
    const QString n = QString::number(i + 1);
    const int left = iniPixels(keptIniString(QStringLiteral("xy"), n + 'l', ini, files.places));
    const int top = iniPixels(keptIniString(QStringLiteral("xy"), n + 't', ini, files.places));
    button->move(left, top);
    // Only its size is taken: the picture itself, never a denser variant.
    const std::optional<QByteArray> none;
    const std::optional<QByteArray>& bytes = size_t(i) < files.buttons.size() ? files.buttons[size_t(i)] : none;
    button->setPicture(keptPicture(folder + skins::skinButtonPicture(i + 1), bytes, loadForSize));
    button->clearPicture();
  }
}

void clearSkinHighlights(Screen& screen) {
  for (int i = 0; i <= screen.lastSkinButton; ++i) {
    if (platform::ImageControl* button = screen.skinButtons[i]) button->clearPicture();
  }
}

QString readIniString(const QString& section, const QString& key, const QString& file) {
  return platform::profileString(section, key, file, QString(), 500);
}

void raiseSkinButtons(Screen& screen) {
  for (int i = 0; i <= screen.skinButtons.upperBound(); ++i)
    if (platform::ImageControl* button = screen.skinButtons[i]) button->raise();
}

void highlightSkinButton(Screen& screen, int index) {
  platform::ImageControl* button = screen.skinButtons[index];
  if (!button || !button->isEnabled()) return;
  clearSkinHighlights(screen);
  // A screen without a skin (the intro) has an empty hover slot and no pictures for it.
  if (screen.skinName.isEmpty()) return;
  auto cached = screen.highlightPictures.find(index);
  if (cached == screen.highlightPictures.end()) {
    const QString path = skinFolder(screen) + skins::skinHighlightPicture(index + 1);
    cached = screen.highlightPictures.emplace(index, screen.loadContentPicture(path)).first;
  }
  if (!cached->second.isNull()) button->setPicture(cached->second);
}

}  // namespace zumirel
