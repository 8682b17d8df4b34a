// The shipped TeX-to-entity table names only entities the code table carries: a name
// the code table lacks would import as an unknown character. The OML spacing and style
// names it uses (QuarterSpace, HalfSpace, DoubleSpace, NewLine, InlineStyle) are
// records of the code table too, so no name is exempt.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/codetable/Glyphbank.h"
#include "texinterp/TexTables.h"

namespace {

TEST(TexTableData, EveryEntityNameIsARecordOfTheCodeTable) {
  ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError();
  texinterp::EntityTable table;
  ASSERT_TRUE(texinterp::loadEntityTable(std::filesystem::path(SAYVANE_SOURCE_DIR) / "data/texinterp/TexToEntity.dat",
                                         table));
  EXPECT_GE(table.size(), 346u);
  for (const auto& [key, name] : table) {
    EXPECT_NE(FindEntity(name.c_str(), 0, 0, nullptr, 0), nullptr) << key << " -> " << name;
  }
  GlyphbankPack_Terminate();
}

// A command names the character TeX sets for it: "\\star" is the small star (U+22C6),
// which the code table lacks, not the black star of "\\bigstar" (U+2605), so it stays TeX
// source (mapped to the black star, the export wrote \\bigstar, which needs amssymb).
TEST(TexTableData, CommandsNameTheCharacterTexSets) {
  texinterp::EntityTable table;
  ASSERT_TRUE(texinterp::loadEntityTable(std::filesystem::path(SAYVANE_SOURCE_DIR) / "data/texinterp/TexToEntity.dat",
                                         table));
  EXPECT_FALSE(table.contains("\\star"));
  EXPECT_EQ(table.at("\\bigstar"), "star");
  EXPECT_EQ(table.at("\\bar"), "overline");
  EXPECT_EQ(table.at("\\qquad"), "DoubleSpace");
}

TEST(TexTableData, EveryItalicNameIsATableTarget) {
  texinterp::EntityTable table;
  texinterp::WordSet italic;
  const std::filesystem::path folder = std::filesystem::path(SAYVANE_SOURCE_DIR) / "data/texinterp";
  ASSERT_TRUE(texinterp::loadEntityTable(folder / "TexToEntity.dat", table));
  ASSERT_TRUE(texinterp::loadWordSet(folder / "ItalicFlag.dat", italic));
  std::set<std::string> targets;
  for (const auto& entry : table) targets.insert(entry.second);
  for (const std::string& name : italic) EXPECT_TRUE(targets.contains(name)) << name;
}

}  // namespace
