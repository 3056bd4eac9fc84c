#include "shell/application.h"

#include "platform/msgbox.h"

#include <QApplication>

namespace zumirel {

void setUpLearnApplication() {
  // The message boxes' buttons in Arabic; in English when Qt's translations are missing.
  platform::loadArabicStandardButtons();
  // No display name: Qt would add it to every window's title ("بازل الصور — Zumirel"),
  // and each window carries its own title as it stands.
  QApplication::setApplicationName(QStringLiteral("zumirel"));
  QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace zumirel
