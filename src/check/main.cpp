// zumirel-check [--json] DATA_FOLDER
//
// Checks a content folder against everything learn's screens name, with the programs'
// own readers, and reports what is missing or damaged, screen by screen. Exit code 0
// when all is well, 1 when something is wrong, 2 for a usage error.
#include "check/context.h"
#include "check/movie_checks.h"
#include "check/quran_checks.h"
#include "check/report.h"
#include "check/screen_checks.h"
#include "platform/sound/sound_decoding.h"
#include "platform/terminal.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <future>
#include <variant>

namespace {

// No sound of the content takes anywhere near this long to decode.
constexpr int kSoundLimitMs = 60000;

const char kUsage[] =
    "Usage: zumirel-check [--json] DATA_FOLDER\n"
    "\n"
    "Checks a Zumirel content folder (the \"data\" folder beside learn, of a CD or of\n"
    "your own making): every skin, picture, sound and movie the screens name, the Quran\n"
    "reader's database, page packs and recitation files, and names of one folder that\n"
    "differ only in letter case. Pictures for dense screens beside a picture X.jpg\n"
    "(X@2x.jpg and X@3x.jpg, or as PNG, also inside page packs) must be readable and 2\n"
    "and 3 times its size.\n"
    "Prints what is missing or damaged, grouped by screen; --json prints the same as\n"
    "JSON.\n"
    "Exit code: 0 all is well, 1 something is wrong, 2 usage error.\n";

// Qt's own notes (a missing runtime folder and the like) are no part of the report.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

int usageError(const QString& message) {
  std::fprintf(stderr, "zumirel-check: %s\n\n%s", message.toLocal8Bit().constData(), kUsage);
  return 2;
}

void print(const QByteArray& bytes) {
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  std::fflush(stdout);
}

// What the command line asks for.
struct Arguments {
  bool json = false;
  QString folder;
};

// The arguments; or the exit code when they ask for the help (0) or are wrong (2).
std::variant<Arguments, int> readArguments(const QStringList& arguments) {
  Arguments given;
  for (const QString& argument : arguments) {
    if (argument == QLatin1String("--json")) {
      given.json = true;
    } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (argument.startsWith('-') && argument.size() > 1) {
      return usageError(QStringLiteral("unknown option %1").arg(argument));
    } else if (!given.folder.isEmpty()) {
      return usageError(QStringLiteral("give one content folder, not several"));
    } else {
      given.folder = argument;
    }
  }
  if (given.folder.isEmpty()) return usageError(QStringLiteral("no content folder given"));
  return given;
}

// The content folder `folder` as an absolute path ending in '/'; or the exit code of a
// usage error when it is no folder.
std::variant<QString, int> contentRoot(const QString& folder) {
  const QFileInfo info(folder);
  if (!info.isDir()) return usageError(QStringLiteral("%1 is not a folder").arg(folder));
  QString root = QDir::cleanPath(info.absoluteFilePath());
  if (!root.endsWith('/')) root += '/';
  return root;
}

// True when the folder given holds the content folder "data" rather than being one.
bool holdsContentFolder(const zumirel::check::Context& context) {
  return !context.folderExists(QStringLiteral("graphic")) && !context.folderExists(QStringLiteral("txt")) &&
         context.folderExists(QStringLiteral("data"));
}

// Runs every check of the content folder into the context's findings.
void checkContent(zumirel::check::Context& context) {
  zumirel::check::planScreenChecks(context);
  zumirel::check::QuranCheck quran(context);
  quran.checkDatabase();
  quran.checkVoiceName();

  zumirel::check::checkSkins(context);
  const std::vector<zumirel::check::SoundFile> screenSounds = zumirel::check::checkScreenFiles(context);

  // The sounds decode on threads of their own while the pictures and packs are checked.
  QStringList sounds;
  for (const zumirel::check::SoundFile& s : screenSounds) sounds << s.path;
  sounds += quran.soundFiles();
  auto decoded = std::async(std::launch::async, [&] {
    return zumirel::platform::decodeSounds(sounds, kSoundLimitMs,
                                           [&](int i) { context.progress().step(context.relativeOf(sounds[i])); });
  });

  zumirel::check::checkMovies(context);
  quran.checkPages();
  zumirel::check::checkCaseTwins(context);

  const std::vector<zumirel::platform::SoundResult> results = decoded.get();
  for (size_t i = 0; i < screenSounds.size(); ++i) {
    if (results[i].ok) continue;
    context.findings().damaged(screenSounds[i].screen, context.relativeOf(screenSounds[i].path),
                               results[i].why + QStringLiteral(" The screen plays nothing in its place."));
  }
  quran.checkRecitation(
      std::vector<zumirel::platform::SoundResult>(results.begin() + qsizetype(screenSounds.size()), results.end()));
}

// Prints the report of the checked content folder at `root`; gives the exit code.
int printReport(zumirel::check::Context& context, const QString& root, bool json) {
  context.findings().gatherMissingFolders([&](const QString& relative) { return context.folderExists(relative); });
  context.findings().gatherBlockedFolders();
  zumirel::check::Report report;
  report.folder = QDir::cleanPath(root);
  report.checked = context.progress().done();
  report.findings = context.findings().sorted();
  print(json ? zumirel::check::reportJson(report) : zumirel::check::reportText(report).toUtf8());
  return report.findings.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Pictures are decoded with the programs' own loader, which needs a GUI application;
  // the check shows nothing, so it never needs a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(quietQt);
  QGuiApplication app(argc, argv);

  const std::variant<Arguments, int> arguments = readArguments(QCoreApplication::arguments().mid(1));
  if (const int* exitCode = std::get_if<int>(&arguments)) return *exitCode;
  const Arguments& given = std::get<Arguments>(arguments);
  const std::variant<QString, int> root = contentRoot(given.folder);
  if (const int* exitCode = std::get_if<int>(&root)) return *exitCode;

  zumirel::platform::TerminalProgress progress(zumirel::platform::stderrIsTerminal());
  zumirel::check::Context context(std::get<QString>(root), progress);
  if (holdsContentFolder(context))
    return usageError(QStringLiteral("%1 holds a folder \"data\": give that one, the content folder itself")
                          .arg(QDir::cleanPath(given.folder)));
  checkContent(context);
  progress.finish();
  return printReport(context, std::get<QString>(root), given.json);
}
