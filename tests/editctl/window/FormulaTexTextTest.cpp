// Formulas' TeX texts where the edit-control library hands them out, on the libraries
// started as a host starts them (the converter library among them): a line's text with
// its formula, a formula picture's text chunk, and the placeholder for a formula whose
// TeX text is longer than the line text's buffer.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <filesystem>
#include <string>

#include "editctl/base/LibraryModes.h"
#include "editctl/base/LineText.h"
#include "editctl/window/MathBlockImages.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "tests/support/StartedLibraries.h"

namespace {

namespace fs = std::filesystem;

const auto* const kLibrary =
    ::testing::AddGlobalTestEnvironment(new test_support::StartedLibraries("formula-tex-text"));

constexpr char kHalf[] =
    "<mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
    "<mlink type=\"under\"><munit>2</munit></mlink></munit></mblock>";

xml::Document Doc(const std::string& paragraphs) {
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML("<OrvaneDocument version=\"2.6\"><head/><body>" + paragraphs + "</body></OrvaneDocument>"));
  return doc;
}

std::u16string LineText(const xml::Document& doc) {
  xml::Node text;
  EXPECT_TRUE(Qlt_LineToText2(doc.selectSingleNode(std::string_view("//body/p")), &text, 1));
  return text.isNull() ? std::u16string() : text.nodeValue();
}

TEST(FormulaTexText, TheLineTextCarriesTheFormulasCleanedTexText) {
  EXPECT_EQ(LineText(Doc(std::string("<p>x = ") + kHalf + "</p>")), u"x = frac{1}{2}");
  EXPECT_EQ(LineText(Doc("<p><mblock><munit>a</munit><munit>+</munit><munit>b</munit></mblock></p>")), u"a+b");
}

TEST(FormulaTexText, AFormulaPastTheLineBufferReadsAsThePlaceholderWithoutOverflow) {
  std::string units;
  for (int i = 0; i < 1100; ++i) units += "<munit>x</munit><munit>+</munit>";
  EXPECT_EQ(LineText(Doc("<p>long <mblock>" + units + "</mblock></p>")), std::u16string(u"long ") + FormulaPlaceholder());
}

TEST(FormulaTexText, AFormulaPictureCarriesItsTexText) {
  Qlt_ImageAltTextReadChange(0);
  const fs::path out = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "formula-tex-text-pictures";
  fs::remove_all(out);
  fs::create_directories(out);
  const xml::Document doc = Doc(std::string("<p>half ") + kHalf + "</p>");
  const xml::Node node = doc.asNode();
  ASSERT_EQ(Qlt_MathBlockToImage(&node, (out / "page.html").c_str(), nullptr), 1);
  QImageReader reader(QString::fromStdString((out / "page_images" / "math001.png").string()));
  const std::string text = reader.read().text(QStringLiteral("Comment")).toStdString();
  const std::string head = "OrvaneEditor MathImage\r";
  ASSERT_EQ(text.substr(0, head.size()), head) << text;
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "\\frac{1}{2}\r") << text;
}

}  // namespace
