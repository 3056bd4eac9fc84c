#include "lessons/letters/letters_lesson.h"

#include "platform/pointers.h"
#include "shell/skins.h"
#include "shell/folders.h"
#include "shell/navigation.h"
#include "shell/skin.h"

namespace zumirel {

namespace {

constexpr int kLetters = 28;

QString num(int n) { return QString::number(n); }

platform::ImageControl* lessonPicture(QWidget* parent, QRect place, bool stretch) {
  auto* c = new platform::ImageControl(parent);
  c->setStretch(stretch);
  c->setGeometry(place);
  c->setCursor(platform::lessonHandPointer());
  return c;
}

}  // namespace

LettersLesson::LettersLesson(const Folders& folders)
    : Screen(folders, QSize(800, 600), QColor(192, 192, 192)),
      PIC(lessonPicture(this, QRect(0, 0, 60, 60), true), platform::copyImageControl,
          [this](platform::ImageControl* c, int i) {
            connect(c, &platform::ImageControl::mouseDown, this, [this, i] { PIC_MouseDown(i); });
            connect(c, &platform::ImageControl::clicked, this, [this, i] { PIC_Click(i); });
          }) {
  skinName = QLatin1String(skins::kLessons.folder);
  Shape1 = new platform::OutlineShape(QColor(255, 0, 0), 4, this);
  img_large_char = lessonPicture(this, QRect(34, 63, 240, 240), true);
  const int panelLeft[3] = {566, 336, 105};
  for (int k = 0; k < 3; ++k) {
    img_name[k] = lessonPicture(this, QRect(panelLeft[k], 336, 180, 60), false);
    img_chr_pos[k] = lessonPicture(this, QRect(panelLeft[k], 397, k == 0 ? 180 : 181, 167), true);
    connect(img_name[k], &platform::ImageControl::clicked, this, [this, k] { img_name_Click(k); });
    connect(img_chr_pos[k], &platform::ImageControl::clicked, this, [this, k] { img_chr_pos_Click(k); });
  }
  Shape2 = new platform::OutlineShape(QColor(0, 0, 255), 4, this);
  Shape2->setGeometry(564, 334, 184, 233);

  // Load, in this order.
  loadScreenSkin(*this);
  PIC[0]->move(710, 48);
  Shape1->setGeometry(PIC[0]->geometry());
  for (int i = 1; i < kLetters; ++i) {
    platform::ImageControl* c = PIC.load(i);
    c->show();
    if (i % 7 == 0) {
      const platform::ImageControl* above = PIC[i - 7];
      c->move(above->x(), above->y() + above->height() + 10);
    } else {
      const platform::ImageControl* prev = PIC[i - 1];
      c->move(prev->x() - prev->width() - 10, prev->y());
    }
  }
  for (int i = 0; i < kLetters; ++i)
    PIC[i]->setPicture(loadContentPicture(folders.data + QStringLiteral("chars/") + num(i + 1) + QStringLiteral(".JPG")));
  // The marks lie over the pictures; the hover buttons over everything.
  Shape1->raise();
  Shape2->raise();
  for (int i = 0; i <= skinButtons.upperBound(); ++i)
    if (skinButtons[i]) skinButtons[i]->raise();
  SilentSelect = true;
  PIC_Click(0);
}

void LettersLesson::onSkinButton(int index) { navigateStandard(*this, index, 2); }

void LettersLesson::PIC_MouseDown(int index) { PressedLetter = int16_t(index); }

void LettersLesson::PIC_Click(int index) {
  platform::ImageControl* letter = PIC[index];
  if (!letter) return;
  const QString n = num(index + 1);
  Shape1->setGeometry(letter->geometry());
  img_large_char->setPicture(loadContentPicture(folders().data + QStringLiteral("chars_large/") + n + QStringLiteral(".bmp")));
  for (int k = 0; k < 3; ++k) {
    const QString panel = num(k + 1);
    img_name[k]->setPicture(
        loadContentPicture(folders().data + QStringLiteral("names_") + panel + '/' + n + QStringLiteral(".bmp")));
    img_chr_pos[k]->setPicture(
        loadContentPicture(folders().data + QStringLiteral("Exam_") + panel + '/' + n + QStringLiteral(".bmp")));
  }
  Shape2->move(img_name[0]->pos());
  if (SilentSelect) {
    SilentSelect = false;
    return;
  }
  platform::playEffect(MM, folders().data + QStringLiteral("snd/chars/") + n + QStringLiteral(".wav"));
}

void LettersLesson::img_name_Click(int index) {
  if (index < 0 || index > 2) return;
  Shape2->move(img_name[index]->pos());
  playPanelWord(index);
}

void LettersLesson::img_chr_pos_Click(int index) {
  if (index < 0 || index > 2) return;
  Shape2->move(img_name[index]->x(), Shape2->y());
  playPanelWord(index);
}

void LettersLesson::playPanelWord(int index) {
  platform::playEffect(MM, folders().data + QStringLiteral("snd/chars/") + num(index + 1) + '/' + num(PressedLetter + 1) +
                               QStringLiteral(".wav"));
}

QStringList LettersLesson::contentFiles() {
  QStringList files;
  for (int n = 1; n <= kLetters; ++n) {
    const QString s = num(n);
    files << QStringLiteral("chars/") + s + QStringLiteral(".JPG") << QStringLiteral("chars_large/") + s + QStringLiteral(".bmp")
          << QStringLiteral("snd/chars/") + s + QStringLiteral(".wav");
    for (int k = 1; k <= 3; ++k) {
      files << QStringLiteral("names_%1/%2.bmp").arg(k).arg(n) << QStringLiteral("Exam_%1/%2.bmp").arg(k).arg(n)
            << QStringLiteral("snd/chars/%1/%2.wav").arg(k).arg(n);
    }
  }
  return files;
}

}  // namespace zumirel
