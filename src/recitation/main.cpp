// zumirel-recitation add SOURCE DATA_FOLDER --name NAME [--password PASSWORD]
//                        [--user ID] [--typed-url] [--progress-lines]
// zumirel-recitation remove DATA_FOLDER
// zumirel-recitation try DATA_FOLDER [--password PASSWORD]
//
// Makes a per-aya recitation archive the Quran reader's voice, or puts the previous voice
// back. Exit code 0 done, 1 refused or failed (with the reason), 2 wrong arguments.
#include "platform/terminal.h"
#include "reader/quran_db.h"
#include "recitation/try_aya.h"
#include "recitation/voice.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <variant>

namespace {

// Goes to the standard output when help is asked for, and to the standard error after wrong
// arguments.
const char kUsage[] =
    "Usage: zumirel-recitation add SOURCE DATA_FOLDER --name NAME [--password PASSWORD]\n"
    "                              [--user ID] [--typed-url] [--progress-lines]\n"
    "       zumirel-recitation remove DATA_FOLDER\n"
    "       zumirel-recitation try DATA_FOLDER [--password PASSWORD]\n"
    "\n"
    "add makes a recitation the Quran reader's voice. SOURCE is a folder or a zip archive\n"
    "holding one MP3 file per aya, named by surah and aya in three digits each\n"
    "(078001.mp3 is An-Naba 1; 001001.mp3, the basmala, is heard before aya 1 of each\n"
    "surah). The files of surahs 78 to 114 are decoded to their end; when one is missing,\n"
    "damaged or silent, all such are named and nothing is changed. Otherwise the files go\n"
    "into the data folder's sNd folder, the content database txt/dbqrn.mdb names them\n"
    "(the database as it was is kept as txt/dbqrn.mdb.before-voice) and NAME is shown as\n"
    "the voice's name. PASSWORD is the database's (default: the reader's setting).\n"
    "SOURCE may also be the web folder of such an archive (https://.../, where\n"
    "078001.mp3 is An-Naba 1; http:// with --typed-url): its files are fetched into the\n"
    "user's cache (~/.cache/zumirel/voices), several at a time, and a fetch that stopped\n"
    "goes on from there.\n"
    "--user ID installs the voice for this user alone, as the voice ID in\n"
    "~/.local/share/zumirel/voices/ID (the reader's voice chooser lists it), and leaves the\n"
    "data folder as it is. --progress-lines reports the progress on the standard output,\n"
    "a line at a time: progress PHASE DONE TOTAL BYTES_DONE BYTES_TOTAL SECONDS_LEFT.\n"
    "remove puts back the voice that was there before the first add.\n"
    "try recites the aya the reader opens on, as the reader does but on a silent output,\n"
    "and says whether it played with sound (its file is there, GStreamer decodes it).\n"
    "Exit code: 0 done, 1 refused or failed, 2 wrong arguments.\n";

// Returns the exit code for wrong arguments, so a caller can print the message and leave in one
// statement.
int usageError(const QString& message) {
  std::fprintf(stderr, "zumirel-recitation: %s\n\n%s", message.toLocal8Bit().constData(), kUsage);
  return 2;
}

// Drops Qt's debug, info and warning messages, so that they do not break into the progress bar or
// the reasons this program prints itself.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// The fetch's bar on a terminal: files, megabytes and the time left, drawn over itself.
void drawFetchLine(const zumirel::recitation::FetchProgress& p) {
  const int width = 30;
  // Multiplies before dividing, as whole numbers would otherwise give 0 until the end: 19 of 38
  // files give 30 * 19 / 38 = 15 marks. A total of 0 draws an empty bar instead of dividing by it.
  const int filled = p.filesTotal > 0 ? width * p.filesDone / p.filesTotal : 0;
  const QString left = p.etaSeconds < 0 ? QString() : QStringLiteral(", about %1 s left").arg(qint64(p.etaSeconds));
  const QString line = QStringLiteral("fetching [%1%2] %3 of %4 files, %5 of %6 MB%7")
                           .arg(QString(filled, '#'), QString(width - filled, ' '))
                           .arg(p.filesDone)
                           .arg(p.filesTotal)
                           .arg(double(p.bytesDone) / 1e6, 0, 'f', 1)
                           .arg(double(p.bytesExpected) / 1e6, 0, 'f', 1)
                           .arg(left);
  // The carriage return and the erase code clear the last drawing, so a shorter line leaves no
  // tail. The line break comes only with the last file, so that what follows starts on a line of
  // its own.
  std::fprintf(stderr, "\r\033[K%s%s", line.toLocal8Bit().constData(), p.filesDone == p.filesTotal ? "\n" : "");
  std::fflush(stderr);
}

// One line of progress for a program that shows it (the reader's voice chooser).
void printProgressLine(const char* phase, int done, int total, qint64 bytesDone, qint64 bytesTotal, double left) {
  // One lock for all callers, held over both the print and the flush, keeps each line whole when
  // reports come from several threads.
  static std::mutex lock;
  const std::lock_guard<std::mutex> hold(lock);
  // Six fields after the word "progress", in the order the usage text gives; an unknown time is
  // printed as -1, as in "progress check 3 37 0 0 -1".
  std::printf("progress %s %d %d %lld %lld %.0f\n", phase, done, total, static_cast<long long>(bytesDone),
              static_cast<long long>(bytesTotal), left);
  // A pipe is buffered in blocks, so without the flush the program reading it would get the lines
  // late and in bursts.
  std::fflush(stdout);
}

// Turns an Outcome into output and the exit code that main returns. What was said is flushed
// before the errors are written, so the order holds when both streams go to one place; code 2 adds
// the usage text.
int report(const zumirel::recitation::Outcome& o) {
  for (const QString& line : o.said) std::printf("%s\n", line.toLocal8Bit().constData());
  std::fflush(stdout);
  for (const QString& error : o.errors)
    std::fprintf(stderr, "zumirel-recitation: %s\n", error.toLocal8Bit().constData());
  if (o.code == 2) std::fprintf(stderr, "\n%s", kUsage);
  return o.code;
}

// What the command line gives, besides the command.
struct Arguments {
  QString name;
  // Stands unless --password is given, so add and try fall back on the reader's setting.
  QString password = zumirel::reader::contentDatabasePassword();
  // Stays empty without --user.
  QString userVoice;
  // Kept apart from the name because `--name=` gives an empty one, which must be told from no
  // --name at all.
  bool haveName = false;
  bool typedUrl = false;
  bool progressLines = false;
  QStringList plain;  // the command and its SOURCE and DATA_FOLDER
};

// The arguments; or the exit code when they ask for the help (0) or are wrong (2).
std::variant<Arguments, int> readArguments(const QStringList& args) {
  // Looked for before anything else, so help wins wherever it stands, even where an option's value
  // is expected or beside a wrong option.
  if (args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Arguments given;
  for (qsizetype i = 0; i < args.size(); ++i) {
    // Stays bound to the option when ++i moves on to the value, which is why the test for --name
    // after the assignment still works.
    const QString& a = args[i];
    if (a == QLatin1String("--name") || a == QLatin1String("--password")) {
      // The next argument is taken as the value whatever it looks like, a leading dash included;
      // only the end of the list is refused.
      if (i + 1 >= args.size()) return usageError(QStringLiteral("%1 needs a value").arg(a));
      (a == QLatin1String("--name") ? given.name : given.password) = args[++i];
      if (a == QLatin1String("--name")) given.haveName = true;
    } else if (a == QLatin1String("--user")) {
      if (i + 1 >= args.size()) return usageError(QStringLiteral("--user needs the voice's id"));
      given.userVoice = args[++i];
    } else if (a == QLatin1String("--typed-url")) {
      given.typedUrl = true;
    } else if (a == QLatin1String("--progress-lines")) {
      given.progressLines = true;
    } else if (a.startsWith(QLatin1String("--name="))) {
      // Skips the 7 characters of "--name="; the password form below skips 11.
      given.name = a.mid(7);
      given.haveName = true;
    } else if (a.startsWith(QLatin1String("--password="))) {
      given.password = a.mid(11);
    } else if (a.startsWith('-') && a.size() > 1) {
      return usageError(QStringLiteral("unknown option %1").arg(a));
    } else {
      // A lone "-" comes here too, as the option test wants more than one character. Options may
      // stand before, between or after these, and their order is what gives them meaning.
      given.plain << a;
    }
  }
  return given;
}

// add SOURCE DATA_FOLDER (`given.plain` without the command): makes the voice, with the
// progress on the terminal or as lines on the standard output.
int addVoice(const Arguments& given) {
  const QStringList& plain = given.plain;
  if (plain.size() != 2) return usageError(QStringLiteral("add takes SOURCE and DATA_FOLDER"));
  // Tests whether the option was given, not what it holds, so an empty name goes on to the
  // request.
  if (!given.haveName)
    return usageError(QStringLiteral("add needs --name NAME, the voice's name as the reader shows it"));
  const bool progressLines = given.progressLines;
  // The drawn progress stays off when lines are asked for or when the standard error is not a
  // terminal, where redrawing would only leave clutter.
  zumirel::platform::TerminalProgress progress(!progressLines && zumirel::platform::stderrIsTerminal());
  zumirel::recitation::AddRequest request;
  request.source = plain[0];
  request.dataFolder = plain[1];
  request.name = given.name;
  request.password = given.password;
  request.userVoiceId = given.userVoice;
  request.typedUrl = given.typedUrl;
  // Atomic, so that steps reported from several threads are all counted. The callbacks below hold
  // these and `progress` by reference, so they may run only until this function returns.
  std::atomic<int> checked = 0, toCheck = 0;
  request.addSteps = [&](int n) {
    progress.addTotal(n);
    // Added to, not set, so the total may come in several portions.
    toCheck += n;
  };
  request.step = [&](const QString& file) {
    progress.step(file);
    // The check phase has no byte counts and no time estimate, hence 0, 0 and -1.
    if (progressLines) printProgressLine("check", ++checked, toCheck, 0, 0, -1);
  };
  request.fetchProgress = [&](const zumirel::recitation::FetchProgress& p) {
    // Lines or the bar, not both; with neither asked for nor a terminal, the fetch reports
    // nothing.
    if (progressLines)
      printProgressLine("fetch", p.filesDone, p.filesTotal, p.bytesDone, p.bytesExpected, p.etaSeconds);
    else if (zumirel::platform::stderrIsTerminal())
      drawFetchLine(p);
  };
  const zumirel::recitation::Outcome o = zumirel::recitation::addVoice(request);
  // Ends the drawn progress before report writes, so that the messages do not land in it.
  progress.finish();
  return report(o);
}

}  // namespace

int main(int argc, char** argv) {
  // Set before the application object is made, so that it covers messages from its start as well.
  qInstallMessageHandler(quietQt);
  QCoreApplication app(argc, argv);
  std::variant<Arguments, int> arguments = readArguments(QCoreApplication::arguments().mid(1));
  // Holds a number only when the arguments already settled the run: 0 after help, 2 after an
  // error.
  if (const int* exitCode = std::get_if<int>(&arguments)) return *exitCode;
  Arguments& given = std::get<Arguments>(arguments);
  // Has to come before takeFirst, which needs a list that is not empty.
  if (given.plain.isEmpty()) return usageError(QStringLiteral("say add, remove or try"));
  const QString command = given.plain.takeFirst();
  // Sees the list without the command, so the counts below are of operands alone: one for remove
  // and try, two for add.
  const QStringList& plain = given.plain;
  if (command == QLatin1String("add")) return addVoice(given);
  if (command == QLatin1String("remove")) {
    if (plain.size() != 1) return usageError(QStringLiteral("remove takes DATA_FOLDER"));
    return report(zumirel::recitation::removeVoice(plain[0]));
  }
  if (command == QLatin1String("try")) {
    if (plain.size() != 1) return usageError(QStringLiteral("try takes DATA_FOLDER"));
    return report(zumirel::recitation::tryFirstAya(plain[0], given.password));
  }
  return usageError(QStringLiteral("unknown command %1: say add, remove or try").arg(command));
}
