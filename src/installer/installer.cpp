#include "installer/installer.h"

#include "platform/jet/jet_writer.h"
#include "platform/paths.h"
#include "platform/process_start.h"
#include "pradel/install_folder.h"
#include "setup/setup_lock.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace zumirel::installer {

namespace {

// Why a step on the disk failed, in Arabic.
QString arabicReason(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return QStringLiteral("لا صلاحية لذلك");
    case EROFS:
      return QStringLiteral("نظام الملفات للقراءة فقط");
    case ENOTDIR:
      return QStringLiteral("في طريقه ملف في مكان مجلد");
    case ENOENT:
      return QStringLiteral("في طريقه مجلد غير موجود");
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("لا مساحة باقية على القرص");
    case ELOOP:
      return QStringLiteral("في طريقه رابط يدور في حلقة");
    case ENAMETOOLONG:
      return QStringLiteral("الاسم أطول مما يقبله النظام");
    default:
      return QStringLiteral("رفض النظام ذلك");
  }
}

// Left-to-right text (a path, a package's name, the system's English words) on a line of
// its own in the Arabic message, where it is aligned as the Arabic lines are.
QString ownLine(const QString& text) { return QChar(0x200F) + platform::leftToRight(text); }

// The reason in Arabic, then the system's own words on a line of their own.
QString systemReport(int err) {
  return arabicReason(err) + QStringLiteral(".\n") + ownLine(QString::fromLocal8Bit(std::strerror(err)));
}

// The installation failed at `what`, concerning `name` (a path, a package), because of
// `why`.
QString failureText(const QString& what, const QString& name, const QString& why) {
  return QStringLiteral("لم يتم تثبيت زميرل: %1:\n").arg(what) + ownLine(name) +
         (why.isEmpty() ? QString() : QLatin1Char('\n') + why);
}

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

// Runs a program (no shell) to its end; its output goes to `output`, what it says on its
// error output to this program's error output.
int runToEnd(const QStringList& command, QString* output) {
  if (command.isEmpty()) return -1;
  QProcess process;
  process.setProgram(command.first());
  process.setArguments(command.mid(1));
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start();
  if (!process.waitForStarted(-1)) return -1;
  process.closeWriteChannel();
  process.waitForFinished(-1);
  *output = QString::fromLocal8Bit(process.readAllStandardOutput());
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

// Why apt-get did not install, in Arabic, with its own last error line on a line of its
// own.
QString aptFailureText(int code, const QString& errorLine) {
  const QString aptGet = platform::leftToRight(QStringLiteral("apt-get"));
  QString text = code >= 0 ? QStringLiteral("أنهى %1 عمله برمز الخروج %2.").arg(aptGet).arg(code)
                           : QStringLiteral("توقّف %1 قبل أن يُتمّ عمله.").arg(aptGet);
  if (!errorLine.isEmpty()) text += QLatin1Char('\n') + ownLine(errorLine);
  return text;
}

// What a run of apt-get came to.
struct AptRun {
  bool started = false;
  int code = -1;      // its exit code; -1 when it was ended by a signal
  QString errorLine;  // its last error line (aptErrorLine)
};

// Runs apt-get to its end. What it says goes on to the error output as it comes, and
// its last error line is kept for the report.
AptRun runApt(const QStringList& command) {
  QProcess process;
  process.setProgram(command.first());
  process.setArguments(command.mid(1));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start();
  AptRun run;
  if (!process.waitForStarted(-1)) return run;
  run.started = true;
  process.closeWriteChannel();
  constexpr qsizetype kKept = 64 * 1024;  // the end of what it said, where its errors are
  QByteArray said;
  while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
    if (process.bytesAvailable() == 0 && !process.waitForReadyRead(-1) && process.bytesAvailable() == 0) break;
    const QByteArray chunk = process.readAll();
    std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stderr);
    said += chunk;
    if (said.size() > kKept) said = said.right(kKept);
  }
  std::fflush(stderr);
  process.waitForFinished(-1);
  run.errorLine = aptErrorLine(QString::fromLocal8Bit(said));
  if (process.exitStatus() == QProcess::NormalExit) run.code = process.exitCode();
  return run;
}

