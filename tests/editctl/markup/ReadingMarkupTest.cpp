// Reading markup: document lines read by the body reader and written by the line writer
// in reading modes 1, 2 and 3, checked against what a reader of each line expects.
#include <gtest/gtest.h>

#include <string>

#include "editctl/base/FractionMode.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/markup/ReadingPasses.h"
#include "speech/ReadingSettings.h"
#include "tests/editctl/markup/ReaderFixture.h"
#include "tests/editctl/tables/TableMarkupHooks.h"

using namespace model_test;

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);
const auto* const kTableHooks = ::testing::AddGlobalTestEnvironment(new tables_test::TableMarkupHooksEnvironment);

// A document body of the given paragraphs, read as the library reads a body.
struct Body {
  explicit Body(const std::string& paragraphs) {
    Qlt_SetCurrentOmlVersion(260);
    EXPECT_TRUE(doc.loadXML("<body>" + paragraphs + "</body>"));
    EXPECT_TRUE(ReadBody(lines, doc.documentElement()));
  }
  // Line k written in reading mode `mode` as markup text.
  std::string Read(int k, int mode) {
    WriterOptions o;
    o.readMode = mode;
    xml::Node p;
    EXPECT_EQ(WriteParagraphAttributes(*lines.GetItem(k), p, xml::Document(), 0, -1, o), 0);
    return p ? text::Utf16ToUtf8(p.xml()) : std::string();
  }
  xml::Document doc;
  CLineBlocks lines;
};

#define U(x) "<munit>" x "</munit>"
#define E(x) "<munit entity=\"1\">" x "</munit>"

// The unit that holds a whole formula line, around the formula's markup.
std::string Unit(int line, int next, const char* content, bool notRead) {
  return "<p><read line_index=\"" + std::to_string(line) + "\" node_index=\"0\" next_index=\"" + std::to_string(next) +
         "\" end_of_line=\"1\" last_block=\"1\"" + (notRead ? " text_style=\"not\"" : "") + ">" + content + "</read></p>";
}

struct Case {
  const char* name;
  const char* markup;  // one `p`
  int next;            // next_index of its unit
  const char* read;    // the unit's content in reading mode 1
  bool notRead;
};

