// The data files themselves: no duplicates, known categories and fonts; and the loader's
// answer to damaged files: a message naming the file and line, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/codetable/CodeTable.h"
#include "tests/platform/codetable/TestFiles.h"

namespace {

using codetable_test::ReadRows;
using codetable_test::ReadSourceFile;

TEST(CodeTableData, NoDuplicateCodesOrNamesAndEveryCategoryAndFontExists) {
  auto codes = ReadRows("data/codetable/codes.tsv");
  std::set<std::string> categories, fonts;
  for (const auto& row : ReadRows("data/codetable/categories.tsv")) {
    categories.insert(row[0]);
    // Each category is named in both interface languages: the English name is English.
    ASSERT_EQ(row.size(), 5u) << row[0];
    EXPECT_TRUE(std::all_of(row[4].begin(), row[4].end(), [](char c) { return c >= 0x20 && c < 0x7F; })) << row[4];
    EXPECT_NE(row[3], row[4]) << row[0];
  }
  for (const auto& row : ReadRows("data/codetable/fonts.tsv")) fonts.insert(row[0]);
  ASSERT_GT(codes.size(), 1500u);
  std::map<std::string, int> codeUses, nameUses;
  for (const auto& row : codes) {
    ASSERT_EQ(row.size(), 14u) << row[0];
    ++codeUses[row[0]];
    ++nameUses[row[1] + "/" + row[2] + "/" + row[3]];
    EXPECT_TRUE(categories.count(row[7])) << row[0] << " category " << row[7];
    EXPECT_TRUE(row[8] == "-" || fonts.count(row[8])) << row[0] << " font " << row[8];
  }
  for (const auto& [code, n] : codeUses) EXPECT_EQ(n, 1) << "code " << code;
  for (const auto& [name, n] : nameUses) EXPECT_EQ(n, 1) << "entity/style/variant " << name;
}

TEST(CodeTableData, SourceFilesLoad) {
  codetable::CodeTable table;
  auto result = table.Load(ReadSourceFile("data/codetable/codes.tsv"), ReadSourceFile("data/codetable/categories.tsv"),
                           ReadSourceFile("data/codetable/fonts.tsv"));
  ASSERT_TRUE(result) << result.message;
  auto again = table.Load("", "", "");
  EXPECT_FALSE(again);
  EXPECT_EQ(again.message, "code table already loaded");
}

const char kCategories[] = "# c\nRoman\t00\t1\tR\tR\nGreek\t00\t2\tG\tG\n";
const char kFonts[] = "TEXT\tSTIX\t-16\t400\t0\t0\n";
const char kGood[] =
    "# header\n"
    "321\tA\t-\t-\t0041\t0041\t-\tRoman\tTEXT\t0000\t-\t=\t-\t-\n"
    "\n"
    "8000\tA\t-\ti\t0041\t0041\t1D434\tRoman\t-\t0000\t-\t=\t-\t-\n";

struct Damage {
  const char* what;
  std::string codes, categories, fonts;
  const char* message;
};

TEST(CodeTableData, DamagedFilesFailWithFileAndLine) {
  const std::string good = kGood;
  const Damage cases[] = {
      {"a missing column", good + "322\tB\t-\t-\t0042\t0042\t-\tRoman\tTEXT\t0000\t-\t=\t-\n", kCategories, kFonts,
       "codes.tsv:5: expected 14 tab-separated columns, found 13"},
      {"an empty column", good + "322\tB\t\t-\t0042\t0042\t-\tRoman\tTEXT\t0000\t-\t=\t-\t-\n", kCategories, kFonts,
       "codes.tsv:5: empty column"},
      {"an unknown category", good + "322\tB\t-\t-\t0042\t0042\t-\tRomano\tTEXT\t0000\t-\t=\t-\t-\n", kCategories,
       kFonts, "codes.tsv:5: unknown category \"Romano\""},
      {"an unknown font", good + "322\tB\t-\t-\t0042\t0042\t-\tRoman\tSERIF\t0000\t-\t=\t-\t-\n", kCategories, kFonts,
       "codes.tsv:5: unknown font \"SERIF\""},
      {"a duplicate code", good + "321\tB\t-\t-\t0042\t0042\t-\tRoman\tTEXT\t0000\t-\t=\t-\t-\n", kCategories, kFonts,
       "codes.tsv:5: duplicate code 321"},
      {"a duplicate entity", good + "322\tA\t-\t-\t0042\t0042\t-\tRoman\tTEXT\t0000\t-\t=\t-\t-\n", kCategories,
       kFonts, "codes.tsv:5: duplicate entity \"A\""},
      {"a duplicate variant", good + "8001\tA\t-\ti\t0041\t0041\t-\tRoman\t-\t0000\t-\t=\t-\t-\n", kCategories, kFonts,
       "codes.tsv:5: duplicate variant of \"A\""},
      {"a variant before its plain record", good + "8001\tB\t-\tb\t0042\t0042\t-\tRoman\t-\t0000\t-\t=\t-\t-\n",
       kCategories, kFonts, "codes.tsv:5: variant of \"B\" before its plain record"},
      {"a bad hex value", good + "322\tB\t-\t-\t00G2\t0042\t-\tRoman\tTEXT\t0000\t-\t=\t-\t-\n", kCategories, kFonts,
       "codes.tsv:5: bad Unicode value \"00G2\""},
      {"a code beyond 15 bits", good + "32768\tB\t-\t-\t0042\t0042\t-\tRoman\tTEXT\t0000\t-\t=\t-\t-\n", kCategories,
       kFonts, "codes.tsv:5: bad code number \"32768\""},
      {"a bad variant", good + "322\tB\t-\tx\t0042\t0042\t-\tRoman\tTEXT\t0000\t-\t=\t-\t-\n", kCategories, kFonts,
       "codes.tsv:5: bad variant \"x\""},
      {"an unknown kind", good + "322\tB\t-\t-\t0042\t0042\t-\tRoman\tTEXT\t0000\tcircle\t=\t-\t-\n", kCategories,
       kFonts, "codes.tsv:5: unknown kind \"circle\""},
      {"a bad alias", good + "322\tB\t-\t-\t0042\t0042\t-\tRoman\tTEXT\t0000\t-\t=\t-\t00B5,xyz\n", kCategories,
       kFonts, "codes.tsv:5: bad alias \"xyz\""},
      {"a duplicate category", good, std::string(kCategories) + "roman\t00\t1\tR\tR\n", kFonts,
       "categories.tsv:4: duplicate category \"roman\""},
      {"a bad category level", good, "Roman\t00\tone\tR\tR\n", kFonts, "categories.tsv:1: bad display level \"one\""},
      {"a bad font height", good, kCategories, "TEXT\tSTIX\t-x\t400\t0\t0\n", "fonts.tsv:1: bad height \"-x\""},
      {"a long face name", good, kCategories, "TEXT\tSTIX STIX STIX STIX STIX STIX STIX\t-16\t400\t0\t0\n",
       "fonts.tsv:1: face name too long"},
      {"a NUL byte", good + std::string("322\tB\0\t", 7), kCategories, kFonts, "codes.tsv:5: NUL byte in line"},
  };
  for (const Damage& d : cases) {
    codetable::CodeTable table;
    auto result = table.Load(d.codes, d.categories, d.fonts);
    EXPECT_FALSE(result) << d.what;
    EXPECT_EQ(result.message.rfind(d.message, 0), 0u) << d.what << ": " << result.message;
    EXPECT_EQ(table.RecordCount(), 0) << d.what;
    EXPECT_EQ(table.FindCodeData(321), nullptr) << d.what;
  }
}

TEST(CodeTableData, GoodFixtureLinksVariantsAndAcceptsCrLf) {
  std::string crlf;
  for (char c : std::string(kGood)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  codetable::CodeTable table;
  ASSERT_TRUE(table.Load(crlf, kCategories, kFonts));
  tagCODEDATA* plain = table.FindCodeData(321);
  tagCODEDATA* italic = table.FindCodeData(8000);
  ASSERT_TRUE(plain && italic);
  EXPECT_EQ(plain->variant[CODEVAR_ITALIC], italic);
  EXPECT_EQ(italic->variant[CODEVAR_PLAIN], plain);
  EXPECT_EQ(italic->glyph, 0x1D434u);
  EXPECT_EQ(plain->glyph, 0x41u);
  EXPECT_EQ(plain->charCode, 0x41);
  EXPECT_EQ(plain->DisplayLevel(), 1);
  EXPECT_EQ(table.FindEntity("A", true, false, {}, false), italic);
  EXPECT_EQ(table.FindEntity("A", false, true, {}, false), plain);
}

// Every prefix of the real file either loads or fails with a message; none crashes.
TEST(CodeTableData, TruncatedFilesNeverCrash) {
  const std::string codes = ReadSourceFile("data/codetable/codes.tsv");
  const std::string categories = ReadSourceFile("data/codetable/categories.tsv");
  const std::string fonts = ReadSourceFile("data/codetable/fonts.tsv");
  for (std::size_t cut = 0; cut < codes.size(); cut += 997) {
    codetable::CodeTable table;
    auto result = table.Load(std::string_view(codes).substr(0, cut), categories, fonts);
    if (!result) {
      EXPECT_EQ(result.message.rfind("codes.tsv:", 0), 0u) << result.message;
    }
  }
}

}  // namespace
