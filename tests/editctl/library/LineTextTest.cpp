// Line texts, title lines, the styled-text formula test, reading markup of a paragraph
// and markup loading, on paragraphs and files as a user writes them.
#include "editctl/base/LineText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "editctl/base/UiLanguage.h"
#include "editctl/library/MarkupLoading.h"
#include "editctl/library/ParagraphExports.h"
#include "editctl/library/TitleLines.h"
#include "editctl/model/TextStyleEncode.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"

namespace {

namespace fs = std::filesystem;

// "x = " and a fraction a over b, as the editor writes it.
constexpr char kFractionLine[] =
    "<p>x = <mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>a</munit></mlink>"
    "<mlink type=\"under\"><munit>b</munit></mlink></munit></mblock></p>";

xml::Document Parse(std::string_view markup) {
  xml::Document document;
  document.setPreserveWhiteSpace(true);
  EXPECT_TRUE(document.loadXML(markup)) << markup;
  return document;
}

std::string Utf8(const std::u16string& text) { return text::Utf16ToUtf8(text); }

class LineText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
  static void TearDownTestSuite() { GlyphbankPack_Terminate(); }
  void SetUp() override { SetJapaneseUiOverride(true); }
  void TearDown() override {
    SetJapaneseUiOverride(std::nullopt);
    Qlt_SetTextStyleEncode(0);
  }
};

TEST_F(LineText, TextOfLineContent) {
  const struct {
    const char* markup;
    const char* text;
  } cases[] = {
      {"<p>abc<span>d</span><i>e</i><b>f</b><u>g</u><s>h</s><box>i</box><read>j</read><a href='u'>k</a></p>",
       "abcdefghij"},
      {"<p>表<table><cell><p>1</p></cell><cell><p>2</p></cell></table></p>", "表[1][2]"},
      {"<p><ruby><rb>漢字</rb><rt>かんじ</rt></ruby>です<!-- note --><?pi x?></p>", "漢字です"},
      {"<p><char entity=\"1\">alpha</char> = <b>!</b></p>", "α = !"},
      {"<p><mblock><munit>x</munit><munit>+</munit><munit>1</munit></mblock></p>", "x+1"},
      {kFractionLine, "x = 《数式》"},
      {"<p><mblock><munit>A</munit><marray><melem><munit>1</munit></melem></marray></mblock></p>", "《数式》"},
      {"<p><img alt='picture'/><unknown>z</unknown></p>", ""},
  };
  for (const auto& c : cases) {
    const xml::Document document = Parse(c.markup);
    EXPECT_EQ(Utf8(LineTextWithTex(document.documentElement(), false)), c.text) << c.markup;
  }
  // With TeX text asked for, a formula reads as its cleaned TeX text.
  const xml::Document plain = Parse("<p>y<mblock><munit>x</munit></mblock></p>");
  EXPECT_EQ(Utf8(LineTextWithTex(plain.documentElement(), true)), "yx");
  EXPECT_EQ(LineTextWithTex(xml::Node(), false), u"");
}

TEST_F(LineText, TexTextCleaning) {
  const struct {
    const char16_t* tex;
    const char16_t* cleaned;
  } cases[] = {
      {u"$\\displaystyle \\frac{a}{b}$", u" frac{a}{b}"},
      {u"\\bm{x}", u"x"},
      {u"\\bm{x", u"bm{x"},  // never closed: the wrapper stays, only its backslash goes
      {u"\\mathrm{d}x", u"dx"},
      {u"\\bm{\\mathrm{v}}", u"v"},
      {u"\\bm{a{b}c}+\\bm{y}", u"a{b}c+y"},
      {u"\\bm{}\\bm{z}", u"z"},
      {u"a\\b", u"a b"},
      {u"1\\,2", u"1,2"},
      {u"\\sqrt{2}", u"sqrt{2}"},
      {u"$$", u""},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanTexText(c.tex), c.cleaned) << Utf8(c.tex);
}

