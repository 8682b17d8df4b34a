// Arrays in formulas read aloud: brackets by type, row labels, the reading-markup entries
// of a read element, the array's own links taken out and put back, and the row labels
// made from a user-editable format without ever interpreting it as one.
//
// Most rows here hold no units, so each row reads as nothing: the expected texts are the
// brackets, labels and separators the array reader itself speaks, and at the end the
// array read as a unit of its bracket's code: it has no text of its own, so it reads as a
// blank followed by the blank that ends a unit ("  ").
#include "speech/MathArrayReader.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "speech/FormulaReadDefine.h"
#include "speech/HissanReader.h"
#include "speech/SpeechLibrary.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

namespace fs = std::filesystem;

class MathArrayReader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "matharrayreader";
    fs::create_directories(folder_);
    LoadSetting("");
    // Brackets are wrapped in their category words: "<" and ">" around the reading.
    std::array<std::u16string, 12> options;
    options[4] = u"<";
    options[5] = u">";
    SetCategoryOptionStrings(options);
  }
  void TearDown() override {
    MainFormulaDefines().Free();
    SetCategoryOptionStrings({});
    speech_test::FreeReadSettingWithoutStart();
    fs::remove_all(folder_);
  }
  // A read-setting file of distinctive words; `extra` adds reading-string lines and
  // `definitions` formula reading sections, loaded as the library's main definitions.
  void LoadSetting(const std::string& extra, const std::string& definitions = "") {
    const fs::path path = folder_ / "ReadSetting_t.txt";
    // The extra lines come first: of two lines with one key, the first counts.
    std::ofstream(path, std::ios::binary) << "[ReadStrings]\n"
                                          << extra
                                          << "ArrayNewLine=\"NL \"\n"
                                             "ReadOptBoxEnd=END\n"
                                             "ReadArrayLineFirst=\"FIRST%d \"\n"
                                             "ReadArrayLine=\"ROW%d \"\n"
                                             "ReadHissanPlus=PLUS\n"
                                             "ReadHissanEqual=EQ\n"
                                             "ReadHissanDiv=DIV\n"
                                             "[MathReadingCharacters]\n"
                                             "\"leftpar\",,\"LP\",\"LP\",\"LP\"\n"
                                             "\"rightpar\",,\"RP\",\"RP\",\"RP\"\n"
                                             "\"middleleftpar\",,\"LC\",\"LC\",\"LC\"\n"
                                             "\"middlerightpar\",,\"RC\",\"RC\",\"RC\"\n"
                                             "\"bigleftpar\",,\"LB\",\"LB\",\"LB\"\n"
                                             "\"bigrightpar\",,\"RB\",\"RB\",\"RB\"\n"
                                             "\"langle\",,\"LA\",\"LA\",\"LA\"\n"
                                             "\"rangle\",,\"RA\",\"RA\",\"RA\"\n"
                                             "\"vert\",,\"VB\",\"VB\",\"VB\"\n"
                                             "\"Vert\",,\"NB\",\"NB\",\"NB\"\n"
                                             "\"1\",,\"1\",\"1\",\"1\"\n\"2\",,\"2\",\"2\",\"2\"\n"
                                             "\"3\",,\"3\",\"3\",\"3\"\n\"4\",,\"4\",\"4\",\"4\"\n"
                                             "\"Tab\",,\"TAB\",\"TAB\",\"TAB\"\n"
                                          << definitions;
    ASSERT_TRUE(speech_test::LoadReadSettingWithoutStart(path));
    MainFormulaDefines().Free();
    if (!definitions.empty()) {
      ASSERT_TRUE(MainFormulaDefines().Load(path));
    }
  }
  xml::Node Parse(const std::string& markup) {
    doc_ = xml::Document();
    EXPECT_TRUE(doc_.loadXML(markup)) << markup;
    return doc_.documentElement();
  }
  // The reading of an array given as markup, into a fresh output, with a fresh read
  // element (read_) of its document.
  std::u16string ReadWithReadElement(const std::string& markup) {
    const xml::Node array = Parse(markup);
    read_ = doc_.createElement(u"read");
    std::u16string out;
    EXPECT_TRUE(ReadMathArray(array, out, 1, 0, read_)) << markup;
    return out;
  }
  xml::Document doc_;
  xml::Node read_;
  fs::path folder_;
};

