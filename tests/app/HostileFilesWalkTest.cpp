// Hostile and damaged files through the built program, keys only, in each interface
// language: a folder, files of other kinds, cut and badly encoded documents and entity
// bombs are refused with a message heard in the interface language; a document with
// damaged numbers, external entities and pictures outside its folder opens and goes
// through every export. Every run ends by itself with status 0 and leaves the file it
// was given byte for byte as it was.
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

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Accepts the save dialog's proposal (the document's name beside it).
const QStringList kAccept = {"wait:300", "Return", "wait:400"};

class HostileFilesWalkTest : public test_support::ProgramWalkTest {
 protected:
  HostileFilesWalkTest() : ProgramWalkTest("hostile-walk") {}

  void SetUp() override {
    ProgramWalkTest::SetUp();
    std::ofstream(OutputFile("config/Brisvale/Sayvane.ini"), std::ios::app | std::ios::binary)
        << "ExportKAMS=1\r\nExportUBC=1\r\nExportJBC=1\r\nShowDVIViewer=0\r\nAutoCompile=0\r\n";
    RecordDesktopOpener();
  }
};

std::string Bomb() {
  std::string doctype = "<!DOCTYPE OrvaneDocument [\n<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n";
  for (char level = 'b'; level <= 'h'; ++level) {
    doctype += std::string("<!ENTITY ") + level + " \"";
    for (int i = 0; i < 20; ++i) doctype += std::string("&") + static_cast<char>(level - 1) + ";";
    doctype += "\">\n";
  }
  return "<?xml version=\"1.0\"?>\n" + doctype + "]>\n<OrvaneDocument version=\"2.6\"><head/><body><p>&h;</p></body>" +
         "</OrvaneDocument>\n";
}

TEST_P(HostileFilesWalkTest, FilesThatAreNoDocumentAreRefusedAloudAndLeftAsTheyWere) {
  const std::string start = Document("<p>x</p>");
  const struct {
    const char* name;
    std::string content;  // empty: a folder of that name
    const char* japanese;
    const char* english;
  } cases[] = {
      {"folder.oml", "", "フォルダー", "It is a folder, not a file"},
      {"picture.oml", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x04", 20), "このエディターの文書ではありません",
       "It is not a document of this editor"},
      {"program.oml", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0>\0", 20),
       "このエディターの文書ではありません", "It is not a document of this editor"},
      {"cut.oml", start.substr(0, start.size() / 2), "を開けません", "cannot be opened"},
      {"encoding.oml", Document("<p>caf\xe9 \xff\xfe</p>"), "文字コードが正しくありません",
       "the text encoding is wrong"},
      {"bomb.oml", Bomb(), "省略して開きました", "was left out when it was opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::Walk walk;
    if (c.content.empty()) {
      fs::create_directories(OutputFile(c.name));
      walk = RunFolder(c.name, {"wait:200"});
    } else {
      walk = Run(c.name, c.content, {"wait:200"});
      EXPECT_EQ(walk.document, c.content);
    }
    EXPECT_TRUE(Has(walk.said, Text(c.japanese, c.english))) << walk.said;
  }
}

// A document with damaged numbers (a table, a paragraph's size), an external entity that
// must stay unread and pictures that point outside its folder goes through every export
// from its keys; the damaged table is said to be left out of the page, nothing outside
// the folder reaches an exported file, and the document is left as it was.
TEST_P(HostileFilesWalkTest, ADamagedDocumentGoesThroughEveryExport) {
  const std::string content =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE OrvaneDocument [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n"
      "<OrvaneDocument version=\"2.6\"><head/><body><p fontsize=\"big\">before &secret; after</p>"
      "<p><table row_num=\"2x\" column_num=\"2\"><cell row=\"1\" col=\"1\" row_num=\"1\" column_num=\"1\"><p>a</p>"
      "</cell><cell row=\"1\" col=\"2\" row_num=\"1\" column_num=\"1\"><p>b</p></cell></table></p>"
      "<p>pic<img src=\"../../../../../etc/passwd\" width=\"10mm\" height=\"10mm\"/> and <img src=\"/etc/shadow\"/>"
      "<mblock><munit>x</munit><munit>+</munit><munit>1</munit></mblock></p></body></OrvaneDocument>\n";
  QStringList keys;
  for (const char* key : {"Ctrl+Shift+H", "Ctrl+Shift+L", "Ctrl+Shift+X", "Ctrl+Shift+B", "Ctrl+Shift+U",
                          "Ctrl+Shift+A", "Ctrl+Shift+W"})
    keys += QStringList{key} + kAccept;
  // LaTeX: File > Export > LaTeX, the proposed name, then the output options.
  keys += QStringList{"Alt+F", "wait:200", "E", "wait:200", "L"} + kAccept + QStringList{"Return", "wait:400"};
  const test_support::Walk walk = Run("damaged.oml", content, keys);
  EXPECT_EQ(walk.document, content);
  EXPECT_TRUE(Has(walk.said, Text("数値が壊れている部分", "damaged parts of the document"))) << walk.said;
  for (const char* file : {"damaged.html", "damaged.xhtml", "damaged.txt", "damaged_JBC.ibc", "damaged_UBC.brf",
                           "damaged_AMS.txt", "damaged.docx", "damaged.tex"}) {
    ASSERT_TRUE(fs::exists(OutputFile(file))) << file << "\n" << walk.said;
    const std::string written = test_support::ReadBytes(OutputFile(file));
    EXPECT_FALSE(Has(written, "root:")) << file;
  }
  EXPECT_TRUE(Has(test_support::ReadBytes(OutputFile("damaged.html")), "after")) << "the rest of the page is written";
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, HostileFilesWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
