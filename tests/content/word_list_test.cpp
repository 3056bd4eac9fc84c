// The builder's word lists and the rules it applies to them: where a letter stands in a
// word, and how a vowelled word is handed to the speech synthesiser.
#include "lesson_data.h"

#include <gtest/gtest.h>

namespace {

using zumirel::content::ExampleWord;
using zumirel::content::findLetter;
using zumirel::content::Place;
using zumirel::content::speechText;

TEST(WordList, TheListsLoadWithEveryWordHavingItsLetterInPlace) {
  QString error;
  const auto letters = zumirel::content::loadLetters(&error);
  ASSERT_EQ(letters.size(), 28u) << qPrintable(error);
  for (const auto& l : letters) {
    for (int k = 0; k < 3; ++k) {
      const ExampleWord& w = l.words[size_t(k)];
      EXPECT_FALSE(w.emoji.isEmpty()) << l.number << " " << k;
      // The marked range starts on the letter itself and holds only its vowel marks.
      ASSERT_GT(w.markLength, 0);
      for (int i = 1; i < w.markLength; ++i) EXPECT_TRUE(zumirel::content::isArabicMark(w.text[w.markFrom + i]));
    }
  }
  const auto numbers = zumirel::content::loadNumbers(&error);
  EXPECT_EQ(numbers.size(), 11u) << qPrintable(error);
}

TEST(WordList, FindsTheLetterAtTheBeginningInsideAndAtTheEnd) {
  ExampleWord w{QStringLiteral("بَاب"), {}};  // ba, alif, ba
  ASSERT_TRUE(findLetter(w, QStringLiteral("ب"), Place::Beginning));
  EXPECT_EQ(w.markFrom, 0);
  EXPECT_EQ(w.markLength, 2);  // ba and its fatha
  ASSERT_TRUE(findLetter(w, QStringLiteral("ب"), Place::End));
  EXPECT_EQ(w.markFrom, 3);
  EXPECT_EQ(w.markLength, 1);
  EXPECT_FALSE(findLetter(w, QStringLiteral("ب"), Place::Middle));
  ASSERT_TRUE(findLetter(w, QStringLiteral("ا"), Place::Middle));
  EXPECT_EQ(w.markFrom, 2);
  ExampleWord hamza{QStringLiteral("أَرْنَب"), {}};  // alif with hamza counts as alif
  EXPECT_TRUE(findLetter(hamza, QStringLiteral("ا"), Place::Beginning));
  EXPECT_FALSE(findLetter(hamza, QStringLiteral("ر"), Place::Beginning));
}

// A text from code points, to keep the order of the marks plain to see.
QString U(std::initializer_list<char16_t> units) {
  QString s;
  for (char16_t u : units) s += QChar(u);
  return s;
}

constexpr char16_t kFatha = 0x064E, kKasra = 0x0650, kShadda = 0x0651, kSukun = 0x0652;

TEST(WordList, SpeechTextPutsShaddaFirstAndSpeaksTheEndPausal) {
  // batta (duck): fatha + shadda becomes shadda + fatha; the final ta marbuta a ha with sukun.
  EXPECT_EQ(speechText(U({0x0628, kFatha, 0x0637, kFatha, kShadda, 0x0629})),
            U({0x0628, kFatha, 0x0637, kShadda, kFatha, 0x0647, kSukun}));
  // dik (rooster): a bare last letter gets a sukun.
  EXPECT_EQ(speechText(U({0x062F, kKasra, 0x064A, 0x0643})), U({0x062F, kKasra, 0x064A, 0x0643, kSukun}));
  // sayyar: a doubled ya before a vowel is written out as ya, sukun, ya.
  EXPECT_EQ(speechText(U({0x0633, kFatha, 0x064A, kShadda, kFatha, 0x0627, 0x0631})),
            U({0x0633, kFatha, 0x064A, kSukun, 0x064A, kFatha, 0x0627, 0x0631, kSukun}));
}

}  // namespace
