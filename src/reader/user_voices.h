// The voices a user has added for the reader, kept in the user's own data folder (the
// program's content may be read-only): one folder a voice,
//   <data home>/zumirel/voices/<id>/
//     SSSAAA.mp3       one file per aya, named by surah and aya in three digits each;
//     timing.tsv       each file's decoded length: "SSSAAA.mp3<TAB>seconds", a line a file;
//     voice_name.txt   the voice's name, one line of UTF-8.
// A voice is installed once its timing table is in place (written last). The voice the
// reader recites with is a setting of the user's; none chosen is the content's own voice.
#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zumirel::reader {

inline constexpr char kTimingTable[] = "timing.tsv";

struct UserVoice {
  QString id;                      // the folder's name
  QString folder;                  // ending in "/"
  QString name;                    // as its name file gives it; the id when it has none
  QHash<QString, double> lengths;  // "SSSAAA.mp3" -> seconds

  // The file of aya `aya` of surah number `surah` (78 to 114) and its length, when the
  // voice has it.
  std::optional<std::pair<QString, double>> ayaFile(int surah, int aya) const;
};

// "SSSAAA.mp3".
QString ayaFileName(int surah, int aya);

// The folder of the user's voices, ending in "/" (XDG data home).
QString userVoicesFolder();

// The voice in `folder`; nullopt when it has no usable timing table.
std::optional<UserVoice> readUserVoice(const QString& folder);
// The installed voices of `voicesFolder` (by default the user's), by name.
std::vector<UserVoice> installedUserVoices(const QString& voicesFolder = userVoicesFolder());

// Reads and writes a timing table's text.
QHash<QString, double> parseTimingTable(const QByteArray& text);
QByteArray timingTableText(const QHash<QString, double>& lengths);

// Whether `id` can name a voice's folder: letters, digits, '-', '_' and '.', not starting
// with '.', at most 64 characters.
bool isVoiceId(const QString& id);

// The voice the user chose (an id of the user's voices), empty for the content's own.
QString chosenVoiceId();
void setChosenVoiceId(const QString& id);

// The chosen voice when it is installed.
std::shared_ptr<const UserVoice> chosenUserVoice(const QString& voicesFolder = userVoicesFolder());

}  // namespace zumirel::reader
