// Written calculations read aloud: how column additions, subtractions, multiplications
// and long divisions classify their rows, the words put before each row, the entries of
// the reading markup, the remainder split off the quotient, and the caller's document
// left as it was.
//
// The rows' own readings come from the sequence reader, on the code table and a
// character table that reads every digit as itself: a row of digit units reads as its
// number, a space unit as a blank and the blank that ends a unit.
#include "speech/HissanReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "speech/SpeechLibrary.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPlus = 7211, kMinus = 7213, kTimes = 7298;

std::string Narrow(const std::u16string& text) { return text::Utf16ToUtf8(text); }

class HissanReader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "hissanreader";
    fs::create_directories(folder_);
    LoadStrings("");
  }
  void TearDown() override {
    speech_test::FreeReadSettingWithoutStart();
    fs::remove_all(folder_);
  }
  void LoadStrings(const std::string& extra) {
    const fs::path path = folder_ / "ReadSetting_t.txt";
    std::ofstream(path, std::ios::binary) << "[ReadStrings]\n"
                                             "ReadHissanPlus=PLUS\n"
                                             "ReadHissanMinus=MINUS\n"
                                             "ReadHissanTimes=TIMES\n"
                                             "ReadHissanDiv=DIV\n"
                                             "ReadHissanStep=\"STEP%d\"\n"
                                             "ReadHissanEqual=EQ\n"
                                             "ReadHissanMod=MOD\n"
                                             "ReadHissanModZero=MODZERO\n"
                                          << extra << "[MathReadingCharacters]\n";
    for (char digit = '0'; digit <= '9'; ++digit) {
      const std::string quoted = std::string("\"") + digit + "\"";
      std::ofstream(path, std::ios::binary | std::ios::app)
          << quoted << ",," << quoted << "," << quoted << "," << quoted << "\n";
    }
    ASSERT_TRUE(speech_test::LoadReadSettingWithoutStart(path));
  }
  // Markup as written, white space kept: a space unit holds a single " ".
  xml::Node Parse(const std::string& markup) {
    doc_ = xml::Document();
    doc_.setPreserveWhiteSpace(true);
    EXPECT_TRUE(doc_.loadXML(markup)) << markup;
    return doc_.documentElement();
  }
  xml::Node NewRead() { return doc_.createElement(u"read"); }
  xml::Document doc_;
  fs::path folder_;
};

// A row of digit units; a trailing "_" adds a space unit.
std::string Row(const std::string& digits, const std::string& attributes = "") {
  std::string row = "<melem" + (attributes.empty() ? "" : " " + attributes) + ">";
  for (const char c : digits) row += c == '_' ? "<munit> </munit>" : "<munit>" + std::string(1, c) + "</munit>";
  return row + "</melem>";
}

// The reading entries as "id/sub type|text" lines.
std::string Entries(const xml::Node& read) {
  std::string out;
  for (const xml::Node& entry : read.selectNodes("element")) {
    out += Narrow(entry.getAttribute(u"element_id")) + "/" + Narrow(entry.getAttribute(u"sub_id"));
    if (entry.hasAttribute(u"baseline")) out += " baseline=" + Narrow(entry.getAttribute(u"baseline"));
    if (entry.hasAttribute(u"element_type")) out += " " + Narrow(entry.getAttribute(u"element_type"));
    out += "|" + Narrow(entry.text()) + "\n";
  }
  return out;
}

TEST_F(HissanReader, AdditionOperandsThenResult) {
  const xml::Node array =
      Parse("<marray type='plus'>" + Row("12") + Row("34", "baseline='1'") + Row("46") + "</marray>");
  const std::u16string before = array.xml();
  xml::Node read = NewRead();
  std::u16string out = u"read before ";
  ASSERT_TRUE(ReadHissanColumns(array, kPlus, out, 0, read));
  EXPECT_EQ(out, u"12 PLUS 34EQ46") << "the output is replaced";
  EXPECT_EQ(Entries(read),
            "1/1 valie|12\n"
            "2/1 baseline=1 valie| PLUS 34\n"
            "3/1 result|EQ46\n");
  EXPECT_EQ(array.xml(), before);
}