std::string Narrow(const std::u16string& text) { return text::Utf16ToUtf8(text); }

TEST_F(MathArrayReader, OnlyArraysAreRead) {
  std::u16string out = u"kept";
  EXPECT_FALSE(ReadMathArray(xml::Node(), out, 1, 0, xml::Node()));
  EXPECT_FALSE(ReadMathArray(Parse("<munit>x</munit>"), out, 1, 0, xml::Node()));
  EXPECT_FALSE(ReadMathArray(Parse("<MathArrays type='parenthesis'/>"), out, 1, 0, xml::Node()));
  EXPECT_EQ(out, u"kept");
  EXPECT_TRUE(ReadMathArray(Parse("<MathArray type='parenthesis'><MathElem/><MathElem/></MathArray>"), out, 1, 0,
                            xml::Node()))
      << "the long form too";
  EXPECT_EQ(out, u"kept <LP> FIRST1  NL ROW2   <RP>   ") << "an array appends to the output";
}

TEST_F(MathArrayReader, BracketsByTypeAndRightpar) {
  // Two empty rows: the left bracket, the row labels and line word, the right bracket (or
  // the box end) and the array read as a unit.
  const std::u16string rows = u"FIRST1  NL ROW2  ";
  const struct {
    const char* attributes;
    std::u16string left, right;
  } cases[] = {
      {"type='parenthesis'", u" <LP> ", u" <RP>   "},
      {"type='curly'", u" <LC> ", u" <RC>   "},
      {"type='bracket'", u" <LB> ", u" <RB>   "},
      {"type='angle'", u" <LA> ", u" <RA>   "},
      {"type='vert'", u" <VB> ", u" <VB>   "},  // the same code on both sides
      {"type='norm'", u" <NB> ", u" <NB>   "},
      {"type='empty'", u"", u"END  "},
      {"type='unknown'", u"", u"END  "},
      {"", u"", u"END  "},
      {"type='Parenthesis'", u"", u"END  "},  // compared exactly
      {"type='parenthesis' rightpar='empty'", u" <LP> ", u"END  "},
      {"type='parenthesis' rightpar='curly'", u" <LP> ", u" <RC>   "},
      {"type='parenthesis' rightpar='norm'", u" <LP> ", u" <NB>   "},
      {"type='parenthesis' rightpar='unknown'", u" <LP> ", u" <RP>   "},
      {"type='parenthesis' rightpar='plus'", u" <LP> ", u" <RP>   "},  // not a bracket: kept
      {"type='parenthesis' rightpar=''", u" <LP> ", u" <RP>   "},
      {"type='empty' rightpar='angle'", u"", u" <RA>   "},
  };
  for (const auto& c : cases) {
    std::u16string out;
    const std::string markup = std::string("<marray ") + c.attributes + "><melem/><melem/></marray>";
    EXPECT_TRUE(ReadMathArray(Parse(markup), out, 1, 0, xml::Node())) << markup;
    EXPECT_EQ(out, c.left + rows + c.right) << markup;
  }
}

