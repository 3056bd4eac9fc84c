// The missing and damaged content sweep. Every file of the sample content in turn is
// removed, cut to half its length or replaced with noise, in a scratch copy of the
// content with the program's folders pointed at it; then the screen that uses the file
// is driven as a child would drive it (the main menu, both lessons with clicks on their
// items, the reader with a recitation, a page turn and a click on the page, the puzzle
// with a choice and a start, the shadow game with its drops, the games menu with a
// stand-in Flash player). After each file:
//   - the program is still running: this process is, and nothing asked it to end;
//   - a lost picture, page pack or database was named in a message (sounds stay silent:
//     no message at all);
//   - nothing changed outside the temporary folder: not the content, not the folder that
//     holds it, not the one above.
// The files are grouped by screen; each group and kind of damage is a test of its own,
// so that CTest runs them side by side.
#include "games/flash_game_window.h"
#include "games/games_menu.h"
#include "games/picture_chooser.h"
#include "games/puzzle_screen.h"
#include "games/shadow_game.h"
#include "hardening_support.h"
#include "lessons/letters/letters_lesson.h"
#include "lessons/numbers/numbers_lesson.h"
#include "pack_writer.h"
#include "platform/flash_player.h"
#include "platform/process.h"
#include "platform/sound/audio_output.h"
#include "reader/quran_reader.h"
#include "reader/surah_names.h"
#include "shell/activities.h"
#include "shell/content_report.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/shell.h"
#include "silent_flash_player.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include <gtest/gtest.h>

