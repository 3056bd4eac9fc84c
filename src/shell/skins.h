// The skinned screens of learn, described once for the screens, the sample content
// builder, the content check and the tests: each screen's skin folder below "graphic/",
// how many buttons it uses, and what each button does. Button i (from 0) has the pictures
// "<i+1>u.bmp" and "<i+1>f.bmp" in the skin folder and its place under keys "<i+1>l" and
// "<i+1>t" of the section "xy" of "pic.ini".
#pragma once

#include <QString>

namespace zumirel::skins {

// The files of a skin folder, spelt here only: the background, button n's normal and
// highlighted pictures (n from 1) and the buttons' places.
inline const QString kSkinBackground = QStringLiteral("MAIN.jpg");
inline const QString kSkinPlaces = QStringLiteral("pic.ini");
inline QString skinButtonPicture(int n) { return QString::number(n) + QStringLiteral("u.bmp"); }
inline QString skinHighlightPicture(int n) { return QString::number(n) + QStringLiteral("f.bmp"); }

struct Skin {
  const char* folder;  // below "graphic/"; "/" separates its parts
  int buttonCount;     // the buttons the screen uses (its skin may hold more)
};

// The button's index in its screen's skin. Each skin's button count is held to its enum
// below: its last button is the skin's last.
template <class Button>
constexpr int indexOf(Button button) {
  return static_cast<int>(button);
}

enum class MainMenuButton { MinimizeAndExit, Minimize, Letters, Numbers, Reader, Games, Exit };
inline constexpr Skin kMainMenu{"main", 7};
static_assert(kMainMenu.buttonCount == indexOf(MainMenuButton::Exit) + 1);

// The lessons share one skin.
enum class LessonButton { MinimizeAndExit, Minimize, Home };
inline constexpr Skin kLessons{"learn", 3};
static_assert(kLessons.buttonCount == indexOf(LessonButton::Home) + 1);

// Off: switched off when the reader opens; None: takes clicks and does nothing.
enum class ReaderButton {
  Off0,
  Off1,
  PreviousSurah,
  NextSurah,
  PreviousAya,
  NextAya,
  Off6,
  Off7,
  Stop,
  PauseOrResume,
  Recite,
  Print,
  Copy,
  Home,
  Minimize,
  Exit,
  None16,
  PreviousPage,
  NextPage
};
inline constexpr Skin kReader{"TELAWA", 19};
static_assert(kReader.buttonCount == indexOf(ReaderButton::NextPage) + 1);

enum class PuzzleButton { MinimizeAndExit, Minimize, ChoosePicture, Start, Home };
inline constexpr Skin kPuzzle{"games/PUZZLE", 5};
static_assert(kPuzzle.buttonCount == indexOf(PuzzleButton::Home) + 1);

enum class ShadowGameButton { MinimizeAndExit, Minimize, Home };
inline constexpr Skin kShadowGame{"games/ZELL", 3};
static_assert(kShadowGame.buttonCount == indexOf(ShadowGameButton::Home) + 1);

// Every skin, in the order of the main menu's entries.
inline constexpr Skin kAllSkins[] = {kMainMenu, kLessons, kReader, kPuzzle, kShadowGame};

}  // namespace zumirel::skins
