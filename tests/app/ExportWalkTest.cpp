// The export commands walked in the built program with its keys, in each interface
// language: LaTeX exported, compiled with platex and made into a PDF through the LaTeX
// menu; readable TeX, XHTML with MathML (checked by the Nu Html Checker where it is
// installed), Japan Braille, UEB and KAMS written and read back; a document of Greek
// letters, arrows, mathematical letters, emoji and rare kanji compiled; a compile that
// fails shows its log and says why; without TeX and with a blocked picture folder the
// failures are said and the document stays as it was.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/ProgramWalkFixture.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

const std::string kPicture =
    "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEklEQVR4nGNgYPiPhBgYGMgSAABtVg/xSPJY0wAAAABJRU5ErkJggg==";

// Accepts the save dialog's proposal (the document's name beside it).
const QStringList kAccept = {"wait:400", "Return", "wait:400"};

// File > Export > LaTeX: the export has no key of its own (Ctrl+Shift+T is the table editor's).
const QStringList kLatexExport = {"Alt+F", "wait:300", "E", "wait:300", "L"};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ExportWalkTest : public test_support::ProgramWalkTest {
 protected:
  ExportWalkTest() : ProgramWalkTest("export-walk") {}

  void SetUp() override {
    ProgramWalkTest::SetUp();
    std::ofstream(OutputFile("config/Brisvale/Sayvane.ini"), std::ios::app | std::ios::binary)
        << "ExportKAMS=1\r\nExportUBC=1\r\nExportJBC=1\r\nShowDVIViewer=0\r\n";
    RecordDesktopOpener();
  }
  static void UsePath(const std::string& path) { setenv("PATH", path.c_str(), 1); }
  static bool HasTool(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
  }
  std::string Said(const test_support::Walk& walk) const { return walk.said; }
  // The Nu Html Checker finds no error in the page (where java and the checker are installed).
  void ExpectValidPage(const std::string& file) const {
#ifdef SAYVANE_VNU_JAR
    const std::string java = SAYVANE_JAVA;
    if (java.empty() || Has(java, "NOTFOUND") || !fs::exists(SAYVANE_VNU_JAR)) return;
    const std::string report = OutputFile(file + ".vnu.txt").string();
    const int status = std::system(("'" + java + "' -jar '" SAYVANE_VNU_JAR "' --errors-only --format text '" +
                                    OutputFile(file).string() + "' > '" + report + "' 2>&1")
                                       .c_str());
    EXPECT_EQ(status, 0) << test_support::ReadBytes(report);
#else
    (void)file;
#endif
  }

};