namespace {

using hardening::Damage;
using testing_support::pump;

// The files are grouped by the activity that uses them (the table's groups); WholeContent
// holds the files no screen reads.
using Group = zumirel::activities::Group;

std::vector<Group> allGroups() {
  std::vector<Group> groups;
  for (const zumirel::activities::Activity& a : zumirel::activities::kActivities) groups.push_back(a.group);
  groups.push_back(Group::WholeContent);
  return groups;
}

// The group's name in the names of the tests: its id in camel case ("ShadowGame").
std::string groupName(Group g) {
  const QString id =
      g == Group::WholeContent ? QStringLiteral("whole_content") : QLatin1String(zumirel::activities::activity(g).id);
  std::string name;
  for (const QString& word : id.split('_')) name += (word.left(1).toUpper() + word.mid(1)).toStdString();
  return name;
}

// The activities whose skin is in the folder that holds `relative` (lower case).
std::vector<Group> skinUsersOf(const QString& relative) {
  std::vector<Group> users;
  for (const zumirel::activities::Activity& a : zumirel::activities::kActivities) {
    if (!a.skin) continue;
    const QString folder = QStringLiteral("graphic/") + QString::fromLatin1(a.skin->folder).toLower() + '/';
    if (relative.startsWith(folder)) users.push_back(a.group);
  }
  return users;
}

// Who uses a content file: the screens that read it, and the item of the screen (letter,
// number, page, surah, picture, game) whose use reads it; -1 for the screen as a whole.
struct Use {
  std::vector<Group> screens;
  int item = -1;
};

// The use of each file of the sample content, by its path below the data folder (letter
// case aside); nothing for a file no screen is known to use, which fails the sweep.
std::optional<Use> useOf(const QString& relative) {
  // A picture at 2x or 3x ("chars/7@2x.jpg", "tavesh/3@2x.png" beside "tavesh/3.bmp")
  // serves the screens of its 1x picture.
  static const QRegularExpression variant(QStringLiteral("@[23]x(?=\\.(jpg|bmp)$)"));
  static const QRegularExpression pngVariant(QStringLiteral("@[23]x\\.png$"));
  const QString p = relative.toLower().replace(pngVariant, QStringLiteral(".bmp")).remove(variant);
  const auto number = [&](const char* pattern) -> int {
    const QRegularExpressionMatch m = QRegularExpression(QLatin1String(pattern)).match(p);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  };
  if (std::vector<Group> users = skinUsersOf(p); !users.empty()) return Use{users};
  if (p == "txt/dbqrn.mdb") return Use{{Group::Reader}};
  if (int n = number("^m_pic/(\\d+)\\.jpg$"); n >= 0) return Use{{Group::Reader}, n};
  if (int n = number("^snd/(\\d+)\\.mp3$"); n >= 0) return Use{{Group::Reader}, n};
  if (int n = number("^pic_puzzle/(\\d+)\\.jpg$"); n >= 0) return Use{{Group::Puzzle}, n};
  if (p == "snd/cone2.wav") return Use{{Group::ShadowGame}};
  if (int n = number("^games/(\\d)\\.swf$"); n >= 0) return Use{{Group::GamesMenu}, n};
  for (const char* pattern : {"^chars/(\\d+)\\.jpg$", "^chars_large/(\\d+)\\.bmp$", "^names_\\d/(\\d+)\\.bmp$",
                              "^exam_\\d/(\\d+)\\.bmp$", "^snd/chars/(\\d+)\\.wav$", "^snd/chars/\\d/(\\d+)\\.wav$"})
    if (int n = number(pattern); n >= 1) return Use{{Group::Letters}, n};
  for (const char* pattern : {"^tavesh/(\\d+)\\.bmp$", "^tavesh_large/(\\d+)\\.bmp$", "^snd/tavesh/(\\d+)\\.wav$"})
    if (int n = number(pattern); n >= 0) return Use{{Group::Numbers}, n};
  if (p == "apple.bmp" || p == "snd/tavesh/click.wav") return Use{{Group::Numbers}, 2};
  // Notes about the content's sources, and the builder's stamp: read by no screen.
  if (p == "sources.txt" || p == "txt/quran_text_source.txt" || p == ".built") return Use{{Group::WholeContent}};
  return std::nullopt;
}

enum class Kind { Picture, Pack, Database, Sound, Other };

Kind kindOf(const QString& relative) {
  const QString p = relative.toLower();
  if (p.startsWith("m_pic/")) return Kind::Pack;
  if (p.endsWith(".mdb")) return Kind::Database;
  if (p.endsWith(".wav") || p.endsWith(".mp3")) return Kind::Sound;
  if (p.endsWith(".jpg") || p.endsWith(".bmp")) return Kind::Picture;
  return Kind::Other;
}

// The reader switches its buttons 1, 2, 7 and 8 off: their highlights are never read.
bool neverRead(const QString& relative) {
  static const QRegularExpression offHighlights(QStringLiteral("^graphic/telawa/[1278]f\\.bmp$"));
  return offHighlights.match(relative.toLower()).hasMatch();
}

// ---- Driving the screens --------------------------------------------------------------

// The damaged sound (below the data folder), which the drive lets play a while, so that
// the sound engine reads far into it before the next click cuts it off.
QString lingerFor;

void linger(const zumirel::platform::EffectDevice& device) {
  if (lingerFor.isEmpty() || !device.fileName().endsWith(lingerFor, Qt::CaseInsensitive)) return;
  QElapsedTimer t;
  t.start();
  while (!device.isFinished() && t.elapsed() < 400) pump(5);
}

void driveMainMenu(zumirel::Shell& shell, const zumirel::Folders& folders) {
  auto* menu = new zumirel::MainMenu(shell, folders);
  zumirel::showScreen(menu);
  hardening::hoverEveryButton(*menu);
  zumirel::closeScreen(menu);
}

void driveLetters(zumirel::Shell& shell, const zumirel::Folders& folders, int item) {
  auto* s = new zumirel::LettersLesson(shell, folders);
  zumirel::showScreen(s);
  hardening::hoverEveryButton(*s);
  const int letter = item >= 1 ? item : 1;
  for (int n : {letter, letter % 28 + 1}) {
    hardening::click(s->letterButtons[n - 1]);
    linger(s->effects);
    for (int k = 0; k < 3; ++k) {
      hardening::click(s->panelNames[size_t(k)]);
      linger(s->effects);
      hardening::click(s->panelPositions[size_t(k)]);
    }
  }
  zumirel::closeScreen(s);
}

void driveNumbers(zumirel::Shell& shell, const zumirel::Folders& folders, int item) {
  auto* s = new zumirel::NumbersLesson(shell, folders);
  zumirel::showScreen(s);
  hardening::hoverEveryButton(*s);
  const int number = item >= 0 ? item : 2;
  hardening::click(s->numberButtons[number]);
  linger(s->effects);
  // The count goes on with a click sound once the spoken number is over: end it now.
  for (int i = 0; i < 2; ++i) {
    s->effects.setCommand(QStringLiteral("close"));
    s->countNextApple();
    linger(s->effects);
  }
  hardening::click(s->numberButtons[(number + 1) % 11]);
  zumirel::closeScreen(s);
}

void driveReader(zumirel::Shell& shell, const zumirel::Folders& folders, int item, bool pageItem) {
  auto* menu = new zumirel::MainMenu(shell, folders);
  zumirel::showScreen(menu);
  zumirel::QuranReader::openFrom(*menu);
  pump();
  const auto readers = hardening::screensOf<zumirel::QuranReader>();
  if (readers.empty()) {  // the database or the first page is lost: the main menu stays
    EXPECT_EQ(hardening::screensOf<zumirel::MainMenu>().size(), 1u);
    zumirel::closeScreen(menu);
    return;
  }
  zumirel::QuranReader* q = readers[0];
  hardening::hoverEveryButton(*q);
  if (pageItem && item >= 582) {
    q->pageSelector->setText(QString::number(item));
    q->choosePage();
  } else if (!pageItem && item >= 78 && item - 78 < zumirel::reader::surahNames().size()) {
    q->surahSelector->setText(zumirel::reader::surahNames()[item - 78]);
    q->chooseSurah();
  }
  using zumirel::skins::ReaderButton;
  q->onSkinButton(zumirel::skins::indexOf(ReaderButton::Recite));
  pump(lingerFor.isEmpty() ? 20 : 400);
  q->onSkinButton(zumirel::skins::indexOf(ReaderButton::NextPage));
  // A click on the first underlined aya of the page recites it.
  for (zumirel::platform::OutlineShape* marker : q->lineMarkers) {
    if (!marker->isVisibleTo(q->pageView)) continue;
    hardening::click(q->pageView, marker->geometry().center() - QPoint(0, 5));
    break;
  }
  pump(20);
  q->onSkinButton(zumirel::skins::indexOf(ReaderButton::Home));
  pump();
}

void drivePuzzle(zumirel::Shell& shell, const zumirel::Folders& folders, zumirel::GamesState& games, int item) {
  auto* s = new zumirel::PuzzleScreen(shell, folders, games);
  zumirel::showScreen(s);
  hardening::hoverEveryButton(*s);
  const int picture = item >= 0 ? item : 0;
  QTimer::singleShot(0, [picture] {
    for (zumirel::PictureChooser* c : hardening::screensOf<zumirel::PictureChooser>()) c->onThumbnail(picture);
  });
  s->onSkinButton(zumirel::skins::indexOf(zumirel::skins::PuzzleButton::ChoosePicture));
  s->onSkinButton(zumirel::skins::indexOf(zumirel::skins::PuzzleButton::Start));
  if (zumirel::games::PuzzleTile* t = s->board->tile(1)) hardening::drag(t, QPoint(120, 40));
  zumirel::closeScreen(s);
}

void driveShadow(zumirel::Shell& shell, const zumirel::Folders& folders) {
  auto* g = new zumirel::ShadowGame(shell, folders);
  zumirel::showScreen(g);
  hardening::hoverEveryButton(*g);
  // Picture n goes to the shadow that takes it.
  const int targetOf[6] = {1, 3, 4, 5, 2, 0};
  for (int n = 0; n < 6; ++n) {
    zumirel::platform::ImageControl* p = g->pictures[size_t(n)];
    hardening::drag(p, g->shadows[size_t(targetOf[n])]->geometry().center() - p->pos() - QPoint(5, 5));
    linger(g->effects);
  }
  zumirel::closeScreen(g);
}

void driveGamesMenu(zumirel::Shell& shell, const zumirel::Folders& folders, zumirel::GamesState& games, int item) {
  auto* menu = new zumirel::MainMenu(shell, folders);
  zumirel::showScreen(menu);
  // Flash game n, or the first one.
  const int firstFlash = zumirel::skins::indexOf(zumirel::GamesMenuEntry::TargetsGame);
  const int entry = item >= 1 && item <= zumirel::games::kFlashGameCount ? firstFlash + item - 1 : firstFlash;
  QTimer::singleShot(0, [entry] {
    for (zumirel::GamesMenu* sub : hardening::screensOf<zumirel::GamesMenu>()) sub->onSkinButton(entry);
  });
  zumirel::GamesMenu::showOver(*menu, games);
  // A movie that cannot be played opens the games menu again, after its message: the child
  // closes it.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    for (zumirel::GamesMenu* sub : hardening::screensOf<zumirel::GamesMenu>()) sub->onClose();
  });
  closer.start(20);
  pump(60);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* g = qobject_cast<zumirel::FlashGameWindow*>(w); g && g->isVisible()) g->onBack();
  pump(60);
  closer.stop();
  zumirel::closeScreen(menu);
}

