// The key handler driven by key messages (with the modifiers held in the thread's key
// state, as the keyboard leaves them), by the Qt host's real key events, and heard
// through the recording speech backend: structural movement, the row and cell keys of
// tab tables, the vertical repeat and Ctrl double press on the fake clock, the edge
// notifications, a read-only control and the delayed reading.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "editctl/base/LibraryModes.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/model/CharLinks.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LinkKind.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/text/Encoding.h"
#include "platform/win/Clock.h"
#include "platform/win/Focus.h"
#include "platform/win/Ime.h"
#include "platform/win/Input.h"
#include "platform/win/QtHost.h"
#include "platform/win/VirtualKeys.h"
#include "speech/ReadSettingCommands.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechLibrary.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/FocusedQtHost.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

// Base of all the tests here. The helpers send each message with SendMessageW, so the control has
// finished with a key when the helper returns. Places are written "line:flat", where flat counts
// the nodes of a line through its scripts and fractions, not just the top-level ones.
class KeyHandlerTest : public EditControlFixture {
 protected:
  // The base comes first because it prepares the control. A table that can't be loaded ends the
  // set-up before it is handed over.
  void SetUp() override {
    EditControlFixture::SetUp();
    ASSERT_TRUE(table_.load(std::string(SAYVANE_FIXTURES_DIR) + "/extraentity/ExtraEntity.xml"));
    SetExtraEntityDocument(table_);
  }
  // The key state belongs to the thread and the entity document is set through a free function, so
  // both would carry over into the next test. They are put back before the base takes the control
  // down.
  void TearDown() override {
    Hold(false, false);
    SetExtraEntityDocument(xml::Document::null());
    EditControlFixture::TearDown();
  }

  // Replaces the whole 256-byte key state, so every key not asked for counts as up. 0x80 is the
  // bit that marks a key as down. No message is sent, so the control learns of a modifier just by
  // looking at the key state.
  static void Hold(bool ctrl, bool shift, bool alt = false) {
    BYTE state[256] = {};
    if (ctrl) state[VK_CONTROL] = 0x80;
    if (shift) state[VK_SHIFT] = 0x80;
    if (alt) state[VK_MENU] = 0x80;
    SetKeyboardState(state);
  }

  // One key pressed and released with the modifiers held; what WM_KEYDOWN answered.
  LRESULT Press(UINT key, bool ctrl = false, bool shift = false) {
    // The modifiers stay held through both messages and then vanish without a WM_KEYUP of their
    // own. Press(key, true) therefore can't be taken for Ctrl pressed alone.
    Hold(ctrl, shift);
    const LRESULT result = SendMessageW(control_, WM_KEYDOWN, key, 1);
    // Bits 30 and 31 mark a key that was down and is now going up, and the low 1 is the repeat
    // count.
    SendMessageW(control_, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    Hold(false, false);
    return result;
  }

  // Ctrl pressed and released alone.
  void PressCtrlAlone(bool shift = false) {
    Hold(true, shift);
    SendMessageW(control_, WM_KEYDOWN, VK_CONTROL, 1);
    // Ctrl is already up in the key state when its WM_KEYUP arrives, as with a real keyboard.
    // Shift stays held until after that message, so the release can still be told apart as
    // Ctrl+Shift.
    Hold(false, shift);
    SendMessageW(control_, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC0000001u));
    Hold(false, false);
  }

  // Puts both ends of the selection on one node, which leaves a bare caret. The assertion returns
  // from this helper alone, so after a wrong place the test itself runs on with the old caret.
  void Place(int line, int flat) {
    CCharNode* node = Node(line, flat);
    ASSERT_NE(node, nullptr);
    c_->SetSelection(node, node, 0, 0);
  }

  // "line:flat" of a node, "null" for none.
  std::string Where(const CCharNode* node) {
    // Flat numbers are stored in the nodes, so they are counted afresh before one is read. The
    // answer then also holds after a key that added or removed nodes.
    c_->lines.RebuildAllFlatNodes();
    if (node == nullptr) return "null";
    const auto* line = static_cast<const CLineBlock*>(node->GetLineBlock());
    return std::to_string(line->index) + ":" + std::to_string(node->flatIndex);
  }
  std::string Caret() { return Where(c_->caretNode); }
  std::string Anchor() { return Where(c_->anchorNode); }

  // The top-level characters of a line, without its line end.
  std::u16string LineText(int index) {
    std::u16string text;
    const CLineBlock* line = c_->lines.GetItem(index);
    // Stopping at i + 1 < GetCount() leaves out the last node, the line end: "abc" has four nodes
    // and 0 to 2 are read. A line that doesn't exist gives an empty text.
    for (int i = 0; line != nullptr && i + 1 < line->GetCount(); ++i) text += static_cast<char16_t>(line->GetItem(i)->ch);
    return text;
  }