TEST_P(ExportWalkTest, EveryFormatFromTheKeys) {
  if (!HasTool("platex") || !HasTool("dvipdfmx")) GTEST_SKIP() << "TeX Live is not installed";
  const std::string body =
      "<p>Solve <mblock><munit>x</munit><munit>+</munit><munit>1</munit><munit>=</munit>"
      "<munit entity=\"1\">alpha</munit></mblock> now.</p><p>二次方程式</p>";
  QStringList keys = kLatexExport + kAccept + QStringList{"Return", "wait:300", "Alt+L", "wait:300", "P", "wait:300"};
  for (const char* key : {"Ctrl+Shift+X", "Ctrl+Shift+L", "Ctrl+Shift+B", "Ctrl+Shift+U", "Ctrl+Shift+A"})
    keys += QStringList{key} + kAccept;
  const std::string content = Document(body);
  const test_support::Walk walk = Run("notes.oml", content, keys);
  EXPECT_EQ(walk.document, content);

  const std::string pdf = test_support::ReadBytes(OutputFile("notes.pdf"));
  EXPECT_TRUE(pdf.starts_with("%PDF")) << "no PDF; the log: " << test_support::ReadBytes(OutputFile("notes.log"));
  if (HasTool("pdftotext")) {
    std::system(("pdftotext -enc UTF-8 '" + OutputFile("notes.pdf").string() + "' '" +
                 OutputFile("notes.pdf.txt").string() + "'")
                    .c_str());
    EXPECT_TRUE(Has(test_support::ReadBytes(OutputFile("notes.pdf.txt")), "二次方程式"));
  }
  EXPECT_TRUE(Has(test_support::ReadBytes(OutputFile("notes.tex")), "\\alpha"));
  EXPECT_TRUE(Has(test_support::ReadBytes(OutputFile("notes.txt")), "alpha"));
  const std::string xhtml = test_support::ReadBytes(OutputFile("notes.xhtml"));
  EXPECT_TRUE(Has(xhtml, "<math")) << xhtml;
  EXPECT_FALSE(test_support::ReadBytes(OutputFile("notes_JBC.ibc")).empty());
  EXPECT_FALSE(test_support::ReadBytes(OutputFile("notes_UBC.brf")).empty());
  EXPECT_TRUE(Has(test_support::ReadBytes(OutputFile("notes_AMS.txt")), "alpha"));
  // Readable TeX and KAMS open in the desktop's viewer.
  const std::string opened = test_support::ReadBytes(OutputFile("opened.txt"));
  EXPECT_TRUE(Has(opened, "notes.txt")) << opened;
  EXPECT_TRUE(Has(opened, "notes_AMS.txt")) << opened;

  const std::string said = Said(walk);
  for (const char* file : {"notes.tex", "notes.txt", "notes.xhtml", "notes_JBC.ibc", "notes_UBC.brf", "notes_AMS.txt"})
    EXPECT_TRUE(Has(said, file)) << file << "\n" << said;
  EXPECT_TRUE(Has(said, Text("コンパイルが完了しました。", "Compilation finished."))) << said;
  EXPECT_TRUE(Has(said, Text("PDFファイルを作成しました。", "The PDF file was made."))) << said;

  ExpectValidPage("notes.xhtml");
}

TEST_P(ExportWalkTest, RareCharactersCompile) {
  if (!HasTool("platex") || !HasTool("dvipdfmx")) GTEST_SKIP() << "TeX Live is not installed";
  const std::string body =
      "<p>α β Ω → ⇒ ↔ 𝒜 𝔽 ℝ 😀 𠮷野家 髙橋 <mblock><munit entity=\"1\">alpha</munit><munit>→</munit>"
      "<munit>𝑥</munit><munit>⇔</munit><munit>ℵ</munit></mblock></p>";
  const QStringList keys =
      kLatexExport + kAccept + QStringList{"Return", "wait:300", "Alt+L", "wait:300", "P", "wait:300"};
  const test_support::Walk walk = Run("rare.oml", Document(body), keys);
  EXPECT_TRUE(test_support::ReadBytes(OutputFile("rare.pdf")).starts_with("%PDF"))
      << test_support::ReadBytes(OutputFile("rare.log"));
  EXPECT_TRUE(Has(walk.said, Text("コンパイルが完了しました。", "Compilation finished."))) << walk.said;
}

TEST_P(ExportWalkTest, AFailedCompileShowsTheLogAndSaysWhy) {
  if (!HasTool("platex")) GTEST_SKIP() << "TeX Live is not installed";
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head><texsetting><preamble>"
      "\\documentclass{article}\n\\usepackage{no-such-package-anywhere}</preamble></texsetting></head>"
      "<body><p>x</p></body></OrvaneDocument>\n";
  const QString names = QString::fromStdString("names:" + OutputFile("log-names.txt").string());
  const QString shot = QString::fromStdString("shot:" + OutputFile("log-window.png").string());
  const QStringList keys = kLatexExport + kAccept + QStringList{"Return", "wait:500", names, shot};
  const test_support::Walk walk = Run("broken.oml", document, keys);
  EXPECT_TRUE(Has(walk.said, Text("コンパイルでエラーが発生しました。", "The compilation failed."))) << walk.said;
  EXPECT_TRUE(Has(walk.said, "no-such-package-anywhere")) << walk.said;
  const std::string controls = test_support::ReadBytes(OutputFile("log-names.txt"));
  EXPECT_TRUE(Has(controls, Text("ログファイル", "Log file"))) << controls;
  EXPECT_EQ(walk.document, document);
}