void drive(zumirel::Shell& shell, const zumirel::Folders& folders, zumirel::GamesState& games, Group g, const Use& use,
           const QString& relative) {
  switch (g) {
    case Group::MainMenu:
    case Group::WholeContent:
      driveMainMenu(shell, folders);
      return;
    case Group::Letters:
      driveLetters(shell, folders, use.item);
      return;
    case Group::Numbers:
      driveNumbers(shell, folders, use.item);
      return;
    case Group::Reader:
      driveReader(shell, folders, use.item, relative.toLower().startsWith("m_pic/"));
      return;
    case Group::Puzzle:
      drivePuzzle(shell, folders, games, use.item);
      return;
    case Group::ShadowGame:
      driveShadow(shell, folders);
      return;
    case Group::GamesMenu:
      driveGamesMenu(shell, folders, games, use.item);
      return;
  }
}

// ---- The sweep -----------------------------------------------------------------------------

// One scratch copy of the sample content for the whole test program:
//   <scratch>/app/data/   the content (the data folder), beside the program (the program folder)
//   <scratch>/tmp/        the temporary folder
class Sweep : public ::testing::TestWithParam<std::tuple<Group, Damage>> {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new testing_support::ScratchFolder();
    source_ = testing_support::binDir() + "/data/";
    ASSERT_TRUE(QFileInfo(source_ + "txt/dbqrn.mdb").isFile()) << "no sample content in " << source_;
    ASSERT_TRUE(hardening::copyTree(source_, scratch_->path() + "app/data/"));
    folders = zumirel::Folders::of(scratch_->path() + "app/", scratch_->makeFolder("tmp") + "/");
    zumirel::platform::setNullAudioOutput(true);
    zumirel::platform::setFlashPlayerFactory(
        [](QWidget* parent) { return std::make_unique<testing_support::SilentFlashPlayer>(parent); });
  }
  static void TearDownTestSuite() {
    zumirel::platform::setFlashPlayerFactory({});
    delete scratch_;
    scratch_ = nullptr;
  }
  void SetUp() override {
    zumirel::platform::setEndProcessHook([this] { ++exits_; });
  }
  void TearDown() override {
    hardening::closeAllStages();
    zumirel::platform::setEndProcessHook({});
  }

  // The files of the content that the group's screen uses, below the data folder. The
  // pictures at 2x and 3x are left out: the screens show the 1x picture without them.
  static QStringList filesOf(Group g) {
    static const QRegularExpression variant(QStringLiteral("@[23]x\\.(jpg|bmp|png)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    QDirIterator it(source_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString relative = it.next().mid(source_.size());
      if (variant.match(relative).hasMatch()) continue;
      const std::optional<Use> use = useOf(relative);
      if (use && std::find(use->screens.begin(), use->screens.end(), g) != use->screens.end()) files << relative;
    }
    files.sort();
    return files;
  }

  static testing_support::ScratchFolder* scratch_;
  static QString source_;
  static zumirel::Folders folders;
  zumirel::Shell shell;  // the test's, handed to the screens it drives
  zumirel::GamesState games;
  int exits_ = 0;
};

