#include "recitation/voice.h"

#include "platform/paths.h"
#include "platform/sound/sound_decoding.h"
#include "reader/surah_names.h"
#include "reader/user_voices.h"
#include "reader/voice_name.h"
#include "recitation/database_rewrite.h"
#include "recitation/fetch.h"
#include "recitation/files.h"
#include "recitation/loudness.h"
#include "recitation/mp3_frames.h"
#include "recitation/source.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace zumirel::recitation {

namespace {

// No aya's file takes anywhere near this long to decode.
constexpr int kDecodeLimitMs = 120000;
const QString kBasmala = QStringLiteral("001001.mp3");
constexpr int kAtTawba = 9;

Outcome refused(QStringList errors) {
  Outcome o;
  o.code = 1;
  o.errors = std::move(errors);
  return o;
}

Outcome wrongArguments(const QString& error) {
  Outcome o;
  o.code = 2;
  o.errors << error;
  return o;
}

double rounded(double seconds) { return std::round(seconds * 10000.0) / 10000.0; }

QString duration(double seconds) {
  const qint64 whole = qint64(std::llround(seconds));
  const qint64 h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
  if (h > 0) return QStringLiteral("%1 h %2 min %3 s").arg(h).arg(m).arg(s);
  if (m > 0) return QStringLiteral("%1 min %2 s").arg(m).arg(s);
  return QStringLiteral("%1 s").arg(seconds, 0, 'f', 1);
}

// Layout names as runs: "078005.mp3 to 078007.mp3, 080001.mp3".
QString runs(QStringList names) {
  names.sort();
  QStringList parts;
  for (qsizetype i = 0; i < names.size();) {
    qsizetype j = i;
    int s0 = 0, a0 = 0;
    parseLayoutName(names[i], &s0, &a0);
    while (j + 1 < names.size()) {
      int s = 0, a = 0;
      parseLayoutName(names[j + 1], &s, &a);
      if (s != s0 || a != a0 + int(j + 1 - i)) break;
      ++j;
    }
    parts << (j == i ? names[i] : QStringLiteral("%1 to %2").arg(names[i], names[j]));
    i = j + 1;
  }
  return parts.join(QStringLiteral(", "));
}

int findColumn(const jet::TableData& t, const QString& name) {
  for (size_t i = 0; i < t.columns.size(); ++i)
    if (t.columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

jet::TableData* findTable(std::vector<jet::TableData>& tables, const QString& name) {
  for (jet::TableData& t : tables)
    if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

struct QrnColumns {
  int soura = -1, aya = -1, sound = -1, start = -1, end = -1;
};

// The columns of table qrn that the voice needs, or the reason there are none.
bool qrnColumns(std::vector<jet::TableData>& tables, QrnColumns& c, QString* why) {
  jet::TableData* qrn = findTable(tables, QStringLiteral("qrn"));
  if (!qrn) {
    *why = QStringLiteral("it has no table qrn");
    return false;
  }
  c = {findColumn(*qrn, QStringLiteral("soura")), findColumn(*qrn, QStringLiteral("aya")),
       findColumn(*qrn, QStringLiteral("sound_ZRQ")), findColumn(*qrn, QStringLiteral("pos_start_ZRQ_MO")),
       findColumn(*qrn, QStringLiteral("pos_end_ZRQ_MO"))};
  if (c.soura < 0 || c.aya < 0 || c.sound < 0 || c.start < 0 || c.end < 0) {
    *why = QStringLiteral(
        "its table qrn lacks one of the columns soura, aya, sound_ZRQ, pos_start_ZRQ_MO, pos_end_ZRQ_MO");
    return false;
  }
  if (qrn->columns[size_t(c.sound)].kind != jet::Kind::Text ||
      qrn->columns[size_t(c.start)].kind != jet::Kind::Double ||
      qrn->columns[size_t(c.end)].kind != jet::Kind::Double) {
    *why = QStringLiteral("in its table qrn, sound_ZRQ is not Text or the positions are not Double");
    return false;
  }
  return true;
}

// The layout name of a qrn row, when it is an aya of part 30.
QString rowFile(const std::vector<jet::Cell>& row, const QrnColumns& c) {
  const QString* soura = std::get_if<QString>(&row[size_t(c.soura)]);
  if (!soura) return {};
  const int index = reader::surahIndex(*soura);
  if (index < 0) return {};
  qint64 aya = 0;
  if (const qint64* whole = std::get_if<qint64>(&row[size_t(c.aya)]))
    aya = *whole;
  else if (const double* d = std::get_if<double>(&row[size_t(c.aya)]); d && *d == std::floor(*d))
    aya = qint64(*d);
  if (aya < 1 || aya > 999) return {};
  return layoutName(reader::kFirstSurahNumber + index, int(aya));
}

// What the list of the voice's files says: the sound files, and what add did with the
// name file. The name lines are written before the name file is touched.
struct Manifest {
  enum class Before { Unknown, None, Kept };
  QStringList sounds;                   // layout names, lower case
  bool nameWritten = false;             // add writes (or was about to write) the name file
  Before nameBefore = Before::Unknown;  // whether a name file was there before the first add
};

const QString kNameWrittenLine = kNameFile + QStringLiteral(": written by add");
const QString kNameBeforeLine = kNameFile + QStringLiteral(" before: ");
const QString kNoneBefore = QStringLiteral("none");
const QString kKeptBefore = QStringLiteral("kept as ") + kNameFile + kBackupSuffix;

Manifest readManifest(const QString& path) {
  Manifest m;
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return m;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QString text = QString::fromUtf8(line).trimmed();
    if (parseLayoutName(text))
      m.sounds << text.toLower();
    else if (text == kNameWrittenLine)
      m.nameWritten = true;
    else if (text == kNameBeforeLine + kNoneBefore)
      m.nameBefore = Manifest::Before::None;
    else if (text == kNameBeforeLine + kKeptBefore)
      m.nameBefore = Manifest::Before::Kept;
  }
  return m;
}

QByteArray manifestText(const QStringList& sounds, Manifest::Before nameBefore) {
  QStringList lines = sounds;
  lines << kNameWrittenLine << kNameBeforeLine + (nameBefore == Manifest::Before::Kept ? kKeptBefore : kNoneBefore);
  return (lines.join('\n') + '\n').toUtf8();
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* why = nullptr) {
  return writeReplacing(path, bytes, why);
}

QByteArray readWhole(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The data folder as given, with the txt folder and the database in it.
struct DataFolder {
  QString root;  // ends in '/'
  QString txt;   // the txt folder as it is on disk, empty when none
  QString db;    // the database as it is on disk, empty when none
};

bool openDataFolder(const QString& given, DataFolder& d, QString* why) {
  const QFileInfo info(given);
  if (!info.isDir()) {
    *why = QStringLiteral("%1 is not a folder").arg(given);
    return false;
  }
  d.root = QDir::cleanPath(info.absoluteFilePath()) + '/';
  d.txt = platform::resolvePath(d.root + QStringLiteral("txt"));
  d.db = platform::resolvePath(d.root + QStringLiteral("txt/dbqrn.mdb"));
  return true;
}

// The name file of a sound folder and the copy add keeps of the one that was there.
struct NameFiles {
  QString folder;   // the sound folder, ending in '/'
  QString current;  // the name file as it is on disk, empty when none
  QString backup;   // the kept copy as it is on disk, empty when none
  QString path() const { return current.isEmpty() ? folder + kNameFile : current; }
  QString backupPath() const { return backup.isEmpty() ? path() + kBackupSuffix : backup; }
};

NameFiles nameFilesIn(const QString& sound) {
  return {sound, platform::resolvePath(sound + kNameFile), platform::resolvePath(sound + kNameFile + kBackupSuffix)};
}

// Whether a name file was there before the voices. The kept copy says so; without one, the
// name file is still the one from before when the list says there was one (add writes the
// name only after keeping it, remove takes the copy back); a list that says nothing is of
// an add that never got to the name, or of one that kept no copy because there was none.
Manifest::Before nameBeforeAdd(const Manifest& earlier, const NameFiles& names, bool first) {
  using Before = Manifest::Before;
  if (!names.backup.isEmpty()) return Before::Kept;
  switch (earlier.nameBefore) {
    case Before::Kept:
      return names.current.isEmpty() ? Before::None : Before::Kept;
    case Before::None:
      return Before::None;
    case Before::Unknown:
      break;
  }
  return first && !names.current.isEmpty() ? Before::Kept : Before::None;
}

// Why `name` cannot be shown as the voice's name, or empty: it must be one line that is
// seen, in the order it is written, and that the reader reads back as it is.
QString nameProblem(const QString& name) {
  if (name.isEmpty() || name.size() > 200) return QStringLiteral("the name must be one line of 1 to 200 characters");
  if (name.contains(QChar::ReplacementCharacter))
    return QStringLiteral("the name is not UTF-8 text (it holds U+FFFD, which stands for bytes that are not)");
  for (const uint c : name.toUcs4()) {
    const QString code = QStringLiteral("U+") + QString::number(c, 16).toUpper().rightJustified(4, '0');
    if (QChar::category(char32_t(c)) == QChar::Other_Control || c == 0x2028 || c == 0x2029)
      return QStringLiteral(
                 "the name must be one line of 1 to 200 characters: it holds %1, a control character "
                 "or a line or paragraph separator")
          .arg(code);
    if (reader::isBidiControl(char32_t(c)))
      return QStringLiteral(
                 "the name holds %1, a bidirectional embedding, override or isolate control, which "
                 "would show it out of order")
          .arg(code);
  }
  if (!reader::hasVisibleCharacter(name))
    return QStringLiteral(
        "the name holds no character that is seen (only spaces, marks of direction or other "
        "invisible characters): the reader would show a blank");
  reader::VoiceName::Status status;
  if (reader::voiceNameOf((name + '\n').toUtf8(), &status).isEmpty() || status != reader::VoiceName::Status::Named)
    return QStringLiteral("the reader cannot show the name as it is");
  return {};
}

QString busyText(const DataFolder& data) {
  return QStringLiteral("Another zumirel-recitation is working on %1: let it finish first. Nothing was changed.")
      .arg(data.root);
}

// Takes away what interrupted runs left: their unpacked archives, and in this data folder
// the new database and the files being written. Says what was taken away.
QStringList removeLeftovers(const DataFolder& data) {
  const QStringList taken = removeDeadUnpackFolders(platform::privateTempFolder()) +
                            removeInterruptedWrites(data.txt, platform::resolvePath(data.root + QStringLiteral("sNd")));
  if (taken.isEmpty()) return {};
  return {QStringLiteral("Took away what an interrupted run had left: %1.").arg(taken.join(QStringLiteral(", ")))};
}

// A voice taken from its source and checked, ready to be installed.
struct PreparedVoice {
  Outcome refusal;                        // code 1 when it cannot be had
  std::unique_ptr<QTemporaryDir> unpack;  // where a zip was unpacked and aya 1 joined
  QSet<QString> wanted;                   // the layout names table qrn holds
  int otherRows = 0;                      // rows of qrn not of part 30
  SourceFiles source;                     // the source's files
  std::map<QString, QString> files;       // layout name -> the file to install, on disk
  std::map<QString, double> seconds;      // layout name -> its decoded length
  bool basmala = false;                   // aya 1 is heard after the basmala
};

bool isWebFolder(const QString& source) {
  return source.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
         source.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

// The user's cache of fetched voices: a folder per web folder, kept when a fetch stops.
QString fetchCacheRoot() {
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  return cache.isEmpty() ? QString() : cache + QStringLiteral("/zumirel/voices");
}

// The files of `wanted` (and the basmala, when the server has it) fetched from the web
// folder `request.source` into the user's cache.
SourceFiles fetchSource(const AddRequest& request, const QSet<QString>& wanted) {
  SourceFiles out;
  FetchRequest fetch;
  QString base = request.source;
  if (!base.endsWith('/')) base += '/';
  fetch.baseUrl = QUrl(base);
  fetch.typedByUser = request.typedUrl;
  if (const QString refusedWhy = refusedAddress(fetch.baseUrl, fetch.typedByUser); !refusedWhy.isEmpty()) {
    out.error = refusedWhy;
    return out;
  }
  const QString root = fetchCacheRoot();
  if (root.isEmpty()) {
    out.error = QStringLiteral("there is no cache folder to fetch into");
    return out;
  }
  fetch.cacheFolder = voiceCacheFolder(root, fetch.baseUrl);
  QStringList names(wanted.begin(), wanted.end());
  names.sort();
  for (const QString& n : names) fetch.files.append({n, false});
  fetch.files.append({kBasmala, true});
  const FetchResult result = fetchVoice(fetch, request.fetchProgress);
  if (!result.ok) {
    out.error =
        result.cancelled ? QStringLiteral("the fetch was stopped; what came is kept for the next time") : result.error;
    return out;
  }
  for (const QString& n : result.fetched) out.files.insert(n, QDir(result.folder).filePath(n));
  return out;
}

// Installs the prepared voice for the user alone, in the user's voices folder: the files,
// the name, and last the timing table, which makes it an installed voice. A voice of the
// same id is replaced whole, in one rename.
Outcome installForUser(const AddRequest& request, const QString& name, PreparedVoice& v) {
  const QString voices = reader::userVoicesFolder();
  if (voices.isEmpty() || !QDir().mkpath(voices))
    return refused({QStringLiteral("The user's voices folder %1 cannot be made. Nothing was changed.").arg(voices)});
  const QString id = request.userVoiceId;
  const QString pid = QString::number(QCoreApplication::applicationPid());
  const QString fresh = voices + QStringLiteral(".new-%1-%2/").arg(id, pid);
  QDir(fresh).removeRecursively();
  if (!QDir().mkpath(fresh))
    return refused({QStringLiteral("The folder %1 cannot be made. Nothing was changed.").arg(fresh)});
  const auto failed = [&](const QString& what) {
    QDir(fresh).removeRecursively();
    return refused({what, QStringLiteral("Nothing was changed.")});
  };
  QString why;
  QHash<QString, double> lengths;
  for (const auto& [n, from] : v.files) {
    if (!v.wanted.contains(n)) continue;
    const QByteArray bytes = readWhole(from);
    if (bytes.isEmpty() || !writeWhole(fresh + n, bytes, &why))
      return failed(QStringLiteral("The sound file %1 cannot be written (%2).").arg(fresh + n, why));
    lengths.insert(n, rounded(v.seconds.at(n)));
  }
  if (!writeWhole(fresh + QLatin1String(reader::kVoiceNameFile), (name + '\n').toUtf8(), &why) ||
      !writeWhole(fresh + QLatin1String(reader::kTimingTable), reader::timingTableText(lengths), &why))
    return failed(QStringLiteral("The voice's name and timing cannot be written into %1 (%2).").arg(fresh, why));
  const QString target = voices + id;
  const QString old = voices + QStringLiteral(".old-%1-%2").arg(id, pid);
  const bool replacing = QFileInfo::exists(target);
  if (replacing && std::rename(QFile::encodeName(target).constData(), QFile::encodeName(old).constData()) != 0)
    return failed(QStringLiteral("The voice %1 there cannot be replaced (%2).").arg(target, systemReason(errno)));
  if (std::rename(QFile::encodeName(QDir::cleanPath(fresh)).constData(), QFile::encodeName(target).constData()) != 0) {
    if (replacing) std::rename(QFile::encodeName(old).constData(), QFile::encodeName(target).constData());
    return failed(QStringLiteral("The voice cannot be put in place as %1 (%2).").arg(target, systemReason(errno)));
  }
  if (replacing) QDir(old).removeRecursively();
  double total = 0;
  for (const auto& [n, length] : lengths.asKeyValueRange()) total += length;
  Outcome o;
  o.said << QStringLiteral("Installed the voice \"%1\" for this user: %2 ayas of surahs 78 to 114, %3 of recitation.")
                .arg(name)
                .arg(lengths.size())
                .arg(duration(total));
  o.said << QStringLiteral("The files are in %1; the reader lists the voice in its voice chooser.").arg(target);
  return o;
}

// The steps of preparing a voice. Each fills in its part of `v` and gives the lines of
// its refusal, or none when the voice can go on.

// The ayas of part 30 that table qrn holds, and how many of its rows are of other parts.
QStringList noteWantedAyas(const AddRequest& request, const DataFolder& data, PreparedVoice& v) {
  if (data.db.isEmpty())
    return {QStringLiteral("%1 holds no content database txt/dbqrn.mdb: it is not a Zumirel data folder. "
                           "Nothing was changed.")
                .arg(data.root)};
  // The database first: what it cannot keep is refused before any sound is looked at.
  std::vector<jet::TableData> tables;
  double creationDate = 0;
  QrnColumns c;
  QString why;
  if (!readWritableTables(data.db, request.password, tables, creationDate, &why) || !qrnColumns(tables, c, &why))
    return {QStringLiteral("The content database %1 cannot take a voice: %2. Nothing was changed.").arg(data.db, why)};
  const jet::TableData& qrn = *findTable(tables, QStringLiteral("qrn"));
  for (const std::vector<jet::Cell>& row : qrn.rows) {
    const QString file = rowFile(row, c);
    if (file.isEmpty())
      ++v.otherRows;
    else
      v.wanted.insert(file);
  }
  if (v.wanted.isEmpty())
    return {QStringLiteral("Table qrn of %1 holds no aya of surahs 78 to 114. Nothing was changed.").arg(data.db)};
  return {};
}

// The source's files (a folder, a zip or a web folder), unpacked into a private folder
// when it is a zip.
QStringList takeSourceFiles(const AddRequest& request, PreparedVoice& v) {
  const QString temp = platform::privateTempFolder();
  if (temp.isEmpty()) return {QStringLiteral("No private temporary folder can be had. Nothing was changed.")};
  v.unpack = std::make_unique<QTemporaryDir>(unpackFolderTemplate(temp));
  if (!v.unpack->isValid())
    return {QStringLiteral("A temporary folder cannot be made in %1 (%2). Nothing was changed.")
                .arg(temp, v.unpack->errorString())};
  QSet<QString> taken = v.wanted;
  taken.insert(kBasmala);
  v.source = isWebFolder(request.source) ? fetchSource(request, v.wanted)
                                         : readSource(request.source, taken, v.unpack->path());
  if (!v.source.error.isEmpty())
    return {QStringLiteral("%1 cannot be used: %2. Nothing was changed.").arg(request.source, v.source.error)};
  return {};
}

// How many ayas 1 of `wanted` will be joined after the basmala of `source`.
int basmalaJoins(const QSet<QString>& wanted, const SourceFiles& source) {
  int joins = 0;
  if (source.files.contains(kBasmala))
    for (const QString& n : wanted) {
      int surah = 0, aya = 0;
      parseLayoutName(n, &surah, &aya);
      joins += aya == 1 && surah != kAtTawba && source.files.contains(n);
    }
  return joins;
}

// What is wrong with the source's files `names` as decoded (`decoded`, their loudest
// samples `peaks`): the lines of the refusal when one is missing, damaged or silent. The
// lengths of those that are sound go into `v.seconds`.
QStringList soundProblems(PreparedVoice& v, const QStringList& names, const std::vector<platform::SoundResult>& decoded,
                          const std::vector<double>& peaks) {
  QStringList problems;
  QStringList missing;
  for (const QString& n : v.wanted)
    if (!v.source.files.contains(n)) missing << n;
  if (!missing.isEmpty())
    problems << QStringLiteral("Missing (%1 of the %2 ayas that table qrn holds): %3.")
                    .arg(missing.size())
                    .arg(v.wanted.size())
                    .arg(runs(missing));
  QStringList damaged, silent;
  for (qsizetype i = 0; i < names.size(); ++i) {
    const platform::SoundResult& r = decoded[size_t(i)];
    if (!r.ok)
      damaged << QStringLiteral("%1: %2").arg(names[i], r.why);
    else if (peaks[size_t(i)] < kSilentBelow)
      silent << QStringLiteral("%1: %2").arg(
          names[i], peaks[size_t(i)] <= 0 ? QStringLiteral("it is silent")
                                          : QStringLiteral("it is silent (its loudest sample is at %1 dBFS)")
                                                .arg(20 * std::log10(peaks[size_t(i)]), 0, 'f', 0));
    else
      v.seconds[names[i]] = r.seconds;
  }
  if (!damaged.isEmpty())
    problems << QStringLiteral("Damaged (%1): ").arg(damaged.size()) + damaged.join(QStringLiteral(" "));
  if (!silent.isEmpty())
    problems << QStringLiteral("Silent (%1, no sample reaches -50 dBFS): ").arg(silent.size()) +
                    silent.join(QStringLiteral("; ")) + '.';
  if (!v.source.notTaken.isEmpty())
    problems.append(QStringLiteral("Not taken from the archive (never written anywhere): ") +
                    v.source.notTaken.join(QStringLiteral("; ")) + '.');
  if (missing.isEmpty() && damaged.isEmpty() && silent.isEmpty()) return {};
  problems << QStringLiteral("Nothing was changed.");
  return problems;
}

// Every file decoded to its end: its length, and whether anything is heard.
QStringList checkSounds(const AddRequest& request, PreparedVoice& v) {
  const QStringList names = v.source.files.keys();  // sorted, the basmala first
  QStringList paths;
  for (const QString& n : names) paths << v.source.files.value(n);
  // The joins that follow count in the same bar from the start.
  if (request.addSteps) request.addSteps(int(paths.size()) + basmalaJoins(v.wanted, v.source));
  std::vector<double> peaks(size_t(paths.size()), -1);
  const std::vector<platform::SoundResult> decoded = platform::decodeSounds(paths, kDecodeLimitMs, [&](int i) {
    peaks[size_t(i)] = peakLevel(paths[i], kDecodeLimitMs);
    if (request.step) request.step(names[i]);
  });
  return soundProblems(v, names, decoded, peaks);
}

// Aya 1 of each surah of `v` (but at-Tawba) with the basmala's frames before its own,
// written into the unpack folder's "joined" folder: the names and files of those joined,
// and in `problems` those that cannot be.
std::pair<QStringList, QStringList> joinAyas1(const PreparedVoice& v, QStringList& problems) {
  QDir(v.unpack->path()).mkdir(QStringLiteral("joined"));
  const QByteArray opening = readWhole(v.source.files.value(kBasmala));
  QStringList joinedNames, joinedPaths;
  for (const QString& n : v.wanted) {
    int surah = 0, aya = 0;
    parseLayoutName(n, &surah, &aya);
    if (aya != 1 || surah == kAtTawba) continue;
    QString reason;
    const QByteArray joined = joinMp3(opening, readWhole(v.files.at(n)), &reason);
    const QString path = v.unpack->path() + QStringLiteral("/joined/") + n;
    if (joined.isEmpty() || !writeWhole(path, joined, &reason)) {
      problems << QStringLiteral("%1: %2").arg(n, reason);
      continue;
    }
    joinedNames << n;
    joinedPaths << path;
  }
  return {joinedNames, joinedPaths};
}

// The files to install: each aya's own; and aya 1 of each surah after the basmala, when
// the archive has it, the frames joined and decoded again for their length.
QStringList chooseFiles(const AddRequest& request, PreparedVoice& v) {
  v.basmala = v.seconds.count(kBasmala) > 0;
  for (const QString& n : v.wanted) v.files[n] = v.source.files.value(n);
  if (!v.basmala) return {};
  const int joins = basmalaJoins(v.wanted, v.source);
  QStringList joinProblems;
  const auto [joinedNames, joinedPaths] = joinAyas1(v, joinProblems);
  if (request.addSteps) request.addSteps(int(joinedPaths.size()) - joins);
  const std::vector<platform::SoundResult> joinedLengths =
      platform::decodeSounds(joinedPaths, kDecodeLimitMs, [&](int i) {
        if (request.step) request.step(joinedNames[i] + QStringLiteral(" (after the basmala)"));
      });
  for (qsizetype i = 0; i < joinedNames.size(); ++i) {
    if (!joinedLengths[size_t(i)].ok) {
      joinProblems << QStringLiteral("%1: %2").arg(joinedNames[i], joinedLengths[size_t(i)].why);
      continue;
    }
    v.files[joinedNames[i]] = joinedPaths[i];
    v.seconds[joinedNames[i]] = joinedLengths[size_t(i)].seconds;
  }
  if (joinProblems.isEmpty()) return {};
  return {QStringLiteral("Aya 1 cannot be joined with the basmala (%1): ").arg(joinProblems.size()) +
              joinProblems.join(QStringLiteral("; ")) + '.',
          QStringLiteral("Nothing was changed.")};
}

// Reads the ayas table qrn wants, takes their files from the source (a folder, a zip or a
// web folder), decodes every one to its end and joins aya 1 after the basmala: the voice
// as it will be installed, or the refusal.
PreparedVoice prepareVoice(const AddRequest& request, const DataFolder& data) {
  PreparedVoice v;
  QStringList refusal = noteWantedAyas(request, data, v);
  if (refusal.isEmpty()) refusal = takeSourceFiles(request, v);
  if (refusal.isEmpty()) refusal = checkSounds(request, v);
  if (refusal.isEmpty()) refusal = chooseFiles(request, v);
  if (!refusal.isEmpty()) v.refusal = refused(std::move(refusal));
  return v;
}

// Where and how a prepared voice goes into a data folder.
struct DataInstall {
  QString sound;                       // the sound folder, ending in '/'
  QString manifest;                    // the list of the voice's files
  QString backup;                      // the database as it was, kept by the first add
  QString fresh;                       // the new database, beside the old one
  Manifest earlier;                    // the list an earlier add left
  std::map<QString, QString> targets;  // layout name -> where it is written
  bool first = false;                  // no earlier add kept the database
  NameFiles names;                     // the sound folder's name file
  Manifest::Before nameBefore = Manifest::Before::Unknown;
  bool nameIsLink = false;  // the name file is a symbolic link, to `linkTarget`
  QString linkTarget;
  bool keptNow = false;  // this add keeps the name file as it was
};

// The steps of installing into the data folder. Where the voice goes, and what of it is
// there already: the lines of the refusal when the sound folder cannot be made or holds
// files of the voice's names that no earlier add wrote.
QStringList placeVoice(const DataFolder& data, const PreparedVoice& v, DataInstall& in) {
  QString sound = platform::resolvePath(data.root + QStringLiteral("sNd"));
  if (sound.isEmpty()) sound = data.root + QStringLiteral("sNd");
  if (!QFileInfo(sound).isDir() && !QDir().mkpath(sound))
    return {QStringLiteral("The sound folder %1 cannot be made. Nothing was changed.").arg(sound)};
  in.sound = QDir::cleanPath(sound) + '/';
  in.manifest = data.db + kManifestSuffix;
  in.backup = data.db + kBackupSuffix;
  in.fresh = data.db + QStringLiteral(".new-voice");
  in.earlier = readManifest(platform::resolvePath(in.manifest));
  const QSet<QString> ours(in.earlier.sounds.begin(), in.earlier.sounds.end());
  QStringList foreign;
  for (const auto& [n, from] : v.files) {
    const QString existing = platform::resolvePath(in.sound + n);
    if (!existing.isEmpty() && !ours.contains(QFileInfo(existing).fileName().toLower()))
      foreign << QFileInfo(existing).fileName();
    in.targets[n] = existing.isEmpty() ? in.sound + n : existing;
  }
  if (foreign.isEmpty()) return {};
  return {QStringLiteral("The sound folder %1 already holds files of the voice's names that no earlier add "
                         "wrote: %2. They are kept as they are: nothing was changed.")
              .arg(in.sound, runs(foreign))};
}

// The new database at `in.fresh`, naming the voice's files with their lengths, read back;
// false with the reason when it cannot be written.
bool writeNewDatabase(const AddRequest& request, const DataFolder& data, const PreparedVoice& v, const DataInstall& in,
                      QString* why) {
  const TableChange change = [&](std::vector<jet::TableData>& all, QString* changeWhy) {
    QrnColumns k;
    if (!qrnColumns(all, k, changeWhy)) return false;
    jet::TableData& table = *findTable(all, QStringLiteral("qrn"));
    for (std::vector<jet::Cell>& row : table.rows) {
      const QString file = rowFile(row, k);
      if (file.isEmpty()) continue;
      row[size_t(k.sound)] = file;
      row[size_t(k.start)] = 0.0;
      row[size_t(k.end)] = rounded(v.seconds.at(file));
    }
    return true;
  };
  return rewriteDatabase(data.db, request.password, in.fresh, change, why);
}

// Writes the list of the voice's files and then the files, keeps the name file and the
// database as they came (once: a second add keeps the first), and puts the new database
// in place with one rename. What went wrong, or empty.
QString switchToVoice(const AddRequest& request, const DataFolder& data, const PreparedVoice& v, DataInstall& in) {
  QString why;
  const QSet<QString> ours(in.earlier.sounds.begin(), in.earlier.sounds.end());
  QStringList listed = in.earlier.sounds;
  for (const auto& [n, to] : in.targets)
    if (!ours.contains(n)) listed << n;
  listed.sort();
  if (!writeWhole(in.manifest, manifestText(listed, in.nameBefore), &why))
    return QStringLiteral("The list of the voice's files %1 cannot be written (%2).").arg(in.manifest, why);
  for (const auto& [n, to] : in.targets) {
    const QByteArray bytes = readWhole(v.files.at(n));
    if (bytes.isEmpty() || !writeWhole(to, bytes, &why))
      return QStringLiteral("The sound file %1 cannot be written (%2).").arg(to, why);
  }
  in.nameIsLink = !in.names.current.isEmpty() && isLink(in.names.current, &in.linkTarget);
  in.keptNow = in.nameBefore == Manifest::Before::Kept && in.names.backup.isEmpty();
  if (in.keptNow && !keepEntry(in.names.current, in.names.backupPath(), &why))
    return QStringLiteral("The voice's name file cannot be kept as %1 (%2).").arg(in.names.backupPath(), why);
  if (in.first && !keepEntry(data.db, in.backup, &why))
    return QStringLiteral("The database as it was cannot be kept as %1 (%2).").arg(in.backup, why);
  if ((request.beforeSwitch && !request.beforeSwitch()) ||
      std::rename(QFile::encodeName(in.fresh).constData(), QFile::encodeName(data.db).constData()) != 0)
    return QStringLiteral("The new database %1 cannot be put in the place of %2.").arg(in.fresh, data.db);
  return {};
}

// The refusal of an add that stopped while writing: `what` went wrong; the new database
// is taken away, the reader still reads the voice it had.
Outcome leftBehind(const DataFolder& data, const DataInstall& in, const QString& what) {
  QFile::remove(in.fresh);
  return refused({what, QStringLiteral("The reader still reads the voice it had: txt/dbqrn.mdb is as it was. The sound "
                                       "files written so far are listed in %1; \"zumirel-recitation remove %2\" takes "
                                       "them away, \"add\" again finishes the work.")
                            .arg(in.manifest, QDir::cleanPath(data.root))});
}

// What add says when the voice `name` is in the data folder.
Outcome addedToDataFolder(const DataFolder& data, const QString& name, const PreparedVoice& v, const DataInstall& in) {
  double total = 0;
  int joined = 0;
  for (const auto& [n, s] : v.seconds)
    if (n != kBasmala) total += s;
  for (const auto& [n, from] : v.files)
    if (from != v.source.files.value(n)) ++joined;
  Outcome o;
  o.said << QStringLiteral("Added the voice \"%1\": %2 ayas of surahs 78 to 114, %3 of recitation.")
                .arg(name)
                .arg(v.files.size())
                .arg(duration(total));
  o.said << (v.basmala ? QStringLiteral("Aya 1 of %1 surahs is heard after the basmala (joined without encoding "
                                        "again); the other files are copied as they are.")
                             .arg(joined)
                       : QStringLiteral("The archive has no basmala (001001.mp3): the files are copied as they are."));
  if (v.otherRows > 0)
    o.said << QStringLiteral("%1 rows of table qrn are not of part 30 and keep their sound.").arg(v.otherRows);
  if (!v.source.notTaken.isEmpty())
    o.said << QStringLiteral("Not taken from the archive: ") + v.source.notTaken.join(QStringLiteral("; ")) + '.';
  o.said << QStringLiteral("The files are in %1, named in %2.").arg(in.sound, data.db);
  if (in.nameIsLink)
    o.said << QStringLiteral(
                  "The name file %1 was a symbolic link to %2: %3the name is written in a file of its "
                  "own in its place, never through the link.")
                  .arg(in.names.current, in.linkTarget,
                       in.keptNow ? QStringLiteral("the link is kept as %1, and ").arg(in.names.backupPath())
                                  : QString());
  o.said << (in.first ? QStringLiteral("The database as it was is kept as %1;").arg(in.backup)
                      : QStringLiteral("The database as it came is still kept as %1;").arg(in.backup)) +
                QStringLiteral(" \"zumirel-recitation remove %1\" puts it back.").arg(QDir::cleanPath(data.root));
  return o;
}

// Installs the prepared voice into the data folder itself: its sound folder, the
// database naming the files, and the name file.
Outcome installInDataFolder(const AddRequest& request, const DataFolder& data, const QString& name, PreparedVoice& v) {
  DataInstall in;
  if (QStringList refusal = placeVoice(data, v, in); !refusal.isEmpty()) return refused(std::move(refusal));
  // The new database beside the old one, read back before anything else is written.
  QString why;
  if (!writeNewDatabase(request, data, v, in, &why))
    return refused({QStringLiteral("The content database cannot be written back: %1. Nothing was changed.").arg(why)});
  // The sound files and what is done with the name file are listed first, so that an
  // interrupted run leaves nothing unknown.
  in.first = platform::resolvePath(in.backup).isEmpty();
  in.names = nameFilesIn(in.sound);
  in.nameBefore = nameBeforeAdd(in.earlier, in.names, in.first);
  if (const QString trouble = switchToVoice(request, data, v, in); !trouble.isEmpty())
    return leftBehind(data, in, trouble);
  // A name file that is a link is replaced by a file of its own: never written through.
  if (!writeWhole(in.names.path(), (name + '\n').toUtf8(), &why))
    return refused({QStringLiteral("The voice is in place, but its name cannot be written to %1 (%2); the reader "
                                   "shows its fixed text for it.")
                        .arg(in.names.path(), why)});
  return addedToDataFolder(data, name, v, in);
}

// Puts the name file back as it was before the voices: the kept copy in its place, or,
// when add wrote the name file where there was none, no name file. A name file add never
// wrote is left as it is. False when the copy cannot be put back.
bool putNameBack(const NameFiles& names, const Manifest& listed, Outcome& o) {
  if (!names.backup.isEmpty()) {
    if (std::rename(QFile::encodeName(names.backup).constData(), QFile::encodeName(names.path()).constData()) != 0) {
      o.errors << QStringLiteral("The name file as it was, %1, cannot be put back in the place of %2 (%3).")
                      .arg(names.backup, names.path(), systemReason(errno));
      return false;
    }
    o.said << QStringLiteral("Put back the name file as it was: %1.").arg(names.path());
    return true;
  }
  if (listed.nameWritten && listed.nameBefore == Manifest::Before::None && !names.current.isEmpty() &&
      QFile::remove(names.current))
    o.said << QStringLiteral("Removed the voice's name file %1.").arg(names.current);
  return true;
}

}  // namespace

Outcome addVoice(const AddRequest& request) {
  DataFolder data;
  QString why;
  if (!openDataFolder(request.dataFolder, data, &why)) return wrongArguments(why);
  const QString name = request.name.trimmed();
  if (const QString problem = nameProblem(name); !problem.isEmpty()) return wrongArguments(problem);
  const FolderLock lock(data.root);
  if (lock.busy()) return refused({busyText(data)});
  if (!request.userVoiceId.isEmpty() && !reader::isVoiceId(request.userVoiceId))
    return wrongArguments(
        QStringLiteral("%1 cannot name a voice: say letters, digits, '-', '_' and '.'").arg(request.userVoiceId));
  const QStringList leftovers = removeLeftovers(data);
  PreparedVoice voice = prepareVoice(request, data);
  Outcome o = voice.refusal.code != 0         ? std::move(voice.refusal)
              : request.userVoiceId.isEmpty() ? installInDataFolder(request, data, name, voice)
                                              : installForUser(request, name, voice);
  o.said = leftovers + o.said;
  return o;
}

Outcome removeVoice(const QString& dataFolder) {
  DataFolder data;
  QString why;
  if (!openDataFolder(dataFolder, data, &why)) return wrongArguments(why);
  const FolderLock lock(data.root);
  if (lock.busy()) return refused({busyText(data)});
  Outcome o;
  o.said = removeLeftovers(data);
  const QString db = data.db.isEmpty() ? (data.txt.isEmpty() ? data.root + QStringLiteral("txt") : data.txt) +
                                             QStringLiteral("/dbqrn.mdb")
                                       : data.db;
  const QString backup = platform::resolvePath(db + kBackupSuffix);
  const QString manifest = platform::resolvePath(db + kManifestSuffix);
  if (backup.isEmpty() && manifest.isEmpty()) {
    if (!o.said.isEmpty()) return o;  // an add that got no further than that
    return refused({QStringLiteral("No voice was added to %1 with zumirel-recitation (there is no %2): nothing was "
                                   "changed.")
                        .arg(data.root, QFileInfo(db).fileName() + kBackupSuffix)});
  }
  if (!backup.isEmpty()) {
    if (std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(db).constData()) != 0)
      return refused({QStringLiteral("%1 cannot be put back in the place of %2 (%3): nothing was changed.")
                          .arg(backup, db, systemReason(errno))});
    o.said << QStringLiteral("Put back the database as it was: %1.").arg(db);
  }
  const Manifest listed = readManifest(manifest);
  QString sound = platform::resolvePath(data.root + QStringLiteral("sNd"));
  int removed = 0;
  QStringList kept;
  if (!sound.isEmpty()) {
    sound = QDir::cleanPath(sound) + '/';
    for (const QString& n : listed.sounds) {
      const QString file = platform::resolvePath(sound + n);
      if (file.isEmpty()) continue;
      if (QFileInfo(file).isFile() && !QFileInfo(file).isSymLink() && QFile::remove(file))
        ++removed;
      else
        kept << file;
    }
    if (!putNameBack(nameFilesIn(sound), listed, o)) kept << sound + kNameFile;
  }
  o.said << QStringLiteral("Removed the %1 sound files the voice had added to %2.").arg(removed).arg(sound);
  if (!kept.isEmpty()) {
    o.code = 1;
    o.errors << QStringLiteral("These files could not be removed or put back: %1. Their list stays in %2.")
                    .arg(kept.join(QStringLiteral(", ")), manifest);
    return o;
  }
  if (!manifest.isEmpty()) QFile::remove(manifest);
  return o;
}

}  // namespace zumirel::recitation
