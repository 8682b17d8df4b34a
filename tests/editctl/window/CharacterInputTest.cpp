// Typed characters through WM_CHAR: text and mathematics in the input modes, scripts by
// ^ and _, CP932 byte pairs held per control, typing over a selection, and undo and redo
// of each giving back the written document.
#include <gtest/gtest.h>

#include <string>

#include "editctl/base/LibraryModes.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/xml/Document.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

class CharacterInput : public EditControlFixture {
 protected:
  void Type(HWND window, const std::string& keys) {
    for (unsigned char ch : keys) SendMessageW(window, WM_CHAR, ch, 1);
  }
  void Type(const std::string& keys) { Type(control_, keys); }
  std::string BodyXml() {
    xml::Document out;
    EXPECT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out)), 1);
    return text::Utf16ToUtf8(out.documentElement().selectSingleNode("body").xml());
  }
  // Undoes every step, checking the document at each stage, then redoes them all.
  void UndoRedoAll(const std::vector<std::string>& stages) {
    for (std::size_t i = stages.size() - 1; i > 0; --i) {
      ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0)) << i;
      EXPECT_EQ(BodyXml(), stages[i - 1]) << "undo to stage " << i - 1;
    }
    for (std::size_t i = 1; i < stages.size(); ++i) {
      ASSERT_TRUE(SendMessageW(control_, QLM_REDO, 0, 0)) << i;
      EXPECT_EQ(BodyXml(), stages[i]) << "redo to stage " << i;
    }
  }
  void HoldKeys(bool shift, bool ctrl) {
    BYTE keys[256] = {};
    if (shift) keys[VK_SHIFT] = 0x80;
    if (ctrl) keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
  }
};

TEST_F(CharacterInput, TextAndMathInEachModeUndoAndRedoStepByStep) {
  Load("<p>z</p>");
  std::vector<std::string> stages{BodyXml()};
  SendMessageW(control_, QLM_SETBOLD, TRUE, 0);
  Type("a");
  stages.push_back(BodyXml());
  EXPECT_TRUE(Node(0, 0)->IsBold());
  for (int mode : {IM_TEXTTEX, IM_SUPERSCRIPT, IM_SUBSCRIPT, IM_MATH, IM_OTHER}) {
    ASSERT_EQ(SendMessageW(control_, QLM_SETINPUTMODE, mode, 0), mode);
    Type("b");
    stages.push_back(BodyXml());
    EXPECT_EQ(Node(0, static_cast<int>(stages.size()) - 2)->kind, mode);
  }
  UndoRedoAll(stages);
}

TEST_F(CharacterInput, MathItalicLettersUprightDigits) {
  Load("<p>z</p>");
  SendMessageW(control_, QLM_SETINPUTMODE, IM_MATH, 0);
  Type("x1");
  EXPECT_TRUE(Node(0, 0)->IsItalic());
  EXPECT_FALSE(Node(0, 1)->IsItalic());
}

TEST_F(CharacterInput, CaretScriptAndUnderscoreTypeScriptsAndReturn) {
  Load("<p>z</p>");
  const std::string empty = BodyXml();
  SendMessageW(control_, QLM_SETINPUTMODE, IM_MATH, 0);
  Type("x");
  const std::string x = BodyXml();
  Type("^2");
  const std::string x2 = BodyXml();
  Type("y_k");
  const std::string all = BodyXml();
  // x, its superscript 2 (and the script's placeholder), y, its subscript k, then z.
  EXPECT_NE(all.find("2"), std::string::npos);
  EXPECT_EQ(Node(0, 0)->GetCharCode(), U'x');
  EXPECT_EQ(Node(0, 1)->GetCharCode(), U'2');
  EXPECT_NE(Node(0, 1)->GetParentNode(), nullptr);
  CCharNode* y = Node(0, 0)->GetNext(false, false);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->GetCharCode(), U'y');
  EXPECT_NE(y->links.GetRightSub(), nullptr);
  EXPECT_EQ(c_->caretNode->GetParentNode(), nullptr);  // the caret left the script
  // Each character is one step: undo all four, redo all four.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0));
  EXPECT_EQ(BodyXml(), empty);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(SendMessageW(control_, QLM_REDO, 0, 0));
  EXPECT_EQ(BodyXml(), all);
  (void)x;
  (void)x2;
}

