/*
 * Checks long division from three sides: the text rows computed from two digit strings, the
 * replacement of a division node's body by those rows, and the ordering of table cells by row and
 * column. The text rows are the pattern that becomes nodes, one per character, so the expected
 * strings and the expected node dumps describe the same picture. A recording host stands in for
 * the editor, which lets the tests check both the calls made and their order.
 */
#include "editctl/render/LongDivision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/editctl/model/ModelFixture.h"

namespace {

using namespace model_test;

using Rows = std::vector<std::string>;

// Rows run: divisor, dividend, quotient, then product and difference in turn, padded with spaces
// so digits share columns. For 126 by 4, 12 gives 3 and product 12; the 6 brought down gives 1,
// product 4 and remainder 2, which also follows the quotient after a tab.
TEST(LongDivisionRows, WorkedCases) {
  const struct {
    const char* divisor;
    const char* dividend;
    Rows rows;
  } cases[] = {
      {"4", "126", {"4\n", "126\n", " 31\t2\n", "12 \n", "  6\n", "  4\n", "  2"}},
      // Exact division: no remainder after the quotient; the last difference is empty.
      {"3", "39", {"3\n", "39\n", "13\n", "3 \n", " 9\n", " 9\n", "  "}},
      // A zero quotient digit writes no rows, and the next digit is still brought down.
      {"4", "1208", {"4\n", "1208\n", " 302\n", "12  \n", "  08\n", "   8\n", "    "}},
      // Dividend below the divisor: quotient 0, remainder only.
      {"7", "5", {"7\n", "5\n", "0\t5\n"}},
      // Leading zeros are not part of the numbers.
      {"04", "0126", {"4\n", "126\n", " 31\t2\n", "12 \n", "  6\n", "  4\n", "  2"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.divisor) + " into " + row.dividend);
    const Rows got = BuildLongDivisionRows(row.divisor, row.dividend);
    EXPECT_EQ(got, row.rows);
  }
}

TEST(LongDivisionRows, RefusesUnusableOperands) {
  // Each pair is divisor, then dividend, and an empty result means refusal. The last two pairs are
  // one digit over the limits: 17 digits for a divisor and 64 for a dividend still pass below.
  for (const auto& [d, g] : std::vector<std::pair<std::string, std::string>>{
           {"", "12"}, {"4", ""}, {"0", "12"}, {"4", "0"}, {"4", "1a6"}, {"-4", "12"}, {"4", "12.5"},
           {std::string(18, '9'), "12"}, {"4", std::string(65, '7')}}) {
    SCOPED_TRACE(d + " into " + g);
    EXPECT_TRUE(BuildLongDivisionRows(d, g).empty());
  }
  // Long operands within the limits are divided digit by digit, beyond any int.
  const Rows rows = BuildLongDivisionRows(std::string(17, '9'), std::string(64, '9'));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[1], std::string(64, '9') + "\n");
}

// A long-division node whose body holds "divisor NewLine dividend NewLine Null".
CCharNode* AddDivision(CCharNodes& seq, const std::string& divisor, const std::string& dividend) {
  CCharNode* node = seq.AppendNode(CCharNode::FromEntity("HissanDiv", NK_MATH, &seq));
  node->flags |= NF_BASELINE;
  CCharNodes* body = node->links.GetOrAddLink(LK_ARRAY);
  for (char ch : divisor) body->AppendNewNode(NK_MATH, static_cast<char16_t>(ch));
  body->AppendNode(CCharNode::FromEntity("NewLine", NK_MATH, body));
  for (char ch : dividend) body->AppendNewNode(NK_MATH, static_cast<char16_t>(ch));
  body->AppendNode(CCharNode::FromEntity("NewLine", NK_MATH, body));
  // The body ends with a node of code 0, which Dump prints as "_".
  body->AppendNewNode(NK_MATH, 0);
  return node;
}