  // How many WM_COMMAND notifications of the code the parent received.
  long Notified(WORD code) {
    long count = 0;
    // WM_COMMAND carries the notification code in the high word of wParam. The count covers
    // everything since the log was last cleared, so tests clear it before the key they measure.
    for (const wintest::Logged& l : rec().Of(WM_COMMAND)) count += HIWORD(static_cast<DWORD>(l.wParam)) == code ? 1 : 0;
    return count;
  }

  xml::Document table_;
};


// From 0:5 six presses visit each flat place up to 0:11 and the seventh crosses to 1:0. The first
// Left crosses back to 0:11, so the line change costs one press in both directions.
TEST_F(KeyHandlerTest, ArrowsWalkThroughAFractionAndOnToTheNextLine) {
  Load(kFormula);
  Place(0, 5);
  Places right;
  for (int i = 0; i < 7; ++i) {
    // A movement key that was handled answers with its own key code.
    EXPECT_EQ(Press(VK_RIGHT), VK_RIGHT);
    right.push_back(Caret());
  }
  EXPECT_EQ(right, (Places{"0:6", "0:7", "0:8", "0:9", "0:10", "0:11", "1:0"}));
  Places left;
  for (int i = 0; i < 3; ++i) {
    Press(VK_LEFT);
    left.push_back(Caret());
  }
  EXPECT_EQ(left, (Places{"0:11", "0:10", "0:9"}));
}

// The node x is held by pointer across both keys. That works because the script comes and goes in
// its links while x itself stays.
TEST_F(KeyHandlerTest, AnEmptyScriptTheCaretEnteredGoesWhenTheCaretLeavesIt) {
  Load(kFormula);
  CCharNode* x = Node(0, 2);
  Place(0, 3);  // the 2 of the superscript
  Press(VK_LEFT);
  ASSERT_NE(x->links.FindLink(LK_LSUP), nullptr) << "Left at the superscript's start makes a left superscript";
  EXPECT_EQ(c_->caretNode->parent, x->links.FindLink(LK_LSUP));
  Press(VK_RIGHT);
  EXPECT_EQ(x->links.FindLink(LK_LSUP), nullptr) << "left empty, it is removed again";
  // The caret stood inside the script that was removed, so it must have been moved to a node that
  // still belongs to a line.
  ASSERT_NE(c_->caretNode, nullptr);
  EXPECT_NE(c_->caretNode->GetLineBlock(), nullptr);
}

TEST_F(KeyHandlerTest, UpEntersTheSuperscriptAndDownLeavesIt) {
  Load(kFormula);
  Place(0, 5);
  Press(VK_UP);
  EXPECT_EQ(Caret(), "0:4") << "the superscript of x";
  // A horizontal key resets verticalRepeat and goalX. Without it, Down could still count as part
  // of the series that Up began and aim at that column.
  Press(VK_LEFT);  // ends the series
  Place(0, 3);     // the 2 of the superscript
  Press(VK_DOWN);
  ASSERT_NE(c_->caretNode->GetParentNode(), nullptr);
  EXPECT_EQ(c_->caretNode->GetParentNode(), Node(0, 2)) << "down into the subscript of x";
}

TEST_F(KeyHandlerTest, HomeEndAndTheirCtrlAndShiftForms) {
  Load("<p>abc, def</p><p>xy</p>");
  Place(0, 2);
  Press(VK_END);
  // "abc, def" has eight characters at 0:0 to 0:7, so 0:8 is the line end.
  EXPECT_EQ(Caret(), "0:8");
  Press(VK_HOME);
  EXPECT_EQ(Caret(), "0:0");
  Press(VK_RIGHT, true);
  // The comma is at 0:3, so the stop is on the space after it, not on the d of the next word.
  EXPECT_EQ(Caret(), "0:4") << "Ctrl+Right stops after the comma";
  Press(VK_END, true);
  EXPECT_EQ(Caret(), "1:2");
  Press(VK_HOME, true);
  EXPECT_EQ(Caret(), "0:0");
  Place(0, 2);
  Press(VK_END, false, true);
  // In this control the caret is the fixed end of a Shift selection and the anchor is the end that
  // travels, the reverse of what the names suggest elsewhere.
  EXPECT_EQ(Caret(), "0:2") << "Shift moves only the anchor";
  EXPECT_EQ(Anchor(), "0:8");
  Press(VK_LEFT);
  EXPECT_EQ(Caret(), "0:2") << "Left collapses a selection to its start";
  EXPECT_EQ(Anchor(), "0:2");
  EXPECT_EQ(SendMessageW(control_, QLM_MOVETODOCEND, 0, 0), 0);
  EXPECT_EQ(Caret(), "1:2");
  SendMessageW(control_, QLM_MOVETODOCSTART, 0, 0);
  EXPECT_EQ(Caret(), "0:0");
}