// One row in brackets, without a column separator, is a bracketed expression (what
// \left( ... \right) makes): its brackets are read as typed bracket units around the row,
// each of its own kind, and the array's scripts as scripts of the closing bracket, with
// the marks typed units carry. Definitions here make those marks audible.
TEST_F(MathArrayReader, OneRowReadsAsTypedBrackets) {
  LoadSetting("", "[MathReading:rightpar]\n{@rsup==digit;@rsup_text==2;\"RP-SQUARED#RSUP\"}\n"
                  "{@rsup==polynomial;\"RP-POWER(%RSUP)\"}\n"
                  "[MathReading:vert]\n{@leftpar==vert;@type==polynomial;\"ABS-OF \"}\n{@leftpar==vert;\"ABS \"}\n"
                  "{@rightpar==vert;\" END-ABS\"}\n{@rightpar!=vert;@leftpar!=vert;\" FROM %RSUB TO %RSUP\"}\n"
                  "[MathReading:Vert]\n{@leftpar==Vert;\"NORM \"}\n{@rightpar==Vert;\" END-NORM(%RSUB)\"}\n");
  const std::string one = "<munit category='numeric' uniform_text='1'>1</munit>";
  const std::string xPlus1 =
      "<munit category='roman'>x</munit><munit category='binary operator'>+</munit>" + one;
  const std::string two = "<munit category='numeric' uniform_text='2'>2</munit>";
  const struct {
    const char* name;
    std::string markup;
    std::u16string spoken;
  } cases[] = {
      {"parentheses", "<marray type='parenthesis'><melem>" + one + "</melem></marray>", u"<LP> 1<RP> "},
      {"a mixed pair keeps the closing bracket's kind",
       "<marray type='bracket' rightpar='parenthesis'><melem>" + one + "</melem></marray>", u"<LB> 1<RP> "},
      {"no closing bracket", "<marray type='parenthesis' rightpar='empty'><melem>" + one + "</melem></marray>",
       u"<LP> 1"},
      {"a digit power on the closing bracket",
       "<marray type='parenthesis'><melem>" + xPlus1 + "</melem><mlink type='rsup'>" + two + "</mlink></marray>",
       u"<LP>  x  { plus } 1RP-SQUARED"},
      {"a power with an operator",
       "<marray type='parenthesis'><melem>" + one + "</melem><mlink type='rsup'>" + two +
           "<munit category='binary operator'>+</munit>" + one + "</mlink></marray>",
       u"<LP> 1RP-POWER(2{ plus } 1)"},
      {"bars around one term", "<marray type='vert'><melem>" + one + "</melem></marray>", u"ABS 1 END-ABS"},
      {"bars around an operator", "<marray type='vert'><melem>" + xPlus1 + "</melem></marray>",
       u"ABS-OF  x  { plus } 1 END-ABS"},
      {"norm bars with a subscript",
       "<marray type='norm'><melem>" + one + "</melem><mlink type='rsub'>" + two + "</mlink></marray>",
       u"NORM 1 END-NORM(2)"},
      {"a closing bar alone, with limits: an evaluation bar",
       "<marray type='empty' rightpar='vert'><melem>" + one + "</melem><mlink type='rsub'>" + two +
           "</mlink><mlink type='rsup'>" + one + "</mlink></marray>",
       u"1 FROM 2 TO 1"},
      {"a row with a column separator stays a row of a matrix",
       "<marray type='parenthesis'><melem>" + one + "<munit entity='1'>Tab</munit>" + two + "</melem></marray>",
       u" <LP> 1TAB 2 <RP>   "},
  };
  std::array<std::u16string, 12> options;
  options[0] = u"{";
  options[1] = u"}";
  options[4] = u"<";
  options[5] = u">";
  SetCategoryOptionStrings(options);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const xml::Node array = Parse(c.markup);
    const std::u16string before = array.xml();
    std::u16string out;
    ASSERT_TRUE(ReadMathArray(array, out, 1, 0, xml::Node()));
    EXPECT_EQ(out, c.spoken);
    EXPECT_EQ(array.xml(), before) << "the units are made on a copy";
  }
  // With a read element the spoken brackets are recorded, and a single row has no entry.
  EXPECT_EQ(ReadWithReadElement("<marray type='bracket'><melem element_id='3'/></marray>"), u"<LB> <RB> ");
  EXPECT_EQ(Narrow(read_.xml()), "<read read_begin=\"&lt;LB&gt;\" read_end=\"&lt;RB&gt;\"/>");
}

