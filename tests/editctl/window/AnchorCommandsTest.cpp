// Caret jumps, HTML spans and anchor removal driven through the control's messages: the
// markup each leaves, one undo step per change, and EN_UPDATE to the parent.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/AnchorSettingDialog.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/VirtualKeys.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

using namespace anchor_setting;
using ui::DialogRunner;

// Positions are a line number and a flat index that runs through the line. A link or span takes
// one index for itself before its content and one for its end, while <b> takes none. In <p>a<a
// ...>bc</a>d</p> a is 0, the link 1, b 2, c 3, the link's end 4 and d 5.
class AnchorCommandsTest : public EditControlFixture {
 protected:
  // The end goes in first and the start second, and the end is not included. To select all of a
  // line of three characters pass 0 and 3, where 3 names the place after the last one.
  void Select(int line, int from, int to) { c_->SetSelection(Node(line, to), Node(line, from), 0, 1); }
  void Caret(int line, int flat) { c_->SetSelection(Node(line, flat), nullptr, 0, 1); }
  // The notification code is the high word of wParam, so other WM_COMMAND notices are passed over.
  // The log keeps earlier messages too, so a test clears it before the message it wants to judge.
  bool HeardUpdate() {
    for (const wintest::Logged& l : rec().Of(WM_COMMAND)) {
      if (HIWORD(l.wParam) == EN_UPDATE) return true;
    }
    return false;
  }
  // Sends the message; the parent must hear EN_UPDATE and undo and redo must give the
  // document back exactly.
  void ExpectChange(UINT message, WPARAM wParam, const std::string& after) {
    const std::string before = Document();
    rec().log.clear();
    // A failed ASSERT returns from this helper only; the calling test goes on with its next
    // statement.
    ASSERT_EQ(SendMessageW(control_, message, wParam, 0), TRUE);
    EXPECT_EQ(Document(), after);
    EXPECT_TRUE(HeardUpdate());
    // RoundTrip ends with the change redone, so the calling test can go on from the changed
    // document.
    RoundTrip(before, after);
  }
  // The link command with the dialog run by script.
  LRESULT Link(ui::ScriptedDialogPresenter::Script script) {
    // The dialog runs inside SendMessageW, so the script has to be queued before the message goes
    // out. The scope is declared after the presenter and therefore ends before it.
    ui::ScriptedDialogPresenter presenter;
    const ui::ScopedDialogPresenter scope(presenter);
    presenter.Expect(std::move(script));
    return SendMessageW(control_, QLM_LINK, 0, 0);
  }
  void HoldControl(bool held) {
    // Every other key is set to up, and the high bit of a key's byte marks it down. The state
    // outlasts the call, so a test that holds Ctrl has to release it itself.
    BYTE keys[256] = {};
    keys[VK_CONTROL] = held ? 0x80 : 0;
    SetKeyboardState(keys);
  }
  std::pair<int, int> CaretPlace() {
    // The caret node must not be null here. The line number comes from the block that holds the
    // node, so a jump to another line shows in the first value even when the flat index is the
    // same.
    const CCharNode* caret = c_->caretNode;
    const auto* line = static_cast<const CLineBlock*>(caret->GetLineBlock());
    return {line->index, caret->flatIndex};
  }
};

