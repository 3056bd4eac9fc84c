#include "games/games_menu.h"

#include "games/flash_game_window.h"
#include "games/puzzle_screen.h"
#include "games/shadow_game.h"
#include "platform/fonts.h"
#include "platform/pointers.h"
#include "platform/stage.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/skins.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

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

}  // namespace

QPixmap gamesMenuPicture() {
  static const QPixmap picture = QPixmap::fromImage(drawGamesMenu());
  return picture;
}

int flashGameOf(GamesMenuEntry entry) {
  const int first = skins::indexOf(GamesMenuEntry::TargetsGame);
  return skins::indexOf(entry) >= first ? skins::indexOf(entry) - first + 1 : 0;
}

GamesMenu::GamesMenu(const Folders& folders, std::optional<GamesMenuEntry>* chosen)
    : Screen(folders, QSize(270, 296), Qt::black), chosen_(chosen) {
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
  auto* sub = new GamesMenu(menu.folders(), &chosen);
  std::optional<QPoint> at;
  if (platform::Stage* stage = platform::stageOf(&menu))
    at = stage->mapToGlobal(stage->mapFromScene(QPointF(221, 300)));
  runModalScreen(sub, false, at);
  if (!chosen) return;  // closed: the main menu takes input again
  switch (*chosen) {
    case GamesMenuEntry::Puzzle:
      openActivity(&menu, new PuzzleScreen(menu.folders(), games));
      return;
    case GamesMenuEntry::ShadowGame:
      openActivity(&menu, new ShadowGame(menu.folders()));
      return;
    case GamesMenuEntry::TargetsGame:
    case GamesMenuEntry::Fisherman:
    case GamesMenuEntry::ArrangingShapes:
      games.flashGame = flashGameOf(*chosen);
      FlashGameWindow::openOver(menu, games);
      return;
  }
}

}  // namespace zumirel
