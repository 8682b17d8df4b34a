// Selecting the word at the caret through QLM_SELECTWORD: the selection covers exactly
// the word (read back as the selection's markup), and nothing changes when there is no
// word longer than the caret's own node or a selection already exists.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Encoding.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

class SelectWordTest : public EditControlFixture {
 protected:
  // The selected text, or "(none)".
  std::string Selected() {
    xml::Node out;
    if (SendMessageW(control_, QLM_GETSELECTIONMARKUP, 0, reinterpret_cast<LPARAM>(&out)) == FALSE) return "(none)";
    return text::Utf16ToUtf8(out.text());
  }
  LRESULT SelectWord() { return SendMessageW(control_, QLM_SELECTWORD, 0, 0); }
};

struct WordCase {
  const char* paragraph;
  int caret;  // flat position in the first line
  const char* selected;  // "(none)": the message answers FALSE
};

TEST_F(SelectWordTest, SelectsExactlyTheWordAroundTheCaret) {
  const WordCase cases[] = {
      {"<p>hello world</p>", 2, "hello"},
      {"<p>hello world</p>", 6, "world"},
      {"<p>hello world</p>", 5, "(none)"},  // on the space
      {"<p>don\xE2\x80\x99t stop</p>", 0, "don\xE2\x80\x99t"},
      {"<p>a b</p>", 0, "(none)"},  // a word of one character is the caret's own node
      {"<p>ab <mblock><munit>x</munit><munit>+</munit><munit>1</munit></mblock> cd</p>", 4, "x+1"},
      // a run that closes its sequence: the numerator of a fraction
      {"<p><mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>a</munit><munit>b</munit></mlink>"
       "<mlink type=\"under\"><munit>c</munit></mlink></munit></mblock></p>",
       1, "ab"},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.paragraph);
    Load(c.paragraph);
    CCharNode* caret = Node(0, c.caret);
    ASSERT_NE(caret, nullptr);
    c_->SetSelection(caret, caret, 0, 0);
    const bool expected = std::string(c.selected) != "(none)";
    EXPECT_EQ(SelectWord(), expected ? TRUE : FALSE);
    EXPECT_EQ(Selected(), c.selected);
  }
}

TEST_F(SelectWordTest, ExistingSelectionIsLeftAlone) {
  Load("<p>hello world</p>");
  c_->SetSelection(Node(0, 3), Node(0, 1), 0, 0);
  EXPECT_EQ(SelectWord(), FALSE);
  EXPECT_EQ(Selected(), "el");
}

}  // namespace
