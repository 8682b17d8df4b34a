/*
 * Checks the lookup from category names to numbers, first on its own and then against the loaded
 * code table, whose category order the numbers must follow.
 */
#include "editctl/model/CodeCategoryNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/codetable/Glyphbank.h"

namespace {

TEST(CodeCategoryNamesTest, NamesInAnyCaseGiveTheirNumber) {
  const COrvaneCodeDataCategorys& table = OrvaneCodeDataCategorys();
  EXPECT_EQ(table["greek"], OCDC_GREEK);
  EXPECT_EQ(table["Greek"], 4);
  EXPECT_EQ(table["NUMERIC TYPE WRITER"], 10);
  EXPECT_EQ(table["structure"], 28);
  EXPECT_EQ(table["roman"], 1);
}

TEST(CodeCategoryNamesTest, UnknownNameGivesZeroEveryTime) {
  const COrvaneCodeDataCategorys& table = OrvaneCodeDataCategorys();
  // The second pass asks for the same names again, since a miss must leave nothing behind that
  // changes the next answer.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(table["klingon"], OCDC_NONE);
    EXPECT_EQ(table[""], OCDC_NONE);
    // Nothing is trimmed, so a trailing space makes a known name unknown.
    EXPECT_EQ(table["greek "], OCDC_NONE);
    EXPECT_EQ(table["typewriter"], OCDC_NONE);
  }
  EXPECT_EQ(table.CategoryOf(nullptr), OCDC_NONE);
  EXPECT_EQ(COrvaneCodeDataCategorys::Entries().size(), 28u);
}

// The code table's categories are the map's keys, in number order, so that every
// record's category has its number.
TEST(CodeCategoryNamesTest, CodeTableCategoriesHaveTheirNumbers) {
  ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError();
  const COrvaneCodeDataCategorys& table = OrvaneCodeDataCategorys();
  ASSERT_EQ(nCategoryCount, 28);
  for (int i = 0; i < nCategoryCount; ++i) {
    // Positions count from 0 but numbers from 1, as 0 means no category: the name at position 3
    // must give 4, the number of greek.
    EXPECT_EQ(table[pCategorys[i].name], i + 1) << pCategorys[i].name;
  }
  const tagCODEDATA* alpha = FindEntity("alpha", 0, 0, nullptr, 0);
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(table.CategoryOf(alpha), OCDC_GREEK);
  GlyphbankPack_Terminate();
}

}  // namespace
