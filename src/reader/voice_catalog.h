// The voices that can be fetched for the reader: a list that ships with the program
// ("voices.tsv" beside it) and the lines a user adds in a copy of it in their own settings
// folder. A line is
//   id <TAB> Arabic name <TAB> base URL <TAB> bit rate in kb/s
// where the base URL is the web folder of a per-aya archive (URL + "078001.mp3" is An-Naba
// 1); '#' starts a comment line. The shipped list names https archives only; a user's line
// may name plain http, as a URL the user typed. A user's line replaces a shipped one of
// the same id.
#pragma once

#include <QString>
#include <QUrl>

#include <vector>

namespace zumirel::reader {

inline constexpr char kVoiceCatalogFile[] = "voices.tsv";

struct FetchableVoice {
  QString id;
  QString name;
  QUrl base;  // ends in "/"
  int kbps = 0;
  bool typedByUser = false;  // from the user's own list
};

// The lines of a list; `user` for the user's own (plain http allowed). Lines that are not
// a voice are left out.
std::vector<FetchableVoice> parseVoiceCatalog(const QByteArray& text, bool user);

// The shipped list in `programFolder` with the user's lines of `userFile` over it.
std::vector<FetchableVoice> voiceCatalog(const QString& programFolder, const QString& userFile);
// The user's own list: <config home>/zumirel/voices.tsv.
QString userVoiceCatalogFile();

}  // namespace zumirel::reader
