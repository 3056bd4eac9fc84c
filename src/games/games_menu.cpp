#include "games/games_menu.h"

#include "games/flash_game_window.h"
#include "games/games_content.h"
#include "games/puzzle_screen.h"
#include "games/shadow_game.h"
#include "platform/flash/movie_check.h"
#include "platform/flash_process.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/pointers.h"
#include "platform/stage.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/shell.h"
#include "shell/skins.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

namespace zumirel {

namespace {

constexpr QRect kEntries[kGamesMenuEntryCount] = {
    {48, 29, 170, 42}, {42, 77, 180, 42}, {21, 125, 224, 42}, {24, 174, 214, 42}, {10, 227, 245, 42}};
const char* const kCaptions[kGamesMenuEntryCount] = {"بازل الصور", "لعبة الظل", "لعبة الأهداف", "صياد السمك",
                                                     "ترتيب الأشكال"};
constexpr QRect kCross(236, 5, 30, 26);

QImage drawGamesMenu() {
  QImage art(270, 296, QImage::Format_RGB32);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 296);
  sky.setColorAt(0, QColor(205, 230, 255));
  sky.setColorAt(1, QColor(245, 250, 255));
  p.fillRect(art.rect(), sky);
  // snowy hills
  QPainterPath hills;
  hills.moveTo(0, 262);
  hills.cubicTo(70, 240, 160, 280, 270, 250);
  hills.lineTo(270, 296);
  hills.lineTo(0, 296);
  hills.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(hills);
  // snowflakes, the same on every run
  QRandomGenerator flakes(7);
  p.setBrush(QColor(255, 255, 255, 220));
  for (int i = 0; i < 60; ++i)
    p.drawEllipse(QPointF(flakes.bounded(270), flakes.bounded(296)), 1.0 + flakes.bounded(2), 1.0 + flakes.bounded(2));
  // the captions on soft bands under the click areas
  const QColor bands[kGamesMenuEntryCount] = {QColor(255, 170, 60), QColor(120, 120, 220), QColor(230, 80, 90),
                                              QColor(40, 150, 200), QColor(90, 170, 80)};
  QFont font = platform::designFont(QStringLiteral("Traditional Arabic"), 15, true);
  p.setFont(font);
  p.setLayoutDirection(Qt::RightToLeft);
  for (int i = 0; i < kGamesMenuEntryCount; ++i) {
    const QRectF band = QRectF(kEntries[i]).adjusted(2, 3, -2, -3);
    p.setPen(QPen(bands[i].darker(130), 2));
    p.setBrush(bands[i]);
    p.drawRoundedRect(band, 14, 14);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, QString::fromUtf8(kCaptions[i]));
  }
  // the red close cross
  const QRectF cross = QRectF(kCross).adjusted(3, 2, -3, -2);
  p.setPen(QPen(QColor(150, 0, 0), 1.5));
  p.setBrush(QColor(220, 30, 30));
  p.drawRoundedRect(cross, 6, 6);
  p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap));
  const QPointF c = cross.center();
  p.drawLine(c + QPointF(-6, -6), c + QPointF(6, 6));
  p.drawLine(c + QPointF(-6, 6), c + QPointF(6, -6));
  return art;
}

platform::ImageControl* area(QWidget* parent, QRect place) {
  auto* a = new platform::ImageControl(parent);
  a->setGeometry(place);
  a->setCursor(platform::hoverHandPointer());
  return a;
}

// The movie of the Flash game chosen last as the games name it; empty when none is.
QString namedMovie(const MainMenu& menu, const GamesState& games) {
  const int game = games.flashGame;
  return game >= 1 && game <= games::kFlashGameCount ? menu.folders().data + games::flashGameMovie(game) : QString();
}

// The movie of the Flash game chosen last as it is on disk (letter case aside); empty when
// none is chosen or it is not there.
QString chosenMovie(const MainMenu& menu, const GamesState& games) {
  const QString named = namedMovie(menu, games);
  return named.isEmpty() ? QString() : platform::resolvePath(named);
}

