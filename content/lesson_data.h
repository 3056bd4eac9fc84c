// The word lists of the two lessons, read from the builder's data folder
// (content/data/letters.tsv and content/data/numbers.tsv).
#pragma once

#include <QString>

#include <array>
#include <vector>

namespace zumirel::content {

// Where a letter stands in an example word.
enum class Place { Beginning, Middle, End };

struct ExampleWord {
  QString text;   // vowelled
  QString emoji;  // its picture
  // The letter inside `text`: its first code unit and its length with its vowel marks.
  int markFrom = 0;
  int markLength = 0;
};

struct Letter {
  int number = 0;                    // 1 (alif) to 28 (ya)
  QString letter;                    // the bare letter
  QString name;                      // its name, vowelled
  std::array<ExampleWord, 3> words;  // beginning, middle, end
};

struct Number {
  int value = 0;    // 0 to 10
  QString numeral;  // Arabic-Indic digits
  QString word;     // vowelled
};

// The 28 letters in alphabet order; on any fault in the list an empty list and `error`.
std::vector<Letter> loadLetters(QString* error);
// The numbers 0 to 10; on any fault an empty list and `error`.
std::vector<Number> loadNumbers(QString* error);

// The file of the builder's data folder.
QString contentDataFile(const QString& name);

// True for Arabic vowel marks, shadda, sukun and tanween.
bool isArabicMark(QChar c);

// Finds the letter in `word` at `place`: sets markFrom / markLength; false if the word
// does not have the letter there. Alif also matches alif with hamza or madda.
bool findLetter(ExampleWord& word, const QString& letter, Place place);

// The vowelled text as the speech synthesiser reads it best: shadda before its vowel,
// a doubled ya written out, a final ta marbuta spoken as a pausal ha, a sukun on a bare
// last letter.
QString speechText(const QString& vowelled);

}  // namespace zumirel::content