TEST_F(HissanReader, MultiplicationStepsThenResult) {
  const xml::Node array = Parse("<marray type='times'>" + Row("23") + Row("45", "baseline='1'") + Row("115") +
                                Row("92_") + Row("1035") + "</marray>");
  xml::Node read = NewRead();
  std::u16string out;
  ASSERT_TRUE(ReadHissanColumns(array, kTimes, out, 0, read));
  // A partial product is read digit by digit ("92" and its space unit: "9 2" and the
  // unit's two blanks); as every row reads as digits, the steps are spaced out once more.
  // Its label ends in a comma and a blank, so that the label's number never runs into the
  // row's first digit ("STEP1,1 1 5" is heard as the number 1,115 before the rest).
  EXPECT_EQ(out, u"23 TIMES 45 STEP1, 1  1  5   STEP2, 9  2    EQ1035");
  EXPECT_EQ(Entries(read),
            "1/1 valie|23\n"
            "2/1 baseline=1 valie| TIMES 45\n"
            "3/1 step| STEP1, 1 1 5 \n"
            "4/1 step| STEP2, 9 2   \n"
            "5/1 result|EQ1035\n");

  // Once the file gives the step-space words, a step row shifted by trailing space units
  // says so after it, once per unit; the entries keep the row as it was read.
  LoadStrings("ReadHissanStepSpace=SP\n");
  read = NewRead();
  ASSERT_TRUE(ReadHissanColumns(array, kTimes, out, 0, read));
  EXPECT_EQ(out, u"23 TIMES 45 STEP1, 1  1  5 STEP2, 9  2,SPEQ1035");
  EXPECT_EQ(Narrow(read.selectSingleNode("element[3]").text()), " STEP2, 9 2   ");
}

TEST_F(HissanReader, ColumnRowClassification) {
  const struct {
    const char* what;
    std::string rows;
    int code;
    std::u16string spoken;
    std::string types;
  } cases[] = {
      {"two rows below the baseline are two steps", Row("1") + Row("2", "baseline='1'") + Row("3") + Row("4"), kPlus,
       u"1 PLUS 2 STEP1, 3   STEP2, 4  ", "valie valie step step "},
      {"a single row below the baseline is the result", Row("1", "baseline='1'") + Row("2"), kMinus, u"1EQ2",
       "valie result "},
      {"an empty result row is a result without its word", Row("1") + Row("2", "baseline='1'") + "<melem/>", kPlus,
       u"1 PLUS 2", "valie valie result "},
      {"without a baseline every row is an operand", Row("1") + Row("2") + Row("3"), kMinus, u"1 MINUS 2 MINUS 3",
       "valie valie valie "},
      {"a baseline of 0 is none", Row("1") + Row("2", "baseline='0'") + Row("3"), kPlus, u"1 PLUS 2 PLUS 3",
       "valie valie valie "},
      {"an unknown operator has no word", Row("1") + Row("2"), 0, u"1  2", "valie valie "},
      {"three steps, the third not the last row, then the result",
       Row("1") + Row("2", "baseline='1'") + Row("3") + Row("4") + Row("5") + Row("6"), kTimes,
       u"1 TIMES 2 STEP1, 3   STEP2, 4   STEP3, 5  EQ6", "valie valie step step step result "},
      {"every row below the baseline but the last is a step",
       Row("1") + Row("2", "baseline='1'") + Row("3") + Row("4") + Row("5") + Row("6") + Row("7"), kTimes,
       u"1 TIMES 2 STEP1, 3   STEP2, 4   STEP3, 5   STEP4, 6  EQ7", "valie valie step step step step result "},
  };
  for (const auto& c : cases) {
    xml::Node array = Parse("<marray>" + c.rows + "</marray>");
    xml::Node read = NewRead();
    std::u16string out;
    ASSERT_TRUE(ReadHissanColumns(array, c.code, out, 0, read)) << c.what;
    EXPECT_EQ(out, c.spoken) << c.what;
    std::string types;
    for (const xml::Node& entry : read.selectNodes("element")) {
      types += Narrow(entry.getAttribute(u"element_type")) + " ";
    }
    EXPECT_EQ(types, c.types) << c.what;
  }
}

