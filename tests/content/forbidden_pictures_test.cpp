// Nothing a Muslim child's book leaves out is drawn anywhere in the sample content: no
// pig, boar or pork, no alcoholic drink, no tobacco and no gambling. Every emoji the
// builder draws is named in its sources (content/, the Quran and Flash parts included) as
// a character, a \u or \U escape, a run of \x bytes or a 0x number; all of them are read.
// The builder's own drawings are named in code for what they draw, so those names are
// read too.
#include "test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The pictures left out, by code point.
const std::set<char32_t> kForbidden = {
    0x1F416, 0x1F437, 0x1F43D, 0x1F417,  // 🐖 🐷 🐽 🐗 pig, pig face, pig nose, boar
    0x1F953,                             // 🥓 bacon
    0x1F37A, 0x1F37B, 0x1F377, 0x1F378,  // 🍺 🍻 🍷 🍸 beer, beers, wine, cocktail glass
    0x1F379, 0x1F942, 0x1F943, 0x1F376,  // 🍹 🥂 🥃 🍶 tropical drink, toast, tumbler, sake
    0x1F37E,                             // 🍾 bottle with popping cork
    0x1F6AC, 0x1F3B0,                    // 🚬 🎰 cigarette, slot machine
};

// Names of drawings of those things in code (whole words, any letter case).
const QRegularExpression kForbiddenNames(
    QStringLiteral("\\b(pigs?|piglets?|pork|boars?|swine|hogs?|bacon|wines?|beers?|alcohol|liquor|whiske?y|vodka|"
                   "champagne|cocktails?|cigarettes?|casino)\\b"),
    QRegularExpression::CaseInsensitiveOption);

// Every code point a source text names: its characters and its escapes. UTF-16 surrogate
// escapes (\uD83D\uDC16) are joined into the one code point they stand for.
std::vector<char32_t> codePointsNamed(const QByteArray& source) {
  const QString text = QString::fromUtf8(source);
  std::vector<char32_t> found;
  for (char32_t c : text.toUcs4()) found.push_back(c);
  static const QRegularExpression escapes(QStringLiteral(
      "\\\\U([0-9A-Fa-f]{8})|\\\\u([0-9A-Fa-f]{4})|((?:\\\\x[0-9A-Fa-f]{2})+)|\\b0x([0-9A-Fa-f]{4,6})\\b"));
  char16_t high = 0;
  for (auto it = escapes.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (!m.captured(1).isEmpty()) found.push_back(char32_t(m.captured(1).toUInt(nullptr, 16)));
    if (!m.captured(4).isEmpty()) found.push_back(char32_t(m.captured(4).toUInt(nullptr, 16)));
    if (!m.captured(2).isEmpty()) {
      const auto unit = char16_t(m.captured(2).toUInt(nullptr, 16));
      if (QChar::isHighSurrogate(unit)) {
        high = unit;
        continue;
      }
      found.push_back(QChar::isLowSurrogate(unit) && high ? QChar::surrogateToUcs4(high, unit) : char32_t(unit));
    }
    high = 0;
    if (!m.captured(3).isEmpty()) {
      QByteArray bytes;
      for (const QString& hex : m.captured(3).split(QStringLiteral("\\x"), Qt::SkipEmptyParts))
        bytes.append(char(hex.toUInt(nullptr, 16)));
      for (char32_t c : QString::fromUtf8(bytes).toUcs4()) found.push_back(c);
    }
  }
  return found;
}

// The words of code: drawPigPen and draw_pig_pen both give "draw Pig Pen".
QString wordsOfCode(const QString& text) {
  static const QRegularExpression join(QStringLiteral("(?<=[a-z0-9])(?=[A-Z])|_"));
  QString words = text;
  return words.replace(join, QStringLiteral(" "));
}

// What of `source` is forbidden: the code points in U+ notation and the drawings' names.
QStringList forbiddenIn(const QByteArray& source) {
  QStringList hits;
  for (char32_t c : codePointsNamed(source))
    if (kForbidden.count(c)) hits << QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
  for (auto it = kForbiddenNames.globalMatch(wordsOfCode(QString::fromUtf8(source))); it.hasNext();)
    hits << it.next().captured(0);
  return hits;
}

TEST(ForbiddenPictures, EveryWayOfNamingAPictureIsRead) {
  // The pig of the farm picture as the builder's sources might name it.
  const char* const named[] = {
      "{\"🐄\", \"🐖\"}",
      "QStringLiteral(\"\\U0001F437\")",
      "u\"\\uD83D\\uDC3D\"",
      "u8\"\\xF0\\x9F\\x90\\x97\"",
      "QChar::fromUcs4(0x1F37A)",
      "\"🍷\", 20, 30",
      "void drawPiglet(QPainter& p);",
      "const QColor kWineRed(120, 20, 40);",
  };
  for (const char* source : named) EXPECT_FALSE(forbiddenIn(source).isEmpty()) << source;
  // Neighbours of those code points and words that only look alike are allowed.
  const char* const allowed[] = {
      "{\"🐄\", \"🐐\", \"🐑\"}",
      "\\U0001F410",
      "\\uD83D\\uDC10",
      "0x1F41A",
      "kBoard, boardWidth, pigment, hedgehog, swinging",
  };
  for (const char* source : allowed)
    EXPECT_TRUE(forbiddenIn(source).isEmpty()) << source << ": " << qPrintable(forbiddenIn(source).join(' '));
}

TEST(ForbiddenPictures, NoSourceOfTheContentBuilderNamesOne) {
  const QString root = testing_support::sourceDir() + QStringLiteral("/content");
  int files = 0;
  for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString path = it.next();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
    const QStringList hits = forbiddenIn(f.readAll());
    EXPECT_TRUE(hits.isEmpty()) << qPrintable(path.mid(root.size() + 1)) << ": " << qPrintable(hits.join(' '));
    ++files;
  }
  // The lessons, the games, the Quran reader's and the Flash games' parts.
  EXPECT_GE(files, 40);
  for (const char* part : {"/data/letters.tsv", "/games_puzzle.cpp", "/quran/reader_skin.cpp", "/swf/game_art.cpp"})
    EXPECT_TRUE(QFile::exists(root + QLatin1String(part))) << part;
}

}  // namespace
