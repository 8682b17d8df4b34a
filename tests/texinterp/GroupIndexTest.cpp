// The group index must answer every group scan exactly as the scan itself does:
// texts built at random from openers, closers, escapes, size groups, line ends
// and verbatim spans are scanned from every position, under several bounds,
// with and without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/texinterp/TokenizerFixture.h"
#include "texinterp/GroupIndex.h"
#include "texinterp/SourcePrepass.h"
#include "texinterp/TexParser.h"
#include "texinterp/TextTokenizer.h"

namespace texinterp::test {
namespace {

// One scan's outcome: found or not, where it ends and where pos was left.
struct Outcome {
  bool found = false;
  std::size_t last = 0;
  std::size_t pos = 0;
  bool operator==(const Outcome &) const = default;
};

std::vector<Outcome> ScanAll(std::string_view text, const std::vector<std::size_t> &ends) {
  std::vector<Outcome> out;
  for (std::size_t pos = 0; pos <= text.size(); ++pos) {
    Outcome match;
    match.pos = pos;
    match.found = matchBracketGroup(text, match.pos, match.last);
    out.push_back(match);
    for (const std::size_t end : ends) {
      Outcome brace;
      brace.pos = pos;
      brace.found = findBraceEnd(text, pos, end, brace.last);
      out.push_back(brace);
      Outcome group;
      group.pos = pos;
      group.found = findTextGroupEnd(text, group.pos, end, group.last);
      out.push_back(group);
    }
  }
  return out;
}

std::string Describe(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == kVerbatimOpen) {
      out += "<v>";
    } else if (c == kVerbatimClose) {
      out += "</v>";
    } else {
      out += c;
    }
  }
  return out;
}

using GroupIndexTest = TokenizerTablesTest;

TEST_F(GroupIndexTest, AnswersEveryScanAsTheScanDoes) {
  static constexpr std::array<std::string_view, 32> kPieces{"{",
                                                            "}",
                                                            "[",
                                                            "]",
                                                            "\\{",
                                                            "\\}",
                                                            "{\\it ",
                                                            "{\\bf",
                                                            "\\textbf{",
                                                            "\\it{",
                                                            "{\\Large ",
                                                            "{\\Large\\bf",
                                                            "{\\large",
                                                            "{\\small ",
                                                            "{\\footnotesize",
                                                            "$",
                                                            "a",
                                                            " ",
                                                            "\xE3\x83\x9C",
                                                            "\x0E{\x0F",
                                                            "\x0E}\x0F",
                                                            "\x0E|]|",
                                                            "\n",
                                                            "\r\n",
                                                            "\n\n",
                                                            "%",
                                                            "\\",
                                                            "\\\\",
                                                            "\\begin{equation}",
                                                            "\\verb",
                                                            "\\fbox{",
                                                            "{\\textit"};
  std::mt19937 random(29);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int pieces = static_cast<int>(random() % 24);
    for (int i = 0; i < pieces; ++i) text += kPieces[random() % kPieces.size()];
    std::vector<std::size_t> ends{text.size(), text.size() + 3};
    if (!text.empty()) {
      ends.push_back(text.size() - 1);
      for (int i = 0; i < 4; ++i) ends.push_back(random() % text.size());
    }
    const auto scanned = ScanAll(text, ends);
    const GroupIndexScope scope(text);
    ASSERT_NE(GroupIndexScope::forText(text), nullptr);
    const auto indexed = ScanAll(text, ends);
    ASSERT_EQ(scanned.size(), indexed.size());
    for (std::size_t i = 0; i < scanned.size(); ++i) {
      ASSERT_EQ(scanned[i], indexed[i]) << "text «" << Describe(text) << "», check " << i;
    }
  }
}