const Case kCases[] = {
    {"ruby and span", "<p><ruby><rb>\xe6\xbc\xa2</rb><rt>kan</rt></ruby>a<span yomi=\"ei\">b</span></p>", 8,
     "<ruby><rb>\xe6\xbc\xa2</rb><rt>kan</rt></ruby>a<span yomi=\"ei\">b</span>", false},
    {"mixed fraction", "<p><mblock>" U("1") "<munit entity=\"1\">frac<mlink type=\"upper\">" U("1") "</mlink>"
     "<mlink type=\"under\">" U("2") "</mlink></munit></mblock></p>", 7,
     "<mblock text_style=\"not\"><munit category=\"numeric\" uniform_position=\"1\" uniform_text=\"1\">1</munit>"
     "<munit category=\"othersymbols\" entity=\"1\" entity_text=\"frac\" upper=\"digit\" under=\"digit\" from=\"molecule\" "
     "type=\"mixed\" mixed_number=\"1\">frac<mlink type=\"upper\"><munit category=\"numeric\" uniform_position=\"1\" "
     "uniform_text=\"1\">1</munit></mlink><mlink type=\"under\"><munit category=\"numeric\" uniform_position=\"1\" "
     "uniform_text=\"2\">2</munit></mlink></munit></mblock>", true},
    {"root", "<p><mblock><munit entity=\"1\">sqrt<mlink type=\"under\">" U("2") "</mlink></munit></mblock></p>", 4,
     "<mblock text_style=\"not\"><munit category=\"bigsymbol\" entity_text=\"sqrt\" entity=\"1\" under=\"digit\">sqrt"
     "<mlink type=\"under\"><munit category=\"numeric\" uniform_position=\"1\" uniform_text=\"2\">2</munit></mlink>"
     "</munit></mblock>", true},
    // A lone letter's square and a function name's square are both simple.
    {"scripts on a roman and a function base", "<p><mblock><munit>x<mlink type=\"rsup\">" U("2") "</mlink></munit>"
     "<munit entity=\"1\">sin<mlink type=\"rsup\">" U("2") "</mlink></munit></mblock></p>", 7,
     "<mblock text_style=\"not\"><munit category=\"roman\" uniform_position=\"1\" uniform_text=\"x\" rsup=\"digit\" "
     "rsup_text=\"2\" right_super=\"simple\">x<mlink type=\"rsup\"><munit category=\"numeric\" uniform_position=\"1\" uniform_text=\"2\">2</munit>"
     "</mlink></munit><munit category=\"function\" entity_text=\"sin\" entity=\"1\" rsup=\"digit\" rsup_text=\"2\" "
     "right_super=\"simple\">sin<mlink type=\"rsup\"><munit category=\"numeric\" uniform_position=\"1\" "
     "uniform_text=\"2\">2</munit></mlink></munit></mblock>", true},
    // Two pairs, bars 1-2 and 3-4: the third bar opens again after the operator.
    {"absolute values", "<p><mblock>" E("vert") U("x") E("vert") U("+") E("vert") U("y") E("vert") "</mblock></p>", 8,
     "<mblock text_style=\"not\"><munit category=\"parenthesis\" entity_text=\"vert\" leftpar=\"vert\">|</munit>"
     "<munit category=\"roman\" uniform_position=\"1\" uniform_text=\"x\">x</munit><munit category=\"parenthesis\" "
     "entity_text=\"vert\" rightpar=\"vert\">|</munit><munit category=\"binary operator\">+</munit><munit "
     "category=\"parenthesis\" entity_text=\"vert\" leftpar=\"vert\">|</munit><munit category=\"roman\" "
     "uniform_position=\"1\" uniform_text=\"y\">y</munit><munit category=\"parenthesis\" entity_text=\"vert\" "
     "rightpar=\"vert\">|</munit></mblock>", true},
    {"norm", "<p><mblock>" E("Vert") U("x") E("Vert") "</mblock></p>", 4,
     "<mblock text_style=\"not\"><munit category=\"parenthesis\" entity_text=\"Vert\" entity=\"1\" leftpar=\"Vert\">Vert"
     "</munit><munit category=\"roman\" uniform_position=\"1\" uniform_text=\"x\">x</munit><munit "
     "category=\"parenthesis\" entity_text=\"Vert\" entity=\"1\" rightpar=\"Vert\">Vert</munit></mblock>", true},
    {"matrix", "<p><mblock><marray type=\"parenthesis\"><melem>" U("a") E("Tab") U("b") "</melem><melem>" U("c")
     E("Tab") U("d") "</melem></marray></mblock></p>", 11,
     "<mblock text_style=\"not\"><marray type=\"parenthesis\" lines=\"2\" characters=\"6\" tabstops=\"2\"><melem><munit "
     "category=\"roman\" uniform_position=\"1\" uniform_text=\"a\">a</munit><munit category=\"control key\" "
     "entity=\"1\">Tab</munit><munit category=\"roman\" uniform_position=\"1\" uniform_text=\"b\">b</munit></melem>"
     "<melem><munit category=\"roman\" uniform_position=\"1\" uniform_text=\"c\">c</munit><munit category=\"control "
     "key\" entity=\"1\">Tab</munit><munit category=\"roman\" uniform_position=\"1\" uniform_text=\"d\">d</munit>"
     "</melem></marray></mblock>", true},
    {"chemical symbols", "<p><mblock type=\"chemical\">" U("N") U("a") U("C") U("l") "</mblock></p>", 5,
     "<mblock type=\"chemical\" text_style=\"safe\"><munit category=\"chemical\" entity=\"1\">Na</munit><munit "
     "category=\"chemical\" entity=\"1\">Cl</munit></mblock>", false},
    {"chemical charges", "<p><mblock type=\"chemical\">" U("C") "<munit>a<mlink type=\"rsup\">" U("2") U("+")
     "</mlink></munit>" U("O") "<munit>O<mlink type=\"rsup\">" U("2") E("minus") "</mlink></munit></mblock></p>", 11,
     "<mblock type=\"chemical\" text_style=\"not\"><munit category=\"chemical\" entity=\"1\" rsup_text=\"2+\">Ca<mlink "
     "type=\"rsup\"><munit category=\"chemical\" uniform_position=\"1\">2</munit><munit category=\"chemical\" "
     "uniform_position=\"2\" uniform_text=\"2+\">+</munit></mlink></munit><munit category=\"chemical\" entity=\"1\">O"
     "</munit><munit category=\"chemical\" rsup_text=\"2-\">O<mlink type=\"rsup\"><munit category=\"chemical\" "
     "uniform_position=\"1\">2</munit><munit category=\"chemical\" entity=\"1\" uniform_position=\"2\" "
     "uniform_text=\"2-\">minus</munit></mlink></munit></mblock>", true},
    {"decimal comma", "<p><mblock>" U("3") U(",") U("5") "</mblock></p>", 4,
     "<mblock text_style=\"safe\"><munit category=\"numeric\" uniform_position=\"1\">3</munit><munit "
     "category=\"numeric\" uniform_position=\"2\">,</munit><munit category=\"numeric\" uniform_position=\"3\" "
     "uniform_text=\"3,5\">5</munit></mblock>", false},
    {"degrees", "<p><mblock><munit>9<mlink type=\"rsup\">" E("circ") "</mlink></munit></mblock></p>", 4,
     "<mblock text_style=\"safe\"><munit category=\"numeric\" uniform_position=\"1\" uniform_text=\"9\" "
     "rsup=\"degree\">9<mlink type=\"rsup\"><munit category=\"point\" entity=\"1\">circ</munit></mlink></munit>"
     "</mblock>", false},
    {"derivative", "<p><mblock><munit italic=\"1\">f<mlink type=\"rsup\">" E("leftpar")
     "<munit italic=\"1\">n</munit>" E("rightpar") "</mlink></munit></mblock></p>", 6,
     "<mblock text_style=\"safe\"><munit category=\"roman\" italic=\"1\" uniform_position=\"1\" uniform_text=\"f\" "
     "rsup_text=\"n\" type=\"derivation\">f<mlink type=\"rsup\"><munit category=\"parenthesis\" "
     "entity_text=\"leftpar\" type=\"simple\">(</munit><munit category=\"roman\" italic=\"1\" uniform_position=\"1\" "
     "uniform_text=\"n\">n</munit><munit category=\"parenthesis\" entity_text=\"rightpar\" type=\"simple\">)</munit>"
     "</mlink></munit></mblock>", false},
    {"break and trailing pauses", "<p>a<br/>b<tex><char>HalfSpace</char></tex><tex><char>HalfSpace</char></tex></p>", 6,
     "a<br/>b<pause type=\"short\"/><pause type=\"short\"/>", false},
    // A pause between two formulas joins them into one block.
    {"formulas around a pause", "<p>m<mblock>" U("x") "</mblock><tex><char>HalfSpace</char></tex><mblock>" U("y")
     "</mblock></p>", 5,
     "m<mblock text_style=\"safe\"><munit category=\"roman\" uniform_position=\"1\" uniform_text=\"x\">x</munit><pause "
     "type=\"short\"/><munit category=\"roman\" uniform_position=\"2\" uniform_text=\"y\">y</munit></mblock>", false},
};

