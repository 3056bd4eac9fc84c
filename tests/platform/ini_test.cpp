/*
 * Writes small ini files into a scratch folder and reads them back through profileString, then
 * checks leadingNumber on plain strings. Together the tables fix how sections and keys are
 * matched, how values are trimmed and unquoted, which default comes back, and how text that is
 * only partly a number is read.
 */
#include "platform/ini.h"

#include "test_support.h"

#include <gtest/gtest.h>

using testing_support::ScratchFolder;

TEST(profileString, FollowsTheWindowsProfileRules) {
  ScratchFolder dir;
  // The lines end in \r\n, so an expected "120" also shows that the carriage return does not stay
  // in the value. The 1l under [other] must not be found when xy is asked for.
  const QString ini = dir.write("pic.ini",
                                "; a comment line\r\n"
                                "[other]\r\n"
                                "1l=999\r\n"
                                "  [ XY ]  \r\n"
                                "1L = 120 \r\n"
                                "1l=777\r\n"
                                "2l=\"  quoted  \"\r\n"
                                "3l='single'\r\n"
                                "4l=\"unbalanced\r\n"
                                ";5l=15\r\n"
                                "6l=\r\n"
                                "7l=a=b\r\n"
                                "[xy]\r\n"
                                "8l=second section\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"xy", "1l", "120"},           // names match without regard to case; blanks trimmed
      {"Xy", "1L", "120"},           // the first matching key wins
      {"xy", "2l", "  quoted  "},    // a pair of double quotes is removed
      {"xy", "3l", "single"},        // and a pair of single quotes
      {"xy", "4l", "\"unbalanced"},  // a lone quote stays
      {"xy", "5l", ""},              // comment lines are not keys
      {"xy", "6l", ""},              // empty value
      {"xy", "7l", "a=b"},           // the value runs from the first '='
      {"xy", "8l", ""},              // only the first matching section is searched
      {"other", "1l", "999"},
      {"xy", "9l", ""},    // missing key
      {"none", "1l", ""},  // missing section
  };
  for (const Case& c : cases)
    EXPECT_EQ(zumirel::platform::profileString(c.section, c.key, ini), QString(c.expected))
        << c.section << "/" << c.key;
  // A missing file gives the same empty default as a missing key.
  EXPECT_EQ(zumirel::platform::profileString("xy", "1l", dir.path() + "missing.ini"), QString());
  EXPECT_EQ(zumirel::platform::profileString("xy", "9l", ini, "fallback"), QString("fallback"));
}

TEST(profileString, CutsTheValueToTheBuffer) {
  ScratchFolder dir;
  const QString ini = dir.write("long.ini", "[xy]\nk=" + QByteArray(800, 'a') + "\n");
  // A buffer of 500 leaves room for 499 characters and a terminator, so the 800 are cut to 499.
  EXPECT_EQ(zumirel::platform::profileString("xy", "k", ini, {}, 500).size(), 499);
}

TEST(profileString, FindsTheFileWhateverItsLetterCase) {
  ScratchFolder dir;
  dir.write("Skin/PIC.INI", "[xy]\n1t=48\n");
  EXPECT_EQ(zumirel::platform::profileString("xy", "1t", dir.path() + "skin/pic.ini"), QString("48"));
}

TEST(leadingNumber, TakesTheLongestLeadingDecimalNumber) {
  struct Case {
    const char* text;
    // An exponent without digits is left out, so "1e" gives 1 while "1e2" gives 100. A number too
    // large for a double, such as "1e999", gives 0 and not infinity.
    double expected;
  } cases[] = {
      {"120", 120}, {"12.5", 12.5}, {"120abc", 120}, {"abc", 0}, {"", 0},  {"  42", 42}, {"-3", -3},      {"+7", 7},
      {".5", 0.5},  {"3.", 3},      {"1e2", 100},    {"1e", 1},  {"-", 0}, {"1e999", 0}, {"0.02x", 0.02},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(zumirel::platform::leadingNumber(c.text), c.expected) << c.text;
}
