// The option sheet walked in the built program with its keys, in each interface language:
// Tools > Options opened, one value changed on each page (spaces in text shown, the colours
// set to their defaults, the automatic page size off, no question before overwriting),
// Apply and OK; the walk's profile holds the values afterwards and the text shows its
// spaces. A picture of each page and of the window after it is kept, with the names a
// screen reader reads on each page.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>

#include "tests/app/ProgramWalkFixture.h"
#include "tests/support/FileBytes.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class OptionSheetWalkTest : public test_support::ProgramWalkTest {
 protected:
  OptionSheetWalkTest() : ProgramWalkTest("option-sheet-walk") {}

  QString Shot(const std::string& name) const { return QString::fromStdString("shot:" + OutputFile(name).string()); }
  QString Names(const std::string& name) const { return QString::fromStdString("names:" + OutputFile(name).string()); }
};

TEST_P(OptionSheetWalkTest, OneValueOnEachPageTakesEffect) {
  const QStringList keys = {
      // Tools > Options: the general page, its first control the math-mode key.
      "Alt+T", "wait:300", "O", "wait:1000", Shot("general.png"), Names("general-names.txt"),
      // Spaces in text: the check after the math-mode key's group.
      "Tab", "wait:200", "Space", "wait:200",
      // The colour page: its list, then "Restore defaults".
      "Ctrl+Tab", "wait:500", Shot("colors.png"), Names("colors-names.txt"), "Tab", "wait:200", "Space", "wait:200",
      // The DVI page: its first control, the automatic page size.
      "Ctrl+Tab", "wait:500", Shot("dvi.png"), Names("dvi-names.txt"), "Space", "wait:200",
      // The LaTeX output page: past the page-frame check to the overwrite question.
      "Ctrl+Tab", "wait:500", Shot("latex-output.png"), Names("latex-output-names.txt"), "Tab", "wait:200", "Space",
      "wait:200", Shot("latex-output-changed.png"),
      // Apply, then OK (the default button).
      "Alt+A", "wait:500", "Return", "wait:1000", Shot("after.png")};
  const std::string content = Document("<p>one two three</p>");
  const test_support::Walk walk = Run("spaces.oml", content, keys);
  EXPECT_EQ(walk.document, content);

  const std::string profile = test_support::ReadBytes(OutputFile("config/Brisvale/Sayvane.ini"));
  EXPECT_TRUE(Has(profile, "SpaceMode=5")) << profile;
  EXPECT_TRUE(Has(profile, "Colors=hex:ff,ff,ff,00,00,00,00,00,")) << profile;
  EXPECT_TRUE(Has(profile, "DviAutoPageMode=0")) << profile;
  EXPECT_TRUE(Has(profile, "OverWritePrompt=0")) << profile;

  const std::string general = test_support::ReadBytes(OutputFile("general-names.txt"));
  EXPECT_TRUE(Has(general, Text("テキストのスペース", "Spaces in text"))) << general;
  EXPECT_TRUE(Has(general, Text("適用", "Apply"))) << general;
  const std::string colors = test_support::ReadBytes(OutputFile("colors-names.txt"));
  EXPECT_TRUE(Has(colors, Text("表示色を初期状態に戻す", "Restore the default display colors"))) << colors;
  const std::string dvi = test_support::ReadBytes(OutputFile("dvi-names.txt"));
  EXPECT_TRUE(Has(dvi, Text("DVI->PDF変換コマンド", "DVI to PDF command line"))) << dvi;
  for (const char* picture :
       {"general.png", "colors.png", "dvi.png", "latex-output.png", "latex-output-changed.png", "after.png"}) {
    EXPECT_GT(std::filesystem::file_size(OutputFile(picture)), 0u) << picture;
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, OptionSheetWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
