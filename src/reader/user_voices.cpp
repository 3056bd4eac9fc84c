/*
 * Finds the voices in the user's data folder, reads and writes their timing tables, and keeps the
 * chosen voice's id in the user's settings. A folder counts as a voice when readUserVoice gets at
 * least one length from its table; installedUserVoices puts each subfolder to that test,
 * chosenUserVoice only the one the stored id names.
 */
#include "reader/user_voices.h"

#include "reader/voice_name.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace zumirel::reader {

namespace {

// A timing table larger than this is no timing table (565 lines take about 10 kB).
constexpr qint64 kTimingTableMaxBytes = 1 << 20;
// No aya's recitation lasts anywhere near this long.
constexpr double kLongestAya = 3600;

std::unique_ptr<QSettings> userSettings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zumirel"),
                                     QStringLiteral("learn"));
}

const QString kChosenVoiceKey = QStringLiteral("reader/voice");

}  // namespace

// Surah 78, aya 1 gives "078001.mp3". The zero padding matters: these names are the keys of
// UserVoice::lengths, and parseTimingTable takes six digits only.
QString ayaFileName(int surah, int aya) {
  return QStringLiteral("%1%2.mp3").arg(surah, 3, 10, QLatin1Char('0')).arg(aya, 3, 10, QLatin1Char('0'));
}

std::optional<std::pair<QString, double>> UserVoice::ayaFile(int surah, int aya) const {
  const QString file = ayaFileName(surah, aya);
  const auto it = lengths.constFind(file);
  if (it == lengths.constEnd()) return std::nullopt;
  return std::make_pair(file, it.value());
}

QString userVoicesFolder() {
  const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return home.isEmpty() ? QString() : home + QStringLiteral("/zumirel/voices/");
}

QHash<QString, double> parseTimingTable(const QByteArray& text) {
  static const QRegularExpression line(QStringLiteral("^(\\d{6}\\.mp3)\\t([0-9]+(?:\\.[0-9]+)?)$"));
  QHash<QString, double> lengths;
  for (const QByteArray& raw : text.split('\n')) {
    // Trimming also removes the "\r" of Windows line ends, which would keep the pattern from
    // matching.
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(raw.trimmed()));
    if (!m.hasMatch()) continue;
    const double seconds = m.captured(2).toDouble();
    // Zero and anything from 3600 seconds up are dropped, the line with them. When a file is
    // listed twice, its last usable line wins.
    if (std::isfinite(seconds) && seconds > 0 && seconds < kLongestAya) lengths.insert(m.captured(1), seconds);
  }
  return lengths;
}

QByteArray timingTableText(const QHash<QString, double>& lengths) {
  QStringList files = lengths.keys();
  // A hash has no fixed order; sorting makes the same lengths give the same text.
  files.sort();
  QByteArray text;
  for (const QString& file : files)
    text += file.toLatin1() + '\t' + QByteArray::number(lengths.value(file), 'f', 4) + '\n';
  return text;
}

bool isVoiceId(const QString& id) {
  // With no "/" and no leading "." allowed, an id cannot be ".." or a longer path; chosenUserVoice
  // relies on this when it appends the id to the folder.
  static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}$"));
  return valid.match(id).hasMatch();
}

std::optional<UserVoice> readUserVoice(const QString& folder) {
  QString dir = folder;
  if (!dir.endsWith('/')) dir += '/';
  // cleanPath takes off the final "/", with which fileName() would be empty and the id lost.
  const QFileInfo info(QDir::cleanPath(dir));
  if (!info.isDir() || info.isSymLink() || !isVoiceId(info.fileName())) return std::nullopt;
  QFile table(dir + QLatin1String(kTimingTable));
  const QFileInfo tableInfo(table.fileName());
  if (!tableInfo.isFile() || tableInfo.isSymLink() || tableInfo.size() > kTimingTableMaxBytes) return std::nullopt;
  if (!table.open(QIODevice::ReadOnly)) return std::nullopt;
  UserVoice voice;
  voice.id = info.fileName();
  voice.folder = dir;
  voice.lengths = parseTimingTable(table.readAll());
  if (voice.lengths.isEmpty()) return std::nullopt;
  const VoiceName name = readVoiceNameFile(dir + QLatin1String(kVoiceNameFile));
  voice.name = name.status == VoiceName::Status::Named ? name.name : voice.id;
  return voice;
}

std::vector<UserVoice> installedUserVoices(const QString& voicesFolder) {
  std::vector<UserVoice> voices;
  // QDir takes an empty path as the current directory, so it must not get that far.
  if (voicesFolder.isEmpty()) return voices;
  const QDir dir(voicesFolder);
  for (const QString& id : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    if (std::optional<UserVoice> voice = readUserVoice(dir.filePath(id))) voices.push_back(std::move(*voice));
  const QCollator collator;
  // The stable sort leaves voices of the same name in the order of their folder names.
  std::stable_sort(voices.begin(), voices.end(), [&collator](const UserVoice& a, const UserVoice& b) {
    return collator.compare(a.name, b.name) < 0;
  });
  return voices;
}

QString chosenVoiceId() {
  const QString id = userSettings()->value(kChosenVoiceKey).toString();
  // The settings file can be edited by hand, so the id is checked on reading; an invalid one
  // counts as no choice.
  return isVoiceId(id) ? id : QString();
}

void setChosenVoiceId(const QString& id) {
  const std::unique_ptr<QSettings> settings = userSettings();
  if (id.isEmpty())
    settings->remove(kChosenVoiceKey);
  else
    settings->setValue(kChosenVoiceKey, id);
}

std::shared_ptr<const UserVoice> chosenUserVoice(const QString& voicesFolder) {
  const QString id = chosenVoiceId();
  if (id.isEmpty() || voicesFolder.isEmpty()) return nullptr;
  // The path is joined as it stands, so voicesFolder must end in "/". A chosen voice that is no
  // longer installed gives nullptr, and the setting stays.
  std::optional<UserVoice> voice = readUserVoice(voicesFolder + id);
  return voice ? std::make_shared<const UserVoice>(std::move(*voice)) : nullptr;
}

}  // namespace zumirel::reader