// In chemistry mode a digit after an element's symbol or a group's bracket is its
// subscript, several digits one subscript; the coefficient and a digit after a sign stay
// in the line. Plain mathematics keeps every digit in the line.
TEST_F(CharacterInput, ChemistryDigitsAfterASymbolAreItsSubscript) {
  const auto written = [this](bool chemical, const std::string& keys) {
    Load("<p></p>");
    SendMessageW(control_, QLM_SETINPUTMODE, IM_MATH, 0);
    c_->SetChemicalInput(chemical);
    Type(keys);
    c_->SetChemicalInput(false);
    std::string body = BodyXml();
    // Only the structure: which characters are where.
    std::string shape;
    for (std::size_t at = 0; at < body.size(); ++at) {
      if (body.compare(at, 6, "<munit") == 0) {
        const std::size_t close = body.find('>', at);
        shape += body[close + 1] == '<' ? '.' : body[close + 1];
        at = close;
      } else if (body.compare(at, 18, "<mlink type=\"rsub\"") == 0) {
        shape += "_{";
      } else if (body.compare(at, 8, "</mlink>") == 0) {
        shape += '}';
      }
    }
    return shape;
  };
  const struct {
    bool chemical;
    const char* keys;
    const char* shape;
  } cases[] = {
      {true, "2H2O", "2H_{2}O"},
      {true, "C12H22O11", "C_{12}H_{22}O_{11}"},
      {true, "Ca(OH)2", "Ca(OH)_{2}"},
      {true, "2H2+O2", "2H_{2}+O_{2}"},
      {false, "2H2O", "2H2O"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(written(k.chemical, k.keys), k.shape) << k.keys << (k.chemical ? " in chemistry" : "");
  }
  // The caret stands behind the subscript, in the formula's own row.
  EXPECT_EQ(c_->caretNode->GetParentNode(), nullptr);
}

TEST_F(CharacterInput, Cp932BytesPairOnlyWithinOneControl) {
  Load("<p>z</p>");
  HWND other = CreateWindowExW(0, kEditControlClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent_,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  // 漢 is 0x8A 0xBF in CP932: a lead byte typed here, a byte typed there, the trail here.
  SendMessageW(control_, WM_CHAR, 0x8A, 1);
  SendMessageW(other, WM_CHAR, 'q', 1);
  SendMessageW(control_, WM_CHAR, 0xBF, 1);
  EXPECT_NE(BodyXml().find("漢z"), std::string::npos) << BodyXml();
  EXPECT_EQ(GetEditControl(other)->lines.GetItem(0)->GetFlatNode(0)->GetCharCode(), U'q');
  ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0));
  EXPECT_EQ(BodyXml().find("漢"), std::string::npos);
  // A pair that is not a character is dropped.
  SendMessageW(control_, WM_CHAR, 0x81, 1);
  SendMessageW(control_, WM_CHAR, 0x20, 1);
  EXPECT_EQ(c_->lines.GetItem(0)->GetFlatCount(), 2);
  DestroyWindow(other);
}

TEST_F(CharacterInput, TypingOverASelectionIsTwoSteps) {
  Load("<p>abc</p>");
  const std::string before = BodyXml();
  c_->SetSelection(Node(0, 2), Node(0, 0), 0, 0);
  Type("X");
  const std::string after = BodyXml();
  EXPECT_NE(after.find("Xc"), std::string::npos) << after;
  ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0));
  EXPECT_NE(BodyXml().find(">c<"), std::string::npos) << BodyXml();
  ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0));
  EXPECT_EQ(BodyXml(), before);
  ASSERT_TRUE(SendMessageW(control_, QLM_REDO, 0, 0));
  ASSERT_TRUE(SendMessageW(control_, QLM_REDO, 0, 0));
  EXPECT_EQ(BodyXml(), after);
}

