#include "platform/text/Csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Records = std::vector<text::CsvRecord>;

struct CsvCase {
  const char* name;
  std::string data;
  Records expected;
};

class CsvCases : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvCases, ReadsRecords) { EXPECT_EQ(text::ParseCsv(GetParam().data), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvCases,
    testing::Values(
        CsvCase{"Plain", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        CsvCase{"LineFeedsAndNoFinalBreak", "a,b\nc", {{"a", "b"}, {"c"}}},
        CsvCase{"QuotedComma", "\"1,5\",x", {{"1,5", "x"}}},
        CsvCase{"DoubledQuotesBecomeOne", "\"say \"\"hi\"\"\",\"\"\"\"", {{"say \"hi\"", "\""}}},
        CsvCase{"LineBreakInsideQuotes", "\"two\r\nlines\",z\r\nnext", {{"two\r\nlines", "z"}, {"next"}}},
        CsvCase{"EmptyFieldsKept", ",a,,\n,", {{"", "a", "", ""}, {"", ""}}},
        CsvCase{"EmptyQuotedFieldIsARecord", "\"\"\n", {{""}}},
        CsvCase{"EmptyLinesSkippedRowsDense", "a\r\n\r\n\nb\n\n", {{"a"}, {"b"}}},
        CsvCase{"LoneCarriageReturnEndsRecord", "a\rb", {{"a"}, {"b"}}},
        CsvCase{"QuoteInsidePlainFieldIsText", "5\" disk,x", {{"5\" disk", "x"}}},
        CsvCase{"TextAfterClosingQuoteKept", "\"a\"b,c", {{"ab", "c"}}},
        CsvCase{"UnterminatedQuoteRunsToEnd", "\"a,b\nc", {{"a,b\nc"}}},
        CsvCase{"NothingAtAll", "", {}},
        CsvCase{"Cp932BytesUntouched", "\x95\x5c,\x83\x41", {{"\x95\x5c", "\x83\x41"}}}),
    [](const testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.name); });

// The reader stops at the view's end even when the bytes after it would continue a
// quoted field or a record.
TEST(Csv, ReadsOnlyWithinTheView) {
  const std::string block = "\"a\",b,c";
  EXPECT_EQ(text::ParseCsv(std::string_view(block).substr(0, 2)), Records{{"a"}});
  EXPECT_EQ(text::ParseCsv(std::string_view(block).substr(0, 5)), (Records{{"a", "b"}}));
}

}  // namespace