testing_support::ScratchFolder* Sweep::scratch_ = nullptr;
QString Sweep::source_;
zumirel::Folders Sweep::folders;

TEST(SweepContent, EveryFileOfTheSampleContentHasItsScreen) {
  const QString data = testing_support::binDir() + "/data/";
  QDirIterator it(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  int files = 0;
  while (it.hasNext()) {
    const QString relative = it.next().mid(data.size());
    EXPECT_TRUE(useOf(relative).has_value()) << relative << ": no screen of the sweep is known to use it";
    ++files;
  }
  EXPECT_GT(files, 500);
}

TEST_P(Sweep, EveryFileOfTheScreen) {
  const auto [group, damage] = GetParam();
  const QStringList files = filesOf(group);
  ASSERT_FALSE(files.isEmpty());
  testing_support::MessageBoxes boxes;
  int messages = 0, named = 0, silent = 0;
  for (const QString& relative : files) {
    SCOPED_TRACE(relative.toStdString() + " " + hardening::damageName(damage));
    // A crash ends this process: the last line says which file it was.
    std::fprintf(stderr, "[sweep] %s %s %s\n", groupName(group).c_str(), hardening::damageName(damage),
                 qPrintable(relative));
    std::fflush(stderr);
    const QString path = folders.data + relative;
    const QByteArray original = hardening::readAll(path);
    ASSERT_TRUE(hardening::damageFile(path, damage));
    const hardening::Snapshot before = hardening::take(scratch_->path(), folders.temp);
    boxes.clear();
    games.puzzlePicture.clear();
    games.flashGame = 0;

    lingerFor = kindOf(relative) == Kind::Sound ? relative : QString();
    drive(shell, folders, games, group, *useOf(relative), relative);
    hardening::closeAllStages();
    zumirel::flushContentReport(shell);

    const hardening::Snapshot after = hardening::take(scratch_->path(), folders.temp);
    EXPECT_EQ(hardening::differences(before, after), QString()) << "written outside the temporary folder";
    EXPECT_EQ(exits_, 0) << "the program was asked to end";
    const auto names = [&] {
      for (const zumirel::platform::MsgBoxRequest& b : boxes.shown())
        if (b.text.contains(relative, Qt::CaseInsensitive)) return true;
      return false;
    };
    messages += int(boxes.shown().size());
    switch (kindOf(relative)) {
      case Kind::Picture:
      case Kind::Pack:
      case Kind::Database:
        if (neverRead(relative)) break;
        EXPECT_TRUE(names()) << "no message names the lost file";
        named += names() ? 1 : 0;
        break;
      case Kind::Sound:
        if (group == Group::Reader) {
          // The recitation names its file: lost or garbage at once, cut short when the cut
          // is reached (it may not be in the drive's short recitation).
          if (damage != hardening::Damage::Truncate) {
            EXPECT_TRUE(names()) << "no message names the lost recitation";
          }
          EXPECT_LE(boxes.shown().size(), 1u);
          if (!boxes.shown().empty()) {
            EXPECT_TRUE(names()) << boxes.shown()[0].text;
          }
          named += names() ? 1 : 0;
          silent += boxes.shown().empty() ? 1 : 0;
          break;
        }
        EXPECT_TRUE(boxes.shown().empty()) << "a lost sound is not silent: " << boxes.shown()[0].text;
        silent += boxes.shown().empty() ? 1 : 0;
        break;
      case Kind::Other:
        break;
    }

    ASSERT_TRUE(hardening::writeAll(path, original));
    for (const QString& f : QDir(folders.temp).entryList(QDir::Files | QDir::Hidden)) QFile::remove(folders.temp + f);
  }
  const QString summary = QStringLiteral(
                              "sweep %1 %2: %3 files, %4 messages, %5 lost pictures/packs/databases/recitations named, "
                              "%6 lost sounds silent, 0 crashes")
                              .arg(QString::fromStdString(groupName(group)), hardening::damageName(damage))
                              .arg(files.size())
                              .arg(messages)
                              .arg(named)
                              .arg(silent);
  std::printf("%s\n", qPrintable(summary));
  RecordProperty("files", int(files.size()));
  RecordProperty("messages", messages);
}

// Page packs that try to write outside the temporary folder, claim more than they hold or
// are no files, met by the reader on a page turn: the page is named as lost in one message,
// nothing is written outside the temporary folder, and the reader goes on where it was.
TEST_F(Sweep, HostilePagePacksMeetTheReaderOnAPageTurn) {
  const QString pack = folders.data + "m_pic/583.jpg";
  const QByteArray original = hardening::readAll(pack);
  const QByteArray page = QByteArray("\xff\xd8 not much of a page");
  const QByteArray outside = QStringLiteral("/tmp/zs%1").arg(::getpid() % 100000).toLatin1();
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const auto packOf = [&](std::vector<std::pair<QString, QByteArray>> entries) {
    return [&pack, entries] { ASSERT_TRUE(hardening::writeAll(pack, zumirel::content::makePack(entries))); };
  };
  const auto link = [&](const QString& to) {
    return [&pack, to] {
      QFile::remove(pack);
      ASSERT_TRUE(QFile::link(to, pack));
    };
  };
  const QString fifo = scratch_->path() + "fifo";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const Case cases[] = {
      {"an entry climbing out", packOf({{"../583.jpg", page}})},
      {"an entry climbing out after the page", packOf({{"583.jpg", original}, {"../../x", page}})},
      {"an absolute entry", packOf({{QString::fromLatin1(outside), page}})},
      {"a backslash entry", packOf({{"..\\583.jpg", page}})},
      {"an entry with a NUL", packOf({{QString::fromLatin1("583\0../x", 9), page}})},
      {"the largest entry count",
       [&] {
         QByteArray b = zumirel::content::makePack({{"583.jpg", page}});
         b[0] = char(0xff);
         b[1] = char(0x7f);
         ASSERT_TRUE(hardening::writeAll(pack, b));
       }},
      {"a link to a device", link("/dev/zero")},
      {"a link to a pipe", link(fifo)},
      {"a link to a folder", link(folders.app)},
  };
  testing_support::MessageBoxes boxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const hardening::Snapshot before = hardening::take(scratch_->path(), folders.temp);
    boxes.clear();
    auto* menu = new zumirel::MainMenu(shell, folders);
    zumirel::showScreen(menu);
    zumirel::QuranReader::openFrom(*menu);
    pump();
    const auto readers = hardening::screensOf<zumirel::QuranReader>();
    ASSERT_EQ(readers.size(), 1u);
    readers[0]->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::NextPage));  // 583
    zumirel::flushContentReport(shell);
    EXPECT_EQ(readers[0]->pageSelector->text(), QString("582"));
    EXPECT_EQ(readers[0]->model().page(), 582);
    EXPECT_EQ(hardening::screensOf<zumirel::QuranReader>().size(), 1u);  // the reader goes on
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains("m_pic/583.jpg")) << boxes.shown()[0].text;
    EXPECT_EQ(hardening::differences(before, hardening::take(scratch_->path(), folders.temp)), QString());
    EXPECT_FALSE(QFile::exists(QString::fromLatin1(outside)));
    hardening::closeAllStages();
    QFile::remove(pack);
    ASSERT_TRUE(hardening::writeAll(pack, original));
    for (const QString& f : QDir(folders.temp).entryList(QDir::Files | QDir::Hidden)) QFile::remove(folders.temp + f);
  }
  EXPECT_EQ(exits_, 0);
  QFile::remove(fifo);
}

std::string paramName(const ::testing::TestParamInfo<std::tuple<Group, Damage>>& info) {
  return groupName(std::get<0>(info.param)) + "_" + hardening::damageName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(, Sweep,
                         ::testing::Combine(::testing::ValuesIn(allGroups()),
                                            ::testing::Values(Damage::Remove, Damage::Truncate, Damage::Garbage)),
                         paramName);

}  // namespace
