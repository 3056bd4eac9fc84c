// The Quran reader: one scanned page at a time in a frame on the left, the current aya
// underlined in red, the surah, page and aya selectors and the recitation voice on the
// right, and the skin's toolbar. A click on a printed aya makes it current and recites
// it; the recitation then follows the ayas by itself, page after page.
#pragma once

#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/sound/recitation_player.h"
#include "reader/quran_db.h"
#include "shell/screen.h"

#include <QLabel>
#include <QTimer>

#include <array>
#include <functional>

namespace zumirel {

class MainMenu;

// The page picture box: shows the page picture unscaled at its top-left corner, holds the
// line markers, and reports mouse presses in twips (15 to the pixel) from its corner.
class PagePictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PagePictureBox(QWidget* parent);
  void setPicture(const QPixmap& picture);
  const QPixmap& picture() const { return picture_; }

 signals:
  void mouseDown(Qt::MouseButton button, int xTwips, int yTwips);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

 private:
  QPixmap picture_;
};

class QuranReader : public Screen {
  Q_OBJECT
 public:
  explicit QuranReader(const Folders& folders);
  ~QuranReader() override;

  // Opens the reader from the main menu; when its content database or first page cannot
  // be had, a message names the file and the main menu stays.
  static void openFrom(MainMenu& menu);
  // False when the load could not open the content database or show the first page.
  bool loadedOk() const { return loadedOk_; }

  void onSkinButton(int index) override;
  void onLeave() override;

  // Page display and opening position.
  void find_first_s_aya();
  void get_pic();
  // Markers.
  void do_lines();
  void defaultlines();
  // Recitation.
  void file_name();
  void file_pic_clck();
  void Timer1_Timer();
  // Navigation.
  void Combo1_Click();
  void Combo2_Click();
  void Combo4_Click();
  void fill_aya();
  void fill_aya_b();
  void fill_aya_pic_clk();
  void moveup();
  void movedown();
  void previousSurah();
  void nextSurah();
  void previousAya();
  void nextAya();
  void previousPage();
  void nextPage();
  // Page clicks.
  void pic_moshaf_MouseDown(Qt::MouseButton button, int x, int y);

  // The surah names of the surah selector, in order.
  static const QStringList& surahNames();

  // Reader state.
  reader::QuranTables QuranDb;
  reader::Cursor QrnCursor;
  reader::Cursor Data1;
  reader::Cursor Data2;
  bool PageChanged = false;
  bool SoundChanged = false;
  QString ExtractedPageFile;
  QString current_soura;
  QString RecitationFile;

  // Bound hidden controls: the texts of Data1's (and Data2's) current row.
  QString Text1, Text2, Text3, Label5, Labtop, lb_pic, lb_sound, txt_tash, Labdata2;

  // Controls.
  QWidget* Picture1;
  PagePictureBox* pic_moshaf;
  std::array<platform::OutlineShape*, 16> Shape1{};  // markers 1 to 15
  platform::ComboBox* Combo1;
  platform::ComboBox* Combo2;
  platform::ComboBox* Combo4;
  QLabel* Label1;
  QLabel* lb_karea;
  platform::RecitationPlayer MM;

  // The recitation monitor.
  bool timer1Enabled() const { return timer1Enabled_; }
  // Runs each time the monitor has moved the reader to the next aya (measurements).
  std::function<void()> onMonitorStep;
  void setTimer1Enabled(bool enabled);

 private:
  void stepRow(bool forward);
  void stepSurah(bool forward);
  void startRecitation();
  void stopRecitation() { onSkinButton(8); }
  void pauseOrResume();
  void printAya();
  void copyAya();
  void afterData1Move();
  void bindData2();
  void setPictureTop(const QString& twips);
  void rememberPage();
  bool searchBoth(const reader::Criteria& criteria, bool last = false);
  void fillAyaList(const QString& count);
  void scheduleMonitor();
  QString pagePackPath(const QString& page) const;
  // Unpacks the pack of `page` into TempFolder and loads its picture; a page that cannot
  // be had is named by its pack.
  QPixmap pagePicture(const QString& page);
  QString soundPath(const QString& name) const;

  QTimer Timer1;
  bool timer1Enabled_ = false;
  bool positionsBound_ = false;
  bool loadedOk_ = false;
};

}  // namespace zumirel
