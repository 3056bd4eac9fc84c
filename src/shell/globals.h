// Program-wide state of learn: the four folders, filled once while the intro loads, and
// the count of the hover buttons of the screen whose skin was counted last.
#pragma once

#include <QString>

#include <cstdint>

namespace zumirel {

inline const QString kProductTitle = QStringLiteral("Zumirel");

extern QString AppFolder;      // the program's folder, ending in '/'
extern QString DataFolder;     // AppFolder + "data/": root of all content
extern QString GraphicFolder;  // DataFolder + "graphic/": root of the skins
extern QString TempFolder;     // the user's private temporary folder, ending in '/'

// Highest skinButtons index of the screen whose buttons were counted last (-1: none).
extern int16_t SkinButtonCount;

// Fills TempFolder with the private temporary folder (empty when none can be had).
void readTempPath();

// Fills the four folders, in start-up order, from the program's folder.
void initFolders(const QString& programFolder);

}  // namespace zumirel
