/*
 * Checks the Cursor that walks and searches a table held in memory, the pageRows lookup and the
 * default content password. The cursor and page tests share one five-row table, whose row numbers,
 * counted from 0, are the positions they expect. No database file is opened.
 */
#include "reader/quran_db.h"

#include <gtest/gtest.h>

using zumirel::platform::Value;
using zumirel::reader::Cursor;

namespace {

std::shared_ptr<zumirel::platform::Table> smallQrn() {
  auto t = std::make_shared<zumirel::platform::Table>();
  t->name = "qrn";
  // PIC is in capitals while the searches ask for "pic", so finding a page also proves that column
  // names match without regard to case.
  t->columns = {"soura", "aya", "PIC"};
  const struct {
    const char* soura;
    int aya;
    int pic;
  } rows[] = {{"النبإ", 1, 582}, {"النبإ", 2, 582}, {"النبإ", 3, 583}, {"Abc", 1, 583}, {"Abc", 2, 584}};
  for (const auto& r : rows)
    t->rows.push_back({Value::ofText(QString::fromUtf8(r.soura)), Value::ofInteger(r.aya), Value::ofInteger(r.pic)});
  return t;
}

}  // namespace

TEST(Cursor, MovesInStoredOrderBetweenBeforeFirstAndAfterLast) {
  Cursor c(smallQrn());
  EXPECT_EQ(c.position(), 0);
  EXPECT_FALSE(c.bof());
  c.movePrevious();
  EXPECT_TRUE(c.bof());
  EXPECT_TRUE(c.field("aya").isNull());  // no current row
  c.movePrevious();                      // stays before the first
  c.moveNext();
  EXPECT_EQ(c.field("aya").text(), QString("1"));
  c.moveLast();
  EXPECT_EQ(c.recordCount(), 5);
  EXPECT_EQ(c.field("soura").text(), QString("Abc"));
  c.moveNext();
  EXPECT_TRUE(c.eof());
  c.moveFirst();
  EXPECT_EQ(c.position(), 0);

  // Without rows there is no first or last to stand on, so both ends are reported at once.
  Cursor empty(std::make_shared<zumirel::platform::Table>());
  EXPECT_TRUE(empty.bof());
  EXPECT_TRUE(empty.eof());
}

TEST(Cursor, FindsByValueWithoutRegardToLetterCase) {
  Cursor c(smallQrn());
  struct Case {
    zumirel::reader::Criteria criteria;
    bool last;
    int expected;
  } cases[] = {
      {{{"aya", Value::ofInteger(2)}, {"soura", Value::ofText("abc")}}, false, 4},  // text without case
      {{{"soura", Value::ofText(QString::fromUtf8("النبإ"))}}, true, 2},            // last match
      {{{"soura", Value::ofText(QString::fromUtf8("النبإ"))}}, false, 0},           // first match
      {{{"pic", Value::ofText("583")}}, false, 2},                                  // a page through its text
      {{{"AYA", Value::ofText("2")}, {"Soura", Value::ofText("ABC")}}, false, 4},   // column names without case
  };
  for (const Case& k : cases) {
    // Starting on the last row shows that findFirst searches from the top and not onward from the
    // current row. In the first case aya 2 alone would stop at row 1; the surah must match as
    // well, which leads to row 4.
    c.moveLast();
    ASSERT_TRUE(k.last ? c.findLast(k.criteria) : c.findFirst(k.criteria));
    EXPECT_EQ(c.position(), k.expected);
  }
}

TEST(Cursor, ASearchThatMatchesNothingLeavesTheCursorWhereItWas) {
  Cursor c(smallQrn());
  // Row 1 is neither end of the table, so a failed search that reset the cursor to either end
  // would be noticed.
  c.moveNext();
  for (const zumirel::reader::Criteria& nothing : {
           zumirel::reader::Criteria{{"soura", Value::ofText("' or 1=1 or soura like '")}},  // typed text is a value
           zumirel::reader::Criteria{{"aya", Value::ofInteger(99)}},
           zumirel::reader::Criteria{{"nosuchcolumn", Value::ofInteger(1)}},
       }) {
    EXPECT_FALSE(c.findFirst(nothing));
    EXPECT_FALSE(c.findLast(nothing));
    EXPECT_EQ(c.position(), 1);
  }
}

TEST(PageRows, AreTheRowsOfOnePageInStoredOrder) {
  const auto t = smallQrn();
  // Rows 2 and 3 belong to different surahs, so the page alone decides. It is given as text though
  // the column stores integers.
  EXPECT_EQ(zumirel::reader::pageRows(*t, "583"), (std::vector<size_t>{2, 3}));
  EXPECT_EQ(zumirel::reader::pageRows(*t, "582"), (std::vector<size_t>{0, 1}));
  EXPECT_TRUE(zumirel::reader::pageRows(*t, "600").empty());
}

TEST(ContentPassword, DefaultsToTheShippedFilesPassword) {
  // Points the user's configuration at a folder that should not exist, so that settings on the
  // machine do not replace the default. The variable stays set for the rest of the process.
  qputenv("XDG_CONFIG_HOME", "/nonexistent-zumirel-config");
  EXPECT_EQ(zumirel::reader::contentDatabasePassword(), QString("QLV_5813"));
}
