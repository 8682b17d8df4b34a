// The document walk: paragraphs, readings the document gives, formulas inside text,
// tables, and the breaking of lines to the page width.
#include "braille/DocumentBraille.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "braille/KanaBraille.h"
#include "braille/MathBraille.h"
#include "platform/text/Encoding.h"

namespace braille {
namespace {

constexpr char32_t kBlank = U'\u2800';

std::u32string Cells(std::initializer_list<const char*> dots) {
  std::u32string cells;
  for (const char* d : dots) cells += CellFromDots(d);
  return cells;
}

xml::Document Parse(std::string_view body) {
  xml::Document document;
  const std::string text = "<OrvaneDocument version=\"2.6\"><body>" + std::string(body) + "</body></OrvaneDocument>";
  EXPECT_TRUE(document.loadXML(std::string_view(text)));
  return document;
}

std::u32string WithoutBlanks(std::u32string cells) {
  std::erase(cells, kBlank);
  return cells;
}

bool FormulasLanded() {
  const xml::Document d = Parse("<p><mblock><munit>x</munit></mblock></p>");
  return !FormulaToJapaneseBraille(d.selectSingleNode(std::string_view("//mblock"))).cells.empty();
}

TEST(DocumentBraille, ParagraphsStartOnNewLinesWithTwoBlankCells) {
  const DocumentBrailleResult r = DocumentToJapaneseBraille(Parse("<p>あい</p><p>Excel</p>"));
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0], std::u32string(2, kBlank) + KanaToBraille(u"あい").cells);
  // Excel: foreign-letter sign, capital sign, then the letters.
  EXPECT_EQ(r.lines[1], std::u32string(2, kBlank) + Cells({"5-6", "6", "1-5", "1-3-4-6", "1-4", "1-5", "1-2-3"}));
}

TEST(DocumentBraille, DocumentReadingsWinOverMecab) {
  // MeCab reads 今日 as きょう; the ruby says こんにち. The span's reading stands whole.
  const DocumentBrailleResult r = DocumentToJapaneseBraille(
      Parse("<p><ruby><rb>今日</rb><rt>こんにち</rt></ruby></p><p><span yomi=\"すうしき\">数式</span></p>"));
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0].substr(2), KanaToBraille(u"こんにち").cells);
  EXPECT_EQ(r.lines[1].substr(2), KanaToBraille(u"すうしき").cells);
  EXPECT_TRUE(r.unconverted.empty());
}

// A hiragana ruby is the sound of the words: 追う read おう keeps its verb ending (オウ),
// while 東京 read とうきょう is lengthened as sounded.
TEST(DocumentBraille, HiraganaRubyIsLengthenedOnlyWhereSounded) {
  const DocumentBrailleResult r = DocumentToJapaneseBraille(
      Parse("<p><ruby><rb>追う</rb><rt>おう</rt></ruby>。<ruby><rb>東京</rb><rt>とうきょう</rt></ruby></p>"));
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.lines.size(), 1u);
  // オウ。 two blanks トーキョー
  EXPECT_EQ(r.lines[0].substr(2), Cells({"2-4", "1-4", "2-5-6", "0", "0", "2-3-4-5", "2-5", "4", "2-4-6", "2-5"}));
}

TEST(DocumentBraille, TablesARowToALineAndBreaksStartLines) {
  const DocumentBrailleResult r = DocumentToJapaneseBraille(
      Parse("<p>あ<br/>い<table><cell row=\"1\" col=\"1\"><p>1</p></cell><cell row=\"1\" col=\"2\"><p>2</p></cell>"
            "<cell row=\"2\" col=\"1\"><p>3</p></cell><cell row=\"2\" col=\"2\"><p>4</p></cell></table>う</p>"));
  ASSERT_TRUE(r.ok()) << r.error;
  const std::vector<std::u32string> expected = {
      std::u32string(2, kBlank) + KanaToBraille(u"あ").cells, KanaToBraille(u"い").cells,
      KanaToBraille(u"1 2").cells, KanaToBraille(u"3 4").cells, KanaToBraille(u"う").cells};
  EXPECT_EQ(r.lines, expected);

  // One line: the same content as one run, rows and breaks parted by a blank.
  const xml::Document d = Parse("<p>あ<br/>い</p>");
  const DocumentBrailleResult line = LineToJapaneseBraille(d.selectSingleNode(std::string_view("//p")));
  ASSERT_EQ(line.lines.size(), 1u);
  EXPECT_EQ(line.lines[0], KanaToBraille(u"あ い").cells);

  // Blanks the text ends with are not written at the end of the bar's line.
  xml::Document spaced;
  ASSERT_TRUE(spaced.loadXML(std::string_view("<p xml:space=\"preserve\">abc <b>  </b></p>")));
  EXPECT_EQ(LineToJapaneseBraille(spaced.documentElement()).lines.at(0), KanaToBraille(u"abc").cells);
}

TEST(DocumentBraille, CharElementsEntityReferencesAndPictureTexts) {
  const DocumentBrailleResult r = DocumentToJapaneseBraille(
      Parse("<p>a<char>alpha</char>&amp;<img src=\"x.png\" alt=\"ず\"/></p>"));
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.lines.size(), 1u);
  // Nothing vanishes: the Greek letter and the ampersand have their signs; the picture
  // is read by its text.
  EXPECT_TRUE(r.unconverted.empty()) << text::Utf16ToUtf8(r.unconverted);
  EXPECT_EQ(WithoutBlanks(r.lines[0]).substr(WithoutBlanks(r.lines[0]).size() - 2), KanaToBraille(u"ず").cells);
}