TEST_F(KeyHandlerTest, LineChangesAreNotifiedOnceAndHomeAlways) {
  Load("<p>ab</p><p>cd</p>");
  Place(0, 0);
  Press(VK_RIGHT);  // the first move reports where the caret is
  rec().log.clear();
  Press(VK_RIGHT);
  EXPECT_EQ(Notified(QLN_LINECHANGE), 0);
  Press(VK_DOWN);
  EXPECT_EQ(Notified(QLN_LINECHANGE), 1);
  Press(VK_HOME);
  // The count runs on from the clear above: one from Down and one more from Home, although Home
  // stays on the same line.
  EXPECT_EQ(Notified(QLN_LINECHANGE), 2);
  EXPECT_GE(Notified(QLN_KEYDOWN), 3);
}

TEST_F(KeyHandlerTest, PageKeysGoAClientHeightDownAndUp) {
  std::string doc;
  for (int i = 0; i < 40; ++i) doc += "<p>line" + std::to_string(i) + "</p>";
  Load(doc);
  Place(0, 0);
  Press(VK_NEXT);
  const int down = static_cast<const CLineBlock*>(c_->caretNode->GetLineBlock())->index;
  // How many lines fit in a page depends on the font and the client height, so the test asks just
  // for more than two lines down, and below for some way back up.
  EXPECT_GT(down, 2);
  EXPECT_EQ(c_->caretNode->index, 0) << "the caret keeps its column";
  EXPECT_FALSE(c_->HasSelection());
  Press(VK_PRIOR);
  EXPECT_LT(static_cast<const CLineBlock*>(c_->caretNode->GetLineBlock())->index, down);
  EXPECT_EQ(c_->caretNode->index, 0);
}

TEST_F(KeyHandlerTest, TabAndEscapeInATabTable) {
  Load(TabTableParagraph());
  Place(0, 2);  // the 1 of the first cell
  ASSERT_EQ(c_->caretNode->ch, u'1');
  Press(VK_TAB);
  EXPECT_EQ(c_->caretNode->ch, u'2') << "the next cell";
  // A real keyboard follows WM_KEYDOWN with a WM_CHAR for the tab. The flag tells the control to
  // drop that character. No WM_CHAR is sent here, so the flag is still set to be looked at.
  EXPECT_NE(c_->styleWord & CEditCtrl::kSwallowNextChar, 0) << "the tab character is not typed";
  Press(VK_TAB, false, true);
  EXPECT_EQ(c_->caretNode->ch, u'1') << "Shift+Tab: the previous cell";
  Press(VK_ESCAPE);
  EXPECT_EQ(c_->caretNode->ch, u'b') << "Esc: behind the table";
  Place(0, 2);
  Press(VK_ESCAPE, false, true);
  EXPECT_EQ(Caret(), "0:1") << "Shift+Esc: the table node";
}

// Down and Up in a series go through a tab table row by row and on to the lines around it:
// after the first step, a search by position alone found nothing below a cell's row and the
// caret stayed where it was ("end of document").
TEST_F(KeyHandlerTest, UpAndDownInASeriesGoThroughATableRowByRow) {
  win::ScopedFakeClock clock;
  const auto cell = [](int row, int col, const std::string& text) {
    return "<cell row=\"" + std::to_string(row) + "\" col=\"" + std::to_string(col) + "\"><p>" + text + "</p></cell>";
  };
  Load("<p>above</p><p><table use_marray_data=\"1\" row_num=\"2\" column_num=\"2\">" + cell(1, 1, "Term") +
       cell(1, 2, "Score") + cell(2, 1, "Spring") + cell(2, 2, "70") + "</table></p><p>below</p>");
  const auto series = [this, &clock](UINT key) {
    std::string reached;
    for (int i = 0; i < 3; ++i) {
      Press(key);
      // Presses 100 ms apart stay in one series and keep its goal column. The full second after
      // the loop ends the series, so the next direction starts with a goal of its own.
      clock->Advance(100);
      reached += static_cast<char>(c_->caretNode->ch);
    }
    clock->Advance(1000);
    return reached;
  };
  Place(0, 2);  // the o of "above"
  EXPECT_EQ(series(VK_DOWN), "TSl") << "into the first row, the cell below, the line below";
  // Up sets out from the l of "below", not from the o where Down began, so it meets the p of
  // "Spring" where Down met the S. The two ways need not mirror each other.
  EXPECT_EQ(series(VK_UP), "pTo") << "into the second row, the cell above, the line above";
}

TEST_F(KeyHandlerTest, OnlyTheDeleteKeyDeletesAWholeTableRow) {
  Load(TabTableParagraph());
  // The list that holds the cell's characters is kept by pointer, so its count can be compared
  // after each deletion.
  CCharNodes* content = Node(0, 2)->parent;
  const int before = content->GetCount();
  Place(0, 5);  // the second 2 of "22"
  ASSERT_EQ(c_->caretNode->ch, u'2');
  Press(VK_BACK, false, true);
  EXPECT_EQ(content->GetCount(), before - 1) << "Shift+Backspace deletes one character";
  Press(VK_DELETE, false, true);
  // Shift+Backspace left before - 1 nodes. Falling below before - 2 means at least two more went
  // at once, which a deletion of one character could not do.
  EXPECT_LT(content->GetCount(), before - 2) << "Shift+Delete deletes the row";
}