TEST(ReadingMarkup, LinesInReadingModeOne) {
  std::string all;
  for (const Case& c : kCases) all += c.markup;
  Body b(all);
  ASSERT_EQ(b.lines.GetCount(), static_cast<int>(std::size(kCases)));
  for (int k = 0; k < b.lines.GetCount(); ++k) {
    const Case& c = kCases[k];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(b.Read(k, 1), Unit(k, c.next, c.read, c.notRead));
    // Mode 2 writes the same content without a unit; mode 3 adds the categories.
    const std::string inner = b.Read(k, 2);
    EXPECT_EQ(inner.find("<read"), std::string::npos) << inner;
    const std::string categories = b.Read(k, 3);
    EXPECT_EQ(categories.find("<read"), std::string::npos) << categories;
    if (std::string(c.read).find("category=") != std::string::npos) {
      EXPECT_NE(categories.find("category="), std::string::npos) << categories;
    }
  }
}

TEST(ReadingMarkup, NestedBarsPairInnermostFirst) {
  // |-|x|+1|: the second bar opens after the minus sign, so the third closes it.
  Body b("<p><mblock>" E("vert") E("minus") E("vert") U("x") E("vert") U("+") U("1") E("vert") "</mblock></p>");
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(b.Read(0, 3)));
  const xml::NodeList bars = doc.documentElement().selectNodes(std::string_view(".//munit[@entity_text='vert']"));
  ASSERT_EQ(bars.length(), 4u);
  const char* sides[] = {"leftpar", "leftpar", "rightpar", "rightpar"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(bars.item(i).hasAttribute(std::string_view(sides[i]))) << i;
  EXPECT_EQ(bars.item(0).getAttribute(std::string_view("type")), u"polynomial");
  EXPECT_EQ(bars.item(1).getAttribute(std::string_view("type")), u"");
}

