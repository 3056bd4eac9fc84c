#include "installer/installer.h"

#include "platform/jet/jet_writer.h"
#include "platform/process_start.h"
#include "pradel/install_folder.h"
#include "setup/setup_lock.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace zumirel::installer {

namespace {

QString systemReport(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool isRightsError(int err) { return err == EACCES || err == EPERM || err == EROFS; }

Outcome failed(const QString& text, bool needsAdministrator = false) {
  return Outcome{false, text, needsAdministrator};
}

// Makes `folder` and the folders above it that are missing, as mkdir -p does.
bool makeFolders(const QString& folder, int* err) {
  const QByteArray path = QFile::encodeName(folder);
  for (int i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const QByteArray part = path.left(i);
    if (::mkdir(part.constData(), 0755) == 0) continue;
    struct stat st;
    if (errno == EEXIST && ::stat(part.constData(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    *err = errno == EEXIST ? ENOTDIR : errno;
    return false;
  }
  return true;
}

// Runs a program (no shell) to its end; its output goes to `output`.
int runToEnd(const QStringList& command, QString* output = nullptr, const QStringList& extraEnvironment = {}) {
  if (command.isEmpty()) return -1;
  QProcess process;
  process.setProgram(command.first());
  process.setArguments(command.mid(1));
  if (!extraEnvironment.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& pair : extraEnvironment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    process.setProcessEnvironment(env);
  }
  // The standard output carries only the report; what a program says goes to the error
  // output.
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (!output) process.setStandardOutputFile(QStringLiteral("/dev/stderr"), QIODevice::Append);
  process.start();
  if (!process.waitForStarted(-1)) return -1;
  process.closeWriteChannel();
  process.waitForFinished(-1);
  if (output) *output = QString::fromLocal8Bit(process.readAllStandardOutput());
  if (process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

QString aptGetProgram() {
  const QString named = qEnvironmentVariable("ZUMIREL_INSTALLER_APT_GET");
  if (!named.isEmpty()) return named;
  return QStandardPaths::findExecutable(QStringLiteral("apt-get"));
}

// Zumirel's Debian package beside this program (the CD's setup folder); empty when none.
QString ownDebianPackage() {
  const QString self = platform::runningProgramFile();
  if (self.isEmpty()) return {};
  return debianPackageIn(QFileInfo(self).absolutePath() + QLatin1Char('/'));
}

// With `deb`, the package "zumirel" is wanted too.
bool queryNotInstalled(QStringList* missing, const QString& deb) {
  const QString dpkgQuery = QStandardPaths::findExecutable(QStringLiteral("dpkg-query"));
  if (dpkgQuery.isEmpty()) return false;
  QStringList wanted = runtimePackages();
  if (!deb.isEmpty()) wanted << QStringLiteral("zumirel");
  QString output;
  runToEnd(
      QStringList{dpkgQuery, QStringLiteral("-W"), QStringLiteral("-f=${Package}\t${db:Status-Status}\n")} + wanted,
      &output);
  *missing = notInstalled(wanted, output);
  return true;
}

Outcome installPackages(QStringList missing, const QString& deb) {
  const QString aptGet = aptGetProgram();
  if (aptGet.isEmpty()) return failed(QStringLiteral("لم يُعثر على مدير الحزم apt-get."));
  const QStringList env{QStringLiteral("DEBIAN_FRONTEND=noninteractive")};
  if (!deb.isEmpty()) {
    // The package brings every run-time package through its Depends.
    const QStringList withDeb = debianPackageInstall(aptGet, deb);
    if (runToEnd(withDeb, nullptr, env) == 0) return Outcome{true, {}, false};
    runToEnd(QStringList{aptGet, QStringLiteral("update")}, nullptr, env);
    if (runToEnd(withDeb, nullptr, env) == 0) return Outcome{true, {}, false};
    // As before: the run-time packages, for the programs on the CD.
    missing.removeAll(QStringLiteral("zumirel"));
    if (missing.isEmpty()) return Outcome{true, {}, false};
  }
  const QStringList install =
      QStringList{aptGet, QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("--no-install-recommends")} +
      missing;
  if (runToEnd(install, nullptr, env) == 0) return Outcome{true, {}, false};
  // The package lists may be old or missing: fetch them once and try again.
  runToEnd(QStringList{aptGet, QStringLiteral("update")}, nullptr, env);
  if (runToEnd(install, nullptr, env) == 0) return Outcome{true, {}, false};
  return failed(QStringLiteral("تعذّر تثبيت الحزم: %1").arg(missing.join(' ')));
}

Elevation thisMachine() {
  Elevation how;
  how.isAdministrator = ::geteuid() == 0;
  how.pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
  how.sudo = QStandardPaths::findExecutable(QStringLiteral("sudo"));
  how.display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  return how;
}

Outcome installAsAdministrator(const Options& options, const QString& selfPath) {
  QStringList self{selfPath, QStringLiteral("--as-administrator")};
  if (!options.installPackages) self << QStringLiteral("--no-packages");
  const QStringList command = asAdministrator(self, thisMachine());
  if (command.isEmpty() || selfPath.isEmpty()) {
    return failed(QStringLiteral("التثبيت يحتاج إلى صلاحيات المدير، ولا توجد وسيلة للحصول عليها (pkexec أو sudo)."));
  }
  QString output;
  const int code = runToEnd(command, &output);
  if (code == 0) return Outcome{true, output.trimmed(), false};
  if (!output.trimmed().isEmpty()) return failed(output.trimmed());
  return failed(QStringLiteral("لم تُمنح صلاحيات المدير للتثبيت."));
}

}  // namespace

QStringList runtimePackages() {
  return {
      QStringLiteral("libqt6widgets6"),
      QStringLiteral("libqt6printsupport6"),
      QStringLiteral("libqt6webenginewidgets6"),
      QStringLiteral("libgstreamer1.0-0"),
      QStringLiteral("libgstreamer-plugins-base1.0-0"),
      QStringLiteral("gstreamer1.0-plugins-base"),
      QStringLiteral("gstreamer1.0-plugins-good"),
      QStringLiteral("gstreamer1.0-plugins-bad"),
      QStringLiteral("gstreamer1.0-plugins-ugly"),
      QStringLiteral("gstreamer1.0-libav"),
      QStringLiteral("libmdb3"),
      QStringLiteral("fonts-hosny-amiri"),
      QStringLiteral("fonts-noto-core"),
      QStringLiteral("fonts-noto-color-emoji"),
      QStringLiteral("fonts-dejavu-core"),
      QStringLiteral("qt6-translations-l10n"),  // the message boxes' buttons in Arabic
  };
}

QString debianPackageIn(const QString& folder) {
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  QString found;
  for (const QString& name : names) {
    const QStringList parts = name.split(QLatin1Char('_'));
    if (parts.size() != 3 || parts[0].compare(QLatin1String("zumirel"), Qt::CaseInsensitive) != 0 ||
        parts[1].isEmpty() || !parts[2].endsWith(QLatin1String(".deb"), Qt::CaseInsensitive) || parts[2].size() <= 4)
      continue;
    const QFileInfo info(folder + name);
    if (info.isFile() && !info.isSymLink()) found = info.absoluteFilePath();
  }
  return found;
}

QStringList debianPackageInstall(const QString& aptGet, const QString& deb) {
  // An absolute path: apt-get takes it as a package file, never as a package's name.
  return {aptGet, QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("--no-install-recommends"),
          QFileInfo(deb).absoluteFilePath()};
}

QStringList notInstalled(const QStringList& wanted, const QString& dpkgQueryOutput) {
  QStringList installed;
  for (const QString& line : dpkgQueryOutput.split('\n', Qt::SkipEmptyParts)) {
    const QStringList fields = line.split('\t');
    if (fields.size() == 2 && fields[1].trimmed() == QLatin1String("installed")) {
      installed << fields[0].section(':', 0, 0).trimmed();  // "name:arch" names the package too
    }
  }
  QStringList missing;
  for (const QString& name : wanted)
    if (!installed.contains(name)) missing << name;
  return missing;
}

QStringList asAdministrator(const QStringList& command, const Elevation& how) {
  if (how.isAdministrator) return command;
  if (!how.pkexec.isEmpty() && how.display) return QStringList{how.pkexec} + command;
  if (!how.sudo.isEmpty()) return QStringList{how.sudo, QStringLiteral("--")} + command;
  return {};
}

Outcome writeInstallMarker(const QString& installFolder) {
  const QString marker = installFolder + QLatin1String(kInstallMarker);
  if (fileCanBeOpened(marker)) return Outcome{true, QStringLiteral("تم تثبيت زميرل."), false};
  struct stat st;
  if (::lstat(QFile::encodeName(marker).constData(), &st) == 0) {
    return failed(QStringLiteral("الملف %1 موجود ولا يمكن قراءته.").arg(marker));
  }
  int err = 0;
  if (!makeFolders(installFolder, &err)) {
    return failed(QStringLiteral("تعذّر إنشاء المجلد %1: %2").arg(installFolder, systemReport(err)), isRightsError(err));
  }
  if (::access(QFile::encodeName(installFolder).constData(), W_OK) != 0) {
    err = errno;
    return failed(QStringLiteral("تعذّر الكتابة في المجلد %1: %2").arg(installFolder, systemReport(err)),
                  isRightsError(err));
  }
  const jet::TableData users{QStringLiteral("users"),
                             {{QStringLiteral("id"), jet::Kind::Long}, {QStringLiteral("name"), jet::Kind::Text}},
                             {}};
  const double today = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
  QString why;
  if (!jet::writeJet4File(marker, {users}, QString(), today, &why)) {
    return failed(QStringLiteral("تعذّر كتابة الملف %1: %2").arg(marker, why));
  }
  ::chmod(QFile::encodeName(marker).constData(), 0644);
  return Outcome{true, QStringLiteral("تم تثبيت زميرل."), false};
}

Outcome install(const Options& options, const QString& selfPath) {
  QStringList missing;
  const QString deb = options.installPackages ? ownDebianPackage() : QString();
  if (options.installPackages && !queryNotInstalled(&missing, deb)) {
    return failed(QStringLiteral("هذا المثبّت يحتاج إلى مدير الحزم في دبيان (dpkg و apt-get)."));
  }
  if (::geteuid() != 0) {
    if (options.asAdministrator) return failed(QStringLiteral("لم تُمنح صلاحيات المدير للتثبيت."));
    if (missing.isEmpty()) {
      const Outcome marker = writeInstallMarker(installFolder());
      if (marker.ok || !marker.needsAdministrator) return marker;
    }
    return installAsAdministrator(options, selfPath);
  }
  if (!missing.isEmpty()) {
    const Outcome packages = installPackages(missing, deb);
    if (!packages.ok) return packages;
  }
  return writeInstallMarker(installFolder());
}

void closeInstallerFront() {
  const qint64 pid = platform::SingleInstanceLock::holder(QString::fromLatin1(kSetupLockName));
  if (pid <= 0 || pid == qint64(::getpid())) return;
  // Only the installer front itself: the process must still be running the setup program.
  const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
  if (QFileInfo(exe).fileName() != QLatin1String("setup")) return;
  ::kill(pid_t(pid), SIGTERM);
}

}  // namespace zumirel::installer
