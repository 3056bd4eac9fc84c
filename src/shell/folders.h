// The folders of learn, fixed once at start and handed to every screen.
#pragma once

#include <QString>
#include <QStringList>

namespace zumirel {

inline const QString kProductTitle = QStringLiteral("Zumirel");

struct Folders {
  QString app;            // the program's folder, ending in '/'
  QString data;           // app + "data/": root of all content
  QString graphic;        // data + "graphic/": root of the skins
  QString temp;           // the user's private temporary folder, ending in '/'; empty when none
  QStringList tempTried;  // where the temporary folder was looked for, in order

  // The folders of a program in `programFolder`, with the private temporary folder.
  static Folders ofProgram(const QString& programFolder);
  // The folders below `appFolder`, with `tempFolder` as the temporary folder.
  static Folders of(const QString& appFolder, const QString& tempFolder);
};

}  // namespace zumirel
