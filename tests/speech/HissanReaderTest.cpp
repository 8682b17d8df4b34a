// Written calculations read aloud: how column additions, subtractions, multiplications
// and long divisions classify their rows, the words put before each row, the entries of
// the reading markup, the remainder split off the quotient, and the caller's document
// left as it was.
//
// The rows' own readings come from the sequence reader; here the expected texts are the
// words this reader adds, so the rows' digits read as nothing.
#include "speech/HissanReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechContext.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPlus = 7211, kMinus = 7213, kTimes = 7298;

std::string Narrow(const std::u16string& text) { return text::Utf16ToUtf8(text); }

class HissanReader : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "hissanreader";
    fs::create_directories(folder_);
    LoadStrings("");
  }
  void TearDown() override {
    FreeReadStrings();
    ResetSpeechContext({});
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
                                          << extra;
    ResetSpeechContext(folder_);
    LoadReadStrings(path.u16string(), kReadModePlain);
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
  EXPECT_EQ(out, u" PLUS EQ") << "the output is replaced";
  EXPECT_EQ(Entries(read),
            "1/1 valie|\n"
            "2/1 baseline=1 valie| PLUS \n"
            "3/1 result|EQ\n");
  EXPECT_EQ(array.xml(), before);
}

TEST_F(HissanReader, MultiplicationStepsThenResult) {
  const xml::Node array = Parse("<marray type='times'>" + Row("23") + Row("45", "baseline='1'") + Row("115") +
                                Row("92_") + Row("1035") + "</marray>");
  xml::Node read = NewRead();
  std::u16string out;
  ASSERT_TRUE(ReadHissanColumns(array, kTimes, out, 0, read));
  EXPECT_EQ(out, u" TIMES  STEP1, STEP2,EQ");
  EXPECT_EQ(Entries(read),
            "1/1 valie|\n"
            "2/1 baseline=1 valie| TIMES \n"
            "3/1 step| STEP1,\n"
            "4/1 step| STEP2,\n"
            "5/1 result|EQ\n");

  // Once the file gives the step-space words, a step row shifted by trailing space units
  // says so after it, once per unit; the entries keep the row as it was read.
  LoadStrings("ReadHissanStepSpace=SP\n");
  read = NewRead();
  ASSERT_TRUE(ReadHissanColumns(array, kTimes, out, 0, read));
  EXPECT_EQ(out, u" TIMES  STEP1, STEP2,,SPEQ");
  EXPECT_EQ(Narrow(read.selectSingleNode("element[3]").text()), " STEP2,");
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
       u" PLUS  STEP1, STEP2,", "valie valie step step "},
      {"a single row below the baseline is the result", Row("1", "baseline='1'") + Row("2"), kMinus, u"EQ",
       "valie result "},
      {"an empty result row is a result without its word", Row("1") + Row("2", "baseline='1'") + "<melem/>", kPlus,
       u" PLUS ", "valie valie result "},
      {"without a baseline every row is an operand", Row("1") + Row("2") + Row("3"), kMinus, u" MINUS  MINUS ",
       "valie valie valie "},
      {"a baseline of 0 is none", Row("1") + Row("2", "baseline='0'") + Row("3"), kPlus, u" PLUS  PLUS ",
       "valie valie valie "},
      {"an unknown operator has no word", Row("1") + Row("2"), 0, u"  ", "valie valie "},
      {"three steps, the third not the last row, then the result",
       Row("1") + Row("2", "baseline='1'") + Row("3") + Row("4") + Row("5") + Row("6"), kTimes,
       u" TIMES  STEP1, STEP2, STEP3,EQ", "valie valie step step step result "},
      {"every row below the baseline but the last is a step",
       Row("1") + Row("2", "baseline='1'") + Row("3") + Row("4") + Row("5") + Row("6") + Row("7"), kTimes,
       u" TIMES  STEP1, STEP2, STEP3, STEP4,EQ", "valie valie step step step step result "},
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
      {1, u"", "1/1 "},
      {2, u"DIV", "1/1 2/1 "},
      {3, u"DIVEQ", "1/1 2/1 3/1 "},
      {4, u"DIVSTEP1EQ", "1/1 2/1 3/2 3/1 "},
      {5, u"DIVSTEP1EQMOD", "1/1 2/1 4/1 3/1 3/2 "},
      {6, u"DIVSTEP1STEP2STEP3EQ", "1/1 2/1 4/1 5/1 3/2 3/1 "},
      {7, u"DIVSTEP1STEP2STEP3EQMOD", "1/1 2/1 4/1 5/1 6/1 3/1 3/2 "},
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
            "1/1|\n"
            "2/1|DIV\n"
            "3/2 baseline=1|STEP1\n"
            "3/1|EQ\n");
}

TEST_F(HissanReader, RemainderAfterTheQuotientGetsItsOwnRow) {
  // 14 ÷ 4 = 3 … 2, the remainder written in the quotient's row.
  const xml::Node array = Parse("<marray type='div'>" + Row("4") + Row("14") +
                                "<melem><munit>3</munit><munit>\xE2\x80\xA6</munit><munit>2</munit></melem></marray>");
  const std::u16string before = array.ownerDocument().xml();
  xml::Node read = NewRead();
  std::u16string out;
  ASSERT_TRUE(ReadHissanDivision(array, out, 0, read));
  EXPECT_EQ(out, u"DIVEQMOD");
  EXPECT_EQ(Entries(read), "1/1|\n2/1|DIV\n3/1|EQ\n0/0|MOD\n") << "the added row has no place in the markup";
  EXPECT_EQ(array.ownerDocument().xml(), before) << "the rows are read from copies: the separator stays";

  // With the working lines before it the quotient gets the remainder row too; with an odd
  // count above four the last line is the remainder already and the split-off part goes.
  const std::string quotient = "<melem><munit>3</munit><munit entity='1'>Tab</munit><munit>2</munit></melem>";
  out.clear();
  ASSERT_TRUE(ReadHissanDivision(Parse("<marray>" + Row("4") + Row("14") + quotient + Row("12") + "</marray>"), out,
                                 0, xml::Node()));
  EXPECT_EQ(out, u"DIVSTEP1EQMOD");
  read = NewRead();
  const xml::Node five = Parse("<marray>" + Row("4") + Row("14") + quotient + Row("12") + Row("2") + "</marray>");
  ASSERT_TRUE(ReadHissanDivision(five, out, 0, read));
  EXPECT_EQ(out, u"DIVSTEP1EQMOD");
  EXPECT_EQ(read.selectNodes("element").length(), 5u);
}

TEST_F(HissanReader, DivisionStepShiftIsSpokenBeforeTheStep) {
  LoadStrings("ReadHissanStepSpace=SP\n");
  const xml::Node array = Parse("<marray type='div'>" + Row("4") + Row("14") + Row("3") + Row("__12_") + "</marray>");
  std::u16string out;
  ASSERT_TRUE(ReadHissanDivision(array, out, 0, xml::Node()));
  EXPECT_EQ(out, u"DIVSTEP1SPSP,EQ") << "leading space units, once each, then a comma";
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
