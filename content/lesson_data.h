// The letters lesson's word list, read from the builder's data folder
// (content/data/letters.tsv), the reading of the lessons' data lists, and how the lessons'
// words are spoken (content/data/pronunciations.tsv).
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <vector>

namespace zumirel::content {

// Where a letter stands in an example word.
enum class Place { Beginning, Middle, End };

// The shape a letter takes in writing, by whether it joins the letters beside it.
enum class Form { Isolated, Initial, Medial, Final };
const char* formName(Form form);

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

// The 28 letters in alphabet order; on any fault in the list an empty list and `error`.
std::vector<Letter> loadLetters(QString* error);
// The same from the list file `path`.
std::vector<Letter> loadLettersFrom(const QString& path, QString* error);

// The file of the builder's data folder.
QString contentDataFile(const QString& name);
// The rows of the tab-separated list `path`, each of `columns` fields: notes (#) and blank
// lines left out; false and `error` on a fault in the list.
bool readRows(const QString& path, int columns, std::vector<QStringList>* rows, QString* error);

// True for Arabic vowel marks, shadda, sukun and tanween.
bool isArabicMark(QChar c);

// Finds the letter in `word` at `place`: sets markFrom / markLength; false if the word
// does not have the letter there. Alif also matches alif with hamza or madda.
bool findLetter(ExampleWord& word, const QString& letter, Place place);

// The form of the letter at code unit `at` of `text`, from the Arabic joining classes of
// the letters before and after it (vowel marks between them do not count).
Form joiningForm(const QString& text, int at);

// The form the lesson shows `letter` in at `place`: at the beginning its initial form, inside
// its medial form, at the end its final form joined to the letter before. The letters that
// never join the letter after them (ا د ذ ر ز و) stand alone at the beginning and show
// their final form inside, after a letter that joins them.
Form formForPlace(const QString& letter, Place place);

// The vowelled text as the speech synthesiser reads it best: shadda before its vowel,
// a doubled ya written out, a final ta marbuta spoken as a pausal ha, a sukun on a bare
// last letter.
QString speechText(const QString& vowelled);

// The phoneme spellings (espeak-ng's Arabic phonemes, stress marked with ') of the words
// whose stress or diphthong the synthesiser's own reading gets wrong, by vowelled word.
using Pronunciations = std::map<QString, QString>;
// Reads them into `spelled`; false and `error` on a fault in the list.
bool loadPronunciations(Pronunciations* spelled, QString* error);

// What the synthesiser is given for `vowelled`: its phoneme spelling as phoneme input
// ("[[b'ajt]]") when it has one, else speechText(vowelled).
QString speechInput(const QString& vowelled, const Pronunciations& spelled);

// A word of a lesson and the recording it is spoken into.
struct SpokenWord {
  QString file;  // below the data folder
  QString word;  // vowelled
};
// Every letter's name and its three example words, letter by letter.
std::vector<SpokenWord> letterVoices(const std::vector<Letter>& letters);

}  // namespace zumirel::content
