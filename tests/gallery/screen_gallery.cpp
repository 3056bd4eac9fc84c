// screen_gallery [--stage] OUT_FOLDER [DATA_FOLDER]: draws every screen of learn and setup
// in its main states on the given content (the sample content beside the programs by
// default) and writes one PNG per state at the design size, for looking at the screens and
// for comparing two builds pixel by pixel. With --stage, each picture is what the screen's
// stage paints on the monitor (run it on a display of the size to look at, e.g. under
// xvfb-run -s "-screen 0 1920x1080x24"; the platform is then the display's). Runs on Qt's offscreen platform with the
// null audio output; states that would depend on time or chance are brought to a fixed point first (a count run to its
// end, the puzzle's tiles put home).
#include "games/games_menu.h"
#include "games/picture_chooser.h"
#include "games/puzzle_screen.h"
#include "games/shadow_game.h"
#include "learn/activity_screens.h"
#include "lessons/letters/letters_lesson.h"
#include "lessons/numbers/numbers_lesson.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/sound/audio_output.h"
#include "platform/stage.h"
#include "reader/quran_reader.h"
#include "setup/setup_window.h"
#include "shell/folders.h"
#include "shell/intro.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/shell.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>

namespace {

using zumirel::activities::Group;

QString outFolder;
int written = 0;
bool onStage = false;

void pump(int ms = 0) {
  QElapsedTimer t;
  t.start();
  do QApplication::processEvents(QEventLoop::AllEvents, 10);
  while (t.elapsed() < ms);
}

void shoot(QWidget* w, const QString& name) {
  pump(50);
  const QString path = outFolder + name + QStringLiteral(".png");
  QWidget* shown = w;
  if (onStage) {
    if (zumirel::platform::Stage* stage = zumirel::platform::stageOf(w)) shown = stage;
  }
  if (!shown->grab().toImage().save(path)) {
    std::fprintf(stderr, "screen_gallery: cannot write %s\n", qPrintable(path));
    return;
  }
  ++written;
  std::printf("%s\n", qPrintable(path));
}

// Draws the screen of an activity (made by makeActivityScreen) in its main states; `name`
// is its first picture's.
void drawActivity(Group group, zumirel::Screen* screen, const QString& name, const zumirel::Folders& folders,
                  zumirel::GamesState& games) {
  switch (group) {
    case Group::MainMenu: {
      auto* menu = static_cast<zumirel::MainMenu*>(screen);
      zumirel::showScreen(menu);
      shoot(menu, name);
      if (auto* lettersButton = menu->skinButtons[zumirel::skins::indexOf(zumirel::skins::MainMenuButton::Letters)]) {
        QTest::mouseMove(lettersButton, lettersButton->rect().center());
        pump();
        shoot(menu, "main-menu-hover-letters");
        QTest::mouseMove(menu, QPoint(5, 5));
        pump();
      }
      return;
    }
    case Group::Letters: {
      auto* letters = static_cast<zumirel::LettersLesson*>(screen);
      zumirel::showScreen(letters);
      pump(100);
      shoot(letters, name);
      letters->onLetterClicked(5);
      pump(100);
      shoot(letters, "letters-pressed-6");
      letters->onPanelNameClicked(1);
      pump(100);
      shoot(letters, "letters-panel-2");
      zumirel::closeScreen(letters);
      return;
    }
    case Group::Numbers: {
      auto* numbers = static_cast<zumirel::NumbersLesson*>(screen);
      zumirel::showScreen(numbers);
      pump(100);
      shoot(numbers, name);
      numbers->onNumberClicked(3);
      for (int i = 0; i < 200 && numbers->countTimer.isActive(); ++i) pump(50);
      shoot(numbers, "numbers-counted-3");
      zumirel::closeScreen(numbers);
      return;
    }
    case Group::Reader: {
      auto* reader = static_cast<zumirel::QuranReader*>(screen);
      if (reader->loadedOk()) {
        zumirel::showScreen(reader);
        pump(100);
        shoot(reader, name);
        reader->onSkinButton(
            zumirel::skins::indexOf(zumirel::skins::ReaderButton::PreviousPage));  // on the first page: stays
        pump(100);
        shoot(reader, "reader-next-page");
        reader->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Stop));
        reader->nextSurah();
        pump(100);
        reader->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Stop));
        pump(50);
        shoot(reader, "reader-next-surah");
        reader->surahSelector->setText(QStringLiteral("الأعلى"));  // a page where a surah ends and the next opens
        reader->chooseSurah();
        pump(100);
        reader->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Stop));
        pump(50);
        shoot(reader, "reader-surah-87");
        zumirel::closeScreen(reader);
      } else {
        delete reader;
      }
      return;
    }
    case Group::Puzzle: {
      auto* puzzle = static_cast<zumirel::PuzzleScreen*>(screen);
      zumirel::showScreen(puzzle);
      shoot(puzzle, name);
      auto* chooser = new zumirel::PictureChooser(puzzle->shell(), folders, games);
      chooser->show();
      shoot(chooser, "puzzle-chooser");
      chooser->onThumbnail(4);
      pump();
      delete chooser;
      pump();
      // the chooser's choice, as the screen takes it when the chooser closes
      puzzle->board->setMyPicture(puzzle->loadContentPicture(zumirel::puzzlePicturePath(folders, games.puzzlePicture)));
      shoot(puzzle, "puzzle-chosen");
      puzzle->onSkinButton(zumirel::skins::indexOf(zumirel::skins::PuzzleButton::Start));
      for (int n = 1; n <= puzzle->board->loadedTileCount(); ++n) {
        zumirel::games::PuzzleTile* tile = puzzle->board->tile(n);
        tile->move(tile->home);
      }
      shoot(puzzle, "puzzle-started-tiles-home");
      zumirel::closeScreen(puzzle);
      return;
    }
    case Group::ShadowGame: {
      auto* shadows = static_cast<zumirel::ShadowGame*>(screen);
      zumirel::showScreen(shadows);
      shoot(shadows, name);
      for (int shadow = 0; shadow < zumirel::games::kShadowPairCount; ++shadow)
        if (zumirel::ShadowGame::pictureOfShadow(shadow) == 1) shadows->dropOnShadow(shadow, shadows->pictures[0]);
      pump(100);
      shoot(shadows, "shadow-game-one-matched");
      zumirel::closeScreen(shadows);
      return;
    }
    case Group::GamesMenu: {
      QWidget* menu = screen;
      menu->show();
      shoot(menu, name);
      delete menu;
      return;
    }
    case Group::WholeContent:
      return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  onStage = argc > 1 && QByteArray(argv[1]) == "--stage";
  if (onStage) {
    --argc;
    ++argv;
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  zumirel::Shell shell;  // handed to every screen drawn; it outlives the application
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 2) {
    std::fprintf(stderr, "usage: screen_gallery [--stage] OUT_FOLDER [DATA_FOLDER]\n");
    return 2;
  }
  outFolder = zumirel::platform::withTrailingSeparator(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
  QDir().mkpath(outFolder);
  const QString programFolder = argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).absoluteFilePath(QStringLiteral(".."))
                                         : zumirel::platform::programFolder();
  zumirel::platform::setNullAudioOutput(true);
  // Messages are answered at once and listed, so that the gallery never waits on a box.
  zumirel::platform::setMsgBoxHandler([](const zumirel::platform::MsgBoxRequest& r) {
    std::fprintf(stderr, "screen_gallery: message: %s\n", qPrintable(r.text));
    return zumirel::platform::MsgAnswer::Ok;
  });
  const zumirel::Folders folders = zumirel::Folders::ofProgram(programFolder);
  zumirel::GamesState games;

  {
    auto* intro = new zumirel::Intro(shell, folders);
    intro->leaveTimer.stop();
    shoot(intro, "intro");
    delete intro;
  }

  // Every activity of the table, its first picture named after it ("main-menu").
  for (const zumirel::activities::Activity& a : zumirel::activities::kActivities) {
    const QString name = QString::fromLatin1(a.id).replace('_', '-');
    drawActivity(a.group, zumirel::makeActivityScreen(a.group, shell, folders, games), name, folders, games);
  }

  {
    zumirel::SetupWindow setup;
    setup.barTimer.stop();
    setup.show();
    shoot(&setup, "setup");
  }

  std::printf("%d pictures written\n", written);
  return written > 0 ? 0 : 1;
}
