/*
 * Turns the tab-separated word lists into checked Letter records and into text for a speech
 * synthesiser. readRows splits a list into fields; loadLettersFrom builds the letters from them,
 * using findLetter to locate each letter in its example word and then joiningForm against
 * formForPlace to confirm that the word shows it in the expected shape. On the speech side,
 * speechInput prefers a phoneme spelling from loadPronunciations and otherwise falls back on the
 * rewriting in speechText. Loaders report the first fault through `error` and hand back nothing
 * usable, so callers test the result before using it.
 */
#include "lesson_data.h"

#include "lessons/lesson_content.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace zumirel::content {

namespace {

// The alphabet in the order of the lesson's grid, alif to ya.
const QString kAlphabet = QStringLiteral("ابتثجحخدذرزسشصضطظعغفقكلمنهوي");

constexpr QChar kShadda(0x0651);
constexpr QChar kSukun(0x0652);
constexpr QChar kYa(0x064A);
constexpr QChar kTaMarbuta(0x0629);
constexpr QChar kHa(0x0647);

bool isAlifForm(QChar c) {
  return c == QChar(0x0627) || c == QChar(0x0623) || c == QChar(0x0625) || c == QChar(0x0622);
}

// Only alif is matched loosely. Any other letter needs the identical code unit, so ta (U+062A)
// does not match ta marbuta (U+0629). A `letter` that is empty or longer than one code unit
// matches nothing.
bool sameLetter(QChar inWord, const QString& letter) {
  if (letter.size() != 1) return false;
  if (letter[0] == QChar(0x0627)) return isAlifForm(inWord);
  return inWord == letter[0];
}

// How a character joins its neighbours in Arabic writing (Unicode's joining types).
enum class Joining {
  None,         // joins neither side: hamza, and everything that is not an Arabic letter
  Right,        // joins only the letter before it: alif, dal, dhal, ra, zay, waw, ta marbuta
  Dual,         // joins both sides
  Transparent,  // vowel marks: the letters around them join through them
};

// The letters of each joining type (tatweel joins both sides too).
const QString kRightJoining = QStringLiteral("آأؤإاةدذرزوٱ");
const QString kDualJoining = QStringLiteral("ئبتثجحخسشصضطظعغـفقكلمنهىي");

// Marks are tested first, so that neighbourJoining can step over them. Standalone hamza is in
// neither list and falls through to None, which breaks the joining on both sides.
Joining joiningOf(QChar c) {
  if (isArabicMark(c)) return Joining::Transparent;
  if (kRightJoining.contains(c)) return Joining::Right;
  if (kDualJoining.contains(c)) return Joining::Dual;
  return Joining::None;
}

// The joining type of the nearest letter from `at` in steps of `step`, marks skipped;
// None past either end of the text.
Joining neighbourJoining(const QString& text, int at, int step) {
  for (int i = at + step; i >= 0 && i < text.size(); i += step) {
    const Joining j = joiningOf(text[i]);
    if (j != Joining::Transparent) return j;
  }
  return Joining::None;
}

}  // namespace

// Rows are appended to `rows`, and those read before a faulty line stay there, so a caller must
// discard them on false. Empty fields count as columns: "a", tab, nothing is two fields. Field
// text is not trimmed.
bool readRows(const QString& path, int columns, std::vector<QStringList>* rows, QString* error) {
  const QString name = QFileInfo(path).fileName();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read %1").arg(f.fileName());
    return false;
  }
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    // Without this, a list with CRLF line ends would carry the '\r' into the last field of each
    // row.
    if (line.endsWith('\r')) line.chop(1);
    if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
    const QStringList fields = line.split('\t');
    if (fields.size() != columns) {
      *error =
          QStringLiteral("%1 line %2: %3 columns, %4 expected").arg(name).arg(i + 1).arg(fields.size()).arg(columns);
      return false;
    }
    rows->push_back(fields);
  }
  return true;
}

QString contentDataFile(const QString& name) { return QStringLiteral(ZUMIREL_CONTENT_DATA) + '/' + name; }

const char* formName(Form form) {
  switch (form) {
    case Form::Isolated:
      return "isolated";
    case Form::Initial:
      return "initial";
    case Form::Medial:
      return "medial";
    case Form::Final:
      return "final";
  }
  return "";
}

