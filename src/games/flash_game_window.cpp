/*
 * Plays one Flash movie in a black window with a back button and passes the player's events on as
 * a signal. From play() until the first frame, an application-wide filter holds back this window's
 * keys, which are then replayed to the focused widget. The back button and the close box both end
 * in closeEvent(), which emits left() once at most. When no player can be made, a label giving the
 * reason takes its place.
 */
#include "games/flash_game_window.h"

#include "platform/fonts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <algorithm>

namespace zumirel {

namespace {
constexpr QSize kDesign(800, 600);
}

FlashGameWindow::FlashGameWindow() {
  setWindowTitle(QStringLiteral("الألعاب"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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
  } else {
    player_->setListener([this](platform::FlashPlayerEvent event, const QString& detail) {
      // A first frame reported before play() does not count. drawn_ must be set before the replay:
      // the replayed keys pass through eventFilter() too and would be held again.
      if (event == platform::FlashPlayerEvent::FirstFrame && playing_ && !drawn_) {
        drawn_ = true;
        player_->focusMovie();
        replayHeldKeys();
      }
      emit playerEvent(event, detail);
    });
  }
  backButton = new QPushButton(QStringLiteral("عودة"), this);
  backButton->setLayoutDirection(Qt::RightToLeft);
  connect(backButton, &QPushButton::clicked, this, &FlashGameWindow::onBack);
  // The button lies inside the player's area, so it has to be on top to be seen and clicked.
  backButton->raise();
  qApp->installEventFilter(this);
}

FlashGameWindow::~FlashGameWindow() { qApp->removeEventFilter(this); }

void FlashGameWindow::play(const QString& path) {
  // Set before the movie is loaded, so that a first frame reported during these calls is counted.
  playing_ = true;
  if (!player_) return;
  if (!path.isEmpty()) player_->setMovie(path);
  player_->play();
}

void FlashGameWindow::showOverMonitor() {
  // Without a window manager the maximized state is not honoured: take the monitor's
  // room ourselves as well.
  if (const QScreen* monitor = QGuiApplication::primaryScreen()) setGeometry(monitor->availableGeometry());
  showMaximized();
  raise();
  activateWindow();
  if (player_) player_->focusMovie();
}

bool FlashGameWindow::eventFilter(QObject* watched, QEvent* event) {
  // Until the movie has drawn, the keys typed in this window wait for it.
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && playing_ && !drawn_ && player_ &&
      isVisible()) {
    auto* w = qobject_cast<QWidget*>(watched);
    // Presses and releases count separately, so 64 events are 32 full key strokes; later ones go
    // their normal way. Events whose receiver is not a widget of this window pass through.
    if (w && w->window() == this && heldKeys_.size() < 64) {
      // Qt's event does not outlive its delivery, so a copy is kept.
      heldKeys_.push_back(std::unique_ptr<QEvent>(static_cast<QKeyEvent*>(event)->clone()));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FlashGameWindow::replayHeldKeys() {
  // Moved out first, so that the list being walked cannot change while handlers run. The focus is
  // looked up for each key, as one key may move it.
  std::vector<std::unique_ptr<QEvent>> keys = std::move(heldKeys_);
  heldKeys_.clear();
  for (const auto& key : keys)
    if (QWidget* target = QApplication::focusWidget(); target && target->window() == this)
      QCoreApplication::sendEvent(target, key.get());
}

void FlashGameWindow::resizeEvent(QResizeEvent*) {
  // The player area and the back button keep their places of the 800 x 600 layout, scaled.
  const double s = std::min(width() / double(kDesign.width()), height() / double(kDesign.height()));
  // At 1600 x 900 the scale is min(2, 1.5) = 1.5 and the origin (200, 0), so the back button lands
  // at (212, 817), 66 x 37.
  const QPoint origin((width() - int(kDesign.width() * s)) / 2, (height() - int(kDesign.height() * s)) / 2);
  const auto place = [&](QRect r) {
    return QRect(origin + QPoint(int(r.x() * s), int(r.y() * s)), QSize(int(r.width() * s), int(r.height() * s)));
  };
  if (player_ && player_->widget()) player_->widget()->setGeometry(place(QRect(0, 0, 798, 580)));
  if (standIn_) standIn_->setGeometry(place(QRect(0, 0, 798, 580)));
  backButton->setGeometry(place(QRect(8, 545, 44, 25)));
  backButton->setFont(platform::designFont(QStringLiteral("Simplified Arabic"), 10 * s, true));
}

void FlashGameWindow::leave() {
  if (left_) return;
  left_ = true;
  emit left();
}

void FlashGameWindow::onBack() { close(); }

void FlashGameWindow::closeEvent(QCloseEvent* e) {
  e->accept();
  leave();
}

}  // namespace zumirel