TEST_F(AnchorCommandsTest, HtmlSpanBracketsEachParagraphAndDropsFormatting) {
  struct Case {
    const char* body;
    int line, from, to;  // the selection, on one line unless to < from (then two lines)
    const char* after;
  };
  // The second body is the four characters <br>, already bracketed, and gets no second pair. In
  // the third the bold letter has flat index 1 like plain text, so 0 to 3 covers abc, and the bold
  // is lost inside the span. The saved markup escapes < but leaves > as it is.
  const Case cases[] = {
      {"<p>abc</p>", 0, 0, 3, "<p><span type=\"html\">&lt;abc></span></p>"},
      {"<p>&lt;br&gt;</p>", 0, 0, 4, "<p><span type=\"html\">&lt;br></span></p>"},
      {"<p>a<b>b</b>c</p>", 0, 0, 3, "<p><span type=\"html\">&lt;abc></span></p>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.body);
    Load(k.body);
    Select(k.line, k.from, k.to);
    ExpectChange(QLM_HTMLSPAN, 1, k.after);
  }
}

TEST_F(AnchorCommandsTest, HtmlSpanOverTwoParagraphsMakesOneInEach) {
  Load("<p>ab</p><p>cd</p>");
  // The selection runs from a to the place after d. One command brackets ab and cd separately, and
  // Document() shows the paragraphs joined by a bar.
  c_->SetSelection(Node(1, 2), Node(0, 0), 0, 1);
  ExpectChange(QLM_HTMLSPAN, 1,
               "<p><span type=\"html\">&lt;ab></span></p>|<p><span type=\"html\">&lt;cd></span></p>");
}

TEST_F(AnchorCommandsTest, HtmlSpanWithoutSelectionPutsTypingBetweenTheBrackets) {
  Load("<p>a</p>");
  Caret(0, 1);
  ExpectChange(QLM_HTMLSPAN, 1, "<p>a<span type=\"html\">&lt;></span></p>");
  // ExpectChange left the empty span in place, so it is undone first. The character is then typed
  // straight after the command, with no undo or redo between, to show where the command itself
  // leaves the caret: between the brackets, not after the span.
  ASSERT_TRUE(c_->undoManager.Undo());
  ASSERT_EQ(SendMessageW(control_, QLM_HTMLSPAN, 1, 0), TRUE);
  SendMessageW(control_, WM_CHAR, 'x', 0);
  EXPECT_EQ(Document(), "<p>a<span type=\"html\">&lt;x></span></p>");
}

TEST_F(AnchorCommandsTest, RemovingHtmlSpansKeepsTheirText) {
  Load("<p>a<span type=\"html\">&lt;br&gt;</span>b</p>");
  // Flat indexes: a 0, the span 1, the four characters 2 to 5, the span's end 6, b 7. The
  // selection therefore covers a and the whole span but not b.
  Select(0, 0, 7);
  ExpectChange(QLM_HTMLSPAN, 0, "<p>a&lt;br>b</p>");
  // Nothing selected, or no HTML span in the selection: nothing to remove, no undo step,
  // and the document stays unmodified.
  for (int to : {0, 4}) {
    // The text is now a<br>b without a span: 0 selects nothing, and 4 selects a<br, which looks
    // like markup but is plain text.
    Select(0, 0, to);
    rec().log.clear();
    const int steps = c_->undoManager.UndoRecords().Count();
    // The result is TRUE although nothing was removed, so it cannot tell the two outcomes apart.
    // The missing EN_UPDATE and the unchanged number of undo records do.
    EXPECT_EQ(SendMessageW(control_, QLM_HTMLSPAN, 0, 0), TRUE);
    EXPECT_FALSE(HeardUpdate());
    EXPECT_EQ(c_->undoManager.UndoRecords().Count(), steps);
  }
}

TEST_F(AnchorCommandsTest, AReadOnlyControlMakesNoHtmlSpan) {
  // The style is given at creation, so a new control replaces the fixture's before the text is
  // loaded. Load still fills a read-only control; it is the command that is refused, with FALSE.
  CreateControl(QLS_READONLY);
  Load("<p>abc</p>");
  Select(0, 0, 3);
  rec().log.clear();
  EXPECT_EQ(SendMessageW(control_, QLM_HTMLSPAN, 1, 0), FALSE);
  EXPECT_EQ(Document(), "<p>abc</p>");
  EXPECT_FALSE(HeardUpdate());
}

TEST_F(AnchorCommandsTest, RemoveAnchorPutsTheContentInItsPlace) {
  // The caret on one of the link's characters, and on the link itself.
  for (int flat : {2, 1}) {
    SCOPED_TRACE(flat);
    Load("<p>a<a href=\"http://example.org/\" link_type=\"URL\">bc</a>d</p>");
    Caret(0, flat);
    ExpectChange(QLM_REMOVEANCHOR, 0, "<p>abcd</p>");
  }
  // An anchor without content takes flat index 1 and leaves nothing behind when it goes.
  Load("<p>a<a id=\"top\"/>b</p>");
  Caret(0, 1);
  ExpectChange(QLM_REMOVEANCHOR, 0, "<p>ab</p>");
  Caret(0, 0);
  // With the caret on plain text the result is FALSE, unlike QLM_HTMLSPAN, which answers TRUE when
  // there is no span to remove.
  EXPECT_EQ(SendMessageW(control_, QLM_REMOVEANCHOR, 0, 0), FALSE);
  EXPECT_EQ(Document(), "<p>ab</p>");
}

TEST_F(AnchorCommandsTest, MoveCaretByLinesAndToTheEnds) {
  Load("<p>ab</p><p>cd</p><p>ef</p>");
  Caret(1, 1);
  struct Case {
    WORD kind, option;
    int count;
    LRESULT result;
    std::pair<int, int> place;
  };
  const Case cases[] = {
      {1, 0, 1, TRUE, {2, 0}},  {1, 0, 5, FALSE, {2, 0}}, {1, 0, -2, TRUE, {0, 0}}, {1, 0, -1, FALSE, {0, 0}},
      {2, 0, 0, TRUE, {2, 0}},  {0, 0, 0, TRUE, {0, 0}},  {1, 1, 0, TRUE, {0, 0}},  {1, 1, 2, TRUE, {2, 0}},
      {1, 1, -1, FALSE, {2, 0}}, {2, 1, 0, TRUE, {2, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.kind << "/" << k.option << "/" << k.count);
    // The kind travels in the low word of wParam and the option in the high word; the signed count
    // is lParam.
    EXPECT_EQ(SendMessageW(control_, QLM_MOVECARET, MAKELONG(k.kind, k.option), k.count), k.result);
    EXPECT_EQ(CaretPlace(), k.place);
  }
}

TEST_F(AnchorCommandsTest, LinkMakesAnAnchorOfTheSelection) {
  Load("<p>abcd</p>");
  Select(0, 1, 3);
  const std::string before = Document();
  rec().log.clear();
  // The selection 1 to 3 is bc, which becomes the link's content. The kind is chosen before the
  // address is typed, and link_type in the result follows from it.
  ASSERT_EQ(Link([](DialogRunner& run) {
              run.Click(kIdKindUrl).Type(kIdUrl, u"https://example.org/").Click(IDOK);
            }),
            TRUE);
  const std::string after = "<p>a<a href=\"https://example.org/\" link_type=\"URL\">bc</a>d</p>";
  EXPECT_EQ(Document(), after);
  EXPECT_TRUE(HeardUpdate());
  RoundTrip(before, after);
  // A mail link carries its subject percent-encoded, and shows it decoded again.
  Caret(0, 2);
  // The caret is on b, inside the link, so the dialog opens on the existing link and shows its
  // address. Changing the kind replaces href and link_type but keeps the content.
  ASSERT_EQ(Link([](DialogRunner& run) {
              EXPECT_EQ(run.Item(kIdUrl).Text(), u"https://example.org/");
              run.Click(kIdKindMail).Type(kIdMailAddress, u"a@example.org").Type(kIdMailSubject, u"数式 & more");
              run.Click(IDOK);
            }),
            TRUE);
  // The subject is written as UTF-8 bytes, each percent-encoded: the first character becomes E6 95
  // B0. The ampersand has to be %26, because a bare one would start another field of the mailto
  // address.
  EXPECT_EQ(Document(),
            "<p>a<a href=\"mailto:a@example.org?subject=%E6%95%B0%E5%BC%8F%20%26%20more\" link_type=\"Mail\">bc</a>d</p>");
  // A single undo brings back the whole web link, so the new href and link_type were recorded
  // together.
  EXPECT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), after);
  EXPECT_TRUE(c_->undoManager.Redo());
  Caret(0, 2);
  // Escape ends the dialog without an edit, and the command then returns FALSE.
  EXPECT_EQ(Link([](DialogRunner& run) {
              EXPECT_EQ(run.Item(kIdMailSubject).Text(), u"数式 & more");
              run.Escape();
            }),
            FALSE);
}