// Two letters connect only if the earlier one is Dual and the later one Dual or Right. In باب the
// first ba is Initial, the alif Final, and the last ba Isolated, because alif does not join
// forward. `at` must be a valid index into `text`.
Form joiningForm(const QString& text, int at) {
  const Joining self = joiningOf(text[at]);
  const Joining before = neighbourJoining(text, at, -1), after = neighbourJoining(text, at, 1);
  const bool joinsBefore = before == Joining::Dual && (self == Joining::Dual || self == Joining::Right);
  const bool joinsAfter = self == Joining::Dual && (after == Joining::Dual || after == Joining::Right);
  if (joinsBefore) return joinsAfter ? Form::Medial : Form::Final;
  return joinsAfter ? Form::Initial : Form::Isolated;
}

// Assumes that the letter before a middle or final one joins forward. loadLettersFrom holds the
// example words to that: باب would be refused as the word ending in ba, since its last ba stands
// isolated.
Form formForPlace(const QString& letter, Place place) {
  const bool joinsAfter = letter.size() == 1 && joiningOf(letter[0]) == Joining::Dual;
  switch (place) {
    case Place::Beginning:
      return joinsAfter ? Form::Initial : Form::Isolated;
    case Place::Middle:
      return joinsAfter ? Form::Medial : Form::Final;
    case Place::End:
      return Form::Final;
  }
  return Form::Isolated;
}

bool isArabicMark(QChar c) {
  const ushort u = c.unicode();
  return (u >= 0x064B && u <= 0x065F) || u == 0x0670;
}

// `word` is changed only on success. Inside a word the first match wins, and the first and last
// letters are not considered.
bool findLetter(ExampleWord& word, const QString& letter, Place place) {
  std::vector<int> bases;  // code unit of every letter (not mark) of the word
  for (int i = 0; i < word.text.size(); ++i)
    if (!isArabicMark(word.text[i])) bases.push_back(i);
  // With a single letter, beginning and end would be the same place.
  if (bases.size() < 2) return false;
  int found = -1;
  switch (place) {
    case Place::Beginning:
      if (sameLetter(word.text[bases.front()], letter)) found = 0;
      break;
    case Place::End:
      if (sameLetter(word.text[bases.back()], letter)) found = int(bases.size()) - 1;
      break;
    case Place::Middle:
      for (size_t b = 1; b + 1 < bases.size() && found < 0; ++b)
        if (sameLetter(word.text[bases[b]], letter)) found = int(b);
      break;
  }
  if (found < 0) return false;
  word.markFrom = bases[found];
  // The marked run reaches up to the next letter, or to the end of the text, and so takes in the
  // letter's own marks. In بَاب the letters sit at 0, 2 and 3, so the first ba gets markFrom 0 and
  // markLength 2, the ba and its fatha.
  const int end = size_t(found + 1) < bases.size() ? bases[found + 1] : int(word.text.size());
  word.markLength = end - word.markFrom;
  return true;
}

std::vector<Letter> loadLetters(QString* error) {
  return loadLettersFrom(contentDataFile(QStringLiteral("letters.tsv")), error);
}

std::vector<Letter> loadLettersFrom(const QString& path, QString* error) {
  std::vector<QStringList> rows;
  if (!readRows(path, 9, &rows, error)) return {};
  // Checked before the loop, which indexes kAlphabet by row number.
  if (rows.size() != size_t(kAlphabet.size())) {
    *error = QStringLiteral("letters.tsv: %1 letters, %2 expected").arg(rows.size()).arg(kAlphabet.size());
    return {};
  }
  std::vector<Letter> letters;
  for (size_t i = 0; i < rows.size(); ++i) {
    const QStringList& f = rows[i];
    Letter l;
    l.number = f[0].toInt();
    l.letter = f[1];
    l.name = f[2];
    // toInt gives 0 for text that is not a number, which can never equal a row number counted from
    // 1.
    if (l.number != int(i) + 1 || l.letter != kAlphabet.mid(int(i), 1) || l.name.isEmpty()) {
      *error =
          QStringLiteral("letters.tsv: row %1 is not letter %1 (%2) of the alphabet").arg(i + 1).arg(kAlphabet[int(i)]);
      return {};
    }
    for (int k = 0; k < 3; ++k) {
      ExampleWord& w = l.words[size_t(k)];
      w.text = f[3 + 2 * k];
      // "-" becomes an empty string, for which positionPicture draws no picture.
      w.emoji = f[4 + 2 * k] == QLatin1String("-") ? QString() : f[4 + 2 * k];
      // The cast relies on Place being declared in the order of the word columns; `where` below
      // follows the same order.
      if (!findLetter(w, l.letter, Place(k))) {
        static const char* const where[] = {"begin with", "have inside", "end with"};
        *error = QStringLiteral("letters.tsv: word %1 of letter %2 (%3) does not %4 the letter")
                     .arg(k + 1)
                     .arg(l.number)
                     .arg(w.text, QLatin1String(where[k]));
        return {};
      }
      // Needs the markFrom that findLetter has just set.
      const Form wanted = formForPlace(l.letter, Place(k)), shown = joiningForm(w.text, w.markFrom);
      if (shown != wanted) {
        *error =
            QStringLiteral("letters.tsv: word %1 of letter %2 (%3) shows the letter in its %4 form, not the %5 form")
                .arg(k + 1)
                .arg(l.number)
                .arg(w.text, QLatin1String(formName(shown)), QLatin1String(formName(wanted)));
        return {};
      }
    }
    letters.push_back(l);
  }
  return letters;
}

