/*
 * Shows a chosen number and counts it out with a repeating timer. A press sets countTarget and
 * resets countShown; the click clears the board, speaks the number and starts countTimer; ticks
 * then put up apples until countShown reaches countTarget. A tick that finds a sound still playing
 * leaves its step to a later tick, so the sounds set the pace and the timer only asks. Button
 * index, number and file number are equal here, while apple i carries the numeral i + 1.
 */
#include "lessons/numbers/numbers_lesson.h"

#include "lessons/lesson_grid.h"
#include "lessons/lesson_screens.h"
#include "platform/fonts.h"
#include "platform/pointers.h"
#include "shell/folders.h"
#include "shell/navigation.h"
#include "shell/skin.h"
#include "shell/skins.h"

namespace zumirel {

namespace {

const QColor kBoardColour(254, 255, 223);

platform::ImageControl* makeNumberPicture(QWidget* parent, QRect place) {
  auto* c = new platform::ImageControl(parent);
  c->setStretch(true);
  c->setSingleBorder(true);
  c->setGeometry(place);
  return c;
}

// Places of the apples and their numerals on the board: the right column counts 1 to 5
// from the top, the left column 6 to 10.
constexpr QPoint kApple[NumbersLesson::kAppleCount] = {{270, 15}, {270, 105}, {270, 196}, {270, 288}, {270, 379},
                                                       {83, 15},  {83, 105},  {83, 196},  {83, 288},  {83, 379}};
// Positions are relative to the board, as for the apples, and entry i belongs to apple i: both
// tables must keep the same order.
constexpr QPoint kNumeral[NumbersLesson::kAppleCount] = {{208, 7}, {208, 99}, {208, 191}, {208, 275}, {208, 368},
                                                         {18, 7},  {18, 99},  {18, 188},  {18, 280},  {18, 371}};

}  // namespace

NumbersLesson::NumbersLesson(Shell& shell, const Folders& folders)
    : Screen(shell, folders, QSize(800, 600), QColor(192, 192, 192)),
      numberButtons(makeNumberPicture(this, QRect(0, 0, 60, 60)), platform::copyImageControl,
                    [this](platform::ImageControl* c, int i) {
                      connect(c, &platform::ImageControl::mouseDown, this, [this, i] { onNumberPressed(i); });
                      connect(c, &platform::ImageControl::clicked, this, [this, i] { onNumberClicked(i); });
                    }) {
  skinName = QLatin1String(skins::kLessons.folder);
  numberButtons[0]->setCursor(platform::lessonHandPointer());
  numberFrame = new platform::OutlineShape(QColor(255, 0, 0), 4, this);
  largeNumber = makeNumberPicture(this, QRect(521, 326, 200, 200));
  board = new QWidget(this);
  board->setGeometry(103, 57, 367, 473);
  board->setAutoFillBackground(true);
  const QFont numeralFont = platform::designFont(QStringLiteral("Traditional Arabic"), 48, true);
  for (int i = 0; i < kAppleCount; ++i) {
    apples[i] = new platform::ImageControl(board);
    apples[i]->setGeometry(QRect(kApple[i], QSize(75, 75)));
    apples[i]->hide();
    // Numeral 1 starts at x 208 - 7 = 201 and ends at 201 + 63 = 264, short of its apple at 270;
    // in the left column 11 + 63 = 74 stays short of 83.
    numerals[i] = platform::makeLabel(board, QString::number(i + 1), numeralFont, QColor(0, 0, 192));
    // 49 x 73 cuts the "10" of this font in half: the label is widened about its centre
    // so that every numeral shows whole (it still ends before its apple).
    numerals[i]->setGeometry(QRect(kNumeral[i] - QPoint(7, 0), QSize(63, 73)));
    numerals[i]->hide();
  }
  // This is how often the count looks for silence, not the time between apples: a longer sound
  // holds the next apple back until the first tick after its end.
  countTimer.setInterval(500);
  connect(&countTimer, &QTimer::timeout, this, &NumbersLesson::countNextApple);

  // The pictures the screen opens with, decoded side by side first.
  QStringList opening = {skinFolder(*this) + skins::kSkinBackground, folders.data + lessons::applePicture(),
                         folders.data + lessons::largeNumberPicture(0)};
  for (int n = 0; n < lessons::kNumberCount; ++n) opening << folders.data + lessons::numberPicture(n);
  preloadContentPictures(opening);

  // Load, in this order.
  loadScreenSkin(*this);
  // Makes members 1 to 10, which the picture loop below needs. The lengths must add up to
  // kNumberCount: 4 + 4 + 3 = 11.
  lessons::layOutGrid(numberButtons, QPoint(695, 83), {4, 4, 3});
  numberFrame->setGeometry(numberButtons[0]->geometry());
  for (int n = 0; n < lessons::kNumberCount; ++n)
    numberButtons[n]->setPicture(loadContentPicture(folders.data + lessons::numberPicture(n)));
  numberFrame->raise();
  raiseSkinButtons(*this);
  // The silent click shows 0 and returns before countTimer.start(), so the screen opens with an
  // empty board and no count running.
  nextClickSilent = true;
  onNumberClicked(0);
  QPalette palette = board->palette();
  palette.setColor(QPalette::Window, kBoardColour);
  board->setPalette(palette);
}

void NumbersLesson::onSkinButton(int index) {
  navigateStandard(*this, static_cast<skins::LessonButton>(index), skins::LessonButton::Home);
}

void NumbersLesson::onLeave() {
  // Equal values end the count: a later tick of countTimer finds countShown >= countTarget and
  // returns, though the timer itself is not stopped.
  countTarget = 0;
  countShown = 0;
}

void NumbersLesson::onNumberPressed(int index) {
  // The count's goal is set here and not in onNumberClicked, so a click made from code needs this
  // call first. For index 0 the goal is 0: the number is spoken and no apple follows.
  countTarget = index;
  countShown = 0;
}

void NumbersLesson::onNumberClicked(int index) {
  platform::ImageControl* number = numberButtons[index];
  if (!number) return;
  // Stopped before the silent return below, which would otherwise leave an earlier count ticking.
  countTimer.stop();
  numberFrame->setGeometry(number->geometry());
  // Loaded once for all ten apples; QPixmap shares its data between copies.
  const QPixmap apple = loadContentPicture(folders().data + lessons::applePicture());
  for (int i = 0; i < kAppleCount; ++i) {
    apples[i]->hide();
    numerals[i]->hide();
    apples[i]->setPicture(apple);
  }
  largeNumber->setPicture(loadContentPicture(folders().data + lessons::largeNumberPicture(index)));
  if (nextClickSilent) {
    nextClickSilent = false;
    return;
  }
  platform::playEffect(effects, folders().data + lessons::numberSound(index));
  // The first step comes 500 ms from now at the earliest, and later if the number is still being
  // spoken.
  countTimer.start();
}

void NumbersLesson::countNextApple() {
  // With countTarget 3, three ticks that find silence show apples 0, 1 and 2; countShown is then 3
  // and further ticks end here until the next press.
  if (countShown >= countTarget) return;
  // The spoken number or the click before is still playing.
  if (!effects.isFinished()) return;
  // Keeps the array accesses below in range, as operator[] of std::array does not check its index.
  if (countShown < 0 || countShown >= kAppleCount) return;
  platform::playEffect(effects, folders().data + lessons::countClickSound());
  apples[countShown]->show();
  numerals[countShown]->show();
  // Raised last, because countShown is both the number of apples up and the index of the next one.
  ++countShown;
}

namespace {
// The lesson's screen, as the activities of the table open it.
[[maybe_unused]] const bool screenRegistered = lessons::registerLessonScreen(
    activities::Group::Numbers,
    [](Shell& shell, const Folders& folders) -> Screen* { return new NumbersLesson(shell, folders); });
}  // namespace

}  // namespace zumirel