TEST(ReadingMarkup, NumberedEquationArrayIsAReadingTable) {
  Body b("<p><mblock><marray type=\"eqnarray\"><melem>" U("x") U("=") U("1") "</melem><melem>" U("y") U("=") U("2")
         "</melem></marray></mblock></p>");
  const std::string cell =
      "<mblock text_style=\"safe\" eqnarray=\"2\"><munit category=\"roman\" uniform_position=\"1\" "
      "uniform_text=\"%\">%</munit><munit category=\"relative operator\">=</munit><munit category=\"numeric\" "
      "uniform_position=\"1\" uniform_text=\"#\">#</munit></mblock>";
  auto cellOf = [&](char v, char n) {
    std::string s = cell;
    for (char& ch : s) ch = ch == '%' ? v : ch == '#' ? n : ch;
    return s;
  };
  EXPECT_EQ(b.Read(0, 1),
            "<p><table row_num=\"2\" column_num=\"2\" eqnarray=\"2\" text_style=\"not\"><cell row=\"1\" col=\"1\" "
            "eqnarray=\"2\"><p eqnarray=\"2\"><read line_index=\"0\" node_index=\"1\" next_index=\"4\" table_cell=\"1\" "
            "eqnarray=\"2\">" + cellOf('x', '1') + "</read></p></cell><cell row=\"1\" col=\"2\"><p eqnarray=\"2\"><read "
            "eqnarray=\"2\" line_index=\"0\" node_index=\"4\" next_index=\"5\" table_cell=\"1\" last_block=\"1\">(1)</read>"
            "</p></cell><cell row=\"2\" col=\"1\" eqnarray=\"2\"><p eqnarray=\"2\"><read line_index=\"0\" node_index=\"5\" "
            "next_index=\"8\" table_cell=\"1\" eqnarray=\"2\">" + cellOf('y', '2') + "</read></p></cell><cell row=\"2\" "
            "col=\"2\"><p eqnarray=\"2\"><read eqnarray=\"2\" line_index=\"0\" node_index=\"8\" next_index=\"9\" "
            "table_cell=\"1\" last_block=\"1\">(2)</read></p></cell></table></p>");
  // Inside another unit, and without units, it stays an array.
  EXPECT_NE(b.Read(0, 2).find("<marray type=\"eqnarray\""), std::string::npos);
}

TEST(ReadingMarkup, LineBreakLeavesTheUnitWhenTheSpeechSettingAsks) {
  Body b("<p>a<br/>b<br/></p>");
  const int saved = nNewLineReadMode;
  nNewLineReadMode = 1;
  EXPECT_EQ(b.Read(0, 1), "<p><read line_index=\"0\" node_index=\"0\" next_index=\"5\" end_of_line=\"1\" "
                          "last_block=\"1\">a<br/>b</read><br/></p>");
  nNewLineReadMode = saved;
  EXPECT_NE(b.Read(0, 1).find("b<br/></read>"), std::string::npos);
}

// A voice span reads in units of its own, and what stands around it in the paragraph
// is read too, in units that end where the span's start and start where they end. A
// last unit of pauses alone joins the unit before it.
TEST(ReadingMarkup, VoiceSpanUnitsKeepTheTextAroundThem) {
  Body b("<p>ab<span voice=\"slow\">cd</span>ef</p><p>ab<span voice=\"slow\">cd</span></p>");
  const std::string around = b.Read(0, 1);
  EXPECT_EQ(around,
            "<p><read line_index=\"0\" node_index=\"0\" next_index=\"3\">ab</read>"
            "<read line_index=\"0\" node_index=\"3\" next_index=\"6\" voice=\"slow\">cd</read>"
            "<read line_index=\"0\" node_index=\"6\" next_index=\"9\" end_of_line=\"1\" last_block=\"1\">ef</read></p>")
      << around;
  // Nothing after the span: the span's unit takes the paragraph's end.
  const std::string before = b.Read(1, 1);
  EXPECT_EQ(before,
            "<p><read line_index=\"1\" node_index=\"0\" next_index=\"3\">ab</read>"
            "<read line_index=\"1\" node_index=\"3\" next_index=\"7\" voice=\"slow\" end_of_line=\"1\" "
            "last_block=\"1\">cd</read></p>")
      << before;
}

