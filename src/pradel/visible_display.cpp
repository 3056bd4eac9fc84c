/*
 * Judges from environment variables alone whether a window could be seen, without connecting to a
 * display.
 */
#include "pradel/visible_display.h"

#include <QByteArray>
#include <QtGlobal>

namespace zumirel {

bool hasVisibleDisplay() {
  const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
  if (qpa.startsWith("offscreen") || qpa.startsWith("minimal")) return false;
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace zumirel
