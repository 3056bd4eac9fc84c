#include "shell/globals.h"

#include "platform/paths.h"

namespace zumirel {

QString AppFolder;
QString DataFolder;
QString GraphicFolder;
QString TempFolder;
int16_t SkinButtonCount = 0;

void ReadTempPath() { TempFolder = platform::PrivateTempFolder(); }

void InitFolders(const QString& programFolder) {
  ReadTempPath();
  AppFolder = platform::WithTrailingSeparator(programFolder);
  DataFolder = AppFolder + QStringLiteral("data/");
  GraphicFolder = DataFolder + QStringLiteral("graphic/");
}

}  // namespace zumirel