// Only a letter that stands alone in its run takes a simple square; in "ab squared" the
// square belongs to the run, and a number's square is read with the number.
TEST(ReadingMarkup, SimpleSquaresOfLoneLettersOnly) {
  Body b("<p><mblock>" U("x") "<munit>y<mlink type=\"rsup\">" U("2") "</mlink></munit></mblock></p>"
         "<p><mblock>" U("x") U("+") "<munit>y<mlink type=\"rsup\">" U("2") "</mlink></munit></mblock></p>"
         "<p><mblock><munit>3<mlink type=\"rsup\">" U("2") "</mlink></munit></mblock></p>");
  EXPECT_EQ(b.Read(0, 1).find("right_super"), std::string::npos) << b.Read(0, 1);
  EXPECT_NE(b.Read(1, 1).find("right_super=\"simple\">y"), std::string::npos) << b.Read(1, 1);
  EXPECT_EQ(b.Read(2, 1).find("right_super"), std::string::npos) << b.Read(2, 1);
}

TEST(ReadingMarkup, FractionModeNamesTheSideReadFirst) {
  Body b("<p><mblock><munit entity=\"1\">frac<mlink type=\"upper\">" U("1") "</mlink><mlink type=\"under\">" U("x")
         U("+") U("1") "</mlink></munit></mblock></p>");
  const int saved = SetFracModeForTesting(1);
  const std::string read = b.Read(0, 3);
  SetFracModeForTesting(saved);
  EXPECT_NE(read.find("from=\"denominator\" type=\"polynomial\""), std::string::npos) << read;
}

// Writing reads the model only: a bold ideographic space at the start of a line is
// written without `b` and stays bold; only the caret's character carries curpos.
TEST(ReadingMarkup, WritingLeavesTheModelAndMarksOnlyTheCaret) {
  Body b("<p><b>\xe3\x80\x80</b>ab</p>");
  CLineBlock& line = *b.lines.GetItem(0);
  for (int mode : {1, 2, 3}) {
    WriterOptions o;
    o.readMode = mode;
    o.caretNode = line.GetItem(2);
    xml::Node p;
    ASSERT_EQ(WriteParagraphAttributes(line, p, xml::Document(), 0, -1, o), 0);
    const std::string read = text::Utf16ToUtf8(p.xml());
    EXPECT_EQ(read.find("<b>"), std::string::npos) << read;
    EXPECT_EQ(p.selectNodes(std::string_view(".//*[@curpos]")).length(), 1u) << read;
    EXPECT_NE(read.find("<char curpos=\"1\">b</char>"), std::string::npos) << read;
    EXPECT_TRUE(line.GetItem(0)->IsBold());
  }
}

TEST(ConsolidateTextStyle, NotReadSpreadsAcrossPausesAndPartsLoseTheirMarks) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<p><mblock><munit text_style=\"safe\">x</munit></mblock><pause/><mblock><munit text_style=\"not\">y</munit>"
      "</mblock></p>")));
  xml::Node p = doc.documentElement();
  EXPECT_FALSE(ConsolidateTextStyle(p.firstChild(), 0));
  EXPECT_EQ(text::Utf16ToUtf8(p.xml()).find("<mblock text_style"), std::string::npos);
  EXPECT_FALSE(ConsolidateTextStyle(p.firstChild(), 1));
  EXPECT_TRUE(ConsolidateTextStyle(p.lastChild(), 1));
  EXPECT_EQ(text::Utf16ToUtf8(p.xml()),
            "<p><mblock text_style=\"not\"><munit>x</munit></mblock><pause/><mblock text_style=\"not\"><munit>y</munit>"
            "</mblock></p>");
}

}  // namespace