TEST_F(KeyHandlerTest, BackspaceBehindAScriptDeletesItsLastCharacter) {
  Load("<p><mblock><munit>x<mlink type=\"rsup\"><munit>2</munit><munit>3</munit></mlink></munit>"
       "<munit>+</munit></mblock></p>");
  CCharNode* plus = nullptr;
  // Goes through the top-level nodes alone, so the 2 and 3 of the superscript are not met and the
  // + is found wherever it stands.
  for (int i = 0; i < c_->lines.GetItem(0)->GetCount(); ++i) {
    if (c_->lines.GetItem(0)->GetItem(i)->ch == u'+') plus = c_->lines.GetItem(0)->GetItem(i);
  }
  ASSERT_NE(plus, nullptr);
  c_->SetSelection(plus, plus, 0, 0);
  Press(VK_BACK);
  CCharNodes* sup = c_->lines.GetItem(0)->GetItem(0)->links.FindLink(LK_RSUP);
  ASSERT_NE(sup, nullptr) << "x keeps its superscript";
  EXPECT_EQ(sup->GetItem(0)->ch, u'2');
  // Behind the 2 there may be an end node or nothing at all. Both are accepted as long as the 3 is
  // gone.
  EXPECT_NE(sup->GetItem(1) != nullptr ? sup->GetItem(1)->ch : 0, u'3');
  EXPECT_EQ(c_->lines.GetItem(0)->GetItem(0)->ch, u'x');
}

TEST_F(KeyHandlerTest, VerticalRepeatCountsQuickPressesAndRestartsAfterAPause) {
  win::ScopedFakeClock clock;
  Load("<p>a</p><p>b</p><p>c</p><p>d</p><p>e</p>");
  Place(4, 0);
  for (int i = 0; i < 3; ++i) {
    Press(VK_UP);
    clock->Advance(200);
  }
  // The sign gives the direction and the size counts the presses: three times Up is -3, three
  // times Down would be 3.
  EXPECT_EQ(c_->verticalRepeat, -3);
  // The loop already moved the clock 200 ms past the last press, so the next Up comes 800 ms after
  // it. That is too late to continue the series, while 200 ms was not.
  clock->Advance(600);
  Press(VK_UP);
  EXPECT_EQ(c_->verticalRepeat, -1);
  Press(VK_DOWN);
  EXPECT_EQ(c_->verticalRepeat, 1) << "the other direction starts its own series";
  Press(VK_RIGHT);
  EXPECT_EQ(c_->verticalRepeat, 0);
  EXPECT_EQ(c_->goalX, -1) << "other keys forget the goal";
}

TEST_F(KeyHandlerTest, CtrlAloneSwitchesTheModeAndADoublePressSwitchesOnce) {
  win::ScopedFakeClock clock;
  // The mode changes asserted up to the next Qlt_SetMathModeKey call depend on this setting.
  Qlt_SetMathModeKey(0);  // Ctrl alone is the math-mode key
  Load("<p>ab</p>");
  ASSERT_EQ(c_->inputMode, IM_TEXT);
  PressCtrlAlone();
  EXPECT_EQ(c_->inputMode, IM_MATH);
  clock->Advance(100);
  PressCtrlAlone();
  // The first press switched at once, without waiting to see whether a second would come. The
  // second, 100 ms later, must not switch back.
  EXPECT_EQ(c_->inputMode, IM_MATH) << "the second press of a double press";
  clock->Advance(1000);
  PressCtrlAlone();
  EXPECT_EQ(c_->inputMode, IM_TEXT);
  clock->Advance(1000);
  // Ctrl with another key in between is no Ctrl alone.
  Hold(true, false);
  SendMessageW(control_, WM_KEYDOWN, VK_CONTROL, 1);
  // The Q arrives while Ctrl is down, so the release that follows no longer ends a lone press and
  // the mode stays as it was.
  SendMessageW(control_, WM_KEYDOWN, 'Q', 1);
  Hold(false, false);
  SendMessageW(control_, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC0000001u));
  EXPECT_EQ(c_->inputMode, IM_TEXT);
  // With Shift held: text with TeX commands.
  clock->Advance(1000);
  PressCtrlAlone(true);
  EXPECT_EQ(c_->inputMode, IM_TEXTTEX);
  Qlt_SetMathModeKey(1);
  clock->Advance(1000);
  PressCtrlAlone();
  EXPECT_EQ(c_->inputMode, IM_TEXTTEX) << "with another math-mode key, Ctrl alone switches nothing";
}