TEST_F(AnchorCommandsTest, MutualLinkChangesTheOtherAnchorInTheSameUndoStep) {
  Load("<p>a<a id=\"one\">b</a></p><p><a id=\"two\">c</a></p>");
  Caret(0, 2);
  const std::string before = Document();
  rec().log.clear();
  // The flag is cleared first so that finding it set later can only come from the link command.
  // The cast is needed because ~ widens the value to int.
  c_->styleWord &= static_cast<std::uint16_t>(~SW_MODIFIED);
  // Entry 0 of the target list is the anchor two. Clicking kIdMutual also ends the dialog, so the
  // script needs no IDOK.
  ASSERT_EQ(Link([](DialogRunner& run) {
              run.Type(kIdItemId, u"first").Click(kIdKindDocument).Select(kIdTargets, 0).Click(kIdMutual);
            }),
            TRUE);
  // Edited in place, the anchor marks the document modified: closing asks to save.
  EXPECT_TRUE(HeardUpdate());
  EXPECT_NE(c_->styleWord & SW_MODIFIED, 0);
  // The edited anchor only changes its id. The href goes on the other anchor and uses the new id,
  // first, not the old one.
  const std::string after = "<p>a<a id=\"first\">b</a></p>|<p><a href=\"first\" id=\"two\">c</a></p>";
  EXPECT_EQ(Document(), after);
  RoundTrip(before, after);
}

