/*
 * Composes the install folder from the system root and probes a path by really opening it. The
 * environment is read anew on each call.
 */
#include "pradel/install_folder.h"

#include "platform/paths.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zumirel {

QString systemRoot() {
  const QString root = qEnvironmentVariable("ZUMIREL_SYSTEM_ROOT");
  // An empty or relative value is ignored and the root stays "/".
  if (root.startsWith('/')) return platform::withTrailingSeparator(root);
  return QStringLiteral("/");
}

QString installFolderOn(const QString& systemRoot) {
  return platform::withTrailingSeparator(systemRoot) + QStringLiteral("opt/korvalin/");
}

QString installFolder() { return installFolderOn(systemRoot()); }

bool fileCanBeOpened(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty()) return false;
  // Non-blocking, so that a pipe with no writer cannot hold the probe up.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Asks the open descriptor, not the path, so the answer concerns the very file that was opened.
  const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const bool closed = ::close(fd) == 0;
  return plain && closed;
}

}  // namespace zumirel
