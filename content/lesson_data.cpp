#include "lesson_data.h"

#include <QFile>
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

// The rows of a tab-separated list: notes (#) and blank lines left out.
bool readRows(const QString& name, int columns, std::vector<QStringList>* rows, QString* error) {
  QFile f(contentDataFile(name));
  if (!f.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read %1").arg(f.fileName());
    return false;
  }
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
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

bool isAlifForm(QChar c) {
  return c == QChar(0x0627) || c == QChar(0x0623) || c == QChar(0x0625) || c == QChar(0x0622);
}

bool sameLetter(QChar inWord, const QString& letter) {
  if (letter.size() != 1) return false;
  if (letter[0] == QChar(0x0627)) return isAlifForm(inWord);
  return inWord == letter[0];
}

}  // namespace

QString contentDataFile(const QString& name) { return QStringLiteral(ZUMIREL_CONTENT_DATA) + '/' + name; }

bool isArabicMark(QChar c) {
  const ushort u = c.unicode();
  return (u >= 0x064B && u <= 0x065F) || u == 0x0670;
}

bool findLetter(ExampleWord& word, const QString& letter, Place place) {
  std::vector<int> bases;  // code unit of every letter (not mark) of the word
  for (int i = 0; i < word.text.size(); ++i)
    if (!isArabicMark(word.text[i])) bases.push_back(i);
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
  const int end = size_t(found + 1) < bases.size() ? bases[found + 1] : int(word.text.size());
  word.markLength = end - word.markFrom;
  return true;
}

std::vector<Letter> loadLetters(QString* error) {
  std::vector<QStringList> rows;
  if (!readRows(QStringLiteral("letters.tsv"), 9, &rows, error)) return {};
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
    if (l.number != int(i) + 1 || l.letter != kAlphabet.mid(int(i), 1) || l.name.isEmpty()) {
      *error =
          QStringLiteral("letters.tsv: row %1 is not letter %1 (%2) of the alphabet").arg(i + 1).arg(kAlphabet[int(i)]);
      return {};
    }
    for (int k = 0; k < 3; ++k) {
      ExampleWord& w = l.words[size_t(k)];
      w.text = f[3 + 2 * k];
      w.emoji = f[4 + 2 * k] == QLatin1String("-") ? QString() : f[4 + 2 * k];
      if (!findLetter(w, l.letter, Place(k))) {
        static const char* const where[] = {"begin with", "have inside", "end with"};
        *error = QStringLiteral("letters.tsv: word %1 of letter %2 (%3) does not %4 the letter")
                     .arg(k + 1)
                     .arg(l.number)
                     .arg(w.text, QLatin1String(where[k]));
        return {};
      }
    }
    letters.push_back(l);
  }
  return letters;
}

std::vector<Number> loadNumbers(QString* error) {
  std::vector<QStringList> rows;
  if (!readRows(QStringLiteral("numbers.tsv"), 3, &rows, error)) return {};
  if (rows.size() != 11) {
    *error = QStringLiteral("numbers.tsv: %1 numbers, 11 expected").arg(rows.size());
    return {};
  }
  std::vector<Number> numbers;
  for (size_t i = 0; i < rows.size(); ++i) {
    Number n{rows[i][0].toInt(), rows[i][1], rows[i][2]};
    // The numeral must be the Arabic-Indic writing of the number.
    QString digits;
    for (QChar c : QString::number(n.value)) digits += QChar(0x0660 + c.digitValue());
    if (n.value != int(i) || n.numeral != digits || n.word.isEmpty()) {
      *error = QStringLiteral("numbers.tsv: row %1 is not the number %1").arg(i);
      return {};
    }
    numbers.push_back(n);
  }
  return numbers;
}

QString speechText(const QString& vowelled) {
  QString s = vowelled;
  // A shadda written after its vowel goes before it.
  for (int i = 0; i + 1 < s.size(); ++i) {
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
  if (s[last] == kTaMarbuta) return s.left(last) + kHa + kSukun;
  if (last == s.size() - 1) s += kSukun;
  return s;
}

}  // namespace zumirel::content
