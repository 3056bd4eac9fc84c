// The Quran reader: one scanned page at a time in a frame on the left, the current aya
// underlined in red, the surah, page and aya selectors and the recitation voice on the
// right, and the skin's toolbar. A click on a printed aya makes it current and recites
// it; the recitation then follows the ayas by itself, page after page. Where the reader
// stands and how it moves is its model's (reader::ReaderModel); the screen draws it.
#pragma once

#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/sound/recitation_player.h"
#include "reader/pack/pack.h"
#include "reader/reader_model.h"
#include "reader/recitation_follower.h"
#include "shell/screen.h"
#include "shell/skin_files.h"
#include "shell/skins.h"

#include <QLabel>
#include <QTimer>

#include <array>
#include <functional>
#include <future>

namespace zumirel {

class MainMenu;

// The page view: shows the page picture unscaled at its top-left corner, holds the line
// markers, and reports mouse presses in twips (15 to the pixel) from its corner.
class PageView : public QWidget {
  Q_OBJECT
 public:
  explicit PageView(QWidget* parent);
  void setPicture(const QPixmap& picture);
  const QPixmap& picture() const { return picture_; }

 signals:
  void pressed(Qt::MouseButton button, QPoint twips);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

 private:
  QPixmap picture_;
};

// The reader's player as the recitation follows it.
class RecitationPlayerPlayback : public reader::RecitationPlayback {
 public:
  explicit RecitationPlayerPlayback(platform::RecitationPlayer& player) : player_(player) {}
  void setFileName(const QString& path) override { player_.setFileName(path); }
  QString fileName() const override { return player_.fileName(); }
  std::optional<double> currentPosition() const override { return player_.currentPosition(); }
  double length() const override { return player_.length(); }
  void setCurrentPosition(double seconds) override { player_.setCurrentPosition(seconds); }
  PlayState playState() const override;
  void play() override { player_.play(); }
  void pause() override { player_.pause(); }
  void stop() override { player_.stop(); }
  bool endOfStream() const override { return player_.endOfStream(); }
  platform::SoundTrouble trouble() const override { return player_.trouble(); }
  QString missingPlugin() const override { return player_.missingPlugin(); }
  void prepareNext(const QString& path, double seconds) override { player_.prepareNext(path, seconds); }
  bool playPrepared(const QString& path) override { return player_.playPrepared(path); }
  QString preparedFileName() const override { return player_.preparedFileName(); }
  void setEnabled(bool enabled) override { player_.setEnabled(enabled); }

 private:
  platform::RecitationPlayer& player_;
};

class QuranReader : public Screen {
  Q_OBJECT
 public:
  QuranReader(Shell& shell, const Folders& folders);
  ~QuranReader() override;

  // Opens the reader from the main menu (the one made ahead for it, when there is one);
  // when its content database or first page cannot be had, a message names the file and
  // the main menu stays.
  static void openFrom(MainMenu& menu);
  // Makes a reader ahead while `menu` waits, for openFrom to open: its controls (with the
  // content's voice name), its stage's window and its skin's files read; the database,
  // the voice chosen and the pages are read, and anything missing named, when it opens.
  // Kept by the menu's shell (Shell::keepScreenAhead); nothing is made while one is kept.
  static void makeAheadFor(MainMenu& menu);
  // False when the load could not open the content database or show the first page.
  bool loadedOk() const { return loadedOk_; }
  // Loads the content into a reader made ahead (makeAheadFor); one made with the public
  // constructor has loaded already. Gives loadedOk().
  bool open();

  void onSkinButton(int index) override;
  void onLeave() override;

  reader::ReaderModel& model() { return model_; }
  const reader::ReaderModel& model() const { return model_; }

  // The underlines of the current aya; markers left from before stay until hidden.
  void showLineMarkers();
  void hideLineMarkers();

  // The selectors' choices (from the list, or typed and confirmed with Enter).
  void chooseSurah();
  void chooseAya();
  void choosePage();
  // The toolbar's moves.
  void previousSurah();
  void nextSurah();
  void previousAya();
  void nextAya();
  void previousPage();
  void nextPage();

  // The recitation's aya end watch (its follower's): once the current aya's end is
  // reached, the reader moves on to the next aya and recites on.
  bool isWatchingAyaEnd() const { return follower_.isWatching(); }
  // Runs each time the watch has moved the reader to the next aya (measurements).
  std::function<void()> onAyaFollowed;
  // The sound file of the current aya, as the recitation takes it.
  const QString& recitationFile() const { return follower_.recitationFile(); }

  // Why a page cannot be had: a line in Arabic (empty when the English names only a
  // file) and the English lines.
  struct PageFailure {
    QString arabic;
    QString english;
  };