TEST_F(LineText, LineToTextCountsTheWholeTextWhateverTheBuffer) {
  const xml::Document document = Parse(kFractionLine);
  const xml::Node p = document.documentElement();
  const int whole = static_cast<int>(std::strlen("x = 《数式》"));
  EXPECT_EQ(Qlt_LineToText(p, nullptr, 0), whole);

  char small[4];
  std::memset(small, 'Z', sizeof small);
  EXPECT_EQ(Qlt_LineToText(p, small, 4), whole);
  EXPECT_STREQ(small, "x =");

  // A cut never splits a character: five bytes leave room for "x = " only.
  char cut[8];
  std::memset(cut, 'Z', sizeof cut);
  EXPECT_EQ(Qlt_LineToText(p, cut, 6), whole);
  EXPECT_STREQ(cut, "x = ");
  EXPECT_EQ(cut[5], '\0');
  EXPECT_EQ(cut[6], 'Z');  // only the given length is touched

  char big[64];
  EXPECT_EQ(Qlt_LineToText(p, big, sizeof big), whole);
  EXPECT_STREQ(big, "x = 《数式》");
}

TEST_F(LineText, LineToText2MakesATextNodeOfTheLine) {
  const xml::Document document = Parse("<body><p>a<i>b</i></p><p><br/></p></body>");
  xml::Node text = document.documentElement();  // a handle the caller held before
  ASSERT_TRUE(Qlt_LineToText2(document.selectSingleNode(std::string_view("body/p")), &text, 0));
  EXPECT_EQ(text.nodeType(), xml::NodeType::Text);
  EXPECT_EQ(text.nodeValue(), u"ab");
  EXPECT_TRUE(text.ownerDocument() == document);
  EXPECT_TRUE(text.parentNode().isNull());

  EXPECT_FALSE(Qlt_LineToText2(document.selectSingleNode(std::string_view("body/p[1]")), &text, 1));
  EXPECT_TRUE(text.isNull());
  EXPECT_FALSE(Qlt_LineToText2(document.documentElement(), nullptr, 0));
}

TEST_F(LineText, TitleLineTest) {
  const struct {
    const char* markup;
    bool title;
  } cases[] = {
      {"<p>Introduction</p>", true},
      {"<p/>", false},
      {"<p style=\"ページ番号\">3</p>", false},
      {"<p style=\"pagenumber\">3</p>", false},
      {"<p style=\"PageNumberX\">3</p>", true},
      {"<p style=\"タイトル\">題</p>", true},
      {"<p><span type=\"html\">&lt;hr&gt;</span></p>", false},
      {"<p><span type=\"html\">a</span><span type=\"html\">b</span></p>", false},
      {"<p><span type=\"html\">a</span>text</p>", true},
      {"<p><span>styled</span></p>", true},
      {"<q>x</q>", false},
  };
  for (const auto& c : cases) {
    const xml::Document document = Parse(c.markup);
    EXPECT_EQ(Qlt_IsTitleLine(document.documentElement()), c.title) << c.markup;
  }
  EXPECT_FALSE(Qlt_IsTitleLine(xml::Node()));
  const xml::Document document = Parse("<p>x</p>");
  EXPECT_FALSE(Qlt_IsTitleLine(document.documentElement().firstChild()));
}

TEST_F(LineText, TitleLineOfASection) {
  const struct {
    const char* markup;
    int found;
    int index;
    const char* text;
  } cases[] = {
      // No styled title, first line empty: the second line is the title.
      {"<section><contents><p/><p>Chapter 1</p><p>Body</p></contents></section>", 1, 1, "Chapter 1"},
      // The styled title wins over an earlier title line.
      {"<section><contents><p>Lead</p><p style=\"Title\">Heading</p></contents></section>", 1, 1, "Heading"},
      {"<section><contents><p style=\"ページ番号\">2</p><p style=\"タイトル\">見出し</p></contents></section>", 1, 1,
       "見出し"},
      {"<section><contents><p/><p style=\"PageNumber\">4</p></contents></section>", 0, -1, ""},
      {"<section/>", 0, -1, ""},
      {"<chapter><contents><p>x</p></contents></chapter>", 0, -1, ""},
  };
  for (const auto& c : cases) {
    const xml::Document document = Parse(c.markup);
    xml::Node line;
    int index = 99;
    EXPECT_EQ(Qlt_GetTitleLine(document.documentElement(), &line, &index), c.found) << c.markup;
    EXPECT_EQ(index, c.index) << c.markup;
    EXPECT_EQ(Utf8(line.text()), c.text) << c.markup;
    EXPECT_EQ(Qlt_GetTitleLine(document.documentElement(), nullptr, nullptr), c.found) << c.markup;
  }
}