TEST_F(MathArrayReader, RowsWithLabelsAndReadingEntries) {
  EXPECT_EQ(ReadWithReadElement("<marray type='parenthesis'>"
                                "<melem element_id='7'/><melem element_id='8'/><melem/></marray>"),
            u" <LP> FIRST1  NL ROW2  NL ROW3   <RP>   ");
  EXPECT_EQ(Narrow(read_.xml()),
            "<read read_begin=\"&lt;LP&gt;\" read_end=\"&lt;RP&gt;\"><element element_id=\"7\" sub_id=\"1\"/>"
            "<element element_id=\"8\" sub_id=\"1\"/><element sub_id=\"1\"/></read>")
      << "the spoken brackets, and one entry per row, in order; a row without an id gives none";

  EXPECT_EQ(ReadWithReadElement("<marray type='bracket'/>"), u" <LB>  <RB>   ") << "no rows: the brackets and the unit";

  EXPECT_EQ(ReadWithReadElement("<marray type='empty'><melem/><melem/></marray>"), u"FIRST1  NL ROW2  END  ");
  EXPECT_EQ(Narrow(read_.xml()), "<read><element sub_id=\"1\"/><element sub_id=\"1\"/></read>")
      << "without brackets nothing is spoken to record";
}

TEST_F(MathArrayReader, OwnLinksArePutBackAfterTheRows) {
  const xml::Node array = Parse(
      "<marray type='parenthesis'><mlink type='rsup'><munit>2</munit></mlink><melem/>"
      "<mlink type='rsub'><munit>i</munit></mlink><melem/><melem><mlink type='upper'/></melem></marray>");
  std::u16string out;
  ASSERT_TRUE(ReadMathArray(array, out, 1, 0, xml::Node()));
  EXPECT_EQ(out, u" <LP> FIRST1  NL ROW2  NL ROW3   <RP>   " u" 2  i    ")
      << "without a definition the scripts follow, read on a unit of their own";
  EXPECT_EQ(Narrow(array.xml()),
            "<marray type=\"parenthesis\"><melem/><melem/><melem><mlink type=\"upper\"/></melem>"
            "<mlink type=\"rsup\"><munit>2</munit></mlink><mlink type=\"rsub\"><munit>i</munit></mlink></marray>")
      << "the array's own links follow the rows, in their order; a row's links stay where they are";

  // Read again: nothing moves any more.
  const std::u16string before = array.xml();
  out.clear();
  ASSERT_TRUE(ReadMathArray(array, out, 1, 0, xml::Node()));
  EXPECT_EQ(array.xml(), before);
}

TEST_F(MathArrayReader, WrittenCalculationsGoToTheirReaders) {
  // A column calculation replaces the output and never speaks brackets or the box end.
  const xml::Node plus =
      Parse("<marray type='plus'><melem/><melem baseline='1'/><melem><munit>4</munit></melem></marray>");
  xml::Node read = plus.ownerDocument().createElement(u"read");
  std::u16string out = u"before ";
  ASSERT_TRUE(ReadMathArray(plus, out, 1, 0, read));
  EXPECT_EQ(out, u" PLUS EQ4");
  EXPECT_EQ(read.selectNodes("element[@element_type]").length(), 3u);

  // A division reads the dividend first, then the divisor after its word.
  const xml::Node div = Parse("<marray type='div'><melem/><melem/><melem><munit>3</munit></melem></marray>");
  read = div.ownerDocument().createElement(u"read");
  out = u"before ";
  ASSERT_TRUE(ReadMathArray(div, out, 1, 0, read));
  EXPECT_EQ(out, u"DIVEQ3");
  EXPECT_EQ(read.selectNodes("element[@element_type]").length(), 0u) << "division entries carry no row type";

  // Without rows a calculation reads as nothing and says so.
  out = u"kept";
  EXPECT_FALSE(ReadMathArray(Parse("<marray type='times'/>"), out, 1, 0, xml::Node()));
  EXPECT_FALSE(ReadMathArray(Parse("<marray type='div'/>"), out, 1, 0, xml::Node()));
  EXPECT_EQ(out, u"kept");
}

