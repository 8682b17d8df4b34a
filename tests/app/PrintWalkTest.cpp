// Printing through the built program as a user reaches it, offscreen, keyboard only, in each
// interface language: a worksheet of Japanese and English text, formulas, a table and a
// picture printed into a PDF file (File > Print, the PDF entry, a file name, Enter), its
// pages turned into pictures for looking at; the page list (Ctrl+Shift+G) moving to page 2
// and reading its first line; the print and page setup dialogs with every control named.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/app/ProgramWalkFixture.h"
#include "tests/support/PdfFiles.h"

namespace {

namespace fs = std::filesystem;

// The text of a page as pdftotext reads it, in compatibility form (a font may name the
// radical forms of kanji for their glyphs) and without blanks (it drops narrow ones).
std::string PageText(const fs::path& pdf, int page) {
  const std::string raw = test_support::PdfPageText(pdf, page);
  std::string text = QString::fromStdString(raw).normalized(QString::NormalizationForm_KC).toStdString();
  std::erase(text, ' ');
  return text;
}

// Words the readers say as they stand, one a line, so that each line is known by its word.
constexpr std::array<const char*, 12> kWords = {"apple",  "bridge", "candle", "dolphin", "engine", "forest",
                                                "garden", "harbor", "island", "jacket",  "kettle", "lemon"};

std::string Worksheet() {
  std::string body = test_support::QuadraticWorksheet() +
                     "<p><table use_marray_data=\"1\" row_num=\"2\" column_num=\"2\"><cell row=\"1\" col=\"1\"><p>長さ "
                     "length</p></cell><cell row=\"1\" "
                     "col=\"2\"><p>重さ weight</p></cell><cell row=\"2\" col=\"1\"><p>3</p></cell><cell row=\"2\" "
                     "col=\"2\"><p>5</p></cell></table></p>"
                     "<p>A picture: <img src=\"mark.png\" width=\"30mm\" height=\"22mm\"/> beside the text.</p>";
  for (int i = 0; i < 70; ++i) {
    body += "<p>" + std::string(kWords[static_cast<std::size_t>(i) % kWords.size()]) + " " +
            std::string(kWords[static_cast<std::size_t>(i / 12) % kWords.size()]) + " 練習問題</p>";
  }
  return body;
}

class PrintWalkTest : public test_support::ProgramWalkTest {
 protected:
  PrintWalkTest() : ProgramWalkTest("print-walk") {}
  QString Item(const std::string& kind, const std::string& file) const {
    return QString::fromStdString(kind + ":" + OutputFile(file).string());
  }
};

TEST_P(PrintWalkTest, AWorksheetPrintsToAPdfFileFromTheKeyboard) {
  fs::copy_file(fs::path(SAYVANE_SOURCE_DIR) / "tests/fixtures/printing/mark.png", OutputFile("mark.png"),
                fs::copy_options::overwrite_existing);
  const fs::path pdf = OutputFile("worksheet.pdf");
  const test_support::Walk walk =
      Run("worksheet.oml", Document(Worksheet()),
          {"Ctrl+P", "wait:800", Item("shot", "print-dialog.png"), Item("names", "print-names.txt"), "End", "wait:300",
           "Tab", "Ctrl+A", QString::fromStdString("text:" + pdf.string()), "Return", "wait:4000"});
  ASSERT_TRUE(fs::exists(pdf)) << walk.said;
  const int pages = test_support::PdfPageCount(pdf);
  EXPECT_GE(pages, 2);
  const std::string first = PageText(pdf, 1);
  for (const char* text : {"二次方程式", "Quadraticequations", "Today", "length", "weight", "picture", "きょう"}) {
    EXPECT_NE(first.find(text), std::string::npos) << text << "\n" << first;
  }
  EXPECT_NE(first.find("-1-"), std::string::npos) << first;
  const std::string printed = std::to_string(pages) + Text("ページを印刷しました", " pages printed");
  EXPECT_NE(walk.said.find(printed), std::string::npos) << walk.said;
  // Every control of the print dialog has a name a screen reader says.
  const std::string names = test_support::ReadBytes(OutputFile("print-names.txt"));
  for (const char* name : {Text("プリンタ", "Printer"), Text("ファイル名", "File name"), Text("部数", "Copies")}) {
    EXPECT_NE(names.find(name), std::string::npos) << names;
  }
  // The pages as pictures, for looking at.
  test_support::CommandOutput("pdftoppm -r 60 -png '" + pdf.string() + "' '" + OutputFile("page").string() + "'");
  EXPECT_TRUE(fs::exists(OutputFile("page-1.png")) || fs::exists(OutputFile("page-01.png")));
}

// The page list goes to page 2 and the first line there is read as after Home; the page
// setup opens from the keyboard with every control named.
TEST_P(PrintWalkTest, PageJumpReadsTheFirstLineOfThePage) {
  // In the plain display there are no pages to go to, and the user hears why.
  const test_support::Walk plain = Run("plain.oml", Document("<p>a</p><p>b</p>"), {"Ctrl+Shift+G", "wait:800"});
  EXPECT_NE(plain.said.find(Text("ページ表示でないため", "outside the page view")), std::string::npos) << plain.said;

  fs::copy_file(fs::path(SAYVANE_SOURCE_DIR) / "tests/fixtures/printing/mark.png", OutputFile("mark.png"),
                fs::copy_options::overwrite_existing);
  const fs::path pdf = OutputFile("pages.pdf");
  // A document shown in the page view, as its head asks.
  std::string paged = Document(Worksheet());
  paged.replace(paged.find("<head/>"), 7, "<head><texsetting wysiwyg=\"1\"/></head>");
  Run("pages.oml", paged,
      {"Ctrl+P", "wait:800", "End", "wait:300", "Tab", "Ctrl+A", QString::fromStdString("text:" + pdf.string()),
       "Return", "wait:4000"});
  ASSERT_TRUE(fs::exists(pdf));
  // The first line of page 2 as printed: its two words name it.
  const std::string second = PageText(pdf, 2);
  std::string firstLine;
  for (const char* a : kWords) {
    for (const char* b : kWords) {
      if (second.rfind(std::string(a) + b, 0) == 0) firstLine = std::string(a) + " " + b;
    }
  }
  ASSERT_FALSE(firstLine.empty()) << second;

  const test_support::Walk walk = RunOnCopy(
      "jump.oml", "pages.oml",
      {"Ctrl+Shift+G", "wait:800", Item("shot", "page-list.png"), "Down", "Return", "wait:1500", "Ctrl+Shift+P",
       "wait:800", Item("shot", "page-setup.png"), Item("names", "setup-names.txt"), "Escape", "wait:300"});
  EXPECT_NE(walk.said.find(firstLine), std::string::npos) << firstLine << "\n" << walk.said;
  const std::string names = test_support::ReadBytes(OutputFile("setup-names.txt"));
  EXPECT_EQ(names.find("\t\t"), std::string::npos) << names;  // no control without a name
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, PrintWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