TEST_F(KeyHandlerTest, ModeKeysAndSignKeys) {
  Load("<p>ab</p>");
  Place(0, 1);
  EXPECT_EQ(Press(VK_OEM_7, true), 0);
  EXPECT_EQ(c_->inputMode, IM_SUPERSCRIPT);
  Press(VK_OEM_7, true);
  EXPECT_EQ(c_->inputMode, IM_TEXT);
  Press(VK_OEM_102, true);
  EXPECT_EQ(c_->inputMode, IM_SUBSCRIPT);
  Press(VK_OEM_102, true);
  EXPECT_EQ(c_->inputMode, IM_TEXT);
  // The sign is inserted by the key-down itself. The character a keyboard would send after it must
  // be swallowed, or a second sign would follow.
  const int before = c_->lines.GetItem(0)->GetCount();
  EXPECT_EQ(Press(VK_MULTIPLY), 0);
  EXPECT_GT(c_->lines.GetItem(0)->GetCount(), before) << "the times sign went in";
  EXPECT_NE(c_->styleWord & CEditCtrl::kSwallowNextChar, 0);
}

// A mode key over a selection gives the selected characters its mode: one undo step,
// undone and redone exactly.
TEST_F(KeyHandlerTest, ModeKeysOverASelectionAreUndoable) {
  // Saves the document and keeps just its body, so what is compared is the content and its modes,
  // not the other parts of the saved file.
  const auto body = [this] {
    xml::Document out;
    EXPECT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out)), 1);
    return text::Utf16ToUtf8(out.documentElement().selectSingleNode("body").xml());
  };
  for (const bool ctrlAlone : {false, true}) {
    for (const UINT key : {UINT{VK_OEM_7}, UINT{VK_OEM_102}}) {
      // Ctrl+Shift alone uses no further key, so one round of it is enough and three cases run in
      // all.
      if (ctrlAlone && key == VK_OEM_102) continue;
      SCOPED_TRACE(ctrlAlone ? "Ctrl+Shift alone" : key == VK_OEM_7 ? "Ctrl+^" : "Ctrl+_");
      Load("<p>abc</p>");
      c_->SetSelection(Node(0, 2), Node(0, 0), 0, 0);
      const std::string before = body();
      if (ctrlAlone) {
        PressCtrlAlone(true);
      } else {
        Press(key, true);
      }
      const std::string after = body();
      ASSERT_NE(after, before);
      // Each round loads the text again and expects exactly one record. A mode change recorded per
      // character would give more, and one EM_UNDO would not restore the body.
      ASSERT_EQ(c_->undoManager.UndoRecords().Count(), 1);
      ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0));
      EXPECT_EQ(body(), before);
      ASSERT_TRUE(SendMessageW(control_, QLM_REDO, 0, 0));
      EXPECT_EQ(body(), after);
    }
  }
}

TEST_F(KeyHandlerTest, UpOnTheFirstLineTellsTheParentByNotifyThenByCommand) {
  Load("<p>ab</p><p>cd</p>");
  Place(0, 1);
  std::vector<UINT> codes;
  LRESULT answer = 0;
  // The parent's reply is read from answer at each call, so the test changes it in the middle.
  // With 0 the control goes on to send WM_COMMAND with the same code; with 1 the matter ends at
  // the notify.
  rec().on[WM_NOTIFY] = [&](HWND, UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    EXPECT_EQ(header->hwndFrom, control_);
    EXPECT_EQ(header->idFrom, 7u);
    EXPECT_EQ(wParam, 7u);
    codes.push_back(header->code);
    return answer;
  };
  rec().log.clear();
  EXPECT_EQ(Press(VK_UP), VK_UP);
  EXPECT_EQ(codes, (std::vector<UINT>{QLN_TOPEDGE}));
  EXPECT_EQ(Notified(QLN_TOPEDGE), 1);
  answer = 1;
  rec().log.clear();
  Place(1, 1);
  Press(VK_DOWN);
  EXPECT_EQ(codes.back(), QLN_BOTTOMEDGE);
  EXPECT_EQ(Notified(QLN_BOTTOMEDGE), 0) << "the parent took the notify";
}

TEST_F(KeyHandlerTest, AReadOnlyControlMovesButNeverEdits) {
  // The document is loaded after this call, so that it goes into the read-only control.
  CreateControl(QLS_READONLY);
  Load("<p>abc</p>");
  Place(0, 1);
  Press(VK_RIGHT);
  EXPECT_EQ(Caret(), "0:2");
  EXPECT_EQ(Press(VK_DELETE), 0);
  EXPECT_EQ(Press(VK_BACK), 0);
  // The mode key is refused as well, answering 0 and leaving the input mode at text.
  EXPECT_EQ(Press(VK_OEM_7, true), 0);
  EXPECT_EQ(LineText(0), u"abc");
  EXPECT_EQ(c_->inputMode, IM_TEXT);
}

