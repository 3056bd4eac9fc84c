// How the lessons' voices are stressed: every word the two lessons speak is held here with
// the phonemes espeak-ng must make of what the builder gives it (its own phoneme output,
// `espeak-ng -v ar -q -x`), and every one of those is stressed by the standard rule of
// Arabic on the word's pausal form: a last syllable with a long vowel and a consonant, or
// two consonants, takes the stress; else a heavy next-to-last one (long vowel, or closed by
// a consonant); else the one before it. A vowel without a consonant before it (a broken
// diphthong, ba-it for bayt) is no syllable of Arabic.
#include "lesson_data.h"
#include "lessons/numbers/numbers.h"
#include "test_support.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using zumirel::content::SpokenWord;

struct Stressed {
  const char* word;      // vowelled, as the lesson lists it
  const char* phonemes;  // espeak-ng's phonemes for it, ' before the stressed vowel
};

// The letters' names and words (name, word 1, 2, 3, letter by letter), then the numbers
// 0 to 10.
const Stressed kVoices[] = {
    {"أَلِف", "?'alif"},
    {"أَرْنَب", "?'aRnab"},
    {"بَاب", "b'a:b"},
    {"بَطَاطَا", "bat['a.:t[a.:"},
    {"بَاء", "b'a:?"},
    {"بَطَّة", "b'at[:a.h"},
    {"جُبْن", "dZ'ubn"},
    {"عِنَب", "A'inab"},
    {"تَاء", "t'a:?"},
    {"تُفَّاحَة", "tuff'a:Hah"},
    {"كِتَاب", "kit'a:b"},
    {"بَيْت", "b'ajt"},
    {"ثَاء", "T'a:?"},
    {"ثَعْلَب", "T'aAlab"},
    {"كُمَّثْرَى", "kumm'aTRa:"},
    {"مُثَلَّث", "muT'allaT"},
    {"جِيم", "dZ'i:m"},
    {"جَمَل", "dZ'amal"},
    {"شَجَرَة", "S'adZaR,ah"},
    {"ثَلْج", "T'aldZ"},
    {"حَاء", "H'a:?"},
    {"حِصَان", "His['a.:n"},
    {"نَحْلَة", "n'aHlah"},
    {"قَمْح", "q'amH"},
    {"خَاء", "X'a:?"},
    {"خَرُوف", "XaR'u:f"},
    {"نَخْلَة", "n'aXlah"},
    {"بِطِّيخ", "bit[:'i.:X"},
    {"دَال", "d'a:l"},
    {"دُبّ", "d'ub:"},
    {"هَدِيَّة", "had'ijjah"},
    {"أَسَد", "?'asad"},
    {"ذَال", "D'a:l"},
    {"ذُرَة", "D'uRah"},
    {"حِذَاء", "HiD'a:?"},
    {"قُنْفُذ", "q'unfuD"},
    {"رَاء", "R'a:?"},
    {"رَجُل", "R'adZul"},
    {"بُرْتُقَالَة", "buRtuq'a:lah"},
    {"قَمَر", "q'amaR"},
    {"زَاي", "z'a:j"},
    {"زَرَافَة", "zaR'a:fah"},
    {"جَزَر", "dZ'azaR"},
    {"خُبْز", "X'ubz"},
    {"سِين", "s'i:n"},
    {"سَمَكَة", "s'amakah"},
    {"تِمْسَاح", "tims'a:H"},
    {"شَمْس", "S'ams"},
    {"شِين", "S'i:n"},
    {"شَمْعَة", "S'amAah"},
    {"رِيشَة", "R'i:Sah"},
    {"عُشّ", "A'uSS"},
    {"صَاد", "s['a.:d"},
    {"صَابُون", "s[a.:b'u:n"},
    {"عُصْفُور", "Aus[f'u:R"},
    {"قَمِيص", "qam'i:s["},
    {"ضَاد", "dH'a.:d"},
    {"ضِفْدَع", "dH'i.fdaA"},
    {"بَيْضَة", "b'ajdHa.h"},
    {"مَرِيض", "maR'i:dH"},
    {"طَاء", "t['a.:?"},
    {"طَائِرَة", "t['a.:?iR,ah"},
    {"قِطَّة", "q'it[:a.h"},
    {"خَيْط", "X'ajt["},
    {"ظَاء", "Z'a.:?"},
    {"ظَرْف", "Z'a.Rf"},
    {"نَظَّارَة", "naZZ'a.:Rah"},
    {"غَيْظ", "Q'ajZ"},
    {"عَيْن", "A'ajn"},
    {"عَسَل", "A'asal"},
    {"مِلْعَقَة", "m'ilAaq,ah"},
    {"إِصْبَع", "?'is[baA"},
    {"غَيْن", "Q'ajn"},
    {"غَيْمَة", "Q'ajmah"},
    {"بَبَّغَاء", "bab:aQ'a:?"},
    {"صَمْغ", "s['a.mQ"},
    {"فَاء", "f'a:?"},
    {"فِيل", "f'i:l"},
    {"سَفِينَة", "saf'i:nah"},
    {"أَنْف", "?'anf"},
    {"قَاف", "q'a:f"},
    {"قَلَم", "q'alam"},
    {"بَقَرَة", "b'aqaRah"},
    {"طَبَق", "t['a.baq"},
    {"كَاف", "k'a:f"},
    {"كُرَة", "k'uRah"},
    {"مِكْنَسَة", "m'iknas,ah"},
    {"دِيك", "d'i:k"},
    {"لَام", "l'a:m"},
    {"لَيْمُون", "lajm'u:n"},
    {"كَلْب", "k'alb"},
    {"طِفْل", "t['i.fl"},
    {"مِيم", "m'i:m"},
    {"مَوْز", "m'awz"},
    {"نَمْلَة", "n'amlah"},
    {"فَم", "f'am"},
    {"نُون", "n'u:n"},
    {"نَجْمَة", "n'adZmah"},
    {"بِنْت", "b'int"},
    {"سِنّ", "s'inn"},
    {"هَاء", "h'a:?"},
    {"هَاتِف", "h'a:tif"},
    {"فَهْد", "f'ahd"},
    {"وَجْه", "w'adZh"},
    {"وَاو", "w'a:w"},
    {"وَرْدَة", "w'aRdah"},
    {"حُوت", "H'u:t"},
    {"دَلْو", "d'alw"},
    {"يَاء", "j'a:?"},
    {"يَد", "j'ad"},
    {"سَيَّارَة", "sajj'a:Rah"},
    {"كُرْسِيّ", "kuRs'ijj"},
    {"صِفْر", "s['i.fR"},
    {"وَاحِد", "w'a:Hid"},
    {"اِثْنَان", "?iTn'a:n"},
    {"ثَلَاثَة", "Tal'a:Tah"},
    {"أَرْبَعَة", "?'aRbaA,ah"},
    {"خَمْسَة", "X'amsah"},
    {"سِتَّة", "s'it:ah"},
    {"سَبْعَة", "s'abAah"},
    {"ثَمَانِيَة", "Tam'a:nijah"},
    {"تِسْعَة", "t'isAah"},
    {"عَشَرَة", "A'aSaR,ah"},
};

