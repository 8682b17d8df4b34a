// QLM_FINDREPLACE over a real control: which kind opens what, the four plain dialogs run by
// script (prefill, searching down and up, wrapping, replacing one and all as one undo step,
// the replacement put in as text), the math-character dialogs, QLM_CLEARMARKS, and every
// dialog's controls named in both interface languages.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "editctl/base/UiLanguage.h"
#include "editctl/find/FindTexts.h"
#include "editctl/find/FormulaFindDialog.h"
#include "editctl/find/PlainFind.h"
#include "editctl/find/PlainFindDialogs.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

using namespace plain_find;

class FindRunnerTest : public EditControlFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EditControlFixture::SetUp());
    SetJapaneseUiOverride(false);
    SharedPlainFindState() = PlainFindState{};
  }
  void TearDown() override {
    SetJapaneseUiOverride(std::nullopt);
    EditControlFixture::TearDown();
  }
  LRESULT Run(WPARAM kind) { return SendMessageW(control_, QLM_FINDREPLACE, kind, 0); }
  std::u16string Selected() {
    std::u16string out;
    for (CCharNode* n = c_->GetSelectionStart(); n != nullptr && n != c_->GetSelectionEnd();
         n = n->GetNext(true, false)) {
      out.push_back(static_cast<char16_t>(NodeCharacter(*n)));
    }
    return out;
  }

  ui::ScriptedDialogPresenter dialogs_;
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedDialogPresenter dialogScope_{dialogs_};
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

TEST_F(FindRunnerTest, KindsOutsideTheTableAndReadOnlyReplacesOpenNothing) {
  Load("<p>abc</p>");
  EXPECT_EQ(Run(6), 0);
  CreateControl(QLS_READONLY);
  Load("<p>abc</p>");
  EXPECT_EQ(Run(3), 0);
  EXPECT_EQ(Run(5), 0);
  // The find and replace dialog is not refused (it ends as cancelled until it is merged in).
  EXPECT_EQ(Run(1), 0);
  EXPECT_TRUE(dialogs_.Captions().empty());
  EXPECT_EQ(SendMessageW(control_, EM_GETMODIFY, 0, 0), 0);
}

TEST_F(FindRunnerTest, FindTextPrefillsFromTheCaretAndCountsEachHit) {
  Load("<p>今日は、晴れ。今日は今日は</p>");
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 1);
  std::u16string prefill;
  dialogs_.Expect([&](ui::DialogRunner& run) {
    prefill = run.Item(kIdSearchText).Text();
    run.Click(IDOK).Click(IDOK).Click(IDOK);
    run.Click(IDOK);  // no fourth: the end is said
    run.Click(IDCANCEL);
  });
  boxes_.Answer(IDOK);
  EXPECT_EQ(Run(2), 3);
  EXPECT_EQ(prefill, u"今日は");
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_EQ(boxes_.Asked()[0].text, u"Finished searching for \"今日は\"");
  EXPECT_EQ(boxes_.Asked()[0].caption, u"Find Result");
  EXPECT_EQ(Selected(), u"今日は");
  EXPECT_EQ(SendMessageW(control_, EM_GETMODIFY, 0, 0), 0);
}

TEST_F(FindRunnerTest, FindTextUpWalksBackToTheStartWithoutWrapping) {
  Load("<p>xax</p>");
  SharedPlainFindState().down = false;
  c_->SetSelection(Node(0, 3), Node(0, 3), 0, 1);
  dialogs_.Expect([](ui::DialogRunner& run) {
    run.Type(kIdSearchText, u"x").Click(IDOK);
    EXPECT_EQ(run.Item(kIdUp).Check(), BST_CHECKED);
    run.Click(IDOK).Click(IDOK).Click(IDCANCEL);
  });
  boxes_.Answer(IDOK);
  EXPECT_EQ(Run(2), 2);
  EXPECT_EQ(c_->GetSelectionStart(), Node(0, 0));
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_EQ(boxes_.Asked()[0].text, u"Finished searching for \"x\"");
}

TEST_F(FindRunnerTest, ReplaceFindNextWrapsOnceAndNamesTheEnd) {
  Load("<p>ab ab</p>");
  c_->SetSelection(Node(0, 4), Node(0, 4), 0, 1);
  dialogs_.Expect([](ui::DialogRunner& run) {
    run.Type(kIdSearchText, u"ab").Click(IDOK);  // from the start again: the first ab
    run.Type(kIdSearchText, u"zz").Click(IDOK);  // nothing, but something was found before
    run.Click(IDCANCEL);
  });
  boxes_.Answer(IDOK);
  EXPECT_EQ(Run(3), 1);
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_EQ(boxes_.Asked()[0].text, u"Finished replacing \"zz\"");
  EXPECT_EQ(boxes_.Asked()[0].caption, u"Replace Result");
}