TEST_F(AnchorCommandsTest, MutualLinkOnANewLinkIsOneUndoStepToo) {
  Load("<p>ab</p><p><a id=\"two\">c</a></p>");
  Select(0, 0, 2);
  const std::string before = Document();
  // Here ab holds no anchor yet, so the command both makes one and changes two on the next line.
  // The only anchor in the document is two, hence entry 0.
  ASSERT_EQ(Link([](DialogRunner& run) {
              run.Type(kIdItemId, u"one").Click(kIdKindDocument).Select(kIdTargets, 0).Click(kIdMutual);
            }),
            TRUE);
  const std::string after = "<p><a id=\"one\">ab</a></p>|<p><a href=\"one\" id=\"two\">c</a></p>";
  EXPECT_EQ(Document(), after);
  RoundTrip(before, after);
}

// A selection over several lines, the other anchor on a line before or after it: the
// new link and the other anchor's target are still one step, undone and redone exactly.
TEST_F(AnchorCommandsTest, MutualLinkOverSeveralLinesIsOneUndoStep) {
  // The selection crosses a paragraph end, but only the part in its first paragraph is linked. In
  // the first case it runs from b to c, and just b goes into the anchor. The align and fontsize
  // attributes are there to show that undo and redo keep paragraph settings.
  const struct {
    const char* body;
    int fromLine, from, toLine, to;
    const char* after;
  } cases[] = {
      {"<p align=\"center\">ab</p><p>cd</p><p><a id=\"two\">e</a></p>", 0, 1, 1, 1,
       "<p align=\"center\">a<a id=\"one\">b</a></p>|<p>cd</p>|<p><a href=\"one\" id=\"two\">e</a></p>"},
      {"<p><a id=\"two\">e</a></p><p>x</p><p>ab</p><p fontsize=\"1\">cd</p>", 2, 0, 3, 2,
       "<p><a href=\"one\" id=\"two\">e</a></p>|<p>x</p>|<p><a id=\"one\">ab</a></p>|<p fontsize=\"1\">cd</p>"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.body);
    Load(k.body);
    c_->SetSelection(Node(k.toLine, k.to), Node(k.fromLine, k.from), 0, 1);
    const std::string before = Document();
    const int steps = c_->undoManager.UndoRecords().Count();
    ASSERT_EQ(Link([](DialogRunner& run) {
                run.Type(kIdItemId, u"one").Click(kIdKindDocument).Select(kIdTargets, 0).Click(kIdMutual);
              }),
              TRUE);
    EXPECT_EQ(Document(), k.after);
    // The count is compared as well as the text, so a change split over two records fails here.
    EXPECT_EQ(c_->undoManager.UndoRecords().Count(), steps + 1);
    RoundTrip(before, k.after);
  }
}