TEST_F(CharacterInput, SwallowedControlAndBackslashCharactersTypeNothing) {
  Load("<p>z</p>");
  const std::string before = BodyXml();
  c_->styleWord |= CEditCtrl::kSwallowNextChar;
  Type("a");
  Type("\x03\x0d");
  Qlt_SetTextBackslashMode(0);
  Type("\\");
  EXPECT_EQ(BodyXml(), before);
  EXPECT_FALSE(SendMessageW(control_, EM_CANUNDO, 0, 0));
}

TEST_F(CharacterInput, NamedSpacesWithModifiersAndTheModeKey) {
  Load("<p>z</p>");
  Qlt_SetMathModeKey(0);
  HoldKeys(true, false);
  Type(" ");
  HoldKeys(false, true);
  Type(" ");
  HoldKeys(false, false);
  EXPECT_STREQ(Node(0, 0)->GetEntityName(), "HalfSpace");
  EXPECT_STREQ(Node(0, 1)->GetEntityName(), "QuarterSpace");
  Qlt_SetMathModeKey(1);
  HoldKeys(false, true);
  Type(" ");
  HoldKeys(false, false);
  Qlt_SetMathModeKey(0);
  EXPECT_EQ(c_->inputMode, IM_MATH);
  EXPECT_EQ(c_->lines.GetItem(0)->GetFlatCount(), 4);
}

// A template's temporary box: a character typed into its slot replaces the whole box as
// mathematics, keeps the box's scripts but not its content, and the caret goes on into
// the next slot (a script that begins with a temporary box). One undo step gives the
// template back; redo replaces it again.
TEST_F(CharacterInput, TypingIntoATemporaryBoxReplacesItWithItsScriptsKept) {
  Load("<p>a<mblock><box style=\"temporary\"><munit>y</munit><blink type=\"rsup\"><box style=\"temporary\">"
       "<munit>z</munit></box></blink></box></mblock>b</p>");
  const std::string before = BodyXml();
  CCharNode* box = Node(0, 1);
  ASSERT_EQ(box->StoredBoxStyle(), QLBOX_TEMPORARY) << before;
  c_->SetSelection(box, box, 0, 0);  // the caret goes into the box's slot
  ASSERT_EQ(c_->caretNode->GetParentNode(), box);
  Type("x");
  const std::string after = BodyXml();
  CCharNode* x = Node(0, 1);
  EXPECT_EQ(x->GetCharCode(), U'x') << after;
  EXPECT_TRUE(x->IsMathKind());
  EXPECT_EQ(x->links.FindLink(80), nullptr);
  ASSERT_NE(x->links.GetRightSup(), nullptr) << after;
  // The caret stands in the superscript's own slot, ready for the exponent.
  CCharNode* slotBox = x->links.GetRightSup()->GetFirst();
  ASSERT_EQ(slotBox->StoredBoxStyle(), QLBOX_TEMPORARY);
  EXPECT_EQ(c_->caretNode->GetParentNode(), slotBox);
  EXPECT_EQ(after.find("y<"), std::string::npos) << after;
  // The exponent replaces the inner box; the caret goes behind the base's scripts.
  Type("2");
  const std::string filled = BodyXml();
  EXPECT_EQ(filled.find("temporary"), std::string::npos) << filled;
  UndoRedoAll({before, after, filled});
}

TEST_F(CharacterInput, TemporaryBoxWithoutScriptsTakesTheCaretBehindTheCharacter) {
  Load("<p><mblock><box style=\"temporary\"><munit>y</munit></box></mblock>b</p>");
  const std::string before = BodyXml();
  c_->SetSelection(Node(0, 0), nullptr, 0, 0);
  SendMessageW(control_, QLM_SETINPUTMODE, IM_TEXT, 0);
  Type("q");
  const std::string after = BodyXml();
  EXPECT_TRUE(Node(0, 0)->IsMathKind());  // typed as mathematics in text mode too
  EXPECT_EQ(c_->caretNode, Node(0, 0)->GetNext(false, false));
  UndoRedoAll({before, after});
}

}  // namespace