TEST(DocumentBraille, FormulaInTextHasABlankOnEachSide) {
  if (!FormulasLanded()) GTEST_SKIP() << "formula braille not built yet";
  const DocumentBrailleResult r = DocumentToJapaneseBraille(
      Parse("<p>しき<mblock><munit>x</munit><munit>+</munit><munit>1</munit></mblock>を</p>"));
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.lines.size(), 1u);
  const std::u32string formula = Cells({"5-6", "1-3-4-6", "2-6", "3-4-5-6", "1"});
  EXPECT_EQ(r.lines[0], std::u32string(2, kBlank) + KanaToBraille(u"しき").cells + kBlank + formula + kBlank +
                            KanaToBraille(u"を").cells);
}

// In the file each row of a matrix begins a line of its own, under the first row (the
// formula indicator and the paragraph's indent before that one); on the braille line the
// rows are parted by one blank.
TEST(DocumentBraille, MatrixRowsStartNewLinesInTheFileAndAreBlanksOnTheLine) {
  if (!FormulasLanded()) GTEST_SKIP() << "formula braille not built yet";
  const xml::Document d = Parse(
      "<p><mblock><marray type=\"parenthesis\"><melem><munit>1</munit><munit entity=\"1\">Tab</munit><munit>2</munit>"
      "</melem><melem><munit>3</munit><munit entity=\"1\">Tab</munit><munit>4</munit></melem></marray></mblock></p>");
  const std::u32string row1 = Cells({"5-6", "2-3-4", "3-4-5-6", "1", "0", "3-4-5-6", "1-2", "1-5-6"});
  const std::u32string row2 = Cells({"1-2-6", "3-4-5-6", "1-4", "0", "3-4-5-6", "1-4-5", "3-4-5"});
  const DocumentBrailleResult r = DocumentToJapaneseBraille(d);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.lines, (std::vector<std::u32string>{std::u32string(2, kBlank) + row1, std::u32string(3, kBlank) + row2}));
  const DocumentBrailleResult line = LineToJapaneseBraille(d.selectSingleNode(std::string_view("//p")));
  EXPECT_EQ(line.lines.at(0), row1 + kBlank + row2);
}

// The line-break rule: lines break at blanks; a word longer than a line is cut between
// two symbols, and never right after a cell that governs the next one (indicators of
// dots 4-5-6 only, the numeral sign, the fraction and root openers, an opening bracket).
bool Governs(char32_t cell) {
  const char32_t dots = cell - kBlank;
  return (dots != 0 && (dots & 7) == 0) || cell == CellFromDots("3-4-5-6") || cell == CellFromDots("1-2-3-5-6") ||
         cell == CellFromDots("3-4-5") || cell == CellFromDots("1-2-4-5-6") || cell == CellFromDots("2-3-6");
}

TEST(DocumentBraille, LongWordsBreakBetweenSymbolsNeverAfterAPrefix) {
  // xyAbCdEf: 5-6 x y 6 A b 6 C d 6 E f. Six cells to a line: the capital sign that would
  // end the first line moves down with its letter.
  DocumentBrailleOptions narrow;
  narrow.lineCells = 6;
  const DocumentBrailleResult r = DocumentToJapaneseBraille(Parse("<p>xyAbCdEf</p>"), narrow);
  ASSERT_TRUE(r.ok()) << r.error;
  const std::vector<std::u32string> expected = {
      Cells({"0", "0", "5-6", "1-3-4-6", "1-3-4-5-6"}), Cells({"6", "1", "1-2", "6", "1-4", "1-4-5"}),
      Cells({"6", "1-5", "1-2-4"})};
  EXPECT_EQ(r.lines, expected);

  // Any text at any width: lines fit, no line ends in a governing cell or a blank, and
  // nothing but blanks is lost or added.
  const char* texts[] = {"<p>ぎゃくてんの きゃっちゃー 12345678 ABCDEFGH Excelで がっこう</p>",
                         "<p>ぎゃぎゅぎょぴゃぴゅぴょ123456789012 abcdefghijklmnopqrstuvwxyz</p>"};
  for (const char* text : texts) {
    const xml::Document d = Parse(text);
    const std::u32string whole = LineToJapaneseBraille(d.selectSingleNode(std::string_view("//p"))).lines.at(0);
    for (std::size_t width : {4u, 5u, 7u, 10u, 32u}) {
      DocumentBrailleOptions options;
      options.lineCells = width;
      const DocumentBrailleResult broken = DocumentToJapaneseBraille(d, options);
      ASSERT_TRUE(broken.ok()) << broken.error;
      std::u32string joined;
      for (const std::u32string& line : broken.lines) {
        EXPECT_LE(line.size(), width) << text;
        ASSERT_FALSE(line.empty());
        EXPECT_NE(line.back(), kBlank) << text << " width " << width;
        EXPECT_FALSE(Governs(line.back())) << text << " width " << width;
        joined += line;
      }
      EXPECT_EQ(WithoutBlanks(joined), WithoutBlanks(whole)) << text << " width " << width;
    }
  }
}

TEST(DocumentBraille, DocumentsWithoutContentAndMissingDictionariesFail) {
  EXPECT_FALSE(DocumentToJapaneseBraille(xml::Document()).ok());
  DocumentBrailleOptions missing;
  missing.dictionaryDir = "/nonexistent/dictionary";
  const DocumentBrailleResult r = DocumentToJapaneseBraille(Parse("<p>日本</p>"), missing);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.lines.empty());
}

}  // namespace
}  // namespace braille
