// The numbers lesson's sample content: its word list (content/data/numbers.tsv), its
// pictures and its voices.
#pragma once

#include "lesson_data.h"

#include <QString>

#include <vector>

namespace zumirel::content {

class Writer;

struct Number {
  int value = 0;    // 0 to 10
  QString numeral;  // Arabic-Indic digits
  QString word;     // vowelled
};

// The numbers 0 to 10; on any fault an empty list and `error`.
std::vector<Number> loadNumbers(QString* error);
// The number words 0 to 10.
std::vector<SpokenWord> numberVoices(const std::vector<Number>& numbers);

void writeNumberPictures(Writer& out);
void writeNumberSounds(Writer& out);

}  // namespace zumirel::content
