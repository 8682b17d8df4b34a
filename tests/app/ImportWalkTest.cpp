// The LaTeX import through the built program, keyboard only, in each interface
// language: TeX Live's sample2e.tex chosen from File > Import in the file dialog, the
// new document saved under a name typed into the save dialog (an import has no path of
// its own, so nothing the user did not choose is written over), the import and the
// save heard; the saved document then opened by the program again, touched and saved,
// keeps what was imported. The page the program started on is left as it was. A formula
// nested deeper than the interpreter follows is told, and kept as TeX source.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/ProgramWalkFixture.h"

namespace {

const std::filesystem::path kSample = "/usr/share/texlive/texmf-dist/tex/latex/base/sample2e.tex";

class ImportWalkTest : public test_support::ProgramWalkTest {
 protected:
  ImportWalkTest() : ProgramWalkTest("import-walk") {}
};

TEST_P(ImportWalkTest, LatexFileImportedAndSaved) {
  if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "TeX Live's " << kSample << " is not installed";
  const std::string start = Document("<p>the page the program started on</p>");
  const std::filesystem::path saved = OutputFile("imported.oml");
  const test_support::Walk walk =
      Run("start.oml", start,
          {"Alt+F", "wait:200", "i", "wait:200", "Return", "wait:800",
           "text:" + QString::fromStdString(kSample.string()), "Return", "wait:1500", "Ctrl+S", "wait:800",
           "text:" + QString::fromStdString(saved.string()), "Return", "wait:800"});
  EXPECT_EQ(walk.document, start);
  ASSERT_TRUE(std::filesystem::exists(saved)) << walk.said;
  const std::string imported = test_support::ReadBytes(saved);
  // The preamble is kept for the LaTeX export, as a LaTeX source without the page frame;
  // the body's text is imported line by line, the commands kept as TeX.
  EXPECT_NE(imported.find("<texsetting wysiwyg=\"0\"><preamble>"), std::string::npos);
  EXPECT_NE(imported.find("\\documentclass{article}"), std::string::npos);
  EXPECT_NE(imported.find("This is an example input file."), std::string::npos) << imported.substr(0, 2000);
  EXPECT_NE(imported.find("<tex>\\section{</tex>Ordinary Text<tex>}</tex>"), std::string::npos);
  EXPECT_NE(walk.said.find(Text("sample2e.tex を読み込みました", "Imported sample2e.tex")), std::string::npos)
      << walk.said;
  EXPECT_NE(walk.said.find(Text("imported.oml を保存しました", "Saved imported.oml")), std::string::npos) << walk.said;

  // Reloaded: opened, touched and saved again, the document keeps what was imported.
  const test_support::Walk again =
      RunOnCopy("reloaded.oml", "imported.oml", {"Ctrl+End", "text:q", "Backspace", "Ctrl+S", "wait:500"});
  EXPECT_NE(again.document.find("This is an example input file."), std::string::npos);
  EXPECT_NE(again.document.find("\\documentclass{article}"), std::string::npos);
  EXPECT_NE(again.said.find(Text("reloaded.oml を保存しました", "Saved reloaded.oml")), std::string::npos)
      << again.said;
}

// A display formula nested 200 fractions deep: the interpreter keeps what lies past its
// limit as TeX source, and the user hears why, in the interface's language; the saved
// document holds the kept source whole, down to the innermost x.
TEST_P(ImportWalkTest, DeeplyNestedFormulaIsToldAndKeptAsTex) {
  constexpr int kLevels = 200;
  std::string nested = "\\[";
  for (int i = 0; i < kLevels; ++i) nested += "\\frac{1}{";
  nested += "x" + std::string(kLevels, '}') + "\\]\n";
  const std::filesystem::path tex = OutputFile("nested.tex");
  std::ofstream(tex, std::ios::binary) << nested;
  const std::filesystem::path saved = OutputFile("nested.oml");
  const std::string start = Document("<p>the page the program started on</p>");
  const test_support::Walk walk =
      Run("start.oml", start,
          {"Alt+F", "wait:200", "i", "wait:200", "Return", "wait:800", "text:" + QString::fromStdString(tex.string()),
           "Return", "wait:1500", "Ctrl+S", "wait:800", "text:" + QString::fromStdString(saved.string()), "Return",
           "wait:800"});
  EXPECT_EQ(walk.document, start);
  EXPECT_NE(walk.said.find(Text("nested.tex を読み込みました", "Imported nested.tex")), std::string::npos) << walk.said;
  EXPECT_NE(walk.said.find(Text("数式の入れ子が深すぎます。63段目から先はTeXのソースのまま残しています。",
                                "The formula is nested too deeply: from level 63 on it is kept as TeX source.")),
            std::string::npos)
      << walk.said;
  ASSERT_TRUE(std::filesystem::exists(saved)) << walk.said;
  // The document's text, its markup left out: the kept source stands in one piece.
  std::string text;
  bool inTag = false;
  for (const char c : test_support::ReadBytes(saved)) {
    if (c == '<' || c == '>') {
      inTag = c == '<';
    } else if (!inTag) {
      text += c;
    }
  }
  std::string kept;
  for (int i = 0; i < 100; ++i) kept += "\\frac{1}{";
  EXPECT_NE(text.find(kept + "\\frac{1}{x}}}"), std::string::npos) << text.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ImportWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
