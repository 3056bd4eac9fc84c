// Making a per-aya recitation archive the reader's voice, and putting the previous voice
// back.
//
// In the data folder, `add` leaves:
//   sNd/SSSAAA.mp3               one file per aya of part 30 (aya 1 after the basmala when
//                                the archive has one), copied as they are or joined
//                                without encoding again;
//   sNd/voice_name.txt           the voice's name, one line of UTF-8;
//   txt/dbqrn.mdb                table qrn naming those files: sound_ZRQ, and the aya's
//                                stretch, 0 to the file's decoded length;
//   txt/dbqrn.mdb.before-voice   the database as it was before the first add;
//   txt/dbqrn.mdb.voice-files    the sound files the voices added, one name a line, and
//                                two lines on the name file: that add writes it, and
//                                whether one was there before (written before any of
//                                them, so that nothing is forgotten);
//   sNd/voice_name.txt.before-voice   a name file that was there before the first add
//                                (a link kept as a link).
// `remove` puts the database and the name file back as they were (removing a name file
// only when add wrote it where there was none) and deletes the listed files. Both take
// away first what a killed run left (files.h).
#pragma once

#include "recitation/fetch.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace zumirel::recitation {

inline const QString kBackupSuffix = QStringLiteral(".before-voice");
inline const QString kManifestSuffix = QStringLiteral(".voice-files");
inline const QString kNameFile = QStringLiteral("voice_name.txt");

struct Outcome {
  int code = 0;        // 0 done, 1 refused or failed, 2 wrong arguments
  QStringList said;    // what was done (for stdout)
  QStringList errors;  // why not (for stderr), each a paragraph
};

struct AddRequest {
  // A folder, a zip archive, or the web folder of a per-aya archive (https://..., or
  // http://... when `typedUrl`).
  QString source;
  QString dataFolder;
  QString name;
  QString password;
  // The progress: `addSteps(n)` as work is planned, `step(file)` (from any thread) as
  // each sound file has been decoded.
  std::function<void(int)> addSteps;
  std::function<void(const QString&)> step;
  // Before the new database is put in place; returning false makes that step fail as a
  // failing rename would.
  std::function<bool()> beforeSwitch;
  // Installs the voice for the user alone, as the voice `userVoiceId` in the user's voices
  // folder (with its timing table), instead of into the data folder, which is then only
  // read (the ayas of its table qrn).
  QString userVoiceId;
  // The user typed the web folder's address: plain http is taken.
  bool typedUrl = false;
  // The fetch's progress, for a web folder.
  std::function<void(const FetchProgress&)> fetchProgress;
};

Outcome addVoice(const AddRequest& request);
Outcome removeVoice(const QString& dataFolder);

}  // namespace zumirel::recitation