TEST_F(MathArrayReader, MatrixRowsReadEndToEnd) {
  // A 2 x 2 matrix in parentheses: the left bracket, each row after its label, the line
  // word between rows, the right bracket, then the array as a unit.
  const std::string matrix =
      "<marray type='parenthesis'><melem element_id='5'><munit>1</munit><munit entity='1'>Tab</munit>"
      "<munit>2</munit></melem><melem element_id='6'><munit>3</munit><munit>4</munit></melem></marray>";
  std::u16string out;
  ASSERT_TRUE(ReadMathArray(Parse(matrix), out, 1, 0, xml::Node()));
  EXPECT_EQ(out, u" <LP> FIRST1 1TAB 2 NL ROW2 34  <RP>   ");

  // With a read element each row gets its entry, split at the Tab units: the text before
  // a Tab and after it, and the Tab's own words in neither.
  EXPECT_EQ(ReadWithReadElement(matrix), out);
  EXPECT_EQ(Narrow(read_.xml()),
            "<read read_begin=\"&lt;LP&gt;\" read_end=\"&lt;RP&gt;\">"
            "<element element_id=\"5\" sub_id=\"1\">1</element><element element_id=\"5\" sub_id=\"2\">2</element>"
            "<element element_id=\"6\" sub_id=\"1\">34</element></read>");
}

TEST_F(MathArrayReader, ArrayDefinitionFramesTheRows) {
  LoadSetting("ReadOptRad1=\"POW<\"\nReadRsup1=\">POW\"\n",
              "[MathReading:array]\n{@type==parenthesis;\"OPEN %DATA CLOSE\"}\n");
  const std::string markup =
      "<marray type='parenthesis'><mlink type='rsup'><munit>2</munit></mlink>"
      "<melem element_id='7'><munit>1</munit></melem><melem element_id='8'><munit>3</munit></melem></marray>";
  // The definition replaces the brackets: %DATA is the rows' reading, which ends with the
  // array as a unit (the template says its own end after %DATA, so not the box end); the
  // array's scripts follow, read on a unit of their own (a blank, the power, the closing
  // blank).
  const std::u16string rows = u"FIRST1 1 NL ROW2 3  ";
  const std::u16string scripts = u" POW<2>POW ";
  EXPECT_EQ(ReadWithReadElement(markup), u"OPEN " + rows + u" CLOSE" + scripts);
  EXPECT_EQ(Narrow(read_.xml()),
            "<read read_begin=\"OPEN\" read_end=\"CLOSE POW&lt;2&gt;POW \">"
            "<element element_id=\"7\" sub_id=\"1\">1</element><element element_id=\"8\" sub_id=\"1\">3</element>"
            "</read>")
      << "the template's framing and the scripts recorded; one entry per row";

  // Read inside a formula (no read element), appending to what was read before.
  std::u16string out = u"before ";
  ASSERT_TRUE(ReadMathArray(Parse(markup), out, 1, 0, xml::Node()));
  EXPECT_EQ(out, u"before OPEN " + rows + u" CLOSE" + scripts);

  // The condition does not hold for braces: their brackets, and the scripts after them.
  out.clear();
  ASSERT_TRUE(ReadMathArray(Parse("<marray type='curly'><mlink type='rsup'><munit>2</munit></mlink>"
                                  "<melem><munit>1</munit></melem><melem><munit>3</munit></melem></marray>"),
                            out, 1, 0, xml::Node()));
  EXPECT_EQ(out, u" <LC> FIRST1 1 NL ROW2 3  <RC>    POW<2>POW ");

  // A template that leaves the end to the rows gets the box end after them.
  LoadSetting("", "[MathReading:array]\n{@type==parenthesis;\"OPEN %DATA \"}\n");
  out.clear();
  ASSERT_TRUE(ReadMathArray(Parse(markup), out, 1, 0, xml::Node()));
  EXPECT_NE(out.find(u"ROW2 3 END"), std::u16string::npos) << Narrow(out);
}

