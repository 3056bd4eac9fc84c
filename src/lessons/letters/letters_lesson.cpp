/*
 * Shows one letter at a time with its three panels and plays their sounds. A mouse press stores
 * the letter's index in pressedLetter; the click that follows fills the pictures, moves the red
 * frame and speaks the letter. A panel click moves the blue frame and builds its sound path from
 * the panel and pressedLetter, so pictures follow the click and panel words the press. Indexes
 * count from 0 and file numbers from 1, so 1 is added where a path is built.
 */
#include "lessons/letters/letters_lesson.h"

#include "lessons/lesson_grid.h"
#include "lessons/lesson_screens.h"
#include "platform/pointers.h"
#include "shell/folders.h"
#include "shell/navigation.h"
#include "shell/skin.h"
#include "shell/skins.h"

namespace zumirel {

namespace {

// The picture belongs to its Qt parent, so callers keep a plain pointer and do not delete it.
platform::ImageControl* makeLessonPicture(QWidget* parent, QRect place, bool stretch) {
  auto* c = new platform::ImageControl(parent);
  c->setStretch(stretch);
  c->setGeometry(place);
  c->setCursor(platform::lessonHandPointer());
  return c;
}

}  // namespace

LettersLesson::LettersLesson(Shell& shell, const Folders& folders)
    : Screen(shell, folders, QSize(800, 600), QColor(192, 192, 192)),
      letterButtons(makeLessonPicture(this, QRect(0, 0, 60, 60), true), platform::copyImageControl,
                    [this](platform::ImageControl* c, int i) {
                      connect(c, &platform::ImageControl::mouseDown, this, [this, i] { onLetterPressed(i); });
                      connect(c, &platform::ImageControl::clicked, this, [this, i] { onLetterClicked(i); });
                    }) {
  skinName = QLatin1String(skins::kLessons.folder);
  letterFrame = new platform::OutlineShape(QColor(255, 0, 0), 4, this);
  largeLetter = makeLessonPicture(this, QRect(34, 63, 240, 240), true);
  // Panels run right to left like the letters: panel 0 is the rightmost, at x 566.
  const int panelLeft[lessons::kPanelCount] = {566, 336, 105};
  for (int k = 0; k < lessons::kPanelCount; ++k) {
    panelNames[k] = makeLessonPicture(this, QRect(panelLeft[k], 336, 180, 60), false);
    panelPositions[k] = makeLessonPicture(this, QRect(panelLeft[k], 397, k == 0 ? 180 : 181, 167), true);
    connect(panelNames[k], &platform::ImageControl::clicked, this, [this, k] { onPanelNameClicked(k); });
    connect(panelPositions[k], &platform::ImageControl::clicked, this, [this, k] { onPanelPositionClicked(k); });
  }
  panelFrame = new platform::OutlineShape(QColor(0, 0, 255), 4, this);
  // Only the size lasts, as onLetterClicked(0) below moves the frame to (566, 336). From there a
  // height of 233 reaches y 569, past the end of the position picture at 397 + 167 = 564.
  panelFrame->setGeometry(564, 334, 184, 233);

  // The pictures the screen opens with, decoded side by side first.
  QStringList opening = {skinFolder(*this) + skins::kSkinBackground, folders.data + lessons::largeLetterPicture(1)};
  for (int i = 0; i < lessons::kLetterCount; ++i) opening << folders.data + lessons::letterPicture(i + 1);
  for (int k = 0; k < lessons::kPanelCount; ++k)
    opening << folders.data + lessons::panelNamePicture(k + 1, 1) << folders.data + lessons::panelPositionPicture(k + 1, 1);
  preloadContentPictures(opening);

  // Load, in this order.
  loadScreenSkin(*this);
  // Must come before the lines below: members 1 to 27 exist only after this call, and the frame
  // copies the place member 0 gets here. The row lengths must add up to kLetterCount (4 x 7 = 28),
  // since the picture loop indexes that many members.
  lessons::layOutGrid(letterButtons, QPoint(710, 48), {7, 7, 7, 7});
  letterFrame->setGeometry(letterButtons[0]->geometry());
  for (int i = 0; i < lessons::kLetterCount; ++i)
    letterButtons[i]->setPicture(loadContentPicture(folders.data + lessons::letterPicture(i + 1)));
  // The frames lie over the pictures; the skin buttons over everything.
  letterFrame->raise();
  panelFrame->raise();
  raiseSkinButtons(*this);
  // Opening runs the same path as a click, without the sound. pressedLetter starts at 0 as well,
  // so a panel clicked before any letter plays a word of letter 1, the one shown.
  nextClickSilent = true;
  onLetterClicked(0);
}

void LettersLesson::onSkinButton(int index) {
  navigateStandard(*this, static_cast<skins::LessonButton>(index), skins::LessonButton::Home);
}

// The only place that changes pressedLetter; a call of onLetterClicked from code leaves the panel
// words with the letter pressed last.
void LettersLesson::onLetterPressed(int index) { pressedLetter = index; }

void LettersLesson::onLetterClicked(int index) {
  platform::ImageControl* letter = letterButtons[index];
  // With no control at this index nothing changes, and nextClickSilent keeps its value for the
  // next click.
  if (!letter) return;
  const int n = index + 1;
  letterFrame->setGeometry(letter->geometry());
  largeLetter->setPicture(loadContentPicture(folders().data + lessons::largeLetterPicture(n)));
  for (int k = 0; k < lessons::kPanelCount; ++k) {
    panelNames[k]->setPicture(loadContentPicture(folders().data + lessons::panelNamePicture(k + 1, n)));
    panelPositions[k]->setPicture(loadContentPicture(folders().data + lessons::panelPositionPicture(k + 1, n)));
  }
  // A new letter puts the frame back on panel 0, whichever panel was played before.
  panelFrame->move(panelNames[0]->pos());
  if (nextClickSilent) {
    nextClickSilent = false;
    return;
  }
  platform::playEffect(effects, folders().data + lessons::letterSound(n));
}

void LettersLesson::onPanelNameClicked(int index) {
  if (index < 0 || index >= lessons::kPanelCount) return;
  panelFrame->move(panelNames[index]->pos());
  playPanelWord(index);
}

void LettersLesson::onPanelPositionClicked(int index) {
  if (index < 0 || index >= lessons::kPanelCount) return;
  // Only x changes, because the frame begins at the name picture. Taking y from the position
  // picture (397) would push it down off the name.
  panelFrame->move(panelNames[index]->x(), panelFrame->y());
  playPanelWord(index);
}

void LettersLesson::playPanelWord(int index) {
  // Panel index 2 with pressedLetter 4 plays "snd/chars/3/5.wav".
  platform::playEffect(effects, folders().data + lessons::panelWordSound(index + 1, pressedLetter + 1));
}

namespace {
// The lesson's screen, as the activities of the table open it.
[[maybe_unused]] const bool screenRegistered = lessons::registerLessonScreen(
    activities::Group::Letters,
    [](Shell& shell, const Folders& folders) -> Screen* { return new LettersLesson(shell, folders); });
}  // namespace

}  // namespace zumirel
