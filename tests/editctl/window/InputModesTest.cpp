// Input modes and the line settings through the control's private messages.
#include <gtest/gtest.h>

#include <string>

#include "editctl/base/LibraryModes.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

using InputModes = EditControlFixture;

TEST_F(InputModes, ModesAreSetRefusedAndCycled) {
  Load("<p>ab</p>");
  EXPECT_EQ(SendMessageW(control_, QLM_SETINPUTMODE, 7, 0), 0);
  EXPECT_EQ(c_->inputMode, IM_TEXT);
  EXPECT_EQ(SendMessageW(control_, QLM_SETINPUTMODE, IM_MATH, 0), IM_MATH);
  // With chemical input in the cycle: math, chemical, text.
  Qlt_SetIncludeChemicalInputMode(1);
  EXPECT_EQ(SendMessageW(control_, QLM_SETINPUTMODE, static_cast<WPARAM>(-2), 0), 1);
  EXPECT_EQ(c_->inputMode, IM_MATH);
  EXPECT_TRUE(c_->GetChemicalInput());
  SendMessageW(control_, QLM_SETINPUTMODE, static_cast<WPARAM>(-2), 0);
  EXPECT_EQ(c_->inputMode, IM_TEXT);
  EXPECT_FALSE(c_->GetChemicalInput());
  Qlt_SetIncludeChemicalInputMode(0);
}

TEST_F(InputModes, ModeAndBoldApplyToTheSelection) {
  Load("<p>ab</p>");
  c_->SetSelection(Node(0, 2), Node(0, 0), 0, 0);
  SendMessageW(control_, QLM_SETINPUTMODE, IM_MATH, 0);
  EXPECT_EQ(Node(0, 0)->kind, IM_MATH);
  // Bold in math mode sets the math bit and answers the text bit.
  EXPECT_EQ(SendMessageW(control_, QLM_SETBOLD, TRUE, 0), 0);
  EXPECT_NE(c_->styleWord & SW_MATH_BOLD, 0);
  EXPECT_TRUE(Node(0, 1)->IsBold());
  ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0));
  EXPECT_FALSE(Node(0, 1)->IsBold());
}

TEST_F(InputModes, AlignmentUnchangedLeavesNoRecord) {
  Load("<p>ab</p>");
  SendMessageW(control_, QLM_SETALIGN, 1, 0);
  EXPECT_EQ(c_->lines.GetItem(0)->GetAlign(), 1);
  EXPECT_TRUE(SendMessageW(control_, EM_CANUNDO, 0, 0));
  SendMessageW(control_, EM_UNDO, 0, 0);
  EXPECT_EQ(c_->lines.GetItem(0)->GetAlign(), 0);
  EXPECT_FALSE(c_->SetAlignment(0));
  EXPECT_FALSE(SendMessageW(control_, EM_CANUNDO, 0, 0));
}

TEST_F(InputModes, LineAttributesAndReadMode) {
  Load("<p>ab</p>");
  EXPECT_TRUE(SendMessageW(control_, QLM_SETLINEATTRIBUTEAT, 0, reinterpret_cast<LPARAM>("page\t2")));
  EXPECT_EQ(c_->lines.GetItem(0)->GetParagraphAttributeNumber("page", -1, false), 2);
  EXPECT_TRUE(SendMessageW(control_, QLM_SETLINEATTRIBUTEAT, 0, reinterpret_cast<LPARAM>("page")));
  EXPECT_EQ(c_->lines.GetItem(0)->GetParagraphAttributeNumber("page", -1, false), -1);
  EXPECT_FALSE(SendMessageW(control_, QLM_SETLINEATTRIBUTEAT, 5, reinterpret_cast<LPARAM>("page")));
  const auto readMode = [&] { return c_->lines.GetItem(0)->GetParagraphAttributeNumber("read_mode", -9, false); };
  EXPECT_TRUE(SendMessageW(control_, QLM_SETLINEREADMODE, 1, 0));
  EXPECT_EQ(readMode(), 1);
  SendMessageW(control_, QLM_SETLINEREADMODE, 3, 0);
  EXPECT_EQ(readMode(), 2);
  // Stepping round either way stays within 0-2: forward from 2 to 0, back from 0 to 2.
  const struct {
    WPARAM step;
    int expected;
  } steps[] = {{3, 0}, {static_cast<WPARAM>(-1), 2}, {static_cast<WPARAM>(-1), 1}, {static_cast<WPARAM>(-1), 0},
               {static_cast<WPARAM>(-1), 2}};
  for (const auto& s : steps) {
    SendMessageW(control_, QLM_SETLINEREADMODE, s.step, 0);
    EXPECT_EQ(readMode(), s.expected);
  }
  SendMessageW(control_, QLM_SETLINEREADMODE, static_cast<WPARAM>(-2), 0);
  EXPECT_EQ(readMode(), -9);
}

// A mode applied to a selection is one undo step: undo gives each node its own kind and
// chemical mark back, also in a mixed selection and inside a formula; redo applies the
// one new mode again.
TEST_F(InputModes, ModeAppliedToASelectionUndoesAndRedoes) {
  const auto bodyXml = [&] {
    xml::Document out;
    EXPECT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out)), 1);
    return text::Utf16ToUtf8(out.documentElement().selectSingleNode("body").xml());
  };
  struct Case {
    const char* name;
    const char* body;
    int from, to;  // flat positions of the selection on line 0 (to not included)
    int mode;
    bool chemical;
  };
  const Case cases[] = {
      {"text to math", "<p>abc</p>", 0, 2, IM_MATH, false},
      {"mixed to text", "<p>a<mblock><munit>x</munit><munit>y</munit></mblock>b</p>", 0, 3, IM_TEXT, false},
      {"to chemical math", "<p>ab<mblock><munit>x</munit></mblock></p>", 0, 3, IM_MATH, true},
      {"a fraction's parts",
       "<p>a<mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink><mlink type=\"under\">"
       "<munit>2</munit></mlink></munit></mblock>b</p>",
       0, 4,
       IM_TEXTTEX, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Load(k.body);
    const std::string before = bodyXml();
    c_->SetChemicalInput(k.chemical);
    c_->SetSelection(Node(0, k.to), Node(0, k.from), 0, 0);
    ASSERT_EQ(SendMessageW(control_, QLM_SETINPUTMODE, k.mode, 0), k.mode);
    const std::string after = bodyXml();
    ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0));
    EXPECT_EQ(bodyXml(), before);
    ASSERT_TRUE(SendMessageW(control_, QLM_REDO, 0, 0));
    EXPECT_EQ(bodyXml(), after);
    ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0));
    EXPECT_EQ(bodyXml(), before);
    EXPECT_EQ(c_->inputMode, k.mode);  // the shown mode stays through undo
    c_->SetChemicalInput(false);
  }
  // A mode set without a selection, or without a record asked, leaves no record.
  Load("<p>ab</p>");
  SendMessageW(control_, QLM_SETINPUTMODE, IM_MATH, 0);
  c_->SetSelection(Node(0, 2), Node(0, 0), 0, 0);
  c_->SetInputMode(IM_TEXT, false, true, false);
  EXPECT_FALSE(SendMessageW(control_, EM_CANUNDO, 0, 0));
}

}  // namespace