  // Controls.
  QWidget* pageFrame;
  PageView* pageView;
  std::array<platform::OutlineShape*, reader::kAyaLines> lineMarkers{};  // for lines 1 to 15
  platform::ComboBox* surahSelector;
  platform::ComboBox* pageSelector;
  platform::ComboBox* ayaSelector;
  QLabel* partNumberLabel;
  QLabel* voiceNameLabel;
  platform::ImageControl* voiceChooserArea;
  // The recitation command that fetches and installs voices (beside the program).
  QString recitationCommand;
  platform::RecitationPlayer recitation;

 private:
  // The pack of a page unpacked into the temporary folder (on any thread), and what came of it.
  struct UnpackedPage {
    int page = 0;
    reader::PackResult result = reader::PackResult::Failed;
    QStringList written;
    reader::PackFailure failure;
  };
  // A reader made now loads at once; one made ahead waits for open().
  enum class Making { Now, Ahead };
  QuranReader(Shell& shell, const Folders& folders, Making making);
  // The constructor's steps: the skin read, the controls, then the load.
  void decodeBackgroundAhead() const;
  void makePageView();
  void makeSelectors();
  void filterSelectorKeys();
  void makeLabels();
  void followRecitation();
  bool load();
  QString contentDatabasePath() const;
  // Takes the tables read; when they could not be, says why (`why`) and gives false.
  bool useContentDatabase(reader::QuranTables tables, const QString& why);
  void switchOffUnusedButtons();
  // False (with the reason in `failure`) when the first page cannot be shown.
  // `unpacked`: the first page's pack, when it was unpacked while the screen was made.
  bool showFirstAya(PageFailure* failure, std::optional<UnpackedPage> unpacked);
  void stepAya(reader::Step step);
  void stepSurah(reader::Step step);
  void turnPage(reader::Step step);
  // The page the page selector shows, with the recitation stopped.
  void showChosenPage();
  void onPagePressed(Qt::MouseButton button, QPoint twips);
  // The aya selector's list for the current surah: from its first entry (which chooses
  // aya 1), showing the surah's count, or as it is.
  void refillAyaSelectorFromFirst();
  void refillAyaSelectorShowingCount();
  void refillAyaSelector();
  void listAyas(int count);
  void showCurrentAyaInSelectors();
  // The voice chooser, and the voice chosen there (empty: the content's own).
  void openVoiceChooser();
  void useChosenVoice(const QString& id);
  void showVoiceName();
  // Whether the surah selector shows (or the child typed) the part's surah `index`.
  bool shownSurahIs(qsizetype index) const;
  void showCurrentPageInSelector();
  // When the last move turned the page: the new page is shown and the page left deleted
  // from the temporary folder. A page that cannot be shown is named in one message and
  // the reader stays where it was (false).
  bool showTurnedPage();
  void stayAfterFailedTurn(const QString& failure);
  void placePageTop();
  // Removes `names` from the temporary folder.
  void removeFromTemp(const QStringList& names) const;

  void takeRecitationFile();
  void recite();
  void reciteChosenAya();
  void stopRecitation();
  void pauseOrResume();
  // The recitation has moved the reader on to the next aya: its markers and selectors.
  void showFollowedAya();
  void tellRecitationProblem(const reader::RecitationProblem& problem);
  void printAya();
  void copyAya();

  QString pagePackPath(const QString& page) const;
  // Unpacks the pack of `page` into the temporary folder and loads its picture, saying
  // nothing: the files written go to `written`, and when the page cannot be had, the
  // reason (naming its pack, or the temporary folder when that is at fault) to `failure`:
  // a line in Arabic (or none), then the English.
  QPixmap pagePicture(int page, QStringList* written, PageFailure* failure);

  UnpackedPage unpackPage(int page) const;
  // pagePicture with the pack of `page` unpacked already, as `unpacked` tells.
  QPixmap unpackedPagePicture(UnpackedPage unpacked, QStringList* written, PageFailure* failure);
  // Starts decoding the picture of `page` from its pack, in memory, for when it is
  // unpacked and loaded (platform::decodeAhead); nothing is written or said.
  void decodePageAhead(int page) const;
  // The pages before and after the page shown, from the event loop (soon) or now.
  void decodeNeighboursSoon();
  void decodeNeighboursAhead() const;

  reader::ReaderModel model_;
  std::future<SkinFiles> skinFiles_;  // read while the screen is made, taken by the load
  QStringList unpacked_;                      // the files of the page shown, in the temporary folder
  RecitationPlayerPlayback playback_{recitation};
  reader::TimerClock ayaEndClock_{[this] { follower_.checkAyaEnd(); }};
  reader::RecitationFollower follower_;
  QString contentVoiceName_;
  bool loadedOk_ = false;
};

}  // namespace zumirel