TEST_F(LineText, TitleLineLeavesTheCallersLinesAsTheyWere) {
  // The host marks its lines with line_index itself; looking up the title keeps them.
  constexpr char kSection[] =
      "<section><contents><p line_index=\"10\">a</p><p>b</p><p style=\"Title\" line_index=\"12\">T</p>"
      "</contents></section>";
  const xml::Document document = Parse(kSection);
  const std::u16string before = document.xml();
  int index = -1;
  xml::Node line;
  ASSERT_EQ(Qlt_GetTitleLine(document.documentElement(), &line, &index), 1);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(line.getAttribute(std::string_view("line_index")), u"12");
  EXPECT_EQ(document.xml(), before);
}

TEST_F(LineText, TextStyleFormulaTest) {
  const struct {
    const char* markup;
    int styled;
  } cases[] = {
      {"<mblock><munit>x</munit><munit>y<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock>", 1},
      {"<mblock><munit entity=\"1\">Gamma</munit><munit>a<mlink type=\"rrsub\"><munit>i</munit></mlink></munit>"
       "</mblock>",
       1},
      {"<mblock><munit entity=\"1\" style=\"sup\">dagger</munit></mblock>", 1},
      {"<mblock><munit entity=\"1\">gamma</munit></mblock>", 0},  // not a text-style entity
      {"<mblock><munit style=\"sup\">circ</munit></mblock>", 0},
      {"<mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink><mlink type=\"rsub\"><munit>1</munit>"
       "</mlink></munit></mblock>",
       0},
      {"<mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink></munit></mblock>", 0},
      {"<mblock><munit>e<mlink type=\"rsup\"><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit>"
       "</mlink></munit></mblock>",
       0},
      {"<mblock><marray><melem><munit>1</munit></melem></marray></mblock>", 0},
      {"<p><munit>x</munit></p>", 0},
  };
  for (const auto& c : cases) {
    const xml::Document document = Parse(c.markup);
    EXPECT_EQ(Qlt_IsTextStyleFormula(document.documentElement(), 0), c.styled) << c.markup;
  }
  EXPECT_EQ(Qlt_IsTextStyleFormula(xml::Node(), 0), 0);
  // The longer table of mode 1 knows more entities.
  const xml::Document upsilon = Parse("<mblock><munit entity=\"1\">Upsilon</munit></mblock>");
  EXPECT_EQ(Qlt_IsTextStyleFormula(upsilon.documentElement(), 0), 0);
  Qlt_SetTextStyleEncode(1);
  EXPECT_EQ(Qlt_IsTextStyleFormula(upsilon.documentElement(), 0), 1);
}

TEST_F(LineText, ConvertReadOmlWritesTheParagraphAsReadingMarkup) {
  const xml::Document document = Parse("<body><p align=\"center\">ab<b>c</b></p><q/></body>");
  const std::u16string before = document.xml();
  xml::Document reading = xml::Document::null();
  ASSERT_EQ(Qlt_ConvertReadOml(document.selectSingleNode(std::string_view("body/p")), &reading), 1);
  ASSERT_FALSE(reading.isNull());
  EXPECT_FALSE(reading == document);
  const xml::Node root = reading.documentElement();
  EXPECT_EQ(root.nodeName(), u"p");
  EXPECT_EQ(root.getAttribute(std::string_view("align")), u"center");
  EXPECT_FALSE(root.selectNodes(std::string_view(".//read")).length() == 0) << Utf8(root.xml());
  EXPECT_EQ(Utf8(root.text()), "abc");
  EXPECT_EQ(document.xml(), before);

  xml::Document untouched = document;
  EXPECT_EQ(Qlt_ConvertReadOml(document.selectSingleNode(std::string_view("body/q")), &untouched), 0);
  EXPECT_TRUE(untouched == document);
  EXPECT_EQ(Qlt_ConvertReadOml(document.selectSingleNode(std::string_view("body/p")), nullptr), 0);
}

