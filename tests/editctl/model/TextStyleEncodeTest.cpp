/*
 * Checks which pairs of entity and style name count as styled under the current mode, a setting
 * shared by the whole process. The mode picks a name table: 0 and 3 use the short one, 1 and 2 the
 * long one, and other values match nothing. Lookups by name and by code record both follow that
 * mode, so a test sets it before asking and the fixture puts it back afterwards.
 */
#include "editctl/model/TextStyleEncode.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/codetable/CodeData.h"

namespace {

// Restores mode 0 (the loaded library's mode) after each test.
class TextStyleEncodeTest : public ::testing::Test {
 protected:
  // SetReportsOnlyChanges expects to start at 0 and itself ends at 2, so without this the results
  // would depend on test order.
  void TearDown() override { Qlt_SetTextStyleEncode(0); }
};

struct StyleCase {
  const char* entity;
  const char* style;
  bool stylable[6];  // modes -1, 0, 1, 2, 3, 4
};

TEST_F(TextStyleEncodeTest, ModeSelectsTable) {
  // An entity and its style are looked up as one joined name: circ alone is in both tables, circ
  // with sup just in the long one. An empty style counts as no style, while a null or empty entity
  // never matches.
  const StyleCase cases[] = {
      {"Gamma", nullptr, {false, true, true, true, true, false}},
      {"Upsilon", nullptr, {false, false, true, true, false, false}},
      {"dagger", "sup", {false, true, true, true, true, false}},
      {"dagger", "", {false, true, true, true, true, false}},
      {"circ", "sup", {false, false, true, true, false, false}},
      {"circ", nullptr, {false, true, true, true, true, false}},
      {"ArrayleftVert", "array", {false, false, true, true, false, false}},
      {"Lcalon", nullptr, {false, false, true, true, false, false}},
      {"Lcaron", nullptr, {false, false, false, false, false, false}},
      {"gamma", nullptr, {false, false, false, false, false, false}},  // case counts
      {"dagger_sup", "sup", {false, false, false, false, false, false}},
      {"", "sup", {false, false, false, false, false, false}},
      {nullptr, "sup", {false, false, false, false, false, false}},
      {nullptr, nullptr, {false, false, false, false, false, false}},
  };
  for (int mode = -1; mode <= 4; ++mode) {
    Qlt_SetTextStyleEncode(mode);
    for (const StyleCase& c : cases) {
      // The array starts at mode -1, hence the shift by one: mode 3 reads element 4.
      EXPECT_EQ(IsStyledEntity(c.entity, c.style), c.stylable[mode + 1])
          << "mode " << mode << " " << (c.entity ? c.entity : "(null)") << " " << (c.style ? c.style : "(null)");
    }
  }
}

TEST_F(TextStyleEncodeTest, TablesAreSortedAndNested) {
  const auto shortTable = TextStyleTable(0);
  const auto longTable = TextStyleTable(1);
  EXPECT_EQ(shortTable.size(), 140u);
  EXPECT_EQ(longTable.size(), 370u);
  // The binary search below relies on this order.
  EXPECT_TRUE(std::is_sorted(longTable.begin(), longTable.end()));
  for (std::string_view name : shortTable) {
    // Nesting means that going from the short table to the long one loses no name.
    EXPECT_TRUE(std::binary_search(longTable.begin(), longTable.end(), name)) << name;
  }
  EXPECT_TRUE(TextStyleTable(4).empty());
  EXPECT_TRUE(TextStyleTable(-1).empty());
}

TEST_F(TextStyleEncodeTest, JoinedNameLongerThanAnyEntryIsNotStylable) {
  const std::string longStyle(200, 'x');
  // Plain dagger is styled in mode 0, so false here shows that an overlong style is not simply
  // dropped.
  EXPECT_FALSE(IsStyledEntity("dagger", longStyle.c_str()));
}

TEST_F(TextStyleEncodeTest, SetReportsOnlyChanges) {
  EXPECT_EQ(Qlt_GetTextStyleEncode(), 0);
  EXPECT_EQ(Qlt_SetTextStyleEncode(0), 0);
  // The return value reports a change, not whether the mode has a table.
  EXPECT_EQ(Qlt_SetTextStyleEncode(7), 1);  // stored unchecked
  EXPECT_EQ(Qlt_GetTextStyleEncode(), 7);
  EXPECT_EQ(Qlt_SetTextStyleEncode(7), 0);
  EXPECT_EQ(Qlt_SetTextStyleEncode(2), 1);
  EXPECT_EQ(Qlt_GetTextStyleEncode(), 2);
}

TEST_F(TextStyleEncodeTest, CodeRecordUsesEntityAndStyleNames) {
  tagCODEDATA record;
  record.entityName = "dagger";
  record.styleName = "sup";
  EXPECT_TRUE(IsStyledCodeData(&record));
  record.entityName = "circ";
  // The record still carries sup, and circ with sup needs the long table; the same record passes
  // once mode 1 is set.
  EXPECT_FALSE(IsStyledCodeData(&record));
  Qlt_SetTextStyleEncode(1);
  EXPECT_TRUE(IsStyledCodeData(&record));
  record.entityName = "";
  EXPECT_FALSE(IsStyledCodeData(&record));
  EXPECT_FALSE(IsStyledCodeData(nullptr));
}

}  // namespace