TEST_F(HissanReader, NoRowsReadsNothing) {
  xml::Node read = NewRead();
  std::u16string out = u"kept";
  EXPECT_FALSE(ReadHissanColumns(Parse("<marray type='plus'><mlink/></marray>"), kPlus, out, 0, read));
  EXPECT_FALSE(ReadHissanDivision(Parse("<marray type='div'/>"), out, 0, read));
  EXPECT_EQ(out, u"kept");
  EXPECT_FALSE(read.hasChildNodes());
}

TEST_F(HissanReader, DivisionRowOrderByRowCount) {
  // The markup holds divisor, dividend, quotient and the lines of the working; the
  // reading goes dividend, divisor, the working as steps, quotient, and for an odd count
  // above four the last line as the remainder.
  const struct {
    int rows;
    std::u16string spoken;
    std::string ids;
  } cases[] = {
      // Row k of the markup holds the number k, so each reading shows where it came from;
      // a step reads its digits spaced out (every row reads as digits).
      {1, u"1", "1/1 "},
      {2, u"2DIV1", "1/1 2/1 "},
      {3, u"2DIV1EQ3", "1/1 2/1 3/1 "},
      {4, u"2DIV1 STEP1, 4 EQ3", "1/1 2/1 3/2 3/1 "},
      {5, u"2DIV1 STEP1, 4 EQ3MOD5", "1/1 2/1 4/1 3/1 3/2 "},
      {6, u"2DIV1 STEP1, 4  STEP2, 5  STEP3, 6 EQ3", "1/1 2/1 4/1 5/1 3/2 3/1 "},
      {7, u"2DIV1 STEP1, 4  STEP2, 5  STEP3, 6 EQ3MOD7", "1/1 2/1 4/1 5/1 6/1 3/1 3/2 "},
  };
  for (const auto& c : cases) {
    std::string markup = "<marray type='div'>";
    for (int i = 0; i < c.rows; ++i) markup += Row(std::to_string(i + 1));
    xml::Node read = NewRead();
    std::u16string out = u"old";
    ASSERT_TRUE(ReadHissanDivision(Parse(markup + "</marray>"), out, 0, read)) << c.rows;
    EXPECT_EQ(out, c.spoken) << c.rows;
    std::string ids;
    for (const xml::Node& entry : read.selectNodes("element")) {
      ids += Narrow(entry.getAttribute(u"element_id")) + "/" + Narrow(entry.getAttribute(u"sub_id")) + " ";
      EXPECT_FALSE(entry.hasAttribute(u"element_type"));
    }
    EXPECT_EQ(ids, c.ids) << c.rows;
  }
}

TEST_F(HissanReader, DivisionEntriesCarryBaselineAndText) {
  const xml::Node array = Parse("<marray type='div'>" + Row("4") + Row("12") + Row("3") + Row("12", "baseline='1'") +
                                "</marray>");
  xml::Node read = NewRead();
  std::u16string out;
  ASSERT_TRUE(ReadHissanDivision(array, out, 0, read));
  EXPECT_EQ(Entries(read),
            "1/1|12\n"
            "2/1|DIV4\n"
            "3/2 baseline=1| STEP1, 1 2 \n"
            "3/1|EQ3\n");
}

