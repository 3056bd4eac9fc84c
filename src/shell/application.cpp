#include "shell/application.h"

#include "platform/msgbox.h"
#include "shell/folders.h"

#include <QApplication>

namespace zumirel {

void setUpLearnApplication() {
  // The message boxes' buttons in Arabic; in English when Qt's translations are missing.
  platform::loadArabicStandardButtons();
  QApplication::setApplicationName(QStringLiteral("zumirel"));
  QApplication::setApplicationDisplayName(kProductTitle);
  QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace zumirel