// The replacement goes in as text: markup characters stay characters, nothing is spliced.
TEST_F(FindRunnerTest, ReplaceAllPutsTheTextInAsTextAsOneUndoStep) {
  Load("<p>xax</p><p>x</p>");
  const std::string before = Document();
  dialogs_.Expect([](ui::DialogRunner& run) {
    run.Type(kIdSearchText, u"x").Type(kIdReplacementText, u"<b>&amp;").Click(kIdReplaceAll).Click(IDCANCEL);
  });
  boxes_.Answer(IDOK);
  EXPECT_EQ(Run(3), 3);
  const std::string after = Document();
  EXPECT_EQ(after, "<p>&lt;b>&amp;amp;a&lt;b>&amp;amp;</p>|<p>&lt;b>&amp;amp;</p>");
  EXPECT_EQ(boxes_.Asked().at(0).text, u"Finished replacing \"x\"");
  EXPECT_NE(SendMessageW(control_, EM_GETMODIFY, 0, 0), 0);
  // The caret stands on the first replacement.
  EXPECT_EQ(c_->caretNode, Node(0, 0));
  RoundTrip(before, after);
  EXPECT_EQ(c_->undoManager.UndoRecords().Count(), 1);
}

TEST_F(FindRunnerTest, ReplaceOneMatchThenFindsTheNext) {
  Load("<p>abab</p>");
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 1);
  dialogs_.Expect([](ui::DialogRunner& run) {
    run.Type(kIdSearchText, u"ab").Type(kIdReplacementText, u"c");
    run.Click(IDOK).Click(kIdReplaceNext).Click(IDCANCEL);
  });
  EXPECT_EQ(Run(3), 2);  // the first found, the second found after the replacement
  EXPECT_EQ(Document(), "<p>cab</p>");
  EXPECT_EQ(c_->caretNode, Node(0, 0));  // closing puts the caret on the first replacement
  EXPECT_FALSE(c_->HasSelection());
  EXPECT_EQ(SharedPlainFindState().replacementText, u"c");
}

// A replacement a document cannot hold is refused with a message; nothing changes and the
// run goes on from where it was.
TEST_F(FindRunnerTest, UnholdableReplacementIsRefused) {
  Load("<p>ab</p>");
  const std::u16string lone(1, char16_t(0xD800));
  dialogs_.Expect([&](ui::DialogRunner& run) {
    run.Type(kIdSearchText, u"a").Type(kIdReplacementText, lone).Click(kIdReplaceAll).Click(IDCANCEL);
  });
  boxes_.Answer(IDOK);
  EXPECT_EQ(Run(3), 0);
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_EQ(boxes_.Asked()[0].text, find_texts::Words(find_texts::Text::ReplacementRefused));
  EXPECT_EQ(Document(), "<p>ab</p>");
  EXPECT_FALSE(c_->undoManager.CanUndo());
}

TEST_F(FindRunnerTest, MatchTextAtComparesCodeRecordsByCaseOnlyWhenAsked) {
  Load("<p>abc</p>");
  CCharNode* last = nullptr;
  EXPECT_TRUE(MatchTextAt(Node(0, 0), u"abc", true, &last));
  EXPECT_EQ(last, Node(0, 2));
  EXPECT_FALSE(MatchTextAt(Node(0, 0), u"abd", false, &last));
  // A node without a code record is compared exactly, whatever the case switch.
  const bool recorded = Node(0, 0)->GetCodeDataForDisplay(false) != nullptr;
  EXPECT_EQ(MatchTextAt(Node(0, 0), u"ABC", false, &last), recorded);
  EXPECT_FALSE(MatchTextAt(Node(0, 0), u"ABC", true, &last));
  EXPECT_EQ(StripControlChars(u"a\tb\x01"
                              u"c"),
            u"abc");
}

constexpr char kMathDoc[] =
    "<p><mblock><munit entity=\"1\">alpha</munit><munit entity=\"1\">frac<mlink type=\"upper\">"
    "<munit entity=\"1\">alpha</munit></mlink><mlink type=\"under\"><munit>2</munit></mlink></munit>"
    "<munit entity=\"1\">alpha</munit></mblock></p>";

