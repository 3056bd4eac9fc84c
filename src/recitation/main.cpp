// zumirel-recitation add SOURCE DATA_FOLDER --name NAME [--password PASSWORD]
// zumirel-recitation remove DATA_FOLDER
// zumirel-recitation try DATA_FOLDER [--password PASSWORD]
//
// Makes a per-aya recitation archive the Quran reader's voice, or puts the previous voice
// back. Exit code 0 done, 1 refused or failed (with the reason), 2 wrong arguments.
#include "check/progress.h"
#include "reader/quran_db.h"
#include "recitation/try_aya.h"
#include "recitation/voice.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const char kUsage[] =
    "Usage: zumirel-recitation add SOURCE DATA_FOLDER --name NAME [--password PASSWORD]\n"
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
    "remove puts back the voice that was there before the first add.\n"
    "try recites the aya the reader opens on, as the reader does but on a silent output,\n"
    "and says whether it played with sound (its file is there, GStreamer decodes it).\n"
    "Exit code: 0 done, 1 refused or failed, 2 wrong arguments.\n";

int usageError(const QString& message) {
  std::fprintf(stderr, "zumirel-recitation: %s\n\n%s", message.toLocal8Bit().constData(), kUsage);
  return 2;
}

void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

int report(const zumirel::recitation::Outcome& o) {
  for (const QString& line : o.said) std::printf("%s\n", line.toLocal8Bit().constData());
  std::fflush(stdout);
  for (const QString& error : o.errors)
    std::fprintf(stderr, "zumirel-recitation: %s\n", error.toLocal8Bit().constData());
  if (o.code == 2) std::fprintf(stderr, "\n%s", kUsage);
  return o.code;
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(quietQt);
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  QString name, password = zumirel::reader::contentDatabasePassword();
  bool haveName = false;
  QStringList plain;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--name") || a == QLatin1String("--password")) {
      if (i + 1 >= args.size()) return usageError(QStringLiteral("%1 needs a value").arg(a));
      (a == QLatin1String("--name") ? name : password) = args[++i];
      if (a == QLatin1String("--name")) haveName = true;
    } else if (a.startsWith(QLatin1String("--name="))) {
      name = a.mid(7);
      haveName = true;
    } else if (a.startsWith(QLatin1String("--password="))) {
      password = a.mid(11);
    } else if (a.startsWith('-') && a.size() > 1) {
      return usageError(QStringLiteral("unknown option %1").arg(a));
    } else {
      plain << a;
    }
  }
  if (plain.isEmpty()) return usageError(QStringLiteral("say add, remove or try"));
  const QString command = plain.takeFirst();
  if (command == QLatin1String("add")) {
    if (plain.size() != 2) return usageError(QStringLiteral("add takes SOURCE and DATA_FOLDER"));
    if (!haveName) return usageError(QStringLiteral("add needs --name NAME, the voice's name as the reader shows it"));
    zumirel::check::Progress progress(zumirel::check::stderrIsTerminal());
    zumirel::recitation::AddRequest request;
    request.source = plain[0];
    request.dataFolder = plain[1];
    request.name = name;
    request.password = password;
    request.addSteps = [&](int n) { progress.addTotal(n); };
    request.step = [&](const QString& file) { progress.step(file); };
    const zumirel::recitation::Outcome o = zumirel::recitation::addVoice(request);
    progress.finish();
    return report(o);
  }
  if (command == QLatin1String("remove")) {
    if (plain.size() != 1) return usageError(QStringLiteral("remove takes DATA_FOLDER"));
    return report(zumirel::recitation::removeVoice(plain[0]));
  }
  if (command == QLatin1String("try")) {
    if (plain.size() != 1) return usageError(QStringLiteral("try takes DATA_FOLDER"));
    return report(zumirel::recitation::tryFirstAya(plain[0], password));
  }
  return usageError(QStringLiteral("unknown command %1: say add, remove or try").arg(command));
}
