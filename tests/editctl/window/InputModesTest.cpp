// Input modes and the line settings through the control's private messages.
#include <gtest/gtest.h>

#include <string>

#include "editctl/frame/LibraryModes.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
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
  SendMessageW(control_, QLM_SETLINEREADMODE, static_cast<WPARAM>(-2), 0);
  EXPECT_EQ(readMode(), -9);
}

}  // namespace
