// Enter and its neighbours on documents loaded through the control's messages: the
// written document after each break, the word said, and undo and redo giving back the
// markup before and after exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editctl/base/UiLanguage.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "speech/ReadSettingCommands.h"
#include "speech/SpeechLibrary.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"
#include "tests/support/ModelInvariants.h"

namespace {

class LineBreaksTest : public SpeakingControl<EditControlFixture> {
 public:
  static void SetUpTestSuite() { OpenLibrary("linebreaks"); }

 protected:
  void Caret(int line, int flat) {
    CCharNode* n = Node(line, flat);
    ASSERT_NE(n, nullptr);
    c_->SetSelection(n, n, 0, 0);
  }
};

struct EnterCase {
  const char* name;
  const char* doc;
  int line, flat;
  bool ctrl, shift;
  const char* expected;  // the document afterwards
  EchoText word;         // what was said
};

TEST_F(LineBreaksTest, EnterCasesWriteSayAndUndoExactly) {
  const EnterCase cases[] = {
      {"split middle carries alignment", "<p align=\"center\">abc</p>", 0, 1, false, false,
       "<p align=\"center\">a</p>|<p align=\"center\">bc</p>", EchoText::LineBreak},
      {"split at start", "<p align=\"right\">abc</p>", 0, 0, false, false, "<p/>|<p align=\"right\">abc</p>",
       EchoText::LineBreak},
      {"split at end", "<p align=\"center\">abc</p><p>d</p>", 0, 3, false, false,
       "<p align=\"center\">abc</p>|<p/>|<p>d</p>", EchoText::LineBreak},
      {"soft break", "<p>abc</p>", 0, 1, false, true, "", EchoText::SoftLineBreak},
      {"page break", "<p>abc</p>", 0, 2, true, false, "", EchoText::PageBreak},
  };
  for (const EnterCase& t : cases) {
    SCOPED_TRACE(t.name);
    Load(t.doc);
    Caret(t.line, t.flat);
    const std::string before = Document();
    speech_test::Said();
    c_->OnEnterKey(t.ctrl, t.shift);
    const std::string after = Document();
    if (*t.expected != '\0') {
      EXPECT_EQ(after, t.expected);
    }
    EXPECT_NE(after, before);
    EXPECT_EQ(speech_test::Said(), (std::vector<std::string>{text::Utf16ToUtf8(EchoWord(t.word))}));
    RoundTrip(before, after);
  }
}

TEST_F(LineBreaksTest, PageBreakMarksTheFirstLineAndUndoRejoins) {
  Load("<p>abcd</p>");
  Caret(0, 2);
  const std::string before = Document();
  c_->OnEnterKey(true, false);
  ASSERT_EQ(c_->lines.GetCount(), 2);
  EXPECT_EQ(c_->lines.GetItem(0)->GetPageMark(), 3);
  EXPECT_EQ(c_->caretNode, Node(1, 0));
  const std::string after = Document();
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(c_->lines.GetCount(), 1);
  EXPECT_EQ(Document(), before);
  ASSERT_TRUE(c_->undoManager.Redo());
  EXPECT_EQ(Document(), after);
  EXPECT_EQ(c_->lines.GetItem(0)->GetPageMark(), 3);
}

TEST_F(LineBreaksTest, InsertPageBreakMessage) {
  Load("<p>abcd</p>");
  Caret(0, 1);
  const std::string before = Document();
  speech_test::Said();
  EXPECT_EQ(SendMessageW(control_, QLM_INSERTPAGEBREAK, 0, 0), TRUE);
  EXPECT_EQ(speech_test::Said(), (std::vector<std::string>{"改ページ"}));
  ASSERT_EQ(c_->lines.GetCount(), 2);
  EXPECT_EQ(c_->lines.GetItem(0)->GetPageMark(), 3);
  RoundTrip(before, Document());
}

TEST_F(LineBreaksTest, RefusalsChangeNothing) {
  // Dialog mode: no paragraph breaks at the top level.
  CreateControl(QLS_DIALOG);
  Load("<p>abc</p>");
  Caret(0, 1);
  std::string before = Document();
  c_->OnEnterKey(false, false);
  c_->OnEnterKey(true, false);
  c_->OnEnterKey(false, true);
  EXPECT_EQ(Document(), before);
  EXPECT_FALSE(c_->undoManager.CanUndo());

  // Inside a reading: the message, and nothing else.
  CreateControl(0);
  Load("<p>x<span yomi=\"すうがく\">数学</span>y</p>");
  Caret(0, 3);  // the second character of the reading
  ASSERT_NE(Node(0, 3)->GetParentNode(), nullptr);
  before = Document();
  // The message in the interface's language.
  for (const auto& [japanese, words] : {std::pair{true, "読み設定された範囲の中に改行"},
                                        std::pair{false, "A line break cannot be inserted inside a range"}}) {
    SetJapaneseUiOverride(japanese);
    ui::ScriptedMessageBoxPresenter boxes;
    boxes.Answer(IDOK).Answer(IDOK);
    ui::ScopedMessageBoxPresenter scope(boxes);
    c_->OnEnterKey(false, false);
    EXPECT_EQ(SendMessageW(control_, QLM_INSERTPAGEBREAK, 0, 0), FALSE);
    ASSERT_EQ(boxes.Asked().size(), 2u);
    EXPECT_NE(text::Utf16ToUtf8(boxes.Asked()[0].text).find(words), std::string::npos);
    EXPECT_EQ(Document(), before);
    EXPECT_FALSE(c_->undoManager.CanUndo());
  }
  SetJapaneseUiOverride(std::nullopt);
}

TEST_F(LineBreaksTest, EnterInAFormulaNeverSplitsTheLine) {
  Load("<p>a<mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit>+</munit></mblock>b</p>");
  CCharNode* two = nullptr;
  for (int i = 0; i < 8 && two == nullptr; ++i) {
    CCharNode* n = Node(0, i);
    if (n != nullptr && n->ch == u'2') two = n;
  }
  ASSERT_NE(two, nullptr);
  c_->SetSelection(two, two, 0, 0);
  const std::string before = Document();
  c_->OnEnterKey(false, false);
  EXPECT_EQ(c_->lines.GetCount(), 1);
  EXPECT_EQ(Document(), before);
  EXPECT_EQ(c_->caretNode->GetParentNode(), nullptr);  // out of the script
}

// The grid makes its separators anew: a caret on one (the end of the first cell), with a
// line below that the taller table moves so that the layout places the caret again,
// must not be left naming the old separator.
TEST_F(LineBreaksTest, TabTableShiftAddsARowAndCtrlShiftAColumn) {
  for (const bool ctrl : {false, true}) {
    for (const int at : {2, 3}) {  // the 1 of the first cell, the separator after it
      SCOPED_TRACE(std::string(ctrl ? "Ctrl+Shift" : "Shift") + " at flat " + std::to_string(at));
      Load(TabTableParagraph() + "<p>c</p>");
      Caret(0, at);
      ASSERT_NE(Node(0, at)->GetParentNode(), nullptr);
      const std::string before = Document();
      c_->OnEnterKey(ctrl, true);
      const std::string after = Document();
      EXPECT_NE(after.find(ctrl ? "column_num=\"3\"" : "row_num=\"3\""), std::string::npos) << after;
      EXPECT_EQ(c_->lines.GetCount(), 2);
      EXPECT_EQ(test_support::CheckModel(*c_), "");
      RoundTrip(before, after);
    }
  }
}

TEST_F(LineBreaksTest, ToggleCharWidthIsOneUndoStep) {
  Load("<p>ab1</p><p>cd</p>");
  CCharNode* start = Node(0, 0);
  CCharNode* end = Node(1, 1);
  c_->SetSelection(end, start, 0, 0);
  const std::string before = Document();
  ASSERT_TRUE(c_->ToggleCharWidth());
  const std::string full = Document();
  EXPECT_NE(full.find("ａｂ１"), std::string::npos) << full;
  EXPECT_NE(full.find("ｃ"), std::string::npos) << full;
  RoundTrip(before, full);
  // Full-width back to half-width.
  c_->SetSelection(Node(1, 1), Node(0, 0), 0, 0);
  ASSERT_TRUE(c_->ToggleCharWidth());
  EXPECT_EQ(Document(), before);
  RoundTrip(full, before);
  // Nothing selected: nothing to do, nothing recorded.
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 0);
  const int records = c_->undoManager.UndoRecords().Count();
  EXPECT_FALSE(c_->ToggleCharWidth());
  EXPECT_EQ(c_->undoManager.UndoRecords().Count(), records);
}

}  // namespace