TEST_F(KeyHandlerTest, AltWithAnArrowActsAsTheArrow) {
  Load("<p>abc</p>");
  Place(0, 2);
  EXPECT_EQ(SendMessageW(control_, WM_SYSKEYDOWN, VK_LEFT, 1), 0);
  // The queue is emptied before the caret is looked at, so the test holds whether the move is made
  // at once or through a posted message.
  win::DispatchWaitingMessages();
  EXPECT_EQ(Caret(), "0:1");
  EXPECT_EQ(SendMessageW(control_, WM_SYSKEYUP, VK_LEFT, 1), 0);
}

TEST_F(KeyHandlerTest, KeysWithoutACaretGoOnAndTheFinishedMoveSetsTheImeFont) {
  Load("<p>ab</p><p>cd</p>");
  Place(0, 0);
  Press(VK_DOWN);
  LOGFONTW font{};
  ASSERT_TRUE(ImmGetCompositionFontW(c_->imeContext, &font));
  // The structure started out as zeros, so a height other than 0 must have come from the input
  // method.
  EXPECT_NE(font.lfHeight, 0) << "the line's font went to the input method";
  c_->SetSelection(nullptr, nullptr, 0, 0);
  // Without a caret the key is not handled, so the answer is 0 and not the key code.
  EXPECT_EQ(Press(VK_RIGHT), 0);
}

// Real key events of the Qt host reach the key handler through the message queue.
TEST_F(KeyHandlerTest, QtKeyEventsMoveAndDelete) {
  HWND control = CreateWindowExW(0, kEditControlClassName, u"editor", WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  // The helpers work on control_ and c_, so the new top-level window takes their place while the
  // fixture's own window waits in the local variable. Both are swapped back at the end, so the
  // tear-down finds the window it knows.
  std::swap(control_, control);
  c_ = GetEditControl(control_);
  Load("<p>abc</p><p>de</p>");
  {
    // The inner block makes the host go before DestroyWindow is called on the window it shows.
    win::QtWindowHost host(control_);
    ASSERT_NO_FATAL_FAILURE(ShowFocused(host, control_));
    Place(0, 0);
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      QTest::keyClick(&host, k, modifiers);
      // The host's key events reach the control as queued messages, so nothing has happened until
      // the queue is emptied.
      win::DispatchWaitingMessages();
    };
    key(Qt::Key_Right);
    EXPECT_EQ(Caret(), "0:1");
    key(Qt::Key_End);
    EXPECT_EQ(Caret(), "0:3");
    key(Qt::Key_Backspace);
    EXPECT_EQ(LineText(0), u"ab");
    key(Qt::Key_Home);
    EXPECT_EQ(Caret(), "0:0");
    key(Qt::Key_Delete);
    EXPECT_EQ(LineText(0), u"b");
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Caret(), "1:2");
    key(Qt::Key_Home, Qt::ShiftModifier);
    // Shift+Home leaves the caret at the end and sends the anchor to the line start, just as with
    // the key messages.
    EXPECT_EQ(Caret(), "1:2");
    EXPECT_EQ(Anchor(), "1:0");
  }
  DestroyWindow(control_);
  std::swap(control_, control);
  c_ = GetEditControl(control_);
}

// --- what is heard ---

class KeyHandlerSpeechTest : public SpeakingControl<KeyHandlerTest> {
 public:
  static void SetUpTestSuite() { OpenLibrary("keyhandler"); }

 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SpeakingControl::SetUp());
    speech_test::Said();
  }
};

TEST_F(KeyHandlerSpeechTest, CtrlF1SaysThePageAndTheLineOnIt) {
  // The override fixes the language whatever the machine uses. It has no scope of its own, so the
  // test must give it back with std::nullopt.
  SetJapaneseUiOverride(true);  // the words of the Japanese interface
  Load("<p>1</p><page/><p>a</p><p>b</p><p>c</p>");
  Place(3, 0);
  speech_test::Said();
  EXPECT_EQ(Press(VK_F1, true), 1);
  // Line index 3 is the fourth line of the document. One line lies before the page break, which
  // leaves the third line of page 2. With Shift the page is left out and the document's own count
  // is said.
  EXPECT_EQ(speech_test::Said(), (std::vector<std::string>{"2ページ 3行目"}));
  Press(VK_F1, true, true);
  EXPECT_EQ(speech_test::Said(), (std::vector<std::string>{"4行目"}));
  ASSERT_EQ(SendMessageW(control_, QLM_SETLINEREADMODE, 1, 0), TRUE);
  // Changing the mode may itself be spoken, so the record is cleared before the key.
  speech_test::Said();
  Press(VK_F1, true);
  EXPECT_EQ(speech_test::Said(),
            (std::vector<std::string>{"2ページ 3行目 " + text::Utf16ToUtf8(QRDSTR_ReadOptLineReadPlain)}));
  SetJapaneseUiOverride(false);
  Press(VK_F1, true, true);
  EXPECT_EQ(speech_test::Said(), (std::vector<std::string>{"Line 4 " + text::Utf16ToUtf8(QRDSTR_ReadOptLineReadPlain)}));
  SetJapaneseUiOverride(std::nullopt);
}

