// The installation package "setup/setup.dat": a small program of its own, outside the
// three programs. It installs what the main program needs to run through the system's
// package manager, creates the install folder and writes the install marker "user.mdb"
// there (an empty Jet database), and reports the outcome plainly.
//
// When its own folder holds Zumirel's Debian package (zumirel_<version>_<arch>.deb, with
// the content's zumirel-data_<version>_all.deb beside it, as the CD image made by the
// target cd_image_deb has them), the package step is
// `apt-get install -y --no-install-recommends <those .deb>`, which brings the programs
// under /usr with every package they need; without a .deb it installs the run-time
// packages one by one. When apt-get fails, it fetches the package lists and tries once
// more; when that fails too, the installation has failed: nothing more is done, and the
// user is told apt-get's exit code and its last error line. Test seam: the environment
// variable ZUMIREL_INSTALLER_APT_GET names the apt-get program to run.
//
// What the user is told is Arabic: what failed, the path or package it concerns, why,
// and the system's or apt-get's own English words, each left-to-right text on a line of
// its own and laid out left to right (platform::leftToRight).
#pragma once

#include <QString>
#include <QStringList>

namespace zumirel::installer {

// The Debian packages the programs need at run time (the libraries they link, the Flash
// player's web engine, the GStreamer decoders and the fonts they name).
QStringList runtimePackages();

// The packages of `wanted` that are not installed, given the output of
// dpkg-query -W -f '${Package}\t${db:Status-Status}\n' for them (a package that dpkg does
// not know is missing from that output).
QStringList notInstalled(const QStringList& wanted, const QString& dpkgQueryOutput);

// Whether `name` is the file name dpkg gives Zumirel's Debian package,
// zumirel_<version>_<arch>.deb, spelt exactly so (apt-get refuses "ZUMIREL_1.0.0_AMD64.DEB").
bool isDebianPackageName(const QString& name);

// Zumirel's Debian package in `folder` (ending in '/'): a plain file whose name
// isDebianPackageName; of several, the last by name. Empty when there is none.
QString debianPackageIn(const QString& folder);

// The sample content's package that goes with the programs' package `deb`: the plain
// file zumirel-data_<the same version>_all.deb beside it, spelt exactly so; empty when
// there is none.
QString dataPackageBeside(const QString& deb);

// The line of apt-get's output `output` that says why it failed: its last error line
// ("E: ..."), else its last line that is not blank; empty when it said nothing.
QString aptErrorLine(const QString& output);

// The command line that installs the Debian package file `deb` (an absolute path), and
// the content's package beside it when there is one, with the apt-get program `aptGet`.
QStringList debianPackageInstall(const QString& aptGet, const QString& deb);

// The ways this machine offers to run a command as the administrator.
struct Elevation {
  bool isAdministrator = false;  // running as root already
  QString pkexec;                // the path of pkexec, empty when there is none
  QString sudo;                  // the path of sudo, empty when there is none
  bool display = false;          // a display for pkexec's password dialog
};

// The command line that runs `command` (a program's absolute path and its arguments) as
// the administrator: as it is when already root, else through pkexec (on a display),
// else through sudo; empty when there is no way.
QStringList asAdministrator(const QStringList& command, const Elevation& how);

struct Outcome {
  bool ok = false;
  QString text;                     // what the user is told
  bool needsAdministrator = false;  // failed for want of the administrator's rights
};

// Creates `installFolder` (ending in '/') and writes an empty Jet database "user.mdb"
// into it. A readable "user.mdb" that is there already is kept as it is.
Outcome writeInstallMarker(const QString& installFolder);

struct Options {
  bool installPackages = true;   // off: the package step is skipped (tests)
  bool asAdministrator = false;  // this run was started as the administrator's step
};

// The whole installation. Without the administrator's rights it does what it can itself
// and runs `selfPath` once as the administrator for the rest (the packages, or a marker
// in a folder closed to the user): that run works out everything again by itself and
// takes no paths or names from this one.
Outcome install(const Options& options, const QString& selfPath);

// Closes the window of the running setup (the installer front), if there is one of the
// user's own.
void closeInstallerFront();

}  // namespace zumirel::installer
