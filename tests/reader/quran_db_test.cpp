#include "reader/quran_db.h"

#include <gtest/gtest.h>

using platform::Value;
using reader::Cursor;

namespace {

std::shared_ptr<platform::Table> SmallQrn() {
  auto t = std::make_shared<platform::Table>();
  t->name = "qrn";
  t->columns = {"soura", "aya", "PIC"};
  const struct {
    const char* soura;
    int aya;
    int pic;
  } rows[] = {{"النبإ", 1, 582}, {"النبإ", 2, 582}, {"النبإ", 3, 583}, {"Abc", 1, 583}, {"Abc", 2, 584}};
  for (const auto& r : rows)
    t->rows.push_back({Value::Text(QString::fromUtf8(r.soura)), Value::Integer(r.aya), Value::Integer(r.pic)});
  return t;
}

}  // namespace

TEST(Cursor, MovesInStoredOrderBetweenBeforeFirstAndAfterLast) {
  Cursor c(SmallQrn());
  EXPECT_EQ(c.position(), 0);
  EXPECT_FALSE(c.Bof());
  c.MovePrevious();
  EXPECT_TRUE(c.Bof());
  EXPECT_TRUE(c.Field("aya").isNull());  // no current row
  c.MovePrevious();                      // stays before the first
  c.MoveNext();
  EXPECT_EQ(c.Field("aya").text(), QString("1"));
  c.MoveLast();
  EXPECT_EQ(c.RecordCount(), 5);
  EXPECT_EQ(c.Field("soura").text(), QString("Abc"));
  c.MoveNext();
  EXPECT_TRUE(c.Eof());
  c.MoveFirst();
  EXPECT_EQ(c.position(), 0);

  Cursor empty(std::make_shared<platform::Table>());
  EXPECT_TRUE(empty.Bof());
  EXPECT_TRUE(empty.Eof());
}

TEST(Cursor, FindsByValueWithoutRegardToLetterCase) {
  Cursor c(SmallQrn());
  struct Case {
    reader::Criteria criteria;
    bool last;
    int expected;
  } cases[] = {
      {{{"aya", Value::Integer(2)}, {"soura", Value::Text("abc")}}, false, 4},     // text without case
      {{{"soura", Value::Text(QString::fromUtf8("النبإ"))}}, true, 2},           // last match
      {{{"soura", Value::Text(QString::fromUtf8("النبإ"))}}, false, 0},          // first match
      {{{"pic", Value::Text("583")}}, false, 2},                                 // a page through its text
      {{{"AYA", Value::Text("2")}, {"Soura", Value::Text("ABC")}}, false, 4},   // column names without case
  };
  for (const Case& k : cases) {
    c.MoveLast();
    ASSERT_TRUE(k.last ? c.FindLast(k.criteria) : c.FindFirst(k.criteria));
    EXPECT_EQ(c.position(), k.expected);
  }
}

TEST(Cursor, ASearchThatMatchesNothingLeavesTheCursorWhereItWas) {
  Cursor c(SmallQrn());
  c.MoveNext();
  for (const reader::Criteria& nothing : {
           reader::Criteria{{"soura", Value::Text("' or 1=1 or soura like '")}},  // typed text is a value
           reader::Criteria{{"aya", Value::Integer(99)}},
           reader::Criteria{{"nosuchcolumn", Value::Integer(1)}},
       }) {
    EXPECT_FALSE(c.FindFirst(nothing));
    EXPECT_FALSE(c.FindLast(nothing));
    EXPECT_EQ(c.position(), 1);
  }
}

TEST(PageRows, AreTheRowsOfOnePageInStoredOrder) {
  const auto t = SmallQrn();
  EXPECT_EQ(reader::PageRows(*t, "583"), (std::vector<size_t>{2, 3}));
  EXPECT_EQ(reader::PageRows(*t, "582"), (std::vector<size_t>{0, 1}));
  EXPECT_TRUE(reader::PageRows(*t, "600").empty());
}

TEST(ContentPassword, DefaultsToTheShippedFilesPassword) {
  qputenv("XDG_CONFIG_HOME", "/nonexistent-zumirel-config");
  EXPECT_EQ(reader::ContentDatabasePassword(), QString("QLV_5813"));
}