TEST_F(AnchorCommandsTest, TheAnchorDialogRefusesIdsTheDocumentHoldsOrTheRuleForbids) {
  Load("<p>a<a id=\"one\">b</a></p><p><a id=\"two\">c</a></p>");
  ui::ScriptedMessageBoxPresenter boxes;
  const ui::ScopedMessageBoxPresenter boxScope(boxes);
  // TWO is refused because the document holds two: the comparison ignores case. The other ids
  // break the form, one by starting with a digit, one by its space.
  for (const char16_t* id : {u"TWO", u"1abc", u"a b"}) {
    // Each refusal shows a message box while the dialog is still running, so its answer is queued
    // beforehand.
    boxes.Answer(IDOK);
    Caret(0, 2);
    EXPECT_EQ(Link([id](DialogRunner& run) {
                run.Type(kIdItemId, id).Click(IDOK);
                EXPECT_FALSE(run.Ended());  // the dialog stays open on the refused id
                run.Escape();
              }),
              FALSE);
  }
  EXPECT_EQ(boxes.Asked().size(), 3u);
  EXPECT_EQ(Document(), "<p>a<a id=\"one\">b</a></p>|<p><a id=\"two\">c</a></p>");
  // This check looks at the form alone, not at ids already used. An id starts with an ASCII
  // letter, and digits, hyphens and underscores may follow. U+FF41 is a full-width a and does not
  // count as a letter.
  struct Case {
    const char16_t* id;
    bool valid;
  } const ids[] = {{u"a", true}, {u"Sec-1_b", true}, {u"", false}, {u"1a", false}, {u"a b", false}, {u"\uFF41", false},
                   {u"_a", false}};
  for (const Case& k : ids) EXPECT_EQ(IsValidItemId(k.id), k.valid);
}

TEST_F(AnchorCommandsTest, CtrlWithTheLinkCommandOpensOnlyWebAndMailLinks) {
  // Starts are recorded in desktop.starts, which is how the test sees what would have been opened.
  shell::RecordingShellBackend desktop;
  shell::ScopedShellBackend scope(desktop);
  struct Case {
    const char* href;
    const char* type;
    bool opened;
  } const cases[] = {
      {"https://example.org/a b", "URL", false}, {"https://example.org/", "URL", true},
      {"mailto:a@example.org", "Mail", true},     {"file:///etc/passwd", "URL", false},
      {"/usr/bin/xterm", "URL", false},           {"javascript:alert(1)", "URL", false},
  };
  HoldControl(true);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.href);
    desktop.starts.clear();
    Load(std::string("<p>a<a href=\"") + k.href + "\" link_type=\"" + k.type + "\">b</a></p>");
    Caret(0, 2);
    // The result is FALSE even when a link was opened, since nothing was edited; only the recorded
    // starts tell the cases apart.
    EXPECT_EQ(SendMessageW(control_, QLM_LINK, 0, 0), FALSE);
    ASSERT_EQ(desktop.starts.size(), k.opened ? 1u : 0u);
    if (k.opened) {
      // The address is handed over whole, as a single argument.
      EXPECT_EQ(desktop.starts[0].arguments, std::vector<std::string>{k.href});
    }
  }
  // A read-only document's link opens too; without Ctrl nothing is edited there.
  CreateControl(QLS_READONLY);
  Load("<p>a<a href=\"https://example.org/\" link_type=\"URL\">b</a></p>");
  Caret(0, 2);
  // Ctrl is still held from above, so the link in the new read-only control is opened rather than
  // edited.
  desktop.starts.clear();
  EXPECT_EQ(SendMessageW(control_, QLM_LINK, 0, 0), FALSE);
  EXPECT_EQ(desktop.starts.size(), 1u);
  HoldControl(false);
  // With Ctrl released the same message would edit the link. This presenter counts dialog runs,
  // and zero shows that the read-only control refuses before a dialog opens.
  CancellingDialogPresenter dialogs;
  const ui::ScopedDialogPresenter dialogScope(dialogs);
  EXPECT_EQ(SendMessageW(control_, QLM_LINK, 0, 0), FALSE);
  EXPECT_EQ(dialogs.runs, 0);
}