TEST_F(HissanReader, RemainderAfterTheQuotientGetsItsOwnRow) {
  // 14 ÷ 4 = 3 … 2, the remainder written in the quotient's row.
  const xml::Node array = Parse("<marray type='div'>" + Row("4") + Row("14") +
                                "<melem><munit>3</munit><munit>\xE2\x80\xA6</munit><munit>2</munit></melem></marray>");
  const std::u16string before = array.ownerDocument().xml();
  xml::Node read = NewRead();
  std::u16string out;
  ASSERT_TRUE(ReadHissanDivision(array, out, 0, read));
  EXPECT_EQ(out, u"14DIV4EQ3MOD2");
  EXPECT_EQ(Entries(read), "1/1|14\n2/1|DIV4\n3/1|EQ3\n0/0|MOD2\n") << "the added row has no place in the markup";
  EXPECT_EQ(array.ownerDocument().xml(), before) << "the rows are read from copies: the separator stays";

  // With the working lines before it the quotient gets the remainder row too; with an odd
  // count above four the last line is the remainder already and the split-off part goes.
  const std::string quotient = "<melem><munit>3</munit><munit entity='1'>Tab</munit><munit>2</munit></melem>";
  out.clear();
  ASSERT_TRUE(ReadHissanDivision(Parse("<marray>" + Row("4") + Row("14") + quotient + Row("12") + "</marray>"), out,
                                 0, xml::Node()));
  EXPECT_EQ(out, u"14DIV4 STEP1, 1 2 EQ3MOD2");
  read = NewRead();
  const xml::Node five = Parse("<marray>" + Row("4") + Row("14") + quotient + Row("12") + Row("2") + "</marray>");
  ASSERT_TRUE(ReadHissanDivision(five, out, 0, read));
  EXPECT_EQ(out, u"14DIV4 STEP1, 1 2 EQ3MOD2") << "the quotient's own remainder goes: the last line says it";
  EXPECT_EQ(read.selectNodes("element").length(), 5u);
}

TEST_F(HissanReader, DivisionStepShiftIsSpokenBeforeTheStep) {
  LoadStrings("ReadHissanStepSpace=SP\n");
  const xml::Node array = Parse("<marray type='div'>" + Row("4") + Row("14") + Row("3") + Row("__12_") + "</marray>");
  std::u16string out;
  ASSERT_TRUE(ReadHissanDivision(array, out, 0, xml::Node()));
  EXPECT_EQ(out, u"14DIV4 STEP1, SPSP,1 2EQ3") << "leading space units, once each, then a comma";
}

TEST_F(HissanReader, LongDivisionWithRemainder) {
  // 47 ÷ 3 = 15 remainder 2, worked as 3, 17, 15 under the dividend: the dividend, the
  // divisor, the working lines as steps (read digit by digit), the quotient, the remainder.
  const xml::Node array = Parse("<marray type='div'>" + Row("3") + Row("47") + Row("15") + Row("3", "baseline='1'") +
                                Row("17") + Row("15", "baseline='1'") + Row("2") + "</marray>");
  std::u16string out;
  ASSERT_TRUE(ReadHissanDivision(array, out, 0, xml::Node()));
  EXPECT_EQ(out, u"47DIV3 STEP1, 3  STEP2, 1 7  STEP3, 1 5 EQ15MOD2");

  // Nothing left over: the remainder's words alone.
  const xml::Node even = Parse("<marray type='div'>" + Row("3") + Row("45") + Row("15") + Row("3", "baseline='1'") +
                               Row("15") + Row("15", "baseline='1'") + Row("0") + "</marray>");
  ASSERT_TRUE(ReadHissanDivision(even, out, 0, xml::Node()));
  EXPECT_EQ(out, u"45DIV3 STEP1, 3  STEP2, 1 5  STEP3, 1 5 EQ15MODZERO");
}