// The consonants of espeak-ng's Arabic phonemes, longest first where one begins another.
const char* const kConsonants[] = {"dZ", "dH", "s[", "t[", "d[", "z[", "?", "b", "t", "T", "H",
                                   "X",  "d",  "D",  "R",  "r",  "z",  "s", "S", "Z", "A", "Q",
                                   "f",  "q",  "k",  "l",  "m",  "n",  "h", "w", "j", "g"};

struct Syllable {
  bool longVowel = false;
  int coda = 0;  // consonants after the vowel
  bool stressed = false;
};

// The syllables of an espeak-ng phoneme string, or nothing (and `why`) when it is not a
// word of Arabic syllables: each begins with one consonant, then its vowel, then its coda.
std::optional<std::vector<Syllable>> syllables(const std::string& ph, std::string* why) {
  std::vector<Syllable> out;
  int pending = 0;  // consonants since the last vowel
  bool stress = false;
  for (size_t i = 0; i < ph.size();) {
    const char c = ph[i];
    if (c == '\'') {
      stress = true;
      ++i;
      continue;
    }
    if (c == ',') {  // secondary stress: not the word's stress
      ++i;
      continue;
    }
    if (c == 'a' || c == 'i' || c == 'u') {
      size_t j = i + 1;
      if (j < ph.size() && ph[j] == '.') ++j;  // the vowel's emphatic colour
      Syllable s;
      if (j < ph.size() && ph[j] == ':') {
        s.longVowel = true;
        ++j;
      }
      if (pending == 0 || (out.empty() && pending != 1)) {
        *why = "a vowel without one consonant before it at " + std::to_string(i);
        return std::nullopt;
      }
      if (!out.empty()) out.back().coda = pending - 1;
      s.stressed = stress;
      stress = false;
      pending = 0;
      out.push_back(s);
      i = j;
      continue;
    }
    size_t length = 0;
    for (const char* k : kConsonants)
      if (ph.compare(i, std::strlen(k), k) == 0) {
        length = std::strlen(k);
        break;
      }
    if (length == 0) {
      *why = "no phoneme at " + std::to_string(i);
      return std::nullopt;
    }
    i += length;
    ++pending;
    if (i < ph.size() && ph[i] == ':') {  // a doubled consonant
      ++pending;
      ++i;
    }
  }
  if (out.empty()) {
    *why = "no vowel";
    return std::nullopt;
  }
  out.back().coda = pending;
  return out;
}

int weight(const Syllable& s) { return (s.longVowel ? 2 : 1) + s.coda; }

