// The main menu's skin: a sunny scene with the seven buttons.
#include "art.h"
#include "sections.h"
#include "writer.h"

namespace zumirel::content {

namespace {

// Positions and font sizes stay in 800 by 600 units at whatever scale is asked for, the same units
// as the button rectangles in writeMainMenuSkin.
QImage mainMenuBackground(int scale) {
  QImage background = newPicture(800, 600, Qt::white, scale);
  {
    // The inner block ends the painter before the picture is returned, so nothing is still
    // painting on it when the caller gets it.
    QPainter p(&background);
    drawSkyScene(p, QRect(0, 0, 800, 600));
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(58);
    p.setFont(title);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF titleBox(180, 18, 440, 70);
    // The half-transparent blue copy, 3 units right and down, is the title's shadow. It has to
    // come first, or it would tint the white letters.
    p.setPen(QColor(20, 60, 140, 110));
    p.drawText(titleBox.translated(3, 3), Qt::AlignCenter, QStringLiteral("Zumirel"));
    p.setPen(QColor(255, 255, 255));
    p.drawText(titleBox, Qt::AlignCenter, QStringLiteral("Zumirel"));
    drawArabic(p, QRectF(200, 86, 400, 46), QStringLiteral("هيّا نتعلّم ونقرأ ونلعب!"), QColor(30, 70, 150), 34, true,
               Qt::AlignCenter, kReadingFont);
  }
  return background;
}

}  // namespace

// The main menu's own buttons, the reader's and the games' (the lessons' come with their
// parts, lessonParts()).
void writeMainMenuSkin(Writer& out) {
  std::vector<ButtonFace> buttons = facesByButton<skins::MainMenuButton>(
      skins::kMainMenu,
      {
          {skins::MainMenuButton::MinimizeAndExit,
           {QRect(14, 14, 76, 84), QColor(220, 60, 60), QStringLiteral("✖️"), QStringLiteral("خروج"), {}}},
          {skins::MainMenuButton::Minimize,
           {QRect(98, 14, 76, 84), QColor(240, 180, 40), QStringLiteral("➖"), QStringLiteral("تصغير"), {}}},
          {skins::MainMenuButton::Reader,
           {QRect(420, 336, 250, 172), QColor(40, 160, 90), QStringLiteral("📖"), QStringLiteral("القرآن الكريم"), {}}},
          {skins::MainMenuButton::Games,
           {QRect(130, 336, 250, 172), QColor(150, 80, 200), QStringLiteral("🧩"), QStringLiteral("الألعاب"), {}}},
          {skins::MainMenuButton::Exit,
           {QRect(325, 514, 150, 82), QColor(210, 50, 70), QStringLiteral("🚪"), QStringLiteral("خروج"), {}}},
      });
  // A part whose activity has no button is skipped. The face replaces the entry at its button's
  // index and adds none, so the vector must already reach that index. The numbers lesson's face,
  // for example, spans x 130 to 380 and y 146 to 318, directly above Games, which starts at y 336.
  for (const LessonPart& part : lessonParts())
    if (const std::optional<skins::MainMenuButton> button = activities::activity(part.group).button)
      buttons[size_t(skins::indexOf(*button))] = part.mainMenuFace;
  writeSkin(out, skins::kMainMenu, mainMenuBackground, buttons);
}

}  // namespace zumirel::content
