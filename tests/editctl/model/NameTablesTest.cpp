// The fixed name tables and the 64-character name copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "editctl/model/NameTables.h"

namespace {

TEST(NameTables, EntityAlternates) {
  EXPECT_EQ(CEntityAltanate::Lookup("less"), "lt");
  // The table's own spelling is expected here, so changing it in the test alone makes the test
  // fail.
  EXPECT_EQ(CEntityAltanate::Lookup("dollar"), "doller");
  EXPECT_EQ(CEntityAltanate::Lookup("MiddleRightPar"), "middlerightpar");
  EXPECT_EQ(CEntityAltanate::Lookup("Less"), "");  // exact comparison
  EXPECT_EQ(CEntityAltanate::Lookup("plus"), "");
}

TEST(NameTables, Parentheses) {
  EXPECT_TRUE(CParenthesisSet::IsOpeningName("leftpar"));
  // Accepted as an opening name although nothing in it says left or right.
  EXPECT_TRUE(CParenthesisSet::IsOpeningName("vert"));
  EXPECT_FALSE(CParenthesisSet::IsOpeningName("rightpar"));
  EXPECT_FALSE(CParenthesisSet::IsOpeningName(""));
  EXPECT_EQ(CParenthesisSet::GetClosingName("langle"), "rangle");
  auto closing = CParenthesisSet::ClosingNames();
  // Adding or removing a closing name in the table changes this count.
  EXPECT_EQ(closing.size(), 17u);
  EXPECT_TRUE(std::is_sorted(closing.begin(), closing.end()));
  EXPECT_EQ(closing.front(), "Arraybigrightpar");  // upper case sorts first byte-wise
}

TEST(NameTables, ChemicalElements) {
  const char* fe = FindChemicalElementSymbol("Fe");
  ASSERT_NE(fe, nullptr);
  EXPECT_STREQ(fe, "Fe");
  for (const char* name : {"Ac", "Zr", "B", "Uuh", "W"}) EXPECT_NE(FindChemicalElementSymbol(name), nullptr) << name;
  // Only a whole name with exact case matches: "fe" differs in case, "Fee" is longer than a symbol
  // and "A" is just the start of one. The table decides, not chemistry, so "Og" is absent while
  // "Uuh" above is found.
  for (const char* name : {"fe", "Og", "", "Fee", "A", "Zz"}) EXPECT_EQ(FindChemicalElementSymbol(name), nullptr) << name;
}

TEST(NameTables, LongNamesFailWithoutEndingTheProgram) {
  char out[64];
  EXPECT_EQ(CopyStyleName64(out, "section"), out);
  EXPECT_STREQ(out, "section");
  // With its terminator this fills the 64 characters exactly, while one more letter has to be
  // refused. A refused copy returns null and leaves an empty string, not a cut-off name.
  const std::string fits(63, 'a');
  EXPECT_EQ(CopyStyleName64(out, fits.c_str()), out);
  const std::string tooLong(64, 'b');
  EXPECT_EQ(CopyStyleName64(out, tooLong.c_str()), nullptr);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(CopyStyleName64(out, nullptr), nullptr);

  char16_t wide[64];
  EXPECT_EQ(CopyText64(wide, u"lim"), wide);
  EXPECT_EQ(std::u16string(wide), u"lim");
  // The wide copy follows the same rule: null is returned and the earlier "lim" is cleared.
  const std::u16string wideTooLong(100, u'x');
  EXPECT_EQ(CopyText64(wide, wideTooLong.c_str()), nullptr);
  EXPECT_EQ(wide[0], 0);
}

}  // namespace
