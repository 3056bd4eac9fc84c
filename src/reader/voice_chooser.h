// The reader's voice chooser, titled «القارئ»: the voices on this computer (the one in use
// marked), which a click takes at once, and the voices that can be fetched, which a click
// fetches and installs with a progress bar (the size fetched of the size expected, and the
// time left) that can be cancelled; once installed, the reader recites with it.
#pragma once

#include "reader/user_voices.h"
#include "reader/voice_catalog.h"
#include "reader/voice_install.h"
#include "shell/screen.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <vector>

namespace zumirel {

class VoiceChooser : public Screen {
  Q_OBJECT
 public:
  // `contentVoiceName`: the name of the content's own voice; `inUse`: the id of the voice
  // in use (empty for the content's own); `installProgram`: the recitation command.
  VoiceChooser(Shell& shell, const Folders& folders, QString contentVoiceName, QString inUse, QString installProgram,
               QString voicesFolder = reader::userVoicesFolder());

  // The rows, in the order shown: installed voices first (the content's own at the top),
  // then the voices to fetch.
  struct Row {
    QPushButton* button = nullptr;
    QString id;  // empty: the content's own voice
    bool installed = false;
  };
  const std::vector<Row>& rows() const { return rows_; }
  QProgressBar* progressBar = nullptr;
  QLabel* progressText = nullptr;
  QPushButton* cancelButton = nullptr;
  reader::VoiceInstall& install() { return install_; }

  void onLeave() override;

 signals:
  // A voice was chosen, or fetched and installed: the reader recites with it from now on.
  void chosen(const QString& id);

 private:
  void fillRows();
  void choose(const QString& id);
  void fetch(const reader::FetchableVoice& voice);
  void showProgress(const reader::InstallProgress& progress);
  void onInstalled(bool installed, const QString& why);
  void setFetching(bool fetching);

  QString contentVoiceName_;
  QString inUse_;
  QString voicesFolder_;
  std::vector<reader::FetchableVoice> catalog_;
  std::vector<Row> rows_;
  QWidget* list_ = nullptr;
  reader::VoiceInstall install_;
};

}  // namespace zumirel