// Logs every call into one string, so a single comparison catches a missing, repeated or reordered
// call.
class RecordingHost : public ILongDivisionHost {
 public:
  void RecordLineContents(CCharNode*) override { calls += "record;"; }
  void Reformat() override { calls += "reformat;"; }
  void PutCaretOn(CCharNode* node) override {
    calls += "caret;";
    caret = node;
  }
  void NotifyParent(int code) override { calls += "notify " + std::to_string(code) + ";"; }
  std::string calls;
  CCharNode* caret = nullptr;
};

TEST(CompleteLongDivision, FourInto126RebuildsTheBody) {
  auto l = line({});
  CCharNode* node = AddDivision(*l, "4", "126");
  RecordingHost host;
  // Called on a digit inside the array, it finds the array.
  ASSERT_TRUE(CompleteLongDivision(host, node->links.FindLink(LK_ARRAY)->GetItem(0)));
  EXPECT_EQ(host.calls, "record;reformat;caret;notify 1024;");
  // The caret goes to the division node itself, not to the digit the call started from.
  EXPECT_EQ(host.caret, node);
  // The tab before the remainder becomes a cdots node, and the closing null node is still last.
  EXPECT_EQ(Dump(*node->links.FindLink(LK_ARRAY)),
            "[4 NewLine 1 2 6 NewLine Space 3 1 cdots 2 NewLine 1 2 Space NewLine Space Space 6 NewLine "
            "Space Space 4 NewLine Space Space 2 _]");
  EXPECT_EQ(CheckInvariants(*l), "");
  // The change is counted on the outer line too, although only the nested body was edited.
  EXPECT_GE(l->changed, 1);
}

TEST(CompleteLongDivision, NonDigitOrOtherNodeChangesNothing) {
  auto l = line({c('x')});
  CCharNode* node = AddDivision(*l, "4", "1x6");
  const std::string before = Dump(*l);
  RecordingHost host;
  EXPECT_FALSE(CompleteLongDivision(host, node));
  EXPECT_FALSE(CompleteLongDivision(host, l->GetItem(0)));
  EXPECT_FALSE(CompleteLongDivision(host, nullptr));
  EXPECT_EQ(Dump(*l), before);
  // A refusal must come before the first host call, so nothing is recorded or reformatted.
  EXPECT_EQ(host.calls, "");
}

TEST(AppendPatternNodes, MapsCharactersToCodesAndStopsAtOthers) {
  CCharNodes seq;
  EXPECT_TRUE(AppendPatternNodes(&seq, "1 \t\n\a"));
  EXPECT_EQ(Dump(seq), "[1 Space cdots NewLine _]");
  EXPECT_FALSE(AppendPatternNodes(&seq, "2x3"));
  // The 2 ahead of the unknown x stays: a false result does not undo what was already appended.
  EXPECT_EQ(Dump(seq), "[1 Space cdots NewLine _ 2]");
  EXPECT_EQ(DigitValue(u'7'), 7);
  // A non-digit gives 0, the same as '0', so the result alone cannot tell them apart.
  EXPECT_EQ(DigitValue(u'a'), 0);
}

TEST(CompareCellsByRowCol, OrdersByRowThenColumn) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<t><td row='2' col='0'/><td row='1' col='2'/><td row='1' col='0'/><td col='5'/><td row='x'/></t>")));
  xml::NodeList list = doc.documentElement().selectNodes(std::string_view("td"));
  std::vector<xml::Node> cells;
  for (std::size_t i = 0; i < list.length(); ++i) cells.push_back(list.item(i));
  std::stable_sort(cells.begin(), cells.end(), CompareCellsByRowCol);
  std::string order;
  for (const xml::Node& cell : cells) {
    order += text::Utf16ToUtf8(cell.getAttribute(std::string_view("row"))) + "/" +
             text::Utf16ToUtf8(cell.getAttribute(std::string_view("col"))) + " ";
  }
  // A missing or non-numeric attribute sorts as 0. That puts "x/" (0, 0) ahead of "/5" (0, 5),
  // although it comes later in the document.
  EXPECT_EQ(order, "x/ /5 1/0 1/2 2/0 ");
}

}  // namespace