TEST_F(FindRunnerTest, MathCharFindEntersStructuresDownButNotUp) {
  Load(kMathDoc);
  const tagCODEDATA* alpha = CodeOfBoxText(u"alpha");
  ASSERT_NE(alpha, nullptr);
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 1);
  dialogs_.Expect([](ui::DialogRunner& run) {
    EXPECT_EQ(run.Item(kIdFindCode).Text(), u"alpha");
    run.Click(IDOK).Click(IDOK).Click(IDOK).Click(IDCANCEL);
  });
  EXPECT_EQ(Run(4), 3);
  // Flat places: 0 alpha, 1 frac, 2 alpha (numerator), 3 and 5 placeholders, 4 the 2, 6 alpha.
  EXPECT_EQ(c_->GetSelectionStart(), Node(0, 6));
  SharedPlainFindState().down = false;
  dialogs_.Expect([](ui::DialogRunner& run) { run.Click(IDOK).Click(IDCANCEL); });
  EXPECT_EQ(Run(4), 1);
  EXPECT_EQ(c_->GetSelectionStart(), Node(0, 0));  // past the fraction, not into it
}

TEST_F(FindRunnerTest, MathCharReplaceAllChangesEachOnceAsOneUndoStep) {
  Load(kMathDoc);
  const std::string before = Document();
  dialogs_.Expect([](ui::DialogRunner& run) {
    run.Type(kIdFindCode, u"alpha").Type(kIdReplaceCode, u"alpha").Click(kIdReplaceAll);
    run.Type(kIdReplaceCode, u"beta").Click(kIdReplaceAll).Click(IDCANCEL);
  });
  boxes_.Answer(IDOK).Answer(IDOK);
  EXPECT_EQ(Run(5), 4);  // siblings only: the two alphas of the line, twice
  const std::string after = Document();
  EXPECT_EQ(after.find("alpha</munit></mblock>"), std::string::npos) << after;
  EXPECT_NE(after.find("alpha"), std::string::npos) << "the numerator is left";
  EXPECT_EQ(boxes_.Asked().at(1).text, u"Finished replacing \"alpha\"");
  RoundTrip(before, after);
}

TEST_F(FindRunnerTest, ClearMarksEmptiesBothRanges) {
  Load("<p>abcdef</p>");
  c_->SetMarkedRanges(MarkedRange{0, 0, 0, 2, {-1, 0}}, MarkedRange{0, 3, 0, 5, {0, 0}});
  EXPECT_EQ(SendMessageW(control_, QLM_CLEARMARKS, 0, 0), 0);
  for (const MarkedRange& r : c_->markedRanges) {
    EXPECT_EQ(r.startLine, -1);
    EXPECT_EQ(r.startIndex, -1);
    EXPECT_EQ(r.endLine, -1);
    EXPECT_EQ(r.endIndex, -1);
    EXPECT_EQ(r.kept[1], 0);
  }
  EXPECT_EQ(c_->markedRegions[0], nullptr);
  EXPECT_EQ(c_->markedRegions[1], nullptr);
}

// Every dialog opens offscreen in both languages, each control named, the texts in the
// language in force.
TEST_F(FindRunnerTest, DialogsAreNamedInBothLanguages) {
  Load("<p>abc</p>");
  for (bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    for (int id : {kTextFindDialog, kTextReplaceDialog, kMathCharFindDialog, kMathCharReplaceDialog}) {
      CPlainFindDialog dialog(id, *c_, nullptr);
      dialog.EnsureLaidOut();
      EXPECT_TRUE(dialog.UnnamedItems().empty()) << id;
      EXPECT_EQ(dialog.Item(IDCANCEL).Text(), japanese ? u"キャンセル" : u"Cancel");
    }
    for (bool replace : {false, true}) {
      formula_find::FormulaFindParams params;
      CFormulaFindDialog dialog(replace, params, nullptr);
      dialog.EnsureLaidOut();
      EXPECT_TRUE(dialog.UnnamedItems().empty()) << replace;
      EXPECT_NE(dialog.FindControl(), nullptr);
      EXPECT_EQ(dialog.Caption(), japanese ? (replace ? u"置換ダイアログ" : u"検索ダイアログ")
                                           : (replace ? u"Replace Formula" : u"Find Formula"));
    }
  }
}

}  // namespace
