/*
 * Checks the files that the activities' screens use: their skins with buttons and button places,
 * the pictures and sounds they name, and names that differ only in letter case. The lists of skins
 * and named files come from the activities table, and both the planning of progress steps and the
 * checks walk these same lists, so the two must be changed together. Problems go into the
 * context's findings. Sounds that are found are not judged here but handed back to the caller.
 */
#include "check/screen_checks.h"

#include "games/games_content.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "shell/activities.h"
#include "shell/skins.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace zumirel::check {

namespace {

// One skin to check, with the wording its messages need. `who` and `plural` belong together, as
// the verbs in the messages are chosen by `plural`.
struct Skin {
  Screen screen;
  QString tag;          // the skin folder below "graphic"
  // Counting fewer buttons than this is reported; counting more is not.
  int buttons;          // how many buttons the screen uses
  QString who;          // the screen in words
  bool plural = false;  // `who` names two screens
};

// The skins in the order of the activities; a skin that serves several of them is checked
// once, for the first.
const std::vector<Skin>& skins() {
  // Built on the first call and kept, so later calls return the same list.
  static const std::vector<Skin> skins = [] {
    std::vector<Skin> all;
    for (const activities::Activity& a : activities::kActivities) {
      if (!a.skin || activities::skinSharedWithEarlier(a)) continue;
      const bool shared = a.skinUsers != nullptr;
      // A shared skin takes its users' wording as it stands, a skin of one activity gets "the "
      // before the name. The message that begins with it is capitalised by sentence().
      const QString who = shared ? QLatin1String(a.skinUsers) : QStringLiteral("the ") + QLatin1String(a.who);
      all.push_back({a.group, QLatin1String(a.skin->folder), a.skin->buttonCount, who, shared});
    }
    return all;
  }();
  return skins;
}

QString sentence(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

QString skinFolder(const Skin& skin) { return QStringLiteral("graphic/") + skin.tag + '/'; }

// The buttons the screen counts: 1u.bmp, 2u.bmp, ... up to the first one missing, as
// the skin loader counts them.
int countedButtons(const Context& context, const Skin& skin) {
  const QString folder = skinFolder(skin);
  // With 1u.bmp, 2u.bmp and 4u.bmp there, n stops at 3 and the result is 2. The upper bound ends
  // the loop at 32767 buttons at the latest.
  int n = 1;
  while (n <= std::numeric_limits<int16_t>::max() && context.plainFileExists(folder + skins::skinButtonPicture(n))) ++n;
  return n - 1;
}

// Numbers above `after` of the "u" pictures in the skin folder.
std::vector<int> buttonPicturesAfter(const Context& context, const Skin& skin, int after) {
  // Reads the folder itself instead of asking for one number after another, so pictures beyond a
  // gap of any width are found. The result is sorted and free of duplicates, which numberList
  // relies on.
  std::vector<int> numbers;
  const QString folder = context.resolve(skinFolder(skin));
  if (folder.isEmpty()) return numbers;
  // The whole name, and nothing after it: "$" would let a line break follow.
  static const QRegularExpression name(QStringLiteral("\\A([0-9]{1,5})u\\.bmp\\z"),
                                       QRegularExpression::CaseInsensitiveOption);
  for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
    const QRegularExpressionMatch m = name.match(entry.fileName());
    if (!m.hasMatch()) continue;
    // The pattern allows at most five digits, so the number always fits an int.
    const int n = m.captured(1).toInt();
    if (n > after) numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  // Two files can give the same number, for example "4u.bmp" and "04u.bmp", or "4U.bmp" where the
  // disk tells letter case apart.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

QString numberList(const std::vector<int>& numbers) {
  // In a sorted list without duplicates, the span equals the size only when no number is skipped:
  // 4, 5, 6 gives 6 - 4 + 1 = 3 and reads "4 to 6", while 4, 6, 7 gives 4 and reads "4, 6 and 7".
  if (numbers.size() > 2 && numbers.back() - numbers.front() + 1 == int(numbers.size()))
    return QStringLiteral("%1 to %2").arg(numbers.front()).arg(numbers.back());
  QStringList words;
  for (int n : numbers) words << QString::number(n);
  // takeLast() below needs a word to take, so an empty list leaves here, as does a single number.
  if (words.size() < 2) return words.join(QString());
  const QString last = words.takeLast();
  return words.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// Reports at most one finding per skin, filed under the first picture that stopped the count. With
// 1, 2, 4 and 5 there, `counted` is 2, button 3 is named and 4 and 5 are told as hidden.
void checkButtonCount(Context& context, const Skin& skin, int counted) {
  const int firstMissing = counted + 1;
  std::vector<int> hidden = buttonPicturesAfter(context, skin, firstMissing);
  // A complete row with enough buttons ends in a missing picture too, and that is no problem.
  if (hidden.empty() && counted >= skin.buttons) return;
  const QString picture = skinFolder(skin) + skins::skinButtonPicture(firstMissing);
  // Not counted, but perhaps there: a link loop, or a folder that cannot be looked into.
  const Context::Lookup lookup = context.lookUp(picture);
  // Only a lookup that gives no further reason is worded as "is not there"; otherwise the picture
  // "cannot be used".
  const bool absent = lookup.problem == Problem::Missing && lookup.why.isEmpty();
  const QString notThere = absent ? QStringLiteral("is not there") : QStringLiteral("cannot be used");
  QString detail = counted == 0
                       ? QStringLiteral("Button 1's picture %1, so the screen has no buttons at all").arg(notThere)
                       : QStringLiteral("Button %1's picture %2, so the screen counts only %3 button%4")
                             .arg(firstMissing)
                             .arg(notThere)
                             .arg(counted)
                             .arg(counted == 1 ? QString() : QStringLiteral("s"));
  if (!hidden.empty())
    detail +=
        hidden.size() == 1
            ? QStringLiteral("; this gap hides button %1, whose picture is there but is never used").arg(hidden.front())
            : QStringLiteral("; this gap hides buttons %1, whose pictures are there but are never used")
                  .arg(numberList(hidden));
  detail += '.';
  if (counted < skin.buttons)
    detail += QStringLiteral(" %1 %2 %3 buttons.")
                  .arg(sentence(skin.who), skin.plural ? QStringLiteral("use") : QStringLiteral("uses"))
                  .arg(skin.buttons);
  // Lookups that say missing or damaged are filed as missing. Other problems go through
  // Context::tell with the lookup, so that the cause is passed on along with the detail.
  if (absent || lookup.problem == Problem::Missing || lookup.problem == Problem::Damaged)
    context.findings().missing(skin.screen, picture, detail);
  else
    Context::tell(context.findings(), skin.screen, picture, lookup, detail);
}

// Only the start of the text counts: "12px", " -3" and ".5" pass, while an empty text, "-" and
// "abc" do not.
bool beginsWithNumber(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^\\s*[+-]?([0-9]|\\.[0-9])"));
  return number.match(text).hasMatch();
}

void checkPlaces(Context& context, const Skin& skin, int counted) {
  const QString relative = skinFolder(skin) + skins::kSkinPlaces;
  // Stepped before the early return, because the plan counts this step even for a skin without
  // buttons.
  context.progress().step(relative);
  if (counted == 0) return;
  const QString ini = context.requireFile(
      skin.screen, relative,
      QStringLiteral(
          "The places of the buttons are not there: every button lies at the top left corner of the screen."));
  if (ini.isEmpty()) return;
  // A key that is not there reads as this text, which no INI file holds.
  const QString absent(QChar(0x1));
  QStringList missingKeys, notNumbers;
  for (int n = 1; n <= counted; ++n) {
    // Button 2 is looked up as "2l" and "2t". Each edge is judged separately, so one button can
    // appear twice in the message.
    for (const char* edge : {"l", "t"}) {
      const QString key = QString::number(n) + QLatin1String(edge);
      const QString value = platform::profileString(QStringLiteral("xy"), key, ini, absent);
      if (value == absent)
        missingKeys << key;
      else if (!beginsWithNumber(value))
        notNumbers << QStringLiteral("%1 holds \"%2\"").arg(key, value);
    }
  }
  if (missingKeys.isEmpty() && notNumbers.isEmpty()) return;
  QStringList parts;
  if (!missingKeys.isEmpty())
    parts << QStringLiteral("section [xy] lacks the key%1 %2")
                 .arg(missingKeys.size() == 1 ? QString() : QStringLiteral("s"),
                      missingKeys.join(QStringLiteral(", ")));
  if (!notNumbers.isEmpty())
    parts << QStringLiteral("in section [xy] %1, which %2 not a number")
                 .arg(notNumbers.join(QStringLiteral(", ")),
                      notNumbers.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
  // Both lists go into a single finding for the INI file. If 3l is absent and 4t holds "x", it
  // begins: Section [xy] lacks the key 3l; in section [xy] 4t holds "x", which is not a number.
  context.findings().damaged(
      skin.screen, context.relativeOf(ini),
      sentence(
          parts.join(QStringLiteral("; ")) +
          QStringLiteral(": those buttons are put at the left or top edge of the screen instead of their place.")));
}

void checkSkin(Context& context, const Skin& skin) {
  const QString folder = skinFolder(skin);
  context.checkPicture(skin.screen, folder + skins::kSkinBackground,
                       QStringLiteral("Without the background picture of %1, %2 no background, and none of the buttons "
                                      "can be seen.")
                           .arg(skin.who, skin.plural ? QStringLiteral("they show") : QStringLiteral("it shows")));
  // The count limits the picture and place checks that follow, so pictures behind a gap are only
  // named as hidden and are not checked themselves.
  const int counted = countedButtons(context, skin);
  checkButtonCount(context, skin, counted);
  for (int n = 1; n <= counted; ++n) {
    context.checkPicture(skin.screen, folder + skins::skinButtonPicture(n), QString());
    context.checkPicture(
        skin.screen, folder + skins::skinHighlightPicture(n),
        QStringLiteral("Without button %1's highlight picture, pointing at the button shows nothing.").arg(n));
  }
  checkPlaces(context, skin, counted);
}

// Goes by the ending alone, in any letter case. A name with another ending is checked as a picture
// by checkScreenFiles.
bool isSound(const QString& name) {
  const QString lower = name.toLower();
  return lower.endsWith(QLatin1String(".wav")) || lower.endsWith(QLatin1String(".mp3")) ||
         lower.endsWith(QLatin1String(".wma"));
}

// The files of one activity, with the screen to file findings under and the name used in the
// messages.
struct NamedFiles {
  Screen screen;
  QString who;
  QStringList files;
};

// The content files the activities name, in their order.
std::vector<NamedFiles> screenFiles() {
  std::vector<NamedFiles> all;
  for (const activities::Activity& a : activities::kActivities)
    if (a.contentFiles) all.push_back({a.group, QLatin1String(a.who), a.contentFiles()});
  return all;
}

}  // namespace

// Must match the steps the checks take, or the progress bar ends early or late. A skin takes one
// step for the background, one for the places and two for each counted button, so 5 buttons make
// 12.
void planScreenChecks(Context& context) {
  int steps = 0;
  for (const Skin& skin : skins()) steps += 2 + 2 * countedButtons(context, skin);
  for (const NamedFiles& named : screenFiles()) steps += int(named.files.size());
  steps += games::kFlashGameCount;  // movies
  context.progress().addTotal(steps);
}

void checkSkins(Context& context) {
  for (const Skin& skin : skins()) checkSkin(context, skin);
}

// Checks pictures on the spot, but for sounds only that the file can be found. The returned list
// keeps the order of the activities.
std::vector<SoundFile> checkScreenFiles(Context& context) {
  std::vector<SoundFile> sounds;
  for (const NamedFiles& named : screenFiles()) {
    for (const QString& file : named.files) {
      if (isSound(file)) {
        const QString found = context.requireFile(
            named.screen, file,
            QStringLiteral("The %1 plays this sound; without it the child hears nothing.").arg(named.who));
        // A sound that was not found is not in the returned list, so its planned step is taken
        // here. A found one takes no step in this function.
        if (found.isEmpty())
          context.progress().step(file);
        else
          sounds.push_back({named.screen, found});
      } else {
        context.checkPicture(named.screen, file, QStringLiteral("The %1 cannot show this picture.").arg(named.who));
      }
    }
  }
  return sounds;
}

// Makes one finding per group of twins, filed under the first name, with the rest quoted in the
// detail.
void checkCaseTwins(Context& context) {
  for (const Context::CaseTwins& twins : context.caseTwins()) {
    // The folder ends in a slash, which is cut off for the message but needed below, where the
    // name is appended directly. An empty folder stands for the content folder itself.
    const QString where = twins.folder.isEmpty() ? QStringLiteral("The content folder")
                                                 : QStringLiteral("The folder \"%1\"").arg(twins.folder.chopped(1));
    QStringList others;
    for (qsizetype i = 1; i < twins.names.size(); ++i) others << '"' + twins.names[i] + '"';
    // Needs at least one other name, so a group must hold two names or more. For A.bmp, a.bmp and
    // a.BMP the text becomes "a.bmp" and "a.BMP".
    const QString last = others.takeLast();
    const QString also = others.isEmpty() ? last : others.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    const bool two = twins.names.size() == 2;
    context.findings().damaged(
        Screen::WholeContent, twins.folder + twins.names.front(),
        QStringLiteral("%1 also holds %2, %3 only in letter case. A disk that ignores letter case (a USB stick, a "
                       "CD, a Windows or macOS disk) cannot hold %4, and the programs, which match names letter "
                       "case aside, take the one spelt as they ask for it, or this one when they spell it otherwise.")
            .arg(where, also,
                 two ? QStringLiteral("whose name differs from this one")
                     : QStringLiteral("names that differ from this one"),
                 two ? QStringLiteral("both") : QStringLiteral("them all")));
  }
}

}  // namespace zumirel::check
