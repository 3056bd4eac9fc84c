#include "games/flash_game_window.h"

#include "games/games_content.h"
#include "games/games_menu.h"
#include "platform/fonts.h"
#include "platform/stage.h"
#include "shell/content_report.h"
#include "shell/folders.h"
#include "shell/main_menu.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>

namespace zumirel {

namespace {
constexpr QSize kDesign(800, 600);
}

FlashGameWindow::FlashGameWindow(MainMenu* menu, const GamesState& games) : menu_(menu) {
  setWindowTitle(QStringLiteral("الألعاب"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setLayoutDirection(Qt::RightToLeft);
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  resize(kDesign);

  QString why;
  player_ = platform::createFlashPlayer(this, &why);
  if (!player_) {
    auto* note =
        new QLabel(QStringLiteral("تعذّر تشغيل مشغّل الألعاب.\nThe Flash player cannot be started: ") + why, this);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: white;"));
    standIn_ = note;
  }
  backButton = new QPushButton(QStringLiteral("عودة"), this);
  backButton->setLayoutDirection(Qt::RightToLeft);
  connect(backButton, &QPushButton::clicked, this, &FlashGameWindow::onBack);

  // Load: the movie only for a game that was chosen; Play in every case.
  if (player_) {
    if (games.flashGame >= 1 && games.flashGame <= games::kFlashGameCount)
      player_->setMovie(menu->folders().data + games::flashGameMovie(games.flashGame));
    player_->play();
  }
  backButton->raise();
}

FlashGameWindow::~FlashGameWindow() = default;

FlashGameWindow* FlashGameWindow::openOver(MainMenu& menu, const GamesState& games) {
  auto* window = new FlashGameWindow(&menu, games);
  // Without a window manager the maximized state is not honoured: take the monitor's
  // room ourselves as well.
  if (const QScreen* monitor = QGuiApplication::primaryScreen()) window->setGeometry(monitor->availableGeometry());
  window->showMaximized();
  if (platform::Stage* stage = platform::stageOf(&menu)) stage->hide();
  return window;
}

void FlashGameWindow::resizeEvent(QResizeEvent*) {
  // The player area and the back button keep their places of the 800 x 600 layout, scaled.
  const double s = std::min(width() / double(kDesign.width()), height() / double(kDesign.height()));
  const QPoint origin((width() - int(kDesign.width() * s)) / 2, (height() - int(kDesign.height() * s)) / 2);
  const auto place = [&](QRect r) {
    return QRect(origin + QPoint(int(r.x() * s), int(r.y() * s)), QSize(int(r.width() * s), int(r.height() * s)));
  };
  if (player_ && player_->widget()) player_->widget()->setGeometry(place(QRect(0, 0, 798, 580)));
  if (standIn_) standIn_->setGeometry(place(QRect(0, 0, 798, 580)));
  backButton->setGeometry(place(QRect(8, 545, 44, 25)));
  backButton->setFont(platform::designFont(QStringLiteral("Simplified Arabic"), 10 * s, true));
}

void FlashGameWindow::showMainMenu() {
  if (!menu_) return;
  if (platform::Stage* stage = platform::stageOf(menu_)) stage->present();
}

void FlashGameWindow::onBack() {
  showMainMenu();
  close();
}

void FlashGameWindow::closeEvent(QCloseEvent* e) {
  showMainMenu();
  e->accept();
}

}  // namespace zumirel
