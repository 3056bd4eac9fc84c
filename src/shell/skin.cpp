#include "shell/skin.h"

#include "platform/ini.h"
#include "platform/paths.h"
#include "shell/content_report.h"
#include "shell/globals.h"
#include "shell/screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zumirel {

namespace {

int IniPixels(const QString& text) {
  const double v = platform::LeadingNumber(text);
  // Places are design pixels; a value far off the screen is kept off the screen.
  return int(std::lrint(std::clamp(v, -100000.0, 100000.0)));
}

}  // namespace

QString SkinFolder(const Screen& screen) { return GraphicFolder + screen.Tag + '/'; }

void LoadScreenSkin(Screen& screen) {
  screen.setBackground(screen.loadContentPicture(SkinFolder(screen) + QStringLiteral("MAIN.jpg")));
  CountSkinButtons(screen);
  PlaceSkinButtons(screen);
}

void CountSkinButtons(Screen& screen) {
  const QString folder = SkinFolder(screen);
  int n = 1;
  while (n <= std::numeric_limits<int16_t>::max() &&
         platform::PlainFileExists(folder + QString::number(n) + QStringLiteral("u.bmp")))
    ++n;
  SkinButtonCount = int16_t(n - 2);
  // The count ends at the first missing button picture. When the skin goes on past it
  // (its highlight or the next button is there), that picture was lost: say so.
  const QString missing = folder + QString::number(n) + QStringLiteral("u.bmp");
  if (n <= std::numeric_limits<int16_t>::max() &&
      (platform::PlainFileExists(folder + QString::number(n) + QStringLiteral("f.bmp")) ||
       platform::PlainFileExists(folder + QString::number(n + 1) + QStringLiteral("u.bmp"))))
    ReportContentFailure(missing, QStringLiteral("file not found"));
}

void PlaceSkinButtons(Screen& screen) {
  const QString folder = SkinFolder(screen);
  const QString ini = folder + QStringLiteral("pic.ini");
  for (int i = 0; i <= SkinButtonCount; ++i) {
    platform::ImageControl* button = i > 0 ? screen.image1.load(i) : screen.image1[0];
    button->show();
    button->raise();
    const QString n = QString::number(i + 1);
    const int left = IniPixels(ReadIniString(QStringLiteral("xy"), n + 'l', ini));
    const int top = IniPixels(ReadIniString(QStringLiteral("xy"), n + 't', ini));
    button->move(left, top);
    const QPixmap normal = screen.loadContentPicture(folder + n + QStringLiteral("u.bmp"));
    button->setPicture(normal);
    button->clearPicture();
  }
}

void ClearButtonHover(Screen& screen) {
  for (int i = 0; i <= SkinButtonCount; ++i) {
    if (platform::ImageControl* button = screen.image1[i]) button->clearPicture();
  }
}

QString ReadIniString(const QString& section, const QString& key, const QString& file) {
  return platform::ProfileString(section, key, file, QString(), 500);
}

void HoverButton(Screen& screen, int index) {
  platform::ImageControl* button = screen.image1[index];
  if (!button || !button->isEnabled()) return;
  ClearButtonHover(screen);
  auto cached = screen.hoverCache.find(index);
  if (cached == screen.hoverCache.end()) {
    const QString path = SkinFolder(screen) + QString::number(index + 1) + QStringLiteral("f.bmp");
    cached = screen.hoverCache.emplace(index, screen.loadContentPicture(path)).first;
  }
  if (!cached->second.isNull()) button->setPicture(cached->second);
}

}  // namespace zumirel
