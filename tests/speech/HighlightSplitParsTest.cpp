/*
 * Checks how bracket pairs are loaded into two global strings, one of left and one of right
 * characters, which the lookup functions answer from. Both strings are null until a load and null
 * again after an unload. One test reads the shipped file; the other writes small files to a
 * scratch folder and loads each in turn, a load replacing what the previous one left.
 */
#include "speech/HighlightSplitPars.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class HighlightSplitPars : public ::testing::Test {
 protected:
  // The strings outlive a test, so without this the null check that opens the first test would
  // depend on what ran before it.
  void TearDown() override { OrvaneVXR_UnloadHighlightSplitPars(); }
};

// The shipped file beside the library: every pair, "[" included (written "\[" so that
// it opens no section).
TEST_F(HighlightSplitPars, ShippedPairsBesideTheLibrary) {
  EXPECT_EQ(OrvaneVXR_SplitLeftPars, nullptr);
  EXPECT_EQ(OrvaneVXR_IsSplitLeftPar(u'('), 0) << "nothing loaded";
  OrvaneVXR_LoadHighlightSplitPars();  // from the library's own folder
  ASSERT_NE(OrvaneVXR_SplitLeftPars, nullptr);
  const std::u16string left(OrvaneVXR_SplitLeftPars);
  const std::u16string right(OrvaneVXR_SplitRightPars);
  EXPECT_EQ(left.size(), right.size());
  EXPECT_EQ(left.substr(0, 3), u"([{");
  EXPECT_EQ(right.substr(0, 3), u")]}");
  for (char16_t c : {u'(', u'[', u'「', u'【', u'《'}) EXPECT_EQ(OrvaneVXR_IsSplitLeftPar(c), 1) << static_cast<int>(c);
  for (char16_t c : {u')', u']', u'」', u'】', u'》'}) EXPECT_EQ(OrvaneVXR_IsSplitRightPar(c), 1) << static_cast<int>(c);
  EXPECT_EQ(OrvaneVXR_IsSplitLeftPar(u')'), 0);
  // 0x10000 + 0x28 is 0x10028, whose low half is 0x28, the "(" again.
  EXPECT_EQ(OrvaneVXR_IsSplitLeftPar(0x10000 + u'('), 1) << "the low 16 bits count";
  EXPECT_EQ(OrvaneVXR_IsSplitLeftPar(0x10000), 0) << "a zero character is none";
  OrvaneVXR_UnloadHighlightSplitPars();
  EXPECT_EQ(OrvaneVXR_SplitLeftPars, nullptr);
  EXPECT_EQ(OrvaneVXR_SplitRightPars, nullptr);
}

TEST_F(HighlightSplitPars, DefaultsWhenTheFileGivesNone) {
  const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "splitpars";
  fs::create_directories(folder);
  // An empty file, a section without lines, a line too short for a pair, and a pair outside
  // [DATA].
  for (const char* content : {"", "[DATA]\n", "[DATA]\nx\n", "[OTHER]\n()\n"}) {
    std::ofstream(folder / "HighlightSplitPars.txt", std::ios::binary) << content;
    LoadHighlightSplitParsFrom(folder);
    EXPECT_EQ(std::u16string(OrvaneVXR_SplitLeftPars), u"([{（『〔｛「『［【〈《") << content;
    EXPECT_EQ(std::u16string(OrvaneVXR_SplitRightPars), u")]}）』〕｝」』］】〉》") << content;
  }
  fs::remove(folder / "HighlightSplitPars.txt");
  LoadHighlightSplitParsFrom(folder);
  EXPECT_EQ(std::u16string(OrvaneVXR_SplitLeftPars).size(), 13u) << "no file";
  // Only the first two characters of "<>xyz" make a pair; "\[]" drops its backslash and gives "["
  // and "]".
  std::ofstream(folder / "HighlightSplitPars.txt", std::ios::binary) << "[DATA]\n<>xyz\n\\[]\n";
  LoadHighlightSplitParsFrom(folder);
  EXPECT_EQ(std::u16string(OrvaneVXR_SplitLeftPars), u"<[");
  EXPECT_EQ(std::u16string(OrvaneVXR_SplitRightPars), u">]");
  fs::remove_all(folder);
}

}  // namespace
