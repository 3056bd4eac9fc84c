#include "lessons/numbers/numbers_lesson.h"

#include "platform/fonts.h"
#include "platform/pointers.h"
#include "shell/skins.h"
#include "shell/folders.h"
#include "shell/navigation.h"
#include "shell/skin.h"

namespace zumirel {

namespace {

constexpr int kNumbers = 11;
const QColor kBoardColour(254, 255, 223);

QString num(int n) { return QString::number(n); }

platform::ImageControl* numberPicture(QWidget* parent, QRect place) {
  auto* c = new platform::ImageControl(parent);
  c->setStretch(true);
  c->setSingleBorder(true);
  c->setGeometry(place);
  return c;
}

// Places of the apples and their numerals on the board: the right column counts 1 to 5
// from the top, the left column 6 to 10.
constexpr QPoint kApple[10] = {{270, 15}, {270, 105}, {270, 196}, {270, 288}, {270, 379},
                               {83, 15},  {83, 105},  {83, 196},  {83, 288},  {83, 379}};
constexpr QPoint kNumeral[10] = {{208, 7}, {208, 99}, {208, 191}, {208, 275}, {208, 368},
                                 {18, 7},  {18, 99},  {18, 188},  {18, 280},  {18, 371}};

}  // namespace

NumbersLesson::NumbersLesson(const Folders& folders)
    : Screen(folders, QSize(800, 600), QColor(192, 192, 192)),
      PIC(numberPicture(this, QRect(0, 0, 60, 60)), platform::copyImageControl,
          [this](platform::ImageControl* c, int i) {
            connect(c, &platform::ImageControl::mouseDown, this, [this, i] { PIC_MouseDown(i); });
            connect(c, &platform::ImageControl::clicked, this, [this, i] { PIC_Click(i); });
          }) {
  skinName = QLatin1String(skins::kLessons.folder);
  PIC[0]->setCursor(platform::lessonHandPointer());
  Shape1 = new platform::OutlineShape(QColor(255, 0, 0), 4, this);
  img_large_char = numberPicture(this, QRect(521, 326, 200, 200));
  Picture1 = new QWidget(this);
  Picture1->setGeometry(103, 57, 367, 473);
  Picture1->setAutoFillBackground(true);
  const QFont numeralFont = platform::designFont(QStringLiteral("Traditional Arabic"), 48, true);
  for (int i = 0; i < 10; ++i) {
    img_pic[i] = new platform::ImageControl(Picture1);
    img_pic[i]->setGeometry(QRect(kApple[i], QSize(75, 75)));
    img_pic[i]->hide();
    Label1[i] = platform::makeLabel(Picture1, num(i + 1), numeralFont, QColor(0, 0, 192));
    // 49 x 73 cuts the "10" of this font in half: the label is widened about its centre
    // so that every numeral shows whole (it still ends before its apple).
    Label1[i]->setGeometry(QRect(kNumeral[i] - QPoint(7, 0), QSize(63, 73)));
    Label1[i]->hide();
  }
  Timer1.setInterval(500);
  connect(&Timer1, &QTimer::timeout, this, &NumbersLesson::Timer1_Timer);

  // Load, in this order.
  loadScreenSkin(*this);
  PIC[0]->move(695, 83);
  Shape1->setGeometry(PIC[0]->geometry());
  for (int i = 1; i < kNumbers; ++i) {
    platform::ImageControl* c = PIC.load(i);
    c->show();
    if (i == 4 || i == 8) {
      const platform::ImageControl* above = PIC[i - 4];
      c->move(above->x(), above->y() + above->height() + 10);
    } else {
      const platform::ImageControl* prev = PIC[i - 1];
      c->move(prev->x() - prev->width() - 10, prev->y());
    }
  }
  for (int n = 0; n < kNumbers; ++n)
    PIC[n]->setPicture(loadContentPicture(folders.data + QStringLiteral("tavesh/") + num(n) + QStringLiteral(".bmp")));
  Shape1->raise();
  for (int i = 0; i <= skinButtons.upperBound(); ++i)
    if (skinButtons[i]) skinButtons[i]->raise();
  SilentSelect = true;
  PIC_Click(0);
  QPalette board = Picture1->palette();
  board.setColor(QPalette::Window, kBoardColour);
  Picture1->setPalette(board);
}

void NumbersLesson::onSkinButton(int index) { navigateStandard(*this, index, 2); }

void NumbersLesson::onLeave() {
  CountTarget = 0;
  CountShown = 0;
}

void NumbersLesson::PIC_MouseDown(int index) {
  CountTarget = int16_t(index);
  CountShown = 0;
}

void NumbersLesson::PIC_Click(int index) {
  platform::ImageControl* number = PIC[index];
  if (!number) return;
  Timer1.stop();
  Shape1->setGeometry(number->geometry());
  const QPixmap apple = loadContentPicture(folders().data + QStringLiteral("apple.bmp"));
  for (int i = 0; i < 10; ++i) {
    img_pic[i]->hide();
    Label1[i]->hide();
    img_pic[i]->setPicture(apple);
  }
  img_large_char->setPicture(
      loadContentPicture(folders().data + QStringLiteral("tavesh_large/") + num(index) + QStringLiteral(".bmp")));
  if (SilentSelect) {
    SilentSelect = false;
    return;
  }
  platform::playEffect(MM, folders().data + QStringLiteral("snd/tavesh/") + num(index) + QStringLiteral(".wav"));
  Timer1.start();
}

void NumbersLesson::Timer1_Timer() {
  if (CountShown >= CountTarget) return;
  // The spoken number or the click before is still playing.
  if (!MM.isFinished()) return;
  if (CountShown < 0 || CountShown >= 10) return;
  platform::playEffect(MM, folders().data + QStringLiteral("snd/tavesh/click.wav"));
  img_pic[CountShown]->show();
  Label1[CountShown]->show();
  ++CountShown;
}

QStringList NumbersLesson::contentFiles() {
  QStringList files{QStringLiteral("apple.bmp"), QStringLiteral("snd/tavesh/click.wav")};
  for (int n = 0; n < kNumbers; ++n)
    files << QStringLiteral("tavesh/%1.bmp").arg(n) << QStringLiteral("tavesh_large/%1.bmp").arg(n)
          << QStringLiteral("snd/tavesh/%1.wav").arg(n);
  return files;
}

}  // namespace zumirel