// Each link command's outcome is said once, in the interface's language; the material
// the insertion moved is not read as well.
class SpokenLinkCommands : public SpeakingControl<AnchorCommandsTest> {
 public:
  static void SetUpTestSuite() { OpenLibrary("anchorcommands"); }

 protected:
  void TearDown() override {
    // The language override is shared by the whole program, so it is taken back before the base
    // class cleans up; otherwise later tests would run in the last language set.
    SetJapaneseUiOverride(std::nullopt);
    SpeakingControl::TearDown();
  }
};

TEST_F(SpokenLinkCommands, EachOutcomeIsSaidOnceInTheInterfaceLanguage) {
  using Script = ui::ScriptedDialogPresenter::Script;
  // This value is only a marker in the table. The loop calls FollowLink directly for it and sends
  // no message.
  constexpr UINT kFollow = 0;  // the link at the caret followed, as Ctrl+click does
  const char* const kTop = "top";
  struct Case {
    const char* what;
    const char* body;
    int line, from, to;  // the selection (from == to: the caret)
    UINT message;
    WPARAM wParam;
    Script dialog;  // for QLM_LINK
    const char* japanese;
    const char* english;
  };
  const Script url = [](DialogRunner& run) { run.Click(kIdKindUrl).Type(kIdUrl, u"https://example.org/").Click(IDOK); };
  const Script id = [](DialogRunner& run) { run.Type(kIdItemId, u"top").Click(IDOK); };
  const Script mutual = [](DialogRunner& run) {
    run.Type(kIdItemId, u"one").Click(kIdKindDocument).Select(kIdTargets, 0).Click(kIdMutual);
  };
  // Removing an element that has an id says anchor, while one with only an href says link. Adding
  // an address to an existing anchor is said as a link set, the same words as for a new one. The
  // row named none selected does select abc; what is missing there is a span.
  const Case cases[] = {
      {"html span made", "<p>abc</p>", 0, 0, 3, QLM_HTMLSPAN, 1, {}, "HTMLスパンを設定しました", "HTML span set"},
      {"html span removed", "<p>a<span type=\"html\">&lt;b&gt;</span>c</p>", 0, 0, 6, QLM_HTMLSPAN, 0, {},
       "HTMLスパンを解除しました", "HTML span removed"},
      {"no html span", "<p>abc</p>", 0, 1, 1, QLM_HTMLSPAN, 0, {}, "解除するHTMLスパンはありません",
       "no HTML span to remove"},
      {"none selected", "<p>abc</p>", 0, 0, 3, QLM_HTMLSPAN, 0, {}, "解除するHTMLスパンはありません",
       "no HTML span to remove"},
      {"anchor removed", "<p>a<a id=\"top\">b</a></p>", 0, 2, 2, QLM_REMOVEANCHOR, 0, {}, "アンカーを解除しました",
       "anchor removed"},
      {"link removed", "<p>a<a href=\"#top\">b</a></p>", 0, 2, 2, QLM_REMOVEANCHOR, 0, {}, "リンクを解除しました",
       "link removed"},
      {"nothing to remove", "<p>ab</p>", 0, 1, 1, QLM_REMOVEANCHOR, 0, {}, "アンカーがありません", "no anchor"},
      {"link set", "<p>abcd</p>", 0, 1, 3, QLM_LINK, 0, url, "リンクを設定しました", "link set"},
      {"anchor set", "<p>ab</p>", 0, 1, 1, QLM_LINK, 0, id, "アンカーを設定しました", "anchor set"},
      {"mutual link", "<p>ab</p><p><a id=\"two\">c</a></p>", 0, 0, 2, QLM_LINK, 0, mutual, "相互リンクを設定しました",
       "mutual link made"},
      {"link edited", "<p>a<a id=\"one\">b</a></p>", 0, 2, 2, QLM_LINK, 0, url, "リンクを設定しました", "link set"},
      {"jump", "<p>a<a href=\"#top\">b</a></p><p><a id=\"top\">c</a></p>", 0, 1, 1, kFollow, 0, {},
       "アンカー top へ移動しました", "moved to anchor top"},
      {"jump nowhere", "<p>a<a href=\"#gone\">b</a></p>", 0, 1, 1, kFollow, 0, {}, "アンカーがありません", "no anchor"},
      {"go to an anchor", "<p>ab</p><p>c<a id=\"top\">d</a></p>", 0, 1, 1, QLM_GOTOANCHOR, 0, {},
       "アンカーへ移動しました", "moved to the anchor"},
      {"go to no anchor", "<p>ab</p>", 0, 1, 1, QLM_GOTOANCHOR, 0, {}, "アンカーがありません", "no anchor"},
  };
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      Load(k.body);
      c_->SetSelection(Node(k.line, k.to), Node(k.line, k.from), 0, 1);
      win::DispatchWaitingMessages();
      // Said() hands over what was spoken and empties the store, so speech from loading and
      // selecting is discarded before the command runs.
      speech_test::Said();
      if (k.message == kFollow) {
        c_->FollowLink(*Node(k.line, k.from));
      } else if (k.message == QLM_LINK) {
        Link(k.dialog);
      } else if (k.message == QLM_GOTOANCHOR) {
        // The anchor's name goes as a pointer in lParam, so it must stay alive during the send.
        SendMessageW(control_, QLM_GOTOANCHOR, 0, reinterpret_cast<LPARAM>(kTop));
      } else {
        SendMessageW(control_, k.message, k.wParam, 0);
      }
      win::DispatchWaitingMessages();
      // The whole list is compared, so a second utterance fails the test as much as a wrong one.
      EXPECT_EQ(speech_test::Said(), std::vector<std::string>{japanese ? k.japanese : k.english});
    }
  }
}