TEST_F(KeyHandlerSpeechTest, AMoveIsReadTwoHundredMillisecondsAfterTheKeyIsReleased) {
  win::ScopedFakeClock clock;
  Load("<p>abc</p>");
  Place(0, 0);
  speech_test::Said();
  Press(VK_RIGHT);
  win::DispatchWaitingMessages();
  EXPECT_TRUE(speech_test::Said().empty()) << "nothing before the delay";
  // 199 ms must still be silent and one more must speak, which pins the delay at exactly 200 ms.
  // The clock and the queue are both needed: the timer falls due on the clock but is delivered as
  // a message.
  clock->Advance(199);
  win::DispatchWaitingMessages();
  EXPECT_TRUE(speech_test::Said().empty());
  clock->Advance(1);
  win::DispatchWaitingMessages();
  EXPECT_FALSE(speech_test::Said().empty()) << "the reading after Right";
  clock->Advance(1000);
  win::DispatchWaitingMessages();
  EXPECT_TRUE(speech_test::Said().empty()) << "the timer fires once";
  // End says at once where the caret went (nothing stands there to read), and nothing
  // later; Home reads at once.
  Press(VK_END);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{text::Utf16ToUtf8(EchoWord(EchoText::EndOfLine))});
  clock->Advance(500);
  win::DispatchWaitingMessages();
  EXPECT_TRUE(speech_test::Said().empty());
  Press(VK_HOME);
  EXPECT_FALSE(speech_test::Said().empty());
}

// Shift moves are heard as what they added to the selection and took out of it, once,
// after the last key of a quick run; letting go of Shift keeps the reading.
TEST_F(KeyHandlerSpeechTest, ShiftMovesAreHeardAsTheChangeOfTheSelection) {
  win::ScopedFakeClock clock;
  Load("<p>abcd</p>");
  Place(0, 1);
  // Builds the expected sentence: what left the selection first, then what joined it, with a space
  // between when both happened.
  const auto words = [](std::u16string_view unselected, std::u16string_view selected) {
    std::u16string said;
    if (!unselected.empty()) said = EchoWithReading(EchoText::Unselected, unselected);
    if (!selected.empty()) said += (said.empty() ? u"" : u" ") + EchoWithReading(EchoText::Selected, selected);
    return std::vector<std::string>{text::Utf16ToUtf8(said)};
  };
  // Each run goes on from the selection the one before left, so their order matters. With the
  // caret fixed at 1, the anchor goes 2, 1, 0, 2, 3, 4, 0. In the fifth run it passes 4 and comes
  // back to 3, so c alone is heard. In the last it goes from 4 to 0, which gives up "bcd" and
  // takes "a".
  const struct {
    std::vector<UINT> keys;  // pressed with Shift, one run
    std::vector<std::string> heard;
  } runs[] = {
      {{VK_RIGHT}, words(u"", u"b")},
      {{VK_LEFT}, words(u"b", u"")},
      {{VK_LEFT}, words(u"", u"a")},
      {{VK_RIGHT, VK_RIGHT}, words(u"a", u"b")},  // across the fixed end: all of both
      {{VK_RIGHT, VK_RIGHT, VK_LEFT}, words(u"", u"c")},
      {{VK_END}, words(u"", u"d")},
      {{VK_HOME}, words(u"bcd", u"a")},
  };
  speech_test::Said();
  for (const auto& run : runs) {
    // No time passes on the fake clock between the keys of a run, so they all fall within one
    // delay and give one reading.
    for (const UINT key : run.keys) Press(key, false, true);
    EXPECT_TRUE(speech_test::Said().empty()) << "heard only after the run";
    clock->Advance(CEditCtrl::kReadDelay);
    win::DispatchWaitingMessages();
    EXPECT_EQ(speech_test::Said(), run.heard) << run.keys.front();
  }
  // Shift let go after the arrow, as a keyboard does.
  Place(0, 0);
  Hold(false, true);
  SendMessageW(control_, WM_KEYDOWN, VK_RIGHT, 1);
  SendMessageW(control_, WM_KEYUP, VK_RIGHT, static_cast<LPARAM>(0xC0000001u));
  Hold(false, false);
  SendMessageW(control_, WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC0000001u));
  clock->Advance(CEditCtrl::kReadDelay);
  win::DispatchWaitingMessages();
  EXPECT_EQ(speech_test::Said(), words(u"", u"a"));
  // Shift let go before the arrow, as a hand on the keyboard often does: still heard.
  Place(0, 0);
  Hold(false, true);
  SendMessageW(control_, WM_KEYDOWN, VK_SHIFT, 1);
  SendMessageW(control_, WM_KEYDOWN, VK_RIGHT, 1);
  // When the arrow's WM_KEYUP arrives the key state no longer shows Shift. The control has to know
  // from the key-down that the move changed the selection.
  Hold(false, false);
  SendMessageW(control_, WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC0000001u));
  SendMessageW(control_, WM_KEYUP, VK_RIGHT, static_cast<LPARAM>(0xC0000001u));
  clock->Advance(CEditCtrl::kReadDelay);
  win::DispatchWaitingMessages();
  EXPECT_EQ(speech_test::Said(), words(u"", u"a"));
}