// Texts longer than the index's blocks: groups that close far away, runs of blocks
// without a bracket, groups that never close. Scans from around every piece and from
// random places must end as without the index.
TEST_F(GroupIndexTest, AnswersAcrossLongTextsAsTheScanDoes) {
  static constexpr std::array<std::string_view, 10> kPieces{"{",         "}",         "[",    "]",    "{\\it ",
                                                            "\\textbf{", "{\\Large ", "\\\\", "\n\n", "\\verb"};
  static constexpr std::array<std::size_t, 4> kFillers{0, 3, 66000, 140000};
  const std::string run(70000, 'a');
  std::vector<std::pair<std::string, std::vector<std::size_t>>> texts{
      // A closer two blocks after its group's inner breakpoint.
      {"x{" + run + run + "{" + run + "}" + run + "}}", {}},
      // Blocks without a breakpoint before the first.
      {run + run + "{x}[y]" + run, {}},
      {"\\textbf{" + run + "\\it " + run + "}", {}},
      {"{[" + run + run, {}},
  };
  for (auto &[text, starts] : texts) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != 'a' && (i == 0 || text[i - 1] == 'a')) starts.push_back(i);
    }
  }
  std::mt19937 random(37);
  for (int round = 0; round < 6; ++round) {
    std::string text;
    std::vector<std::size_t> starts;
    const int pieces = 2 + static_cast<int>(random() % 5);
    for (int i = 0; i < pieces; ++i) {
      text.append(kFillers[random() % kFillers.size()], 'a');
      starts.push_back(text.size());
      text += kPieces[random() % kPieces.size()];
    }
    text.append(kFillers[random() % kFillers.size()], 'a');
    texts.emplace_back(std::move(text), std::move(starts));
  }
  for (std::size_t round = 0; round < texts.size(); ++round) {
    const std::string &text = texts[round].first;
    const std::vector<std::size_t> &starts = texts[round].second;
    std::vector<std::size_t> positions{0, text.size() - 1, text.size()};
    for (const std::size_t start : starts) {
      for (const std::size_t near : {start - std::min<std::size_t>(start, 1), start, start + 1})
        positions.push_back(near);
    }
    for (int i = 0; i < 6; ++i) positions.push_back(random() % text.size());
    const std::vector<std::size_t> ends{text.size(), text.size() - 1, random() % text.size()};
    const auto scanAt = [&](std::vector<Outcome> &out) {
      for (const std::size_t pos : positions) {
        Outcome match;
        match.pos = pos;
        match.found = matchBracketGroup(text, match.pos, match.last);
        out.push_back(match);
        for (const std::size_t end : ends) {
          Outcome brace;
          brace.pos = pos;
          brace.found = findBraceEnd(text, pos, end, brace.last);
          out.push_back(brace);
          Outcome group;
          group.pos = pos;
          group.found = findTextGroupEnd(text, group.pos, end, group.last);
          out.push_back(group);
        }
      }
    };
    std::vector<Outcome> scanned;
    scanAt(scanned);
    const GroupIndexScope scope(text);
    std::vector<Outcome> indexed;
    scanAt(indexed);
    ASSERT_EQ(scanned.size(), indexed.size());
    for (std::size_t i = 0; i < scanned.size(); ++i) {
      ASSERT_EQ(scanned[i], indexed[i]) << "round " << round << ", check " << i << " of " << text.size() << " bytes";
    }
  }
}

// Formula ends: scans that meet a "$" inside a group that never closes leave their
// failures behind for later scans; every scan, in any order, must still end where it
// ends alone. Long runs of letters carry the scans across many blocks.
TEST_F(GroupIndexTest, FormulaEndsAreFoundAsWithoutTheIndex) {
  static constexpr std::array<std::string_view, 26> kPieces{"$",           "$$",
                                                            "{",           "}",
                                                            "\\{",         "\\}",
                                                            "%",           "\n",
                                                            "\n\n",        "\n \r\n",
                                                            "\\)",         "\\]",
                                                            "\\end{math}", "\\end{equation*}",
                                                            "a",           "\xE3\x83\x9C",
                                                            "\x0E$}\x0F",  "\\",
                                                            "\\\\",        "\\$",
                                                            "{a $",        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                                            "}}",          "{{",
                                                            " $x^{a $ ",   "\\text{"};
  std::mt19937 random(31);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int pieces = static_cast<int>(random() % 120);
    for (int i = 0; i < pieces; ++i) text += kPieces[random() % kPieces.size()];
    struct End {
      std::size_t length;
      std::size_t after;
      bool operator==(const End &) const = default;
    };
    std::vector<End> alone;
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
      End end{};
      end.length = findMathEnd(text, pos, end.after);
      alone.push_back(end);
    }
    std::vector<std::size_t> order(text.size() + 1);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (int pass = 0; pass < 3; ++pass) {
      if (pass == 1) std::reverse(order.begin(), order.end());
      if (pass == 2) std::shuffle(order.begin(), order.end(), random);
      const GroupIndexScope scope(text);
      for (const std::size_t pos : order) {
        End end{};
        end.length = findMathEnd(text, pos, end.after);
        ASSERT_EQ(end, alone[pos]) << "text «" << Describe(text) << "», from " << pos << ", pass " << pass;
      }
    }
  }
}

TEST_F(GroupIndexTest, HoldsOnlyForItsTextAndOnlyWhileOpen) {
  const std::string text = "{\\it a {b} c";
  const std::string copy = text;
  {
    const GroupIndexScope scope(text);
    EXPECT_NE(GroupIndexScope::forText(text), nullptr);
    EXPECT_EQ(GroupIndexScope::forText(copy), nullptr);
    EXPECT_EQ(GroupIndexScope::forText(std::string_view(text).substr(0, 5)), nullptr);
    std::size_t last = 0;
    EXPECT_TRUE(findBraceEnd(text, 8, text.size() - 1, last));
    EXPECT_EQ(last, 8u);
  }
  EXPECT_EQ(GroupIndexScope::forText(text), nullptr);
}

}  // namespace
}  // namespace texinterp::test