TEST_F(MathArrayReader, CalculationsIgnoreArrayAndHissanDefinitions) {
  const std::string plus =
      "<marray type='plus'><melem><munit>1</munit></melem><melem baseline='1'><munit>2</munit></melem>"
      "<melem><munit>3</munit></melem></marray>";
  std::u16string plain;
  ASSERT_TRUE(ReadMathArray(Parse(plus), plain, 1, 0, xml::Node()));
  EXPECT_EQ(plain, u"1 PLUS 2EQ3");

  // "hissan" names no entity of the code table, so no such group is ever loaded; an
  // "array" definition that holds for the calculation's element is not asked.
  LoadSetting("", "[MathReading:hissan]\n{@type==plus;\"HISSAN %DATA\"}\n"
                  "[MathReading:array]\n{@type==plus;\"ARRAY %DATA\"}\n");
  EXPECT_EQ(MainFormulaDefines().FindGroup("hissan"), nullptr);
  EXPECT_EQ(MainFormulaDefines().Errors(), std::vector<std::string>{"Read Group Name Error! [hissan]\n"});
  ASSERT_NE(MainFormulaDefines().FindGroup("array"), nullptr);
  std::u16string out;
  ASSERT_TRUE(ReadMathArray(Parse(plus), out, 1, 0, xml::Node()));
  EXPECT_EQ(out, plain) << "a written calculation is read by its own reader only";
}

TEST_F(MathArrayReader, LabelFormatsFromTheFileAreNeverInterpreted) {
  // A read-setting file is the user's to edit: "%s" and "%n" must not reach a formatter.
  LoadSetting("ReadArrayLineFirst=\"%s%n|\"\nReadArrayLine=\"%d%s%d|\"\n");
  std::u16string out;
  ASSERT_TRUE(ReadMathArray(Parse("<marray type='empty'><melem/><melem/><melem/></marray>"), out, 1, 0, xml::Node()));
  EXPECT_EQ(out, u"%s%n| NL 2%s%d| NL 3%s%d| END  ");
}

TEST(FormatRowLabel, NumberForTheFirstIntegerConversionOnly) {
  const struct {
    std::u16string format;
    int number;
    std::u16string label;
  } cases[] = {
      {u"row %d", 7, u"row 7"},
      {u"%i/%u", 12, u"12/%u"},
      {u"%d%d", 3, u"3%d"},
      {u"%s", 3, u"%s"},
      {u"%n", 3, u"%n"},
      {u"%s row %d", 4, u"%s row 4"},
      {u"%%d", 5, u"%d"},
      {u"%%%d%%", 5, u"%5%"},
      {u"no conversion", 5, u"no conversion"},
      {u"", 5, u""},
      {u"%", 5, u"%"},
      {u"100%", 5, u"100%"},
      {u"%5s", 5, u"%5s"},
      {u"%*d", 5, u"%*d"},  // no width from an argument list
      {u"%x", 5, u"%x"},
      {u"%ld %hd", 9, u"9 %hd"},
      {u"[%3d]", 9, u"[  9]"},
      {u"[%-3d]", 9, u"[9  ]"},
      {u"[%03d]", 9, u"[009]"},
      {u"[%+d]", 9, u"[+9]"},
      {u"[%.2d]", 9, u"[09]"},
      {u"\u884c%d\u76ee", 2, u"\u884c2\u76ee"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatRowLabel(c.format, c.number), c.label) << Narrow(c.format);
    EXPECT_EQ(FormatStepLabel(c.format, c.number), c.label) << "the step label follows the same rule";
  }
}

TEST(FormatRowLabel, CutTo63Characters) {
  EXPECT_EQ(FormatRowLabel(std::u16string(200, u'a'), 1), std::u16string(63, u'a'));
  EXPECT_EQ(FormatRowLabel(u"%d" + std::u16string(200, u'a'), 12), u"12" + std::u16string(61, u'a'));
  EXPECT_EQ(FormatRowLabel(u"%999999999999999999999d", 1).size(), 63u) << "a huge width is bounded";
  EXPECT_EQ(FormatRowLabel(u"%.99999999999d", 1), std::u16string(62, u'0') + u"1");
  // Never half a surrogate pair at the cut.
  EXPECT_EQ(FormatRowLabel(std::u16string(62, u'a') + u"\U0001D465b", 1), std::u16string(62, u'a'));
  EXPECT_EQ(FormatStepLabel(std::u16string(200, u'%'), 1), std::u16string(63, u'%')) << "100 percent signs, cut";
}

}  // namespace