TEST_F(HissanReader, DataBlockGoesBeforeTheRowWords) {
  // A row whose reading carries a BEL 3 data block (here the reading of its first unit)
  // has the block repeated in front of its words, so that the block comes first.
  const std::u16string block = u"\a\u00031,2,3,4,5,6,7,8,9,10\a";
  xml::Node array = Parse("<marray type='plus'>" + Row("12") + Row("34", "baseline='1'") + Row("46") + "</marray>");
  array.selectSingleNode("melem[1]/munit").setAttribute(u"alt_text", block);
  std::u16string out;
  ASSERT_TRUE(ReadHissanColumns(array, kPlus, out, 0, xml::Node()));
  EXPECT_EQ(out, u"12" + block + u" PLUS " + block + u" 4EQ46");

  array.selectSingleNode("melem[1]/munit").removeAttribute(u"alt_text");
  array.selectSingleNode("melem[0]/munit").setAttribute(u"alt_text", block);
  ASSERT_TRUE(ReadHissanColumns(array, kPlus, out, 0, xml::Node()));
  EXPECT_EQ(out, block + u" 2 PLUS 34EQ46") << "a row without words has nothing to put it before";

  // In a division the divisor's block goes before the division word.
  xml::Node division = Parse("<marray type='div'>" + Row("4") + Row("12") + Row("3") + "</marray>");
  division.selectSingleNode("melem[0]/munit").setAttribute(u"alt_text", block);
  xml::Node read = NewRead();
  ASSERT_TRUE(ReadHissanDivision(division, out, 0, read));
  EXPECT_EQ(out, u"12" + block + u"DIV" + block + u" EQ3");
  EXPECT_EQ(read.selectSingleNode("element[1]").text(), block + u"DIV" + block + u" ") << "the entry says it too";
}

TEST(SplitOffRemainder, UnitsAfterTheLastSeparator) {
  const struct {
    const char* quotient;
    const char* kept;       // the quotient row afterwards
    const char* remainder;  // the new row, or "" for none
  } cases[] = {
      {"<melem><munit>3</munit><munit>Tab</munit><munit>2</munit><munit>5</munit></melem>",
       "<melem><munit>3</munit></melem>", "<melem><munit>2</munit><munit>5</munit></melem>"},
      {"<melem><munit>3</munit><munit>\xE2\x80\xA6</munit><munit>1</munit><munit>\xE3\x83\xBB</munit><munit>2</munit>"
       "</melem>",
       "<melem><munit>3</munit><munit>1</munit></melem>", "<melem><munit>2</munit></melem>"},
      {"<melem><munit>3</munit><munit>cdots</munit><munit>2</munit></melem>", "<melem><munit>3</munit></melem>",
       "<melem><munit>2</munit></melem>"},
      {"<melem><munit>3</munit><munit>Tab</munit></melem>", "<melem><munit>3</munit></melem>", "<melem/>"},
      {"<melem><munit>3</munit><munit>Tab</munit>x<munit>2</munit></melem>",
       "<melem><munit>3</munit>x<munit>2</munit></melem>", "<melem/>"},  // the move stops at a text
      {"<melem><munit>3</munit><munit>2</munit></melem>", "<melem><munit>3</munit><munit>2</munit></melem>", ""},
      {"<melem><munit>3<mlink type='rsup'><munit>Tab</munit></mlink></munit></melem>",
       "<melem><munit>3<mlink type=\"rsup\"><munit>Tab</munit></mlink></munit></melem>",
       ""},  // only the row's own units
  };
  for (const auto& c : cases) {
    xml::Document doc;
    doc.setPreserveWhiteSpace(true);
    ASSERT_TRUE(doc.loadXML(std::string(c.quotient)));
    const xml::Node row = doc.documentElement();
    const xml::Node remainder = SplitOffRemainder(row);
    EXPECT_EQ(Narrow(row.xml()), c.kept) << c.quotient;
    EXPECT_EQ(remainder.isNull() ? "" : Narrow(remainder.xml()), c.remainder) << c.quotient;
  }
}

