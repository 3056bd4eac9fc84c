/*
 * Plays the chosen Flash movie in a black window while the main menu's stage is hidden. The
 * constructor makes the player and starts it; OpenOver() shows the window and then hides the
 * stage. The back button and the close box both bring the stage back through showMainMenu().
 */
#include "games/frm_games.h"

#include "games/frm_sub.h"
#include "platform/fonts.h"
#include "platform/stage.h"
#include "shell/content_report.h"
#include "shell/globals.h"
#include "shell/main_menu.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>

#include <algorithm>

namespace zumirel {

namespace {
constexpr QSize kDesign(800, 600);
}

frm_games::frm_games(frm_main* menu) : menu_(menu) {
  setWindowTitle(QStringLiteral("الألعاب"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The window deletes itself once closed, so a pointer got from OpenOver() must not be used after
  // that.
  setAttribute(Qt::WA_DeleteOnClose);
  setLayoutDirection(Qt::RightToLeft);
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  resize(kDesign);

  QString why;
  player_ = platform::CreateFlashPlayer(this, &why);
  if (!player_) {
    auto* note = new QLabel(QStringLiteral("تعذّر تشغيل مشغّل الألعاب.\nThe Flash player cannot be started: ") + why, this);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: white;"));
    stand_in_ = note;
  }
  Command1 = new QPushButton(QStringLiteral("عودة"), this);
  Command1->setLayoutDirection(Qt::RightToLeft);
  connect(Command1, &QPushButton::clicked, this, &frm_games::Command1_Click);

  // Load: the movie only for a game that was chosen; Play in every case.
  if (player_) {
    // Game 2 loads games/2.swf below DataFolder. With a number outside 1 to 3 the player starts
    // with no movie set.
    if (ChosenFlashGame >= 1 && ChosenFlashGame <= 3)
      player_->setMovie(DataFolder + QStringLiteral("games/%1.swf").arg(ChosenFlashGame));
    player_->play();
  }
  Command1->raise();
}

frm_games::~frm_games() = default;

frm_games* frm_games::OpenOver(frm_main& menu) {
  auto* games = new frm_games(&menu);
  // Without a window manager the maximized state is not honoured: take the monitor's
  // room ourselves as well.
  if (const QScreen* monitor = QGuiApplication::primaryScreen()) games->setGeometry(monitor->availableGeometry());
  games->showMaximized();
  // Hidden only after the games window is shown, so that the desktop is not uncovered in between.
  if (platform::Stage* stage = platform::StageOf(&menu)) stage->hide();
  return games;
}

void frm_games::resizeEvent(QResizeEvent*) {
  // The player area and the back button keep their places of the 800 x 600 layout, scaled.
  const double s = std::min(width() / double(kDesign.width()), height() / double(kDesign.height()));
  // The smaller ratio fits the whole layout and the rest becomes black margins: 1024 x 600 gives
  // scale 1 and origin (112, 0), which puts the back button at (120, 545).
  const QPoint origin((width() - int(kDesign.width() * s)) / 2, (height() - int(kDesign.height() * s)) / 2);
  const auto place = [&](QRect r) {
    return QRect(origin + QPoint(int(r.x() * s), int(r.y() * s)), QSize(int(r.width() * s), int(r.height() * s)));
  };
  if (player_ && player_->widget()) player_->widget()->setGeometry(place(QRect(0, 0, 798, 580)));
  if (stand_in_) stand_in_->setGeometry(place(QRect(0, 0, 798, 580)));
  Command1->setGeometry(place(QRect(8, 545, 44, 25)));
  Command1->setFont(platform::DesignFont(QStringLiteral("Simplified Arabic"), 10 * s, true));
}

void frm_games::showMainMenu() {
  // The QPointer turns null if the menu is destroyed first; there is then no stage to bring back.
  if (!menu_) return;
  if (platform::Stage* stage = platform::StageOf(menu_)) stage->present();
}

void frm_games::Command1_Click() {
  showMainMenu();
  // close() runs closeEvent(), so on this path the stage is presented twice.
  close();
}

void frm_games::closeEvent(QCloseEvent* e) {
  showMainMenu();
  e->accept();
}

}  // namespace zumirel
