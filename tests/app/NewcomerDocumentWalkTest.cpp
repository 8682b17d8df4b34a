// The newcomer's homework through the built program, offscreen, keys only, in each interface
// language, from a first start with no settings: a title, text, the quadratic formula, a
// fraction with a root, a sum, a 2×2 matrix, an integral, a chemical equation, a 3×3 table,
// a picture with its title and alternative text and a web address, each written with the
// program's keys, menus and dialogs and saved; the saved file reloaded and saved again the
// same; then every export the File menu offers here chosen from the menu (the braille and
// KAMS exports after their settings are turned on), each file read back by what reads it,
// each result and each question heard and answered by keys.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/app/ProgramWalkFixture.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool HasTool(const char* name) { return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0; }

// A moving key inside a formula, with the rest after it that the program reads it in.
const QStringList kRight = {"wait:100", "Right", "wait:100"};

// The homework, typed: each kind of content on a line of its own.
QStringList Homework(const std::string& picture) {
  QStringList keys;
  // The title: Format > Slide Title Line (End, then up past Itemized List, Group Box,
  // Group Box Style, Remove Formats); the next line is plain again.
  keys << "text:Homework" << "Alt+O" << "wait:200" << "End" << "Up" << "Up" << "Up" << "Up" << "Up" << "Return"
       << "wait:200" << "End" << "Return" << "text:Solve the equation, 𠮷田." << "Return";
  // The quadratic formula: F5 a fraction, \pm from the command list, F6 a root, ^ a square.
  keys << "Ctrl+Space" << "text:x=" << "F5" << "text:-b\\pm" << "wait:300" << "Return" << "F6" << "text:b^2-4ac";
  keys << kRight << "Right" << "wait:100" << "text:2a" << kRight << "Ctrl+Space" << "Return";
  // A fraction with a root in its denominator.
  keys << "Ctrl+Space" << "F5" << "text:1" << kRight << "F6" << "text:2" << kRight << "Right" << "wait:100"
       << "Ctrl+Space" << "Return";
  // A sum (F7: below, above, then the term).
  keys << "Ctrl+Space" << "F7" << "text:k=1" << kRight << "text:n" << kRight << "text:k" << "Ctrl+Space" << "Return";
  // A 2×2 matrix from the command list, filled cell by cell with Tab.
  keys << "Ctrl+Space" << "text:A=\\pmatrix" << "wait:300" << "Return" << "text:1" << "Tab" << "text:2" << "Tab"
       << "text:3" << "Tab" << "text:4" << "Tab" << "Ctrl+Space" << "Return";
  // An integral (F9: lower limit, upper limit, then the integrand).
  keys << "Ctrl+Space" << "F9" << "text:0" << kRight << "text:1" << kRight << "text:xdx" << "Ctrl+Space" << "Return";
  // A chemical equation: Format > Chemistry Mode, the arrow from the command list.
  keys << "Alt+O" << "wait:200" << "seek:5002" << "Return" << "wait:200" << "text:2H2+O2\\rightarrow" << "wait:300"
       << "Return" << "text:2H2O" << "Ctrl+Space" << "Return";
  // A 3×3 table: Edit > Insert Table, its size, edited in place, filled with Tab.
  keys << "Alt+E" << "wait:200" << "seek:32843" << "Return" << "wait:500" << "Alt+R" << "text:3" << "Alt+C"
       << "text:3" << "Alt+2" << "wait:500";
  for (const char* cell : {"x", "y", "z", "1", "2", "3", "4", "5", "6"}) keys << QString("text:") + cell << "Tab";
  keys << "wait:200" << "Return";
  // A picture: Edit > Insert Picture, its file, then its title and alternative text in the
  // settings that open on it; the line read.
  keys << "Alt+E" << "wait:200" << "seek:9314" << "Return" << "wait:800"
       << QString::fromStdString("text:" + picture) << "Return" << "wait:1000" << "Alt+T" << "text:Parabola"
       << "Alt+L" << "text:A parabola opening upwards" << "Return" << "wait:300" << "Ctrl+7" << "wait:300" << "End"
       << "Return";
  // A web address: the words selected, Ctrl+K, URL, the address, Return.
  keys << "text:Example page" << "Shift+Home" << "Ctrl+K" << "wait:300" << "Alt+U" << "wait:100" << "Alt+A"
       << "text:https://example.org/" << "Return" << "wait:300" << "End";
  keys << "Ctrl+S" << "wait:300";
  return keys;
}

