// The readable TeX text export: what each kind of line becomes, where lines wrap (wide
// characters, TeX commands, UTF-8 sequences), the line ends, and that wrapping loses
// nothing over the fixture documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/text/Encoding.h"
#include "tests/converter/ConverterTestSupport.h"

namespace {

namespace fs = std::filesystem;

const auto* const kConverter = ::testing::AddGlobalTestEnvironment(new converter_test::ConverterEnvironment);

class ReadableTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "readable-text";
    fs::create_directories(folder_);
  }

  static xml::Document Parse(const std::string& body) { return converter_test::ParseBody(body); }

  // The written file, or "<none>" when there is none.
  std::string Export(const xml::Document& document, int width, int crlf = 0) {
    const fs::path path = folder_ / "out.txt";
    fs::remove(path);
    if (ConvertXMLtoTextEx(document, path.c_str(), width, 0, crlf) == 0) return "<failed>";
    return converter_test::ReadBytes(path);
  }

  fs::path folder_;
};

TEST_F(ReadableTextTest, EachKindOfLineReadsAsText) {
  const struct {
    const char* body;
    const char* text;
  } cases[] = {
      {"<p>plain text</p><p/><p>two</p>", "plain text\n\ntwo\n"},
      {"<p>first<br/>second</p>", "first\nsecond\n"},
      {"<p><ruby><rb>漢字</rb><rt>かんじ</rt></ruby>を読む</p>", "漢字(かんじ)を読む\n"},
      {"<p>a <char>alpha</char> b</p>", "a α b\n"},
      {"<p><b>bold</b> <span>span</span> <tex>\\alpha+1</tex></p>", "bold span \\alpha+1\n"},
      {"<p>a\n\tb</p>", "a  b\n"},
      {"<p><yomi yomi=\"エーアイ\">AI</yomi> と <span yomi=\"x\">1+1</span></p>", "AI と 1+1\n"},
      {"<p><mblock><munit>E</munit></mblock><box style=\"eqno\">1</box></p>", "$E$ (1)\n"},
      {"<section><contents><p>in a section</p></contents></section>", "in a section\n"},
      {"<p>before<table row_num=\"2\" column_num=\"2\"><cell row=\"1\" col=\"1\"><p>x</p></cell>"
       "<cell row=\"1\" col=\"2\"><p>y</p></cell><cell row=\"2\" col=\"1\"><p>1</p></cell>"
       "<cell row=\"2\" col=\"2\"><p>2</p></cell></table>after</p>",
       "before\nx | y\n1 | 2\nafter\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Export(Parse(c.body), 80), c.text) << c.body;
}

TEST_F(ReadableTextTest, FormulasReadAsTheirTexTextBetweenDollars) {
  const std::string text =
      Export(Parse("<p>root <mblock><munit entity=\"1\">sqrt<mlink type=\"under\"><munit>x</munit></mlink>"
                   "</munit></mblock> end</p>"),
             80);
  EXPECT_NE(text.find("$\\sqrt{x}$"), std::string::npos) << text;
  EXPECT_EQ(text.rfind("root ", 0), 0u) << text;
}

TEST_F(ReadableTextTest, LinesWrapAtSpacesWideCharactersAndBetweenWholeCommands) {
  const struct {
    const char* body;
    int width;
    const char* text;
  } cases[] = {
      {"<p>one two three four</p>", 9, "one two\nthree\nfour\n"},
      {"<p>one   two</p>", 4, "one\ntwo\n"},
      {"<p>abcdefghij</p>", 4, "abcd\nefgh\nij\n"},
      // Wide characters take two columns, and a row may end beside any of them.
      {"<p>日本語の文章です</p>", 6, "日本語\nの文章\nです\n"},
      {"<p>ab日本</p>", 5, "ab日\n本\n"},
      {"<p>日本 text</p>", 7, "日本\ntext\n"},
      // A command is never split, even when it alone is wider than the row.
      {"<p><tex>\\alpha\\beta\\gamma</tex></p>", 8, "\\alpha\n\\beta\n\\gamma\n"},
      {"<p><tex>x\\longrightarrow y</tex></p>", 5, "x\n\\longrightarrow\ny\n"},
      {"<p><tex>a\\{b\\}</tex></p>", 3, "a\\{\nb\\}\n"},
      // Characters outside the BMP and combining marks keep their bytes together.
      {"<p>𝑥𝑦𝑧𝑤</p>", 3, "𝑥𝑦𝑧\n𝑤\n"},
      {"<p>e\xCC\x81" "e\xCC\x81" "e\xCC\x81</p>", 2, "e\xCC\x81" "e\xCC\x81\n" "e\xCC\x81\n"},
      // Width 0 does not wrap.
      {"<p>one two three</p>", 0, "one two three\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Export(Parse(c.body), c.width), c.text) << c.body << " at " << c.width;
}

TEST_F(ReadableTextTest, CrLfOnRequest) {
  EXPECT_EQ(Export(Parse("<p>one two</p><p>three</p>"), 5, 1), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(ReadableTextTest, AFailedWriteAnswersZeroAndLeavesNoFile) {
  const fs::path missing = folder_ / "no-such-folder" / "out.txt";
  EXPECT_EQ(ConvertXMLtoTextEx(Parse("<p>x</p>"), missing.c_str(), 80, 0, 1), 0);
  EXPECT_FALSE(fs::exists(missing.parent_path()));
  EXPECT_EQ(ConvertXMLtoTextEx(Parse("<p>x</p>"), nullptr, 80, 0, 1), 0);
  EXPECT_EQ(ConvertXMLtoTextEx(xml::Document(), (folder_ / "empty.txt").c_str(), 80, 0, 1), 0);
}

// Removes line ends and blanks: what wrapping may move or drop.
std::string Visible(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c != '\n' && c != '\r' && c != ' ') out += c;
  }
  return out;
}

TEST_F(ReadableTextTest, WrappingTheFixturesLosesNothingAndKeepsEveryRowValidUtf8) {
  for (const auto& entry : fs::directory_iterator(fs::path(SAYVANE_FIXTURES_DIR) / "roundtrip")) {
    if (entry.path().extension() != ".xml") continue;
    xml::Document document;
    ASSERT_TRUE(document.load(entry.path().string())) << entry.path();
    const std::string whole = Export(document, 0);
    ASSERT_NE(whole, "<failed>") << entry.path();
    for (const int width : {1, 7, 20, 80}) {
      const std::string wrapped = Export(document, width, 1);
      EXPECT_EQ(Visible(wrapped), Visible(whole)) << entry.path() << " at " << width;
      std::istringstream rows(wrapped);
      for (std::string row; std::getline(rows, row);) {
        ASSERT_TRUE(!row.empty() && row.back() == '\r') << entry.path();
        EXPECT_EQ(text::Utf16ToUtf8(text::Utf8ToUtf16(row)), row) << entry.path() << ": " << row;
      }
    }
    // Exporting again gives the same bytes.
    EXPECT_EQ(Export(document, 20, 1), Export(document, 20, 1));
  }
}

}  // namespace
