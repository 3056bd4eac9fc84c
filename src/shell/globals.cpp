/*
 * Builds the content folders from the program's folder, each from the one before, so the
 * assignments in initFolders must keep their order.
 */
#include "shell/globals.h"

#include "platform/paths.h"

namespace zumirel {

QString AppFolder;
QString DataFolder;
QString GraphicFolder;
QString TempFolder;
int16_t SkinButtonCount = 0;

void readTempPath() { TempFolder = platform::privateTempFolder(); }

void initFolders(const QString& programFolder) {
  readTempPath();
  AppFolder = platform::withTrailingSeparator(programFolder);
  DataFolder = AppFolder + QStringLiteral("data/");
  GraphicFolder = DataFolder + QStringLiteral("graphic/");
}

}  // namespace zumirel
