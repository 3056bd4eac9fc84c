// The builder's word lists and the rules it applies to them: where a letter stands in a
// word and the form it takes there, and how a vowelled word is handed to the speech
// synthesiser.
#include "lesson_data.h"
#include "lessons/numbers/numbers.h"
#include "test_support.h"

#include <QFile>

#include <iterator>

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

namespace joining {

using zumirel::content::Form;
using zumirel::content::formForPlace;
using zumirel::content::joiningForm;

constexpr Form I = Form::Initial, M = Form::Medial, F = Form::Final, A = Form::Isolated;

// Every example word of the letters lesson with the form its letter takes in it, read off
// the written word: the three words of each letter, letter by letter.
struct Row {
  const char* letter;
  const char* words[3];
  Form forms[3];
};
const Row kForms[] = {
    {"ا", {"أَرْنَب", "بَاب", "بَطَاطَا"}, {A, F, F}}, {"ب", {"بَطَّة", "جُبْن", "عِنَب"}, {I, M, F}},
    {"ت", {"تُفَّاحَة", "كِتَاب", "بَيْت"}, {I, M, F}}, {"ث", {"ثَعْلَب", "كُمَّثْرَى", "مُثَلَّث"}, {I, M, F}},
    {"ج", {"جَمَل", "شَجَرَة", "ثَلْج"}, {I, M, F}},   {"ح", {"حِصَان", "نَحْلَة", "قَمْح"}, {I, M, F}},
    {"خ", {"خَرُوف", "نَخْلَة", "بِطِّيخ"}, {I, M, F}}, {"د", {"دُبّ", "هَدِيَّة", "أَسَد"}, {A, F, F}},
    {"ذ", {"ذُرَة", "حِذَاء", "قُنْفُذ"}, {A, F, F}},  {"ر", {"رَجُل", "بُرْتُقَالَة", "قَمَر"}, {A, F, F}},
    {"ز", {"زَرَافَة", "جَزَر", "خُبْز"}, {A, F, F}},  {"س", {"سَمَكَة", "تِمْسَاح", "شَمْس"}, {I, M, F}},
    {"ش", {"شَمْعَة", "رِيشَة", "عُشّ"}, {I, M, F}},   {"ص", {"صَابُون", "عُصْفُور", "قَمِيص"}, {I, M, F}},
    {"ض", {"ضِفْدَع", "بَيْضَة", "مَرِيض"}, {I, M, F}}, {"ط", {"طَائِرَة", "قِطَّة", "خَيْط"}, {I, M, F}},
    {"ظ", {"ظَرْف", "نَظَّارَة", "غَيْظ"}, {I, M, F}},  {"ع", {"عَسَل", "مِلْعَقَة", "إِصْبَع"}, {I, M, F}},
    {"غ", {"غَيْمَة", "بَبَّغَاء", "صَمْغ"}, {I, M, F}}, {"ف", {"فِيل", "سَفِينَة", "أَنْف"}, {I, M, F}},
    {"ق", {"قَلَم", "بَقَرَة", "طَبَق"}, {I, M, F}},   {"ك", {"كُرَة", "مِكْنَسَة", "دِيك"}, {I, M, F}},
    {"ل", {"لَيْمُون", "كَلْب", "طِفْل"}, {I, M, F}},  {"م", {"مَوْز", "نَمْلَة", "فَم"}, {I, M, F}},
    {"ن", {"نَجْمَة", "بِنْت", "سِنّ"}, {I, M, F}},    {"ه", {"هَاتِف", "فَهْد", "وَجْه"}, {I, M, F}},
    {"و", {"وَرْدَة", "حُوت", "دَلْو"}, {A, F, F}},   {"ي", {"يَد", "سَيَّارَة", "كُرْسِيّ"}, {I, M, F}},
};

TEST(LetterForms, EveryExampleWordShowsItsLetterInTheFormItsPlaceAsksFor) {
  QString error;
  const auto letters = zumirel::content::loadLetters(&error);
  ASSERT_EQ(letters.size(), std::size(kForms)) << qPrintable(error);
  int words = 0;
  for (size_t n = 0; n < letters.size(); ++n) {
    const auto& l = letters[n];
    const Row& row = kForms[n];
    ASSERT_EQ(l.letter, QString::fromUtf8(row.letter)) << n + 1;
    for (int k = 0; k < 3; ++k) {
      const ExampleWord& w = l.words[size_t(k)];
      EXPECT_EQ(w.text, QString::fromUtf8(row.words[k])) << "letter " << n + 1 << " word " << k + 1;
      const Form shown = joiningForm(w.text, w.markFrom);
      EXPECT_EQ(shown, row.forms[k]) << qPrintable(w.text) << ": " << zumirel::content::formName(shown);
      EXPECT_EQ(row.forms[k], formForPlace(l.letter, Place(k))) << qPrintable(w.text);
      ++words;
    }
  }
  EXPECT_EQ(words, 84);
}

TEST(LetterForms, JoiningFormFollowsTheJoiningClassesOfTheNeighboursThroughTheMarks) {
  struct Case {
    const char* word;
    int letter;  // which letter of the word (marks not counted), from 0
    Form form;
  };
  const Case cases[] = {
      {"بِيتْزَا", 4, A},                // alif after zay: zay never joins the letter after it
      {"مِفْتَاح", 4, A},                // ha after alif
      {"دِمَاغ", 3, A},                 // ghayn after alif
      {"فَرَاشَة", 3, I},                // shin after alif, before ta marbuta: joins only forward
      {"أَرْض", 2, A},                  // dad after ra
      {"بَطَاطَا", 4, F},                // alif after ta
      {"مَرِيض", 3, F},                 // dad after ya
      {"رِيشَة", 2, M},                 // shin between ya and ta marbuta
      {"جُبْن", 1, M},                  // the sukun after ba does not stop the joining
      {"سَأَل", 1, F},                  // alif with hamza joins the sin before it
      {"مَسْؤُول", 2, F},                // hamza on waw joins the sin before it
      {"مَسْؤُول", 3, A},                // and the waw after it stands alone
      {"سَمَاء", 3, A},                 // the lone hamza joins nothing
      {"عِنَب", 0, I},   {"دُبّ", 0, A},  // dal at the start stands alone
      {"بَ", 0, A},                    // one letter
  };
  for (const Case& c : cases) {
    const QString w = QString::fromUtf8(c.word);
    int at = -1;
    for (int i = 0, seen = 0; i < w.size(); ++i) {
      if (zumirel::content::isArabicMark(w[i])) continue;
      if (seen++ == c.letter) {
        at = i;
        break;
      }
    }
    ASSERT_GE(at, 0) << c.word;
    EXPECT_EQ(joiningForm(w, at), c.form)
        << c.word << " letter " << c.letter << ": " << zumirel::content::formName(joiningForm(w, at));
  }
}

}  // namespace joining