// The syllable the standard rule stresses.
size_t ruleStress(const std::vector<Syllable>& s) {
  const size_t n = s.size();
  if (weight(s[n - 1]) >= 3) return n - 1;
  if (n >= 2 && weight(s[n - 2]) >= 2) return n - 2;
  return n >= 3 ? n - 3 : 0;
}

// Empty when `phonemes` is stressed by the rule, else what is wrong.
std::string stressFault(const std::string& phonemes) {
  std::string why;
  const auto s = syllables(phonemes, &why);
  if (!s) return why;
  std::vector<size_t> marked;
  for (size_t i = 0; i < s->size(); ++i)
    if ((*s)[i].stressed) marked.push_back(i);
  if (marked.size() != 1) return std::to_string(marked.size()) + " stressed syllables";
  const size_t wanted = ruleStress(*s);
  if (marked[0] != wanted)
    return "stress on syllable " + std::to_string(marked[0] + 1) + " of " + std::to_string(s->size()) +
           ", the rule wants " + std::to_string(wanted + 1);
  return {};
}

TEST(VoiceStress, EveryWordOfTheTableIsStressedByTheRule) {
  std::set<std::string> words;
  for (const Stressed& v : kVoices) {
    EXPECT_EQ(stressFault(v.phonemes), "") << v.word << " [" << v.phonemes << "]";
    EXPECT_TRUE(words.insert(v.word).second) << v.word << " twice";
  }
}

TEST(VoiceStress, TheRuleRefusesWhatTheSynthesiserMadeOfTheWordsByItself) {
  // espeak-ng's own readings of some of the words: stress on the wrong syllable, or the
  // diphthong of bayt broken into two syllables.
  for (const char* wrong :
       {"t'uffa:H,ah", "kuR'ah", "H'is[a.:n", "buRt,uqa:l'ah", "ba'it", "m'auz", "sit:'ah", "bab:'aQa:?", "T'ala:T,ah"})
    EXPECT_NE(stressFault(wrong), "") << wrong;
  for (const char* right : {"tuff'a:Hah", "k'uRah", "His['a.:n", "b'ajt", "m'awz", "s'it:ah", "kit'a:b", "q'alam"})
    EXPECT_EQ(stressFault(right), "") << right;
}

// espeak-ng's phonemes for `input` (text or [[phonemes]]), as the builder gives it.
std::string espeakPhonemes(const QString& espeak, const QString& input) {
  QProcess p;
  p.start(espeak, {QStringLiteral("-v"), QStringLiteral("ar"), QStringLiteral("-q"), QStringLiteral("-x"),
                   QStringLiteral("-b"), QStringLiteral("1"), input});
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return "(failed)";
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
}

std::vector<SpokenWord> lessonVoices() {
  QString error;
  const auto letters = zumirel::content::loadLetters(&error);
  const auto numbers = zumirel::content::loadNumbers(&error);
  EXPECT_EQ(letters.size(), 28u) << qPrintable(error);
  EXPECT_EQ(numbers.size(), 11u) << qPrintable(error);
  std::vector<SpokenWord> voices = zumirel::content::letterVoices(letters);
  for (const SpokenWord& v : zumirel::content::numberVoices(numbers)) voices.push_back(v);
  return voices;
}

TEST(VoiceStress, TheSynthesiserSpeaksEveryLessonWordAsTheTableHasIt) {
  const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
  ASSERT_FALSE(espeak.isEmpty()) << "espeak-ng makes the lessons' voices";
  zumirel::content::Pronunciations spelled;
  QString error;
  ASSERT_TRUE(zumirel::content::loadPronunciations(&spelled, &error)) << qPrintable(error);
  std::map<std::string, std::string> table;
  for (const Stressed& v : kVoices) table[v.word] = v.phonemes;
  const std::vector<SpokenWord> voices = lessonVoices();
  ASSERT_EQ(voices.size(), std::size(kVoices)) << "every spoken word is in the table, and only those";
  for (const SpokenWord& v : voices) {
    const std::string word = v.word.toStdString();
    ASSERT_TRUE(table.count(word)) << word << " (" << qPrintable(v.file) << ") is not in the table";
    EXPECT_EQ(espeakPhonemes(espeak, zumirel::content::speechInput(v.word, spelled)), table[word])
        << word << " (" << qPrintable(v.file) << ")";
  }
}

TEST(VoiceStress, EveryPhonemeSpellingIsOfASpokenWord) {
  zumirel::content::Pronunciations spelled;
  QString error;
  ASSERT_TRUE(zumirel::content::loadPronunciations(&spelled, &error)) << qPrintable(error);
  std::set<QString> spoken;
  for (const SpokenWord& v : lessonVoices()) spoken.insert(v.word);
  EXPECT_FALSE(spelled.empty());
  for (const auto& [word, phonemes] : spelled) EXPECT_TRUE(spoken.count(word)) << qPrintable(word) << " is not spoken";
}

}  // namespace
