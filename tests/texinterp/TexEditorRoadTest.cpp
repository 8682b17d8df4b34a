// The road a user takes: a LaTeX file imported into a new document made from the
// editor's own template, and that document read into the editor's lines by its markup
// reader. The text, the fraction and the subscript must arrive as the editor's
// own nodes, with no reader fault, also after the document was saved and opened again.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "platform/text/Encoding.h"
#include "tests/editctl/model/ModelFixture.h"
#include "tests/texinterp/TexImport.h"

namespace fs = std::filesystem;
using namespace tex_test;

namespace {

const auto* const kCodeTable = ::testing::AddGlobalTestEnvironment(new model_test::CodeTableEnvironment);
const auto* const kLibrary = ::testing::AddGlobalTestEnvironment(new InterpreterLibrary("texinterp-road-library"));

TEST(TexEditorRoadTest, ImportedDocumentOpensInTheEditor) {
  const fs::path templates = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "texinterp-road-templates";
  fs::remove_all(templates);
  fs::create_directories(templates);
  ASSERT_TRUE(WriteTemplateFiles(templates, false));
  SetTemplateFolder(templates);
  xml::Document doc = xml::Document::null();
  xml::Node head;
  xml::Node body;
  ASSERT_EQ(Qlt_GetOrvaneDocEx(&doc, &head, &body, 1), 1);

  char* preamble = nullptr;
  const fs::path source = fs::path(SAYVANE_FIXTURES_DIR) / "tex" / "editor-road.tex";
  ASSERT_TRUE(interpretTEXtoXMLDOM(source.string().c_str(), &doc, &body, &preamble));
  interpreterDeletePreamble(&preamble);

  // Saved and opened again, as a user would after the import.
  const fs::path saved = templates / "imported.omlx";
  doc.save(saved.string());
  xml::Document reopened;
  ASSERT_TRUE(reopened.load(saved.string())) << text::Utf16ToUtf8(reopened.parseError().reason);
  ResetOmlTemplateState();
  fs::remove_all(templates);

  CMarkupReader reader;
  CLineBlocks lines;
  std::string all;
  const xml::NodeList paragraphs = reopened.documentElement().selectNodes(std::string_view("body/p"));
  ASSERT_GE(paragraphs.length(), 2u);
  for (std::size_t i = 0; i < paragraphs.length(); ++i) {
    CLineBlock* line = lines.AddLine(std::make_unique<CLineBlock>(&lines));
    reader.ReadParagraph(*line, paragraphs.item(i));
    EXPECT_EQ(model_test::CheckInvariants(*line), "");
    all += model_test::Dump(*line) + "\n";
  }
  EXPECT_TRUE(reader.Faults().empty()) << reader.Faults().front();
  SCOPED_TRACE(all);
  // Text arrives as one node a character.
  EXPECT_NE(all.find("h a l f"), std::string::npos);
  EXPECT_NE(all.find("frac{"), std::string::npos);
  EXPECT_NE(all.find(":[1 _]"), std::string::npos);        // the numerator
  EXPECT_NE(all.find(":[2 _]"), std::string::npos);        // the denominator
  EXPECT_NE(all.find("a{128:[1 _]}"), std::string::npos);  // a_{1}
  EXPECT_NE(all.find("5 0 %"), std::string::npos);
  EXPECT_NE(all.find("R & D"), std::string::npos);
  EXPECT_NE(all.find("section"), std::string::npos);  // \S as the editor's own symbol
}

}  // namespace