namespace fixtures {

QByteArray builderList() {
  QFile f(zumirel::content::contentDataFile(QStringLiteral("letters.tsv")));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(LetterForms, AListWithALetterInTheWrongFormIsRefused) {
  // Each fault put back alone into the builder's own list: the word that shows its letter
  // in another form than its place asks for, and that form.
  struct Fault {
    const char* good;
    const char* bad;
    const char* form;
  };
  const Fault faults[] = {
      {"بَطَاطَا\t🥔", "بِيتْزَا\t🍕", "isolated"},
      {"قَمْح\t🌾", "مِفْتَاح\t🔑", "isolated"},
      {"صَمْغ\tglue-bottle", "دِمَاغ\t🧠", "isolated"},
      {"رِيشَة\t🪶", "فَرَاشَة\t🦋", "initial"},
      {"مَرِيض\t🤒", "أَرْض\t🌍", "isolated"},
  };
  const QByteArray list = builderList();
  ASSERT_FALSE(list.isEmpty());
  testing_support::ScratchFolder scratch;
  QString error;
  ASSERT_EQ(zumirel::content::loadLettersFrom(scratch.write("good.tsv", list), &error).size(), 28u)
      << qPrintable(error);
  for (const Fault& f : faults) {
    QByteArray faulty = list;
    ASSERT_TRUE(faulty.contains(f.good)) << f.good;
    faulty.replace(f.good, f.bad);
    error.clear();
    EXPECT_TRUE(zumirel::content::loadLettersFrom(scratch.write("faulty.tsv", faulty), &error).empty()) << f.bad;
    const QString bad = QString::fromUtf8(f.bad).section('\t', 0, 0);
    EXPECT_TRUE(error.contains(bad) && error.contains(QLatin1String(f.form) + " form")) << qPrintable(error);
  }
}

}  // namespace fixtures

}  // namespace