class MarkupLoading : public LineText {
 protected:
  void SetUp() override {
    LineText::SetUp();
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "markuploading" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  fs::path Write(const std::string& name, std::string_view bytes) {
    const fs::path path = folder_ / fs::u8path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path folder_;
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter scope_{boxes_};
};

constexpr char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\">\n\t<body>\n\t\t<p>x <b>y</b></p>\n"
    "\t</body>\n</OrvaneDocument>\n";

TEST_F(MarkupLoading, LoadsWithWhiteSpaceKeptUnderEveryName) {
  // A name the ANSI code page lacks (Hangul) reaches the file through every form.
  const fs::path path = Write("数式 노트.oml", kDocument);
  using Loader = int (*)(const fs::path&, xml::Document*);
  const Loader loaders[] = {
      [](const fs::path& p, xml::Document* d) { return Qlt_LoadOmlxW(p.u16string().c_str(), d, 1); },
      [](const fs::path& p, xml::Document* d) { return Qlt_LoadOmlW(p.u16string().c_str(), d, 1); },
      [](const fs::path& p, xml::Document* d) { return Qlt_LoadOmlxA(p.string().c_str(), d, 1); },
      [](const fs::path& p, xml::Document* d) { return Qlt_LoadOmlA(p.string().c_str(), d, 1); },
  };
  for (Loader load : loaders) {
    xml::Document document = xml::Document::null();
    ASSERT_EQ(load(path, &document), 1);
    ASSERT_FALSE(document.isNull());
    EXPECT_EQ(Utf8(document.selectSingleNode(std::string_view("//body")).text()), "\n\t\tx y\n\t");
  }
  EXPECT_TRUE(boxes_.Asked().empty());
}

TEST_F(MarkupLoading, MissingFileStoresNothing) {
  xml::Document held;
  const xml::Document before = held;
  EXPECT_EQ(Qlt_LoadOmlxW((folder_ / "none.omlx").u16string().c_str(), &held, 1), 0);
  EXPECT_TRUE(held == before);
  EXPECT_EQ(Qlt_LoadOmlxW(folder_.u16string().c_str(), &held, 1), 0);  // a folder is no file
  EXPECT_EQ(Qlt_LoadOmlxA(nullptr, &held, 1), 0);
  EXPECT_TRUE(held == before);
  EXPECT_TRUE(boxes_.Asked().empty());
}

TEST_F(MarkupLoading, ParseErrorIsReportedAndTheDocumentStillHandedOut) {
  const std::string longText(150, 'w');
  const fs::path path = Write("broken.oml", "<OrvaneDocument>\r\n<body><p>" + longText + "</q></body>\r\n</OrvaneDocument>");
  xml::Document document = xml::Document::null();
  EXPECT_EQ(Qlt_LoadOmlxW(path.u16string().c_str(), &document, 0), 0);
  EXPECT_FALSE(document.isNull());
  EXPECT_NE(document.parseError().errorCode, 0);
  EXPECT_TRUE(boxes_.Asked().empty());

  boxes_.Answer(IDOK);
  EXPECT_EQ(Qlt_LoadOmlxW(path.u16string().c_str(), &document, 1), 0);
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  const ui::MessageBoxRequest& box = boxes_.Asked()[0];
  EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  const std::string text = Utf8(box.text);
  // The reason in the interface's words, not the parser's.
  const std::string expected = std::string("Reason=終了タグが開始タグと対応していません") + "[L=2/P=" +
                               std::to_string(document.parseError().linepos) + "]\nSource=<body><p>" +
                               longText.substr(0, 100 - 9);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(MarkupLoading, ExternalEntitiesAreNeverResolved) {
  Write("secret.txt", "TOP SECRET");
  const std::string markup =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE OrvaneDocument [<!ENTITY secret SYSTEM \"secret.txt\">]>\n"
      "<OrvaneDocument><body><p>&secret;</p></body></OrvaneDocument>\n";
  for (const char* name : {"external.oml", "external.omlx", "external.XML"}) {
    const fs::path path = Write(name, markup);
    xml::Document document = xml::Document::null();
    boxes_.Answer(IDOK);  // a report, should the layer refuse the reference
    Qlt_LoadOmlxW(path.u16string().c_str(), &document, 1);
    ASSERT_FALSE(document.isNull()) << name;
    EXPECT_EQ(Utf8(document.xml()).find("TOP SECRET"), std::string::npos) << name;
    EXPECT_EQ(Utf8(document.text()).find("TOP SECRET"), std::string::npos) << name;
  }
}

}  // namespace