// An export from File > Export: the item sought, the save dialog's proposal taken.
QStringList Export(int id) {
  return {"Alt+F", "wait:200", QString("seek:%1").arg(id), "Return", "wait:400", "Return", "wait:800", "settle:"};
}
// Tools > Conversion Settings: a switch turned over.
QStringList Switch(int id) { return {"Alt+T", "wait:200", QString("seek:%1").arg(id), "Return", "wait:200", "settle:"}; }

class NewcomerDocumentWalkTest : public test_support::ProgramWalkTest {
 protected:
  NewcomerDocumentWalkTest() : ProgramWalkTest("newcomer-document-walk") {}
  void SetUp() override {
    ProgramWalkTest::SetUp();
    RecordDesktopOpener();
  }
  std::string File(const std::string& name) const { return test_support::ReadBytes(OutputFile(name)); }
  // What a tool prints for a file of the walk's folder.
  std::string Read(const std::string& command, const std::string& file) const {
    const std::string out = OutputFile(file + ".read.txt").string();
    if (std::system((command + " '" + OutputFile(file).string() + "' > '" + out + "' 2>&1").c_str()) != 0)
      return "failed: " + test_support::ReadBytes(out);
    return test_support::ReadBytes(out);
  }
};

TEST_P(NewcomerDocumentWalkTest, TheHomeworkWrittenSavedAndExportedByKeys) {
  const fs::path picture = OutputFile("parabola.png");
  fs::copy_file(fs::path(SAYVANE_SOURCE_DIR) / "tests/fixtures/printing/mark.png", picture);
  const test_support::Walk written =
      Run("homework.oml", Document("<p/>"), Homework(picture.string()));
  const std::string& saved = written.document;
  // Each kind of content, as the program saves it.
  for (const char* part :
       {"style=\"pagetitle\">Homework</p>", "<p>Solve the equation, 𠮷田.</p>",
        // -b ± √(b² - 4ac) over 2a
        "frac<mlink type=\"upper\"><munit entity=\"1\">minus</munit><munit italic=\"1\">b</munit><munit "
        "entity=\"1\">pm</munit><munit entity=\"1\">sqrt<mlink type=\"under\"><munit italic=\"1\">b<mlink "
        "type=\"rsup\"><munit>2</munit></mlink></munit><munit entity=\"1\">minus</munit><munit>4</munit><munit "
        "italic=\"1\">a</munit><munit italic=\"1\">c</munit></mlink></munit></mlink><mlink type=\"under\"><munit>2</munit>"
        "<munit italic=\"1\">a</munit></mlink></munit>",
        "frac<mlink type=\"upper\"><munit>1</munit></mlink><mlink type=\"under\"><munit entity=\"1\">sqrt<mlink "
        "type=\"under\"><munit>2</munit></mlink></munit></mlink></munit>",
        "sum<mlink type=\"under\"><munit italic=\"1\">k</munit><munit>=</munit><munit>1</munit></mlink><mlink "
        "type=\"upper\"><munit italic=\"1\">n</munit></mlink></munit><munit italic=\"1\">k</munit>",
        "<marray type=\"parenthesis\"><melem><munit>1</munit><munit entity=\"1\">Tab</munit><munit>2</munit></melem>"
        "<melem><munit>3</munit><munit entity=\"1\">Tab</munit><munit>4</munit></melem></marray>",
        "int<mlink type=\"rsub\"><munit>0</munit></mlink><mlink type=\"rsup\"><munit>1</munit></mlink></munit>",
        "<mblock type=\"chemical\"><munit>2</munit><munit>H<mlink type=\"rsub\"><munit>2</munit></mlink></munit>",
        "<table row_num=\"3\" column_num=\"3\"", "<p>6</p></cell></table>", "title=\"Parabola\"",
        "alt=\"A parabola opening upwards\"", "href=\"https://example.org/\"", ">Example page</a>"}) {
    EXPECT_TRUE(Has(saved, part)) << part << "\n" << saved;
  }
  // The title is not carried on to the next line.
  EXPECT_FALSE(Has(saved, "style=\"pagetitle\">Solve")) << saved;
  // The arrow of the reaction is the arrow, not a minus and a greater-than.
  EXPECT_TRUE(Has(saved, "<munit entity=\"1\">rightarrow</munit><munit>2</munit><munit>H")) << saved;
  for (const char* heard : {Text("画像の説明 A parabola opening upwards", "image description A parabola opening upwards"),
                            Text("homework.oml を保存しました", "Saved homework.oml")}) {
    EXPECT_TRUE(Has(written.said, heard)) << heard << "\n" << written.said;
  }

  // Reloaded, touched and saved again: the same file; then the braille and KAMS exports
  // turned on and every export of the File menu chosen, the questions after the pages
  // answered No.
  QStringList keys = {"Ctrl+End", "text:q", "Backspace", "Ctrl+S", "wait:300"};
  for (int id : {9664, 9665, 9666}) keys << Switch(id);
  for (int id : {2308, 32860, 2309}) keys << "answer:no" << Export(id);
  for (int id : {2310, 2311, 2313, 2312, 32859}) keys << Export(id);
  // LaTeX: its option dialog taken as offered; the compile follows.
  keys << "Alt+F" << "wait:200" << "seek:2314" << "Return" << "wait:400" << "Return" << "wait:500" << "Return"
       << "wait:3000" << "settle:";
  const test_support::Walk exported = Run("homework.oml", saved, keys);
  EXPECT_EQ(exported.document, saved);
  const std::string& said = exported.said;
  for (const char* heard :
       {Text("日本点字出力 オン", "Japan Braille Code Export on"),
        Text("Karlsruhe AMS-notation出力 オン", "Karlsruhe AMS-notation Export on"),
        Text("Unified Braille Code出力 オン", "Unified Braille Code Export on"),
        Text("HTMLファイルをブラウザで表示しますか？ はい、いいえ", "Show the HTML file in the browser? Yes, No"),
        Text("MathMLファイルをブラウザで表示しますか？ はい、いいえ", "Show the MathML file in the browser? Yes, No")}) {
    EXPECT_TRUE(Has(said, heard)) << heard << "\n" << said;
  }
  for (const char* file : {"homework.html", "homework_reading.html", "homework.xhtml", "homework.txt",
                           "homework_JBC.ibc", "homework_UBC.brf", "homework_AMS.txt", "homework.docx",
                           "homework.tex"}) {
    EXPECT_FALSE(File(file).empty()) << file;
    EXPECT_TRUE(Has(said, file)) << file << "\n" << said;
  }
  EXPECT_FALSE(Has(said, "[walk] not reached")) << said;
  EXPECT_FALSE(Has(said, "[walk] left open")) << said;
  // Answered No: no page went to the browser.
  EXPECT_FALSE(Has(File("opened.txt"), ".html")) << File("opened.txt");

  // Each file holds the content, read by what reads it.
  const std::string html = File("homework.html");
  for (const char* part : {"Homework", "alt=\"A parabola opening upwards\"", "href=\"https://example.org/\"", "<table"})
    EXPECT_TRUE(Has(html, part)) << part << "\n" << html;
  const std::string reading = File("homework_reading.html");
  EXPECT_TRUE(Has(reading, "alt=\"A parabola opening upwards\"")) << reading;
  const std::string xhtml = File("homework.xhtml");
  for (const char* part : {"<msqrt>", "<mfrac>", "alt=\"A parabola opening upwards\"", "example.org"})
    EXPECT_TRUE(Has(xhtml, part)) << part << "\n" << xhtml;
  if (HasTool("xmllint")) EXPECT_EQ(Read("xmllint --noout", "homework.xhtml"), "");
  const std::string readable = File("homework.txt");
  // The document holds a Japanese name (beyond U+FFFF), so its text export speaks Japanese.
  for (const char* part : {"\\frac{-b\\pm\\sqrt{b^{2}-4ac}}{2a}", "[画像: A parabola opening upwards]", "𠮷田."})
    EXPECT_TRUE(Has(readable, part)) << part << "\n" << readable;
  EXPECT_TRUE(Has(File("homework_AMS.txt"), "A parabola opening upwards")) << File("homework_AMS.txt");
  const std::string latex = File("homework.tex");
  for (const char* part : {"\\sqrt{b^{2}-4ac}", "\\includegraphics", "A parabola opening upwards", "\\begin{pmatrix}"})
    EXPECT_TRUE(Has(latex, part)) << part << "\n" << latex;
  if (HasTool("platex"))
    EXPECT_TRUE(Has(said, Text("コンパイルが完了しました。", "Compilation finished."))) << said;
  if (HasTool("pandoc")) {
    // The title line is the Word document's title: pandoc gives it as the title.
    const std::string word = Read("pandoc -s -f docx -t markdown", "homework.docx");
    for (const char* part : {"title: Homework", "Solve the equation, 𠮷田.", "[Example page](https://example.org/)"})
      EXPECT_TRUE(Has(word, part)) << part << "\n" << word;
    const std::string page = Read("pandoc -f html -t plain", "homework.html");
    EXPECT_TRUE(Has(page, "Solve the equation, 𠮷田.")) << page;
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, NewcomerDocumentWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