// Why the chosen game's movie cannot be played (empty: it can): it is missing, or it is not
// a whole Flash movie (a damaged one would leave the child before a black screen or an
// empty stage).
QString movieTrouble(const MainMenu& menu, const GamesState& games) {
  const QString named = namedMovie(menu, games);
  if (named.isEmpty()) return {};
  if (!platform::plainFileExists(named)) return QStringLiteral("file not found");
  return platform::checkMovie(platform::resolvePath(named)).trouble;
}

// Tells the child that the game cannot be played, naming its movie for the parent.
void tellUnplayable(const QString& movie, const QString& why) {
  platform::msgBox(QStringLiteral("لا يمكن تشغيل هذه اللعبة.\r\nاختر لعبة أخرى.\r\n\r\n"
                                  "This game cannot be played: its movie is missing or damaged:\r\n%1 (%2)")
                       .arg(movie, why),
                   QStringLiteral("الألعاب"), platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

// The player program waiting, started when the games menu opened, for the game the child
// may choose.
QPointer<platform::FlashPlayerProcess>& waitingPlayer(Shell& shell) { return shell.waitingFlashPlayer; }

platform::FlashPlayerProcess* newPlayer(const Folders& folders) {
  auto* player = new platform::FlashPlayerProcess(folders.data + QStringLiteral("games"), qApp);
  QObject::connect(player, &platform::FlashPlayerProcess::ended, player, &QObject::deleteLater);
  player->start();
  return player;
}

void startWaitingPlayer(Shell& shell, const Folders& folders) {
  if (platform::flashPlayerReplaced()) return;  // tests play inside learn
  platform::FlashPlayerProcess* player = waitingPlayer(shell);
  if (player && player->readyToPlay()) return;
  waitingPlayer(shell) = newPlayer(folders);
}

void endWaitingPlayer(Shell& shell) {
  if (platform::FlashPlayerProcess* player = waitingPlayer(shell)) player->end();
  waitingPlayer(shell) = nullptr;
}

// The Flash game chosen last plays in the player program. The main menu stays, taking no
// input, until the games window is shown over it, and comes back when the child leaves;
// when the player stops (crashed, killed, hung) the child is told and the games menu opens
// again.
void playFlashGame(MainMenu& menu, GamesState& games) {
  platform::FlashPlayerProcess* player = waitingPlayer(menu.shell());
  waitingPlayer(menu.shell()) = nullptr;
  if (!player || !player->readyToPlay()) {
    if (player) player->end();
    player = newPlayer(menu.folders());
  }
  QPointer<MainMenu> home = &menu;
  if (platform::Stage* stage = platform::stageOf(&menu)) stage->setEnabled(false);
  const auto back = [home] {
    if (!home) return;
    if (platform::Stage* stage = platform::stageOf(home)) {
      stage->setEnabled(true);
      stage->present();
    }
  };
  QObject::connect(player, &platform::FlashPlayerProcess::shown, home, [home] {
    if (platform::Stage* stage = platform::stageOf(home)) stage->hide();
  });
  QObject::connect(player, &platform::FlashPlayerProcess::left, home, back);
  const auto stopped = [home, back, &games](const QString& why) {
    qWarning("flash: the game stopped: %s", qPrintable(why));
    back();
    // Told once the player's signal is over: the message waits for the child, then the
    // games menu opens again for the next game.
    QTimer::singleShot(0, home, [home, &games] {
      platform::msgBox(QStringLiteral("توقفت اللعبة عن العمل!\r\nاختر لعبة لتبدأ من جديد."), QStringLiteral("الألعاب"));
      if (home) GamesMenu::showOver(*home, games);
    });
  };
  QObject::connect(player, &platform::FlashPlayerProcess::stopped, home, stopped);
  player->play(chosenMovie(menu, games));
  if (player->state() != platform::FlashPlayerProcess::State::Playing)
    stopped(QStringLiteral("the player did not start"));
}

}  // namespace

FlashGameWindow* FlashGameWindow::openOver(MainMenu& menu, const GamesState& games) {
  auto* window = new FlashGameWindow();
  QPointer<MainMenu> home = &menu;
  connect(window, &FlashGameWindow::left, window, [window, home] {
    if (home)
      if (platform::Stage* stage = platform::stageOf(home)) stage->present();
    window->hide();
    window->deleteLater();
  });
  window->play(chosenMovie(menu, games));
  window->showOverMonitor();
  if (platform::Stage* stage = platform::stageOf(&menu)) stage->hide();
  return window;
}

QPixmap gamesMenuPicture() {
  static const QPixmap picture = QPixmap::fromImage(drawGamesMenu());
  return picture;
}

int flashGameOf(GamesMenuEntry entry) {
  const int first = skins::indexOf(GamesMenuEntry::TargetsGame);
  return skins::indexOf(entry) >= first ? skins::indexOf(entry) - first + 1 : 0;
}

GamesMenu::GamesMenu(Shell& shell, const Folders& folders, std::optional<GamesMenuEntry>* chosen)
    : Screen(shell, folders, QSize(270, 296), Qt::black), chosen_(chosen) {
  setBackground(gamesMenuPicture());
  // The entries are areas over the captions of the artwork, with no hover picture.
  for (int i = 0; i < kGamesMenuEntryCount; ++i) {
    platform::ImageControl* a = skinButtons.load(i);
    a->disconnect(this);
    connect(a, &platform::ImageControl::clicked, this, [this, i] { onSkinButton(i); });
    a->setGeometry(kEntries[i]);
    a->show();
  }
  closeCross = area(this, kCross);
  closeCross->setToolTip(QStringLiteral("إغلاق"));
  connect(closeCross, &platform::ImageControl::clicked, this, &GamesMenu::onClose);
}

void GamesMenu::onSkinButton(int index) {
  if (index < 0 || index >= kGamesMenuEntryCount) return;
  if (chosen_) *chosen_ = static_cast<GamesMenuEntry>(index);
  closeScreen(this);
}

void GamesMenu::onClose() {
  if (chosen_) chosen_->reset();
  closeScreen(this);
}

void GamesMenu::showOver(MainMenu& menu, GamesState& games) {
  std::optional<GamesMenuEntry> chosen;
  auto* sub = new GamesMenu(menu.shell(), menu.folders(), &chosen);
  std::optional<QPoint> at;
  if (platform::Stage* stage = platform::stageOf(&menu))
    at = stage->mapToGlobal(stage->mapFromScene(QPointF(221, 300)));
  // The Flash player starts while the child chooses, so that a game opens at once.
  startWaitingPlayer(menu.shell(), menu.folders());
  runModalScreen(sub, false, at);
  if (!chosen || flashGameOf(*chosen) == 0) endWaitingPlayer(menu.shell());
  if (!chosen) return;  // closed: the main menu takes input again
  switch (*chosen) {
    case GamesMenuEntry::Puzzle:
      openActivity(&menu, new PuzzleScreen(menu.shell(), menu.folders(), games));
      return;
    case GamesMenuEntry::ShadowGame:
      openActivity(&menu, new ShadowGame(menu.shell(), menu.folders()));
      return;
    case GamesMenuEntry::TargetsGame:
    case GamesMenuEntry::Fisherman:
    case GamesMenuEntry::ArrangingShapes:
      games.flashGame = flashGameOf(*chosen);
      if (const QString why = movieTrouble(menu, games); !why.isEmpty()) {
        // Told before anything starts; then the games menu opens again for another game.
        tellUnplayable(namedMovie(menu, games), why);
        QTimer::singleShot(0, &menu, [home = QPointer<MainMenu>(&menu), &games] {
          if (home) showOver(*home, games);
        });
        return;
      }
      if (platform::flashPlayerReplaced())
        FlashGameWindow::openOver(menu, games);
      else
        playFlashGame(menu, games);
      return;
  }
}

}  // namespace zumirel
