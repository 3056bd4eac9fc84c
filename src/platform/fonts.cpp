/*
 * Chooses font families by asking Qt what is installed, going through a list of candidates in
 * order of preference. Each choice is kept in a function's static, so fonts installed later are
 * not noticed until the next run.
 */
#include "platform/fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <cmath>

namespace zumirel::platform {

namespace {

QString firstInstalled(std::initializer_list<const char*> families) {
  const QStringList installed = QFontDatabase::families();
  for (const char* f : families) {
    const QString name = QString::fromLatin1(f);
    if (installed.contains(name, Qt::CaseInsensitive)) return name;
  }
  // With no candidate installed the first name is returned anyway, leaving the substitute to Qt;
  // the list must therefore not be empty.
  return QString::fromLatin1(*families.begin());
}

}  // namespace

QString mappedFontFamily(const QString& windowsName) {
  if (windowsName.compare(QLatin1String("Traditional Arabic"), Qt::CaseInsensitive) == 0) {
    static const QString family = firstInstalled({"Amiri", "Noto Naskh Arabic", "DejaVu Sans"});
    return family;
  }
  if (windowsName.compare(QLatin1String("Simplified Arabic"), Qt::CaseInsensitive) == 0) {
    static const QString family = firstInstalled({"Noto Naskh Arabic", "Amiri", "DejaVu Sans"});
    return family;
  }
  return windowsName;
}

QFont designFont(const QString& windowsName, double points, bool bold) {
  QFont font(mappedFontFamily(windowsName));
  // 18 points give 18 * 96 / 72 = 24 pixels. Qt refuses a pixel size of 0, hence the minimum of 1.
  font.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
  font.setBold(bold);
  return font;
}

QString quranFontFamily() {
  static const QString family = firstInstalled({"Amiri Quran", "Amiri", "Noto Naskh Arabic", "DejaVu Sans"});
  return family;
}

QString emojiFontFamily() { return QStringLiteral("Noto Color Emoji"); }

}  // namespace zumirel::platform
