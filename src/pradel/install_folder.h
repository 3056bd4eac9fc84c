// Where the product is installed, and the probe that tells whether it is.
//
// The install folder lies on the system drive: its root followed by the programs folder
// and the product's folder. On Linux the system drive's root is "/" and the programs
// folder is "opt", so the install folder is "/opt/korvalin/". The installation writes the
// install marker "user.mdb" there; its presence means the product is installed.
#pragma once

#include <QString>

namespace zumirel {

// The name of the install marker inside the install folder.
inline constexpr char kInstallMarker[] = "user.mdb";

// The root of the system drive, ending in '/': "/". This is the one place that decides
// it. Test seam: when the environment variable ZUMIREL_SYSTEM_ROOT holds an absolute
// folder, that folder stands for the root (tests point it at a scratch folder); nothing
// else reads that variable.
QString systemRoot();

// The install folder on the drive whose root is `systemRoot`: root + "opt/korvalin/",
// with exactly one '/' between the root and "opt".
QString installFolderOn(const QString& systemRoot);

// The install folder on the system drive.
QString installFolder();

// True when the file at `path` can be opened for reading and closed again; false when
// opening fails for any reason: no such file or folder, no right to read, a link that
// leads nowhere or in a circle, or something that is not a plain file (a folder, a pipe,
// a device).
bool fileCanBeOpened(const QString& path);

}  // namespace zumirel