// Ctrl let go before the arrow it went with: the word the caret reached is still read.
TEST_F(KeyHandlerSpeechTest, AWordMoveIsReadWhenCtrlIsLetGoFirst) {
  win::ScopedFakeClock clock;
  Load("<p>one two</p>");
  Place(0, 0);
  speech_test::Said();
  Hold(true, false);
  SendMessageW(control_, WM_KEYDOWN, VK_CONTROL, 1);
  SendMessageW(control_, WM_KEYDOWN, VK_RIGHT, 1);
  Hold(false, false);
  SendMessageW(control_, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC0000001u));
  SendMessageW(control_, WM_KEYUP, VK_RIGHT, static_cast<LPARAM>(0xC0000001u));
  clock->Advance(CEditCtrl::kReadDelay);
  win::DispatchWaitingMessages();
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"two"});
}

TEST_F(KeyHandlerSpeechTest, DeleteSpeaksOnlyWhatItDeleted) {
  Load("<p>ab</p>");
  Place(0, 0);
  speech_test::Said();
  Press(VK_DELETE);
  // The whole list is compared, so an extra reading of the b now under the caret would fail the
  // test.
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{text::Utf16ToUtf8(EchoWithReading(EchoText::Deleted, u"a"))});
  EXPECT_EQ(LineText(0), u"b");
  // Delete at the document's end deletes nothing and says where the caret is; so does
  // Backspace at its start.
  Press(VK_END, true);
  // Ctrl+End may speak for itself; that is dropped so that just the answer to Delete is compared.
  speech_test::Said();
  Press(VK_DELETE);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{text::Utf16ToUtf8(EchoWord(EchoText::DocumentEnd))});
  Press(VK_HOME, true);
  speech_test::Said();
  Press(VK_BACK);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{text::Utf16ToUtf8(EchoWord(EchoText::DocumentStart))});
  EXPECT_EQ(LineText(0), u"b");
}

// The read-on-move option reaches the readings after moves: the delayed reading and Home
// then say a character's style before it.
TEST_F(KeyHandlerSpeechTest, ReadOnMoveSaysTheStyleInTheReadingsAfterMoves) {
  win::ScopedFakeClock clock;
  Load("<p>a<b>k</b>c</p>");
  const std::string bold = text::Utf16ToUtf8(QRDSTR_FontStyleBold);
  ASSERT_FALSE(bold.empty());
  // Steps from the c back onto the bold k, waits out the delay and returns the last thing said, or
  // an empty string if nothing was. It is used for both settings, so the readings differ by the
  // option alone.
  const auto leftOntoBold = [&] {
    Place(0, 2);
    speech_test::Said();
    Press(VK_LEFT);
    clock->Advance(200);
    win::DispatchWaitingMessages();
    const std::vector<std::string> said = speech_test::Said();
    return said.empty() ? std::string() : said.back();
  };
  const std::string plain = leftOntoBold();
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain.find(bold), std::string::npos) << plain;
  EXPECT_EQ(SendMessageW(control_, QLM_SETREADONMOVE, 1, 0), TRUE);
  const std::string styled = leftOntoBold();
  // rfind with position 0 matches at the very start only, so the style must come before the
  // character.
  EXPECT_EQ(styled.rfind(bold, 0), 0u) << styled;
  EXPECT_EQ(SendMessageW(control_, QLM_SETREADONMOVE, 0, 0), FALSE);
  // Switching the option off must bring back exactly the first reading, so nothing of the style is
  // left over.
  EXPECT_EQ(leftOntoBold(), plain);
}

// The menu key asks for the context menu; until the control has menus the user hears
// that there is none, in the interface's language, and nothing reaches the host.
TEST_F(KeyHandlerSpeechTest, TheMenuKeySaysTheContextMenuIsNotAvailable) {
  Load("<p>ab</p>");
  Place(0, 0);
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    speech_test::Said();
    rec().log.clear();
    Press(VK_APPS);
    const std::vector<std::string> said = speech_test::Said();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], japanese ? "コンテキストメニューはまだ使えません。" : "The context menu is not available yet.");
    // The default handling of WM_CONTEXTMENU would pass the message on to the parent. An empty log
    // shows that the control kept it.
    EXPECT_TRUE(rec().Of(WM_CONTEXTMENU).empty());
  }
  SetJapaneseUiOverride(std::nullopt);
  // A read-only control stays silent.
  CreateControl(QLS_READONLY);
  Load("<p>ab</p>");
  speech_test::Said();
  // The message is sent directly here instead of through the menu key. An lParam of -1 means that
  // it came from the keyboard and not from a mouse position.
  SendMessageW(control_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control_), -1);
  EXPECT_TRUE(speech_test::Said().empty());
}

}  // namespace
