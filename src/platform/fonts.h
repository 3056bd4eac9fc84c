// The Windows font names of the screens, mapped once to installed Arabic fonts.
#pragma once

#include <QFont>
#include <QString>

namespace zumirel::platform {

// The installed family that stands for a Windows font name ("Traditional Arabic",
// "Simplified Arabic"); other names are returned as they are.
QString mappedFontFamily(const QString& windowsName);

// A font for design pixels: `points` at the 96 dots per inch the screens are laid out for.
QFont designFont(const QString& windowsName, double points, bool bold);

// The installed family for the Quran's text with all its marks: "Amiri Quran", or the
// nearest Arabic family installed.
QString quranFontFamily();

// The colour emoji family (drawn in colour only when named explicitly).
QString emojiFontFamily();

}  // namespace zumirel::platform