QString speechText(const QString& vowelled) {
  QString s = vowelled;
  // A shadda written after its vowel goes before it.
  for (int i = 0; i + 1 < s.size(); ++i) {
    // Must run before the ya step, which looks for the shadda directly after the ya: ya, fatha,
    // shadda becomes ya, shadda, fatha here, and ya, sukun, ya, fatha there.
    if (s[i + 1] == kShadda && isArabicMark(s[i]) && s[i] != kShadda) std::swap(s[i], s[i + 1]);
  }
  // A doubled ya followed by a vowel is written out: ya, sukun, ya.
  for (int i = 0; i + 2 < s.size(); ++i) {
    if (s[i] == kYa && s[i + 1] == kShadda && isArabicMark(s[i + 2]) && s[i + 2] != kSukun)
      s.replace(i, 2, QString(kYa) + kSukun + kYa);
  }
  // Pausal forms at the end of the word.
  int last = int(s.size()) - 1;
  while (last >= 0 && isArabicMark(s[last])) --last;
  if (last < 0) return s;
  // left(last) drops the ta marbuta together with any vowel or tanween written on it, while the
  // marks of the letter before it stay.
  if (s[last] == kTaMarbuta) return s.left(last) + kHa + kSukun;
  // True only when no mark follows the last letter; a written final vowel is kept.
  if (last == s.size() - 1) s += kSukun;
  return s;
}

bool loadPronunciations(Pronunciations* spelled, QString* error) {
  spelled->clear();
  std::vector<QStringList> rows;
  if (!readRows(contentDataFile(QStringLiteral("pronunciations.tsv")), 2, &rows, error)) return false;
  for (const QStringList& row : rows) {
    const QString& phonemes = row[1];
    // Phoneme input ends at "]]", and a space would make two words of it.
    if (row[0].isEmpty() || phonemes.isEmpty() || phonemes.contains(QLatin1String("]]")) || phonemes.contains(' ') ||
        !phonemes.contains('\'') || spelled->count(row[0])) {
      *error = QStringLiteral("pronunciations.tsv: the spelling of %1 is empty, doubled, unstressed or not one word")
                   .arg(row[0]);
      // Words accepted before the faulty row are dropped too, so a failed load leaves the map
      // empty.
      spelled->clear();
      return false;
    }
    (*spelled)[row[0]] = phonemes;
  }
  return true;
}

QString speechInput(const QString& vowelled, const Pronunciations& spelled) {
  // The lookup uses the word as written, before speechText reorders its marks, so a key in the
  // list must match it mark for mark.
  const auto it = spelled.find(vowelled);
  if (it != spelled.end()) return QStringLiteral("[[") + it->second + QStringLiteral("]]");
  return speechText(vowelled);
}

// Gives four recordings per letter, the name first and then the words of panels 1 to 3. Panels
// count from 1 but `words` from 0, hence k + 1 beside words[k].
std::vector<SpokenWord> letterVoices(const std::vector<Letter>& letters) {
  std::vector<SpokenWord> voices;
  for (const Letter& l : letters) {
    voices.push_back({lessons::letterSound(l.number), l.name});
    for (int k = 0; k < 3; ++k) voices.push_back({lessons::panelWordSound(k + 1, l.number), l.words[size_t(k)].text});
  }
  return voices;
}

}  // namespace zumirel::content