// HTML, HTML with reading text and Word from their keys on a worksheet with a heading, ruby,
// Japanese and English text, the quadratic formula and a table; each result read by the tool
// that reads it: the Nu Html Checker for the pages, pandoc for the .docx (its formulas
// compared with what our own LaTeX export writes for them).
TEST_P(ExportWalkTest, HtmlAndWordAreReadByTheirOwnTools) {
  const std::string body =
      test_support::QuadraticWorksheet() +
      "<p><table use_marray_data=\"1\" row_num=\"2\" column_num=\"2\"><cell row=\"1\" col=\"1\"><p>長さ length</p>"
      "</cell><cell row=\"1\" col=\"2\"><p>重さ weight</p></cell><cell row=\"2\" col=\"1\"><p>3</p></cell>"
      "<cell row=\"2\" col=\"2\"><p>5</p></cell></table></p>";
  QStringList keys = QStringList{"Ctrl+Shift+H"} + kAccept + QStringList{"Ctrl+Shift+W"} + kAccept;
  const std::string content = Document(body);
  const test_support::Walk walk = Run("sheet.oml", content, keys);
  EXPECT_EQ(walk.document, content);
  for (const char* file : {"sheet.html", "sheet.docx"}) EXPECT_TRUE(Has(walk.said, file)) << file << "\n" << walk.said;

  const std::string html = test_support::ReadBytes(OutputFile("sheet.html"));
  for (const char* part : {"二次方程式", "Quadratic equations", "<ruby>", "きょう", "<table", "weight", "<img"})
    EXPECT_TRUE(Has(html, part)) << part << "\n" << html;
  ExpectValidPage("sheet.html");
  ASSERT_TRUE(test_support::ReadBytes(OutputFile("sheet.docx")).starts_with("PK"));
  if (!HasTool("pandoc")) GTEST_SKIP() << "pandoc is not installed";
  const std::string latex = OutputFile("sheet.docx.tex").string();
  ASSERT_EQ(
      std::system(("pandoc -f docx -t latex '" + OutputFile("sheet.docx").string() + "' -o '" + latex + "'").c_str()),
      0);
  std::string read = test_support::ReadBytes(latex);
  std::erase_if(read, [](char c) { return c == ' ' || c == '\n'; });
  for (const char* part : {"Quadraticequations", "\\frac{-b\\pm\\sqrt{b^{2}-4ac}}{2a}", "weight", "重さ"})
    EXPECT_TRUE(Has(read, part)) << part << "\n" << read;
  // pandoc drops ruby; Word's own markup holds base and reading.
  const std::string xml = OutputFile("sheet.document.xml").string();
  std::system(("unzip -p '" + OutputFile("sheet.docx").string() + "' word/document.xml > '" + xml + "'").c_str());
  EXPECT_TRUE(
      Has(test_support::ReadBytes(xml), "きょう</w:t></w:r></w:rt><w:rubyBase><w:r><w:t xml:space=\"preserve\">今日"));
}

TEST_P(ExportWalkTest, WithoutTeXAndWithABlockedPictureFolderTheFailuresAreSaid) {
  const std::string content = Document("<p>x<img width=\"10mm\" height=\"10mm\">" + kPicture + "</img></p>");
  std::ofstream(OutputFile("pictures_images")) << "a file where the picture folder would go";
  UsePath(OutputFile("bin").string());  // no TeX on this PATH
  const QStringList keys = kLatexExport + kAccept + QStringList{"Return", "wait:500"};
  const test_support::Walk walk = Run("pictures.oml", content, keys);
  EXPECT_EQ(walk.document, content);
  EXPECT_TRUE(Has(walk.said, Text("画像フォルダを作成できません", "Cannot create the picture folder"))) << walk.said;
  EXPECT_TRUE(Has(walk.said, Text("platex が見つかりません", "platex was not found"))) << walk.said;
  EXPECT_FALSE(fs::exists(OutputFile("image001.png")));
  EXPECT_FALSE(fs::exists(OutputFile("pictures.dvi")));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ExportWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
