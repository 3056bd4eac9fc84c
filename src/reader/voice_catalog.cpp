/*
 * Builds the list of voices on offer from two tab-separated files, the program's and the user's.
 * voiceCatalog reads both through readSmallFile, has parseVoiceCatalog turn their lines into
 * voices under the rules for each source, then merges them by id. A file that is absent or too
 * large simply adds no voices.
 */
#include "reader/voice_catalog.h"

#include "reader/user_voices.h"

#include <QFile>
#include <QStandardPaths>

namespace zumirel::reader {

namespace {

// A list larger than this is no list of voices.
constexpr qint64 kCatalogMaxBytes = 256 * 1024;

QByteArray readSmallFile(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || file.size() > kCatalogMaxBytes || !file.open(QIODevice::ReadOnly)) return {};
  return file.read(kCatalogMaxBytes);
}

bool acceptedBase(const QUrl& url, bool user) {
  // A file name is appended to the base later, which a query or fragment would spoil.
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
    return false;
  const QString scheme = url.scheme();
  return scheme == QLatin1String("https") || (user && scheme == QLatin1String("http"));
}

}  // namespace

std::vector<FetchableVoice> parseVoiceCatalog(const QByteArray& text, bool user) {
  std::vector<FetchableVoice> voices;
  for (const QByteArray& raw : text.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QStringList fields = line.split('\t');
    if (fields.size() < 3) continue;
    FetchableVoice voice;
    voice.id = fields[0].trimmed();
    voice.name = fields[1].trimmed();
    QString base = fields[2].trimmed();
    // Done before the URL is built, so that adding "078001.mp3" names a file inside the folder and
    // does not run into its last part.
    if (!base.endsWith('/')) base += '/';
    voice.base = QUrl(base, QUrl::StrictMode);
    // A rate that is left out or is not a number becomes 0, which the chooser takes as unknown.
    voice.kbps = fields.size() > 3 ? fields[3].trimmed().toInt() : 0;
    voice.typedByUser = user;
    if (!isVoiceId(voice.id) || voice.name.isEmpty() || !acceptedBase(voice.base, user)) continue;
    voices.push_back(std::move(voice));
  }
  return voices;
}

std::vector<FetchableVoice> voiceCatalog(const QString& programFolder, const QString& userFile) {
  std::vector<FetchableVoice> voices =
      parseVoiceCatalog(readSmallFile(programFolder + QLatin1String(kVoiceCatalogFile)), false);
  for (FetchableVoice& mine : parseVoiceCatalog(readSmallFile(userFile), true)) {
    bool replaced = false;
    for (FetchableVoice& shipped : voices) {
      if (shipped.id != mine.id) continue;
      // Copied, not moved, because the loop goes on and may meet the same id again. The shipped
      // voice's place in the list is kept; new ids go to the end, and a later user line replaces
      // an earlier one.
      shipped = mine;
      replaced = true;
    }
    if (!replaced) voices.push_back(std::move(mine));
  }
  return voices;
}

QString userVoiceCatalogFile() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return config.isEmpty() ? QString() : config + QStringLiteral("/zumirel/") + QLatin1String(kVoiceCatalogFile);
}

}  // namespace zumirel::reader
