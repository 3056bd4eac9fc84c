#include "shell/folders.h"

#include "platform/paths.h"

namespace zumirel {

Folders Folders::of(const QString& appFolder, const QString& tempFolder) {
  Folders f;
  f.app = platform::withTrailingSeparator(appFolder);
  f.data = f.app + QStringLiteral("data/");
  f.graphic = f.data + QStringLiteral("graphic/");
  f.temp = tempFolder;
  return f;
}

Folders Folders::ofProgram(const QString& programFolder) {
  // The temporary folder comes first, as it always has at start.
  QStringList tried;
  const QString temp = platform::privateTempFolder(&tried);
  Folders f = of(programFolder, temp);
  f.tempTried = tried;
  return f;
}

}  // namespace zumirel