// Runs `install` with apt-get; when it fails, fetches the package lists (they may be old
// or missing) and tries once more. Empty when it installed, else why not, in Arabic.
QString installWithApt(const QStringList& install) {
  AptRun run = runApt(install);
  if (run.started && run.code == 0) return {};
  if (!run.started) return QStringLiteral("تعذّر تشغيل مدير الحزم:\n") + ownLine(install.first());
  runApt(QStringList{install.first(), QStringLiteral("update")});
  run = runApt(install);
  if (run.started && run.code == 0) return {};
  return aptFailureText(run.code, run.errorLine);
}

Outcome installPackages(const QStringList& missing, const QString& deb) {
  const QString aptGet = aptGetProgram();
  if (aptGet.isEmpty())
    return failed(QStringLiteral("لم يُعثر على مدير الحزم %1.").arg(platform::leftToRight(QStringLiteral("apt-get"))));
  if (!deb.isEmpty()) {
    // The package brings every run-time package through its Depends.
    const QString why = installWithApt(debianPackageInstall(aptGet, deb));
    if (why.isEmpty()) return Outcome{true, {}, false};
    return failed(failureText(QStringLiteral("تعذّر تثبيت الحزمة"), QFileInfo(deb).fileName(), why));
  }
  const QStringList install =
      QStringList{aptGet, QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("--no-install-recommends")} +
      missing;
  const QString why = installWithApt(install);
  if (why.isEmpty()) return Outcome{true, {}, false};
  return failed(failureText(QStringLiteral("تعذّر تثبيت الحزم"), missing.join(' '), why));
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

bool isDebianPackageName(const QString& name) {
  // zumirel_<version>_<architecture>.deb as dpkg names it, in its own letter case: apt-get
  // takes a file for a package only by its ".deb".
  static const QRegularExpression exact(QStringLiteral("^zumirel_[0-9][A-Za-z0-9.+~-]*_[a-z0-9]+(-[a-z0-9]+)*\\.deb$"));
  return exact.match(name).hasMatch();
}

QString debianPackageIn(const QString& folder) {
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  QString found;
  for (const QString& name : names) {
    if (!isDebianPackageName(name)) continue;
    const QFileInfo info(folder + name);
    if (info.isFile() && !info.isSymLink()) found = info.absoluteFilePath();
  }
  return found;
}

QString dataPackageBeside(const QString& deb) {
  const QFileInfo programs(deb);
  const QString name = programs.fileName();
  if (!isDebianPackageName(name)) return {};
  const qsizetype from = qsizetype(std::strlen("zumirel_"));
  const QString version = name.mid(from, name.lastIndexOf('_') - from);
  const QFileInfo data(programs.absolutePath() + QStringLiteral("/zumirel-data_%1_all.deb").arg(version));
  return data.isFile() && !data.isSymLink() ? data.absoluteFilePath() : QString();
}

QStringList debianPackageInstall(const QString& aptGet, const QString& deb) {
  // Absolute paths: apt-get takes them as package files, never as packages' names.
  QStringList command = {aptGet, QStringLiteral("install"), QStringLiteral("-y"),
                         QStringLiteral("--no-install-recommends"), QFileInfo(deb).absoluteFilePath()};
  if (const QString data = dataPackageBeside(deb); !data.isEmpty()) command << data;
  return command;
}

QString aptErrorLine(const QString& output) {
  QString lastError, lastLine;
  for (const QString& part : output.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
    const QString line = part.trimmed();
    if (line.isEmpty()) continue;
    lastLine = line;
    if (line.startsWith(QLatin1String("E:"))) lastError = line;
  }
  return lastError.isEmpty() ? lastLine : lastError;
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
    return failed(failureText(QStringLiteral("ملف العلامة موجود ولا يمكن قراءته"), marker, {}));
  }
  int err = 0;
  if (!makeFolders(installFolder, &err)) {
    return failed(failureText(QStringLiteral("تعذّر إنشاء المجلد"), installFolder, systemReport(err)),
                  isRightsError(err));
  }
  if (::access(QFile::encodeName(installFolder).constData(), W_OK) != 0) {
    err = errno;
    return failed(failureText(QStringLiteral("تعذّرت الكتابة في المجلد"), installFolder, systemReport(err)),
                  isRightsError(err));
  }
  const jet::TableData users{QStringLiteral("users"),
                             {{QStringLiteral("id"), jet::Kind::Long}, {QStringLiteral("name"), jet::Kind::Text}},
                             {}};
  const double today = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
  QString why;
  if (!jet::writeJet4File(marker, {users}, QString(), today, &why)) {
    return failed(failureText(QStringLiteral("تعذّرت كتابة الملف"), marker, ownLine(why)));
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