// Enter on a link's text follows it; the place left is kept, and going back selects it
// again; each step is said. With nothing to follow or to go back to the user hears so, and
// Enter before a link breaks the line as ever.
TEST_F(SpokenLinkCommands, EnterFollowsALinkAndGoingBackReturns) {
  SetJapaneseUiOverride(false);
  Load("<p>a<a href=\"#top\">b</a>c</p><p>d<a id=\"top\">e</a></p>");
  const std::string before = Document();
  c_->SetSelection(Node(0, 2), Node(0, 2), 0, 1);  // on the link's b
  speech_test::Said();
  SendMessageW(control_, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"moved to anchor top"});
  // The jump lands on the anchor's own node, not on the e inside it.
  EXPECT_EQ(c_->caretNode, Node(1, 1));
  EXPECT_EQ(SendMessageW(control_, QLM_LINKBACK, 0, 0), TRUE);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"moved back to the link"});
  EXPECT_EQ(c_->caretNode, Node(0, 2));
  // Going back uses up the kept place, so a second request finds none and returns FALSE.
  EXPECT_EQ(SendMessageW(control_, QLM_LINKBACK, 0, 0), FALSE);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"no link to go back to"});
  EXPECT_EQ(SendMessageW(control_, QLM_FOLLOWLINK, 0, 0), TRUE);
  EXPECT_EQ(c_->caretNode, Node(1, 1));
  // This throws away the words of the jump just made, so that the next check hears only the
  // refusal.
  speech_test::Said();
  c_->SetSelection(Node(1, 0), Node(1, 0), 0, 1);
  EXPECT_EQ(SendMessageW(control_, QLM_FOLLOWLINK, 0, 0), FALSE);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"no link here"});
  EXPECT_EQ(Document(), before);
  // Before the link Enter breaks the line.
  c_->SetSelection(Node(0, 1), Node(0, 1), 0, 1);
  SendMessageW(control_, WM_KEYDOWN, VK_RETURN, 0);
  // The caret is on the link's own node, which counts as before the link. Enter splits the first
  // paragraph there, and two lines become three.
  EXPECT_EQ(c_->lines.GetCount(), 3);
}

}  // namespace