TEST_F(HissanReader, ZeroRemainderIsSpokenByItsWords) {
  const struct {
    int kind;
    std::u16string reading;
    bool zero;
  } cases[] = {
      {3, u"0", true},
      {3, u" 0 , \u25CF\u25B2", true},
      {3, u"00", false},
      {3, u"10", false},
      {3, u"", false},
      {2, u"0", false},  // a quotient of 0 is no remainder
  };
  for (const auto& c : cases) {
    std::vector<tagHISSANROW> rows(2);
    rows[1].kind = c.kind;
    rows[1].prefix = u"MOD";
    rows[1].reading = c.reading;
    MarkZeroRemainder(rows);
    EXPECT_EQ(rows[1].prefix, c.zero ? u"MODZERO" : u"MOD") << Narrow(c.reading);
    EXPECT_EQ(rows[1].reading, c.zero ? u"" : c.reading) << Narrow(c.reading);
  }
  std::vector<tagHISSANROW> none;
  MarkZeroRemainder(none);
}

TEST(CountPaddingSpaces, SpaceUnitsAtBothEnds) {
  const struct {
    const char* row;
    int leading, trailing;
  } cases[] = {
      {"<melem><munit> </munit><munit> </munit><munit>1</munit><munit>2</munit><munit> </munit></melem>", 2, 1},
      {"<melem><munit> </munit><munit> </munit><munit> </munit></melem>", 3, 3},
      {"<melem><munit>1</munit></melem>", 0, 0},
      {"<melem/>", 0, 0},
      {"<melem><munit> </munit><munit/><munit> </munit></melem>", 1, 1},  // a unit without text stops the count
      {"<melem><munit>Space</munit><munit>  </munit></melem>", 0, 0},     // exactly one blank
      {"<melem><munit> <mlink/></munit><munit>1</munit></melem>", 1, 0},  // its first text counts
  };
  for (const auto& c : cases) {
    xml::Document doc;
    doc.setPreserveWhiteSpace(true);
    ASSERT_TRUE(doc.loadXML(std::string(c.row)));
    tagHISSANROW row;
    EXPECT_EQ(CountPaddingSpaces(doc.documentElement(), row), c.leading > 0 || c.trailing > 0) << c.row;
    EXPECT_EQ(row.leadingSpaces, c.leading) << c.row;
    EXPECT_EQ(row.trailingSpaces, c.trailing) << c.row;
  }
}

TEST_F(HissanReader, StepSpacesAndDigitRows) {
  LoadStrings("ReadHissanStepSpace=SP\n");
  std::vector<tagHISSANROW> rows(3);
  rows[0].reading = u"12";
  rows[1] = {1, u"", u"115", 2, 3, false, 0, 0};
  rows[2] = {2, u"", u"1035", 2, 3, false, 0, 0};
  std::vector<tagHISSANROW> trailing = rows;
  ApplyStepSpaces(trailing, true);
  EXPECT_EQ(trailing[1].reading, u"115,SPSPSP");
  EXPECT_EQ(trailing[2].reading, u"1035") << "only step rows";
  std::vector<tagHISSANROW> leading = rows;
  ApplyStepSpaces(leading, false);
  EXPECT_EQ(leading[1].reading, u"SPSP,115");

  EXPECT_TRUE(SpaceOutStepRows(rows)) << "digits only";
  rows[0].reading = u"12a";
  rows[1].reading = u"1 1.5";
  EXPECT_FALSE(SpaceOutStepRows(rows));
  EXPECT_EQ(rows[1].reading, u"1 1.5") << "a row that is not digits leaves every row as it is";

  EXPECT_EQ(RepeatText(u"ab", 3), u"ababab");
  EXPECT_EQ(RepeatText(u"ab", 0), u"");
  EXPECT_EQ(RepeatText(u"ab", -2), u"");
}

}  // namespace
