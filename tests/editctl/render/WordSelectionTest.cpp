#include "editctl/render/WordSelection.h"

#include <gtest/gtest.h>

#include "tests/editctl/model/ModelFixture.h"

namespace {

using namespace model_test;

Specs Text(std::u16string s) {
  Specs out;
  for (char32_t ch : nodechar::Chars(s)) out.push_back(c(ch, NK_TEXT));
  return out;
}

// The selected run as the positions of its ends, or "-" when nothing is selected.
std::string Select(CCharNodes& seq, int caret) {
  CCharNode* first = nullptr;
  CCharNode* last = nullptr;
  if (!FindWordAtCaret(seq.GetItem(caret), &first, &last)) return "-";
  return std::to_string(first->index) + ".." + std::to_string(last->index);
}

TEST(WordSelection, TextWordsWithApostrophesInside) {
  auto l = line(Text(u"we don\u2019t go"));
  EXPECT_EQ(Select(*l, 0), "0..1");
  EXPECT_EQ(Select(*l, 4), "3..7");   // "don't" with U+2019, from either side of it
  EXPECT_EQ(Select(*l, 7), "3..7");
  EXPECT_EQ(Select(*l, 2), "-");      // a space
  auto l146 = line(Text(u"it\x0092s"));
  EXPECT_EQ(Select(*l146, 0), "0..3");
  auto quoted = line(Text(u"\u2019ab\u2019"));
  EXPECT_EQ(Select(*quoted, 1), "1..2");  // apostrophes at the ends are given back
}

// A character beyond U+FFFF is one node and a letter of its word: U+12000 is not the
// space U+2000 that its low 16 bits would be.
TEST(WordSelection, CharactersBeyondTheBmpAreLetters) {
  auto l = line(Text(u"x\U0001D465\U00012000y z"));
  EXPECT_EQ(Select(*l, 1), "0..3");
  EXPECT_EQ(Select(*l, 2), "0..3");
  EXPECT_EQ(Select(*l, 5), "-");
}

TEST(WordSelection, MathRunsAndSingleNodes) {
  auto l = line({c('a', NK_TEXT), c('x'), c('+'), c('y'), c('b', NK_TEXT)});
  EXPECT_EQ(Select(*l, 2), "1..3");
  EXPECT_EQ(Select(*l, 0), "-");  // only the caret node itself
  EXPECT_FALSE(FindWordAtCaret(nullptr, nullptr, nullptr));
}

}  // namespace
