// Phrases, readings, rubies and reading cues as a user makes them: the selection made with the
// host's key events, the command sent as the program sends it, each change one undo step
// that undo and redo give back exactly.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <memory>
#include <string>

#include "editctl/dialogs/RubySettingDialog.h"
#include "editctl/dialogs/YomiSettingDialog.h"
#include "editctl/window/AnnotationRuns.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/ui/DialogPresenter.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/QtHost.h"
#include "platform/xml/Document.h"
#include "tests/editctl/window/HostedControlFixture.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

// The tests start from Load, so the undo history holds nothing but the edit under test; OneStep
// depends on that.
class AnnotationCommands : public HostedControlFixture {
 protected:
  // Home, then `skip` steps right, then `take` steps right with Shift.
  void Select(int skip, int take) {
    // Home comes first so that skip counts from the start of the line wherever the caret was. With
    // take at 0 no Shift step is sent and the caret merely stands there.
    Key(Qt::Key_Home);
    Key(Qt::Key_Right, Qt::NoModifier, skip);
    Key(Qt::Key_Right, Qt::ShiftModifier, take);
  }
  // One undo gives back before, one redo after, twice over; the edit was one step.
  void OneStep(const std::string& before, const std::string& after) {
    RoundTrip(before, after);
    ASSERT_TRUE(c_->undoManager.Undo());
    // A second undo must find nothing. This holds only when the document was loaded just before
    // the edit, with no other change between.
    EXPECT_FALSE(c_->undoManager.Undo()) << "the edit took more than one undo step";
    // This redo puts the edit back after the undo above, so the helper ends with the changed
    // document.
    ASSERT_TRUE(c_->undoManager.Redo());
  }
};

// A selection by flat positions of line 0 (to not included): inside a span, where the
// arrow keys step over the span as one unit.
struct Flat {
  int from, to;
};

// Flat indexes: a 0, the fraction 1, the numerator's 1 is 2. The mblock and mlink elements take no
// index of their own.
constexpr char kFraction[] =
    "<p>a<mblock><munit entity=\"1\">frac<mlink "
    "type=\"upper\"><munit>1</munit></mlink><mlink type=\"under\">"
    "<munit>2</munit></mlink></munit></mblock></p>";

TEST_F(AnnotationCommands, PhrasesCombineAndGoByKeys) {
  struct Case {
    const char* name;
    const char* body;
    int skip, take;  // the selection by keys from the line's start
    const char* after;
  };
  // Combining acts as a switch. With no phrase at the caret it makes one of the selection, and
  // with the caret or the selection just on a phrase it removes it. The second row's nine steps
  // are enough to reach the line's end; there both the inner phrase and the voice span give way to
  // one new phrase.
  const Case cases[] = {
      {"combine", "<p>abcd</p>", 1, 2, "<p>a<span class=\"phrase\">bc</span>d</p>"},
      {"inner phrases and voices go", "<p>a<span class=\"phrase\">bc</span><span voice=\"m\">d</span>e</p>", 0, 9,
       "<p><span class=\"phrase\">abcde</span></p>"},
      {"caret on a phrase removes it", "<p>x<span class=\"phrase\">ab</span>y</p>", 1, 0, "<p>xaby</p>"},
      {"the phrase selected goes", "<p>x<span class=\"phrase\">ab</span>y</p>", 1, 1, "<p>xaby</p>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Load(k.body);
    const std::string before = Document();
    Select(k.skip, k.take);
    // The last argument picks the action: 1 combines or removes, 0 splits at the selection.
    ASSERT_TRUE(SendMessageW(control_, QLM_COMBINEPHRASE, 0, 1));
    EXPECT_EQ(Document(), k.after);
    EXPECT_TRUE(SendMessageW(control_, EM_GETMODIFY, 0, 0));
    OneStep(before, k.after);
  }
}

TEST_F(AnnotationCommands, PhrasesSplitAtTheSelection) {
  struct Case {
    const char* name;
    const char* body;
    Flat selection;
    const char* after;
  };
  // The end of a selection is not included, so 2 to 4 is bc and leaves a and d as phrases of their
  // own. When the selection touches an edge of the phrase only one cut is needed, as 1 to 3 gives
  // ab and cd. In the fourth case x takes index 0, so 2 to 6 is the whole content and the phrase
  // goes altogether.
  const Case cases[] = {
      // flat: 0 the phrase, 1-4 a-d, 5 its end
      {"middle: three",
       "<p><span class=\"phrase\">abcd</span></p>",
       {2, 4},
       "<p><span class=\"phrase\">a</span><span "
       "class=\"phrase\">bc</span><span class=\"phrase\">d</span></p>"},
      {"start part: two",
       "<p><span class=\"phrase\">abcd</span></p>",
       {1, 3},
       "<p><span class=\"phrase\">ab</span><span "
       "class=\"phrase\">cd</span></p>"},
      {"end part: two",
       "<p><span class=\"phrase\">abcd</span></p>",
       {3, 5},
       "<p><span class=\"phrase\">ab</span><span "
       "class=\"phrase\">cd</span></p>"},
      {"all of it: gone", "<p>x<span class=\"phrase\">abcd</span></p>", {2, 6}, "<p>xabcd</p>"},
      // flat: 0 the phrase, 1 a, 2 the reading, 3 c, 4 the reading's end
      {"a reading that is in a phrase keeps",
       "<p><span class=\"phrase\">a<span yomi=\"b\">c</span></span></p>",
       {3, 4},
       "<p>a<span yomi=\"b\">c</span></p>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Load(k.body);
    const std::string before = Document();
    c_->SetSelection(Node(0, k.selection.to), Node(0, k.selection.from), 0, 0);
    ASSERT_TRUE(SendMessageW(control_, QLM_COMBINEPHRASE, 0, 0));
    EXPECT_EQ(Document(), k.after);
    OneStep(before, k.after);
  }
}

TEST_F(AnnotationCommands, PhrasesRefusedOrNothingToDo) {
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scopeBoxes(boxes);
  struct Case {
    const char* name;
    const char* body;
    Flat selection;
    BOOL result;
    int boxes;  // error boxes shown
  };
  // The three ways of doing nothing differ in what the sender sees: TRUE inside a fraction, FALSE
  // with an error box for the formula of several lines, and FALSE without a box when the empty
  // selection at the phrase's start leaves nothing to split.
  const Case cases[] = {
      {"inside a fraction: nothing, yet done", kFraction, {2, 3}, TRUE, 0},
      {"a formula of several lines",
       "<p>a<mblock><munit>x</munit><marray><melem><munit>1</munit></melem></"
       "marray></mblock>b</p>",
       {0, 5},
       FALSE,
       1},
      {"split that leaves nothing", "<p><span class=\"phrase\">abcd</span></p>", {1, 1}, FALSE, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Load(k.body);
    const std::string before = Document();
    // The presenter keeps the boxes of all cases so far, so the number before this one is
    // subtracted below.
    const std::size_t shown = boxes.Asked().size();
    // The answer is queued only for the case that shows a box, and before the command, because the
    // box opens while the command runs.
    if (k.boxes != 0) boxes.Answer(IDOK);
    c_->SetSelection(Node(0, k.selection.to), Node(0, k.selection.from), 0, 0);
    EXPECT_EQ(SendMessageW(control_, QLM_COMBINEPHRASE, 0, 1), k.result);
    EXPECT_EQ(Document(), before);
    EXPECT_EQ(boxes.Asked().size() - shown, static_cast<std::size_t>(k.boxes));
    // An attempt that changes nothing must not leave an undo record either.
    EXPECT_FALSE(SendMessageW(control_, EM_CANUNDO, 0, 0));
  }
  EXPECT_TRUE(boxes.Failures().empty());
  // The read-only control is checked with lParam 0 on a plain selection; the command returns FALSE
  // and the text stays.
  CreateControl(QLS_READONLY);
  Load("<p>abcd</p>");
  c_->SetSelection(Node(0, 2), Node(0, 0), 0, 0);
  EXPECT_FALSE(SendMessageW(control_, QLM_COMBINEPHRASE, 0, 0));
  EXPECT_EQ(Document(), "<p>abcd</p>");
}

TEST_F(AnnotationCommands, ReadingCuesAtTheCaret) {
  struct Case {
    const char* name;
    const char* body;
    int right;  // arrow steps from the line's start
    UINT message;
    BOOL result;
    const char* after;  // null: unchanged
  };
  // A new cue needs a character on both sides, so both ends of the line refuse it. It takes the
  // underline only when both neighbours have it. In the last two cases a cue already stands next
  // to the caret, after it in one and before it in the other. The command then adds no second cue
  // but switches its nopause attribute.
  const Case cases[] = {
      {"split", "<p>ab</p>", 1, QLM_INSERTHIGHLIGHTSPLIT, TRUE, "<p>a<char>HighlightSplit</char>b</p>"},
      {"split without a pause", "<p>ab</p>", 1, QLM_INSERTHIGHLIGHTSPLITEX, TRUE,
       "<p>a<char nopause=\"true\">HighlightSplit</char>b</p>"},
      {"join", "<p>ab</p>", 1, QLM_INSERTHIGHLIGHTCOMBINE, TRUE, "<p>a<char>HighlightCombine</char>b</p>"},
      {"between underlined", "<p><u>ab</u></p>", 1, QLM_INSERTHIGHLIGHTSPLIT, TRUE,
       "<p><u>a<char>HighlightSplit</char>b</u></p>"},
      {"one side underlined", "<p><u>a</u>b</p>", 1, QLM_INSERTHIGHLIGHTSPLIT, TRUE,
       "<p><u>a</u><char>HighlightSplit</char>b</p>"},
      {"start of the line", "<p>ab</p>", 0, QLM_INSERTHIGHLIGHTSPLIT, FALSE, nullptr},
      {"end of the line", "<p>ab</p>", 2, QLM_INSERTHIGHLIGHTCOMBINE, FALSE, nullptr},
      {"not read becomes read", "<p>a<char nopause=\"true\">HighlightSplit</char>b</p>", 1, QLM_INSERTHIGHLIGHTSPLIT,
       TRUE, "<p>a<char>HighlightSplit</char>b</p>"},
      {"read becomes not read", "<p>a<char>HighlightSplit</char>b</p>", 2, QLM_INSERTHIGHLIGHTSPLIT, TRUE,
       "<p>a<char nopause=\"true\">HighlightSplit</char>b</p>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Load(k.body);
    const std::string before = Document();
    Key(Qt::Key_Home);
    Key(Qt::Key_Right, Qt::NoModifier, k.right);
    EXPECT_EQ(SendMessageW(control_, k.message, 0, 0), k.result);
    if (k.after == nullptr) {
      EXPECT_EQ(Document(), before);
      EXPECT_FALSE(SendMessageW(control_, EM_CANUNDO, 0, 0));
      // A refused cue has no edit to undo, so the checks below do not apply to it.
      continue;
    }
    EXPECT_EQ(Document(), k.after);
    EXPECT_TRUE(SendMessageW(control_, EM_GETMODIFY, 0, 0));
    OneStep(before, k.after);
  }
}

using namespace yomi_setting;

// The presenters are members, so they stay installed for the whole test and gather captions, boxes
// and failures over all its steps. Checks on their counts therefore depend on everything that ran
// before.
class ReadingCommand : public AnnotationCommands {
 protected:
  // The reading dialog's run: what it shows, then the reading typed and Apply, or
  // Cancel when reading is null.
  void Answer(const char16_t* reading, std::u16string* shown = nullptr, std::u16string* had = nullptr) {
    // The script runs later, inside the command's SendMessageW, so the arguments are captured by
    // value. The strings behind shown and had belong to the caller and must still exist then.
    dialogs_.Expect([=](ui::DialogRunner& run) {
      EXPECT_TRUE(run.dialog().UnnamedItems().empty());
      // What the dialog shows is read before anything is typed, since typing replaces the reading
      // it started with.
      if (shown != nullptr) *shown = run.Item(kIdCharacters).Text();
      if (had != nullptr) *had = run.Item(kIdReading).Text();
      if (reading == nullptr) {
        run.Escape();
      } else {
        run.Type(kIdReading, reading).Click(kIdApply);
      }
    });
  }

  ui::ScriptedDialogPresenter dialogs_;
  // Each scope is declared after the presenter it installs. Members are destroyed in reverse
  // order, so the scope ends while its presenter still exists.
  ui::ScopedDialogPresenter dialogScope_{dialogs_};
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

TEST_F(ReadingCommand, ReadingsGoOnChangeAndGoAsOneStep) {
  struct Case {
    const char* name;
    const char* body;
    int skip, take;  // the selection by keys from the line's start
    const char16_t* reading;
    const char16_t* shown;  // the characters the dialog shows
    const char16_t* had;    // the reading it starts with
    const char* after;
  };
  // Without a selection the target is the run of kanji at the caret, which stops before the kana,
  // or the reading the caret stands on. A selection over an existing reading starts with an empty
  // box, and the new reading replaces the inner one. Applying an empty reading removes the span
  // and keeps its characters.
  const Case cases[] = {
      {"the kanji run at the caret", "<p>漢字です</p>", 0, 0, u"かんじ", u"漢字", u"",
       "<p><span yomi=\"かんじ\">漢字</span>です</p>"},
      {"a selection", "<p>ab+c</p>", 0, 3, u"えーびーぷらす", u"ab+", u"",
       "<p><span yomi=\"えーびーぷらす\">ab+</span>c</p>"},
      {"an inner reading goes", "<p>x<span yomi=\"いち\">1</span>y</p>", 0, 3, u"ぜんぶ", u"x1y", u"",
       "<p><span yomi=\"ぜんぶ\">x1y</span></p>"},
      {"changed at the caret", "<p>a<span yomi=\"いち\">1</span></p>", 1, 0, u"ひとつ", u"1", u"いち",
       "<p>a<span yomi=\"ひとつ\">1</span></p>"},
      {"emptied: the reading goes", "<p>a<span yomi=\"いち\">1</span>b</p>", 1, 0, u"", u"1", u"いち", "<p>a1b</p>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Load(k.body);
    const std::string before = Document();
    Select(k.skip, k.take);
    std::u16string shown, had;
    // The answer has to be queued before the command, which opens the dialog and returns after it
    // has closed.
    Answer(k.reading, &shown, &had);
    EXPECT_TRUE(SendMessageW(control_, QLM_YOMI, 0, 0));
    EXPECT_EQ(shown, k.shown);
    EXPECT_EQ(had, k.had);
    EXPECT_EQ(Document(), k.after);
    EXPECT_TRUE(SendMessageW(control_, EM_GETMODIFY, 0, 0));
    OneStep(before, k.after);
  }
  EXPECT_TRUE(dialogs_.Failures().empty());
}

// Inside a structure the reading stays in the structure's own sequence.
TEST_F(ReadingCommand, AReadingInsideAFraction) {
  Load(kFraction);
  const std::string before = Document();
  // This selection is set directly because the arrow keys move over a structure as a unit.
  c_->SetSelection(Node(0, 3), Node(0, 2), 0, 0);  // the numerator's 1
  Answer(u"いち");
  EXPECT_TRUE(SendMessageW(control_, QLM_YOMI, 0, 0));
  const std::string after =
      "<p>a<mblock><munit entity=\"1\">frac<mlink type=\"upper\"><span yomi=\"いち\"><munit>1</munit></span></mlink>"
      "<mlink type=\"under\"><munit>2</munit></mlink></munit></mblock></p>";
  EXPECT_EQ(Document(), after);
  OneStep(before, after);
}

TEST_F(ReadingCommand, NoChangeNoDialogOrAllReadingsRemoved) {
  // The same reading again, or Cancel: nothing changes and nothing is recorded.
  for (const char16_t* answer : {u"いち", static_cast<const char16_t*>(nullptr)}) {
    Load("<p>a<span yomi=\"いち\">1</span></p>");
    const std::string before = Document();
    Select(1, 0);
    Answer(answer);
    // Applying the same reading returns TRUE although nothing changed, and Cancel returns FALSE.
    // What both share is the unchanged document and the empty undo history.
    EXPECT_EQ(SendMessageW(control_, QLM_YOMI, 0, 0), answer != nullptr ? TRUE : FALSE);
    EXPECT_EQ(Document(), before);
    EXPECT_FALSE(SendMessageW(control_, EM_CANUNDO, 0, 0));
  }
  // No target: a Latin letter at the caret, a voice setting around it. No dialog.
  for (const char* body : {"<p>ab</p>", "<p><span voice=\"m\">ab</span></p>"}) {
    SCOPED_TRACE(body);
    Load(body);
    Select(0, 0);
    // Home would leave the caret on the voice span itself at index 0. Index 1 is the a inside it,
    // so the voice setting surrounds the caret.
    if (std::string(body).find("voice") != std::string::npos) c_->SetSelection(Node(0, 1), Node(0, 1), 0, 0);
    EXPECT_FALSE(SendMessageW(control_, QLM_YOMI, 0, 0));
    // The two captions come from the loop above. The number has not grown, so no dialog opened.
    EXPECT_EQ(dialogs_.Captions().size(), 2u);
  }
  // Two readings selected: asked to remove both; No keeps them, Yes removes them in one step.
  const std::string two = "<p><span yomi=\"いち\">1</span>+<span yomi=\"に\">2</span></p>";
  for (const int answer : {IDNO, IDYES}) {
    Load(two);
    // Each reading is one arrow step, so three steps take in both readings and the plus sign
    // between them.
    Select(0, 3);
    boxes_.Answer(answer);
    // The result is FALSE for No and for Yes alike, so only the document shows whether the
    // readings were removed.
    EXPECT_FALSE(SendMessageW(control_, QLM_YOMI, 0, 0));
    if (answer == IDNO) {
      EXPECT_EQ(Document(), two);
      continue;
    }
    EXPECT_EQ(Document(), "<p>1+2</p>");
    OneStep(two, "<p>1+2</p>");
  }
  EXPECT_EQ(boxes_.Asked().size(), 2u);
  EXPECT_EQ(dialogs_.Captions().size(), 2u);
}

TEST_F(ReadingCommand, TheDialogSpeaksTheInterfaceLanguage) {
  for (const bool japanese : {true, false}) {
    // The language is set before the dialog is built, and a new dialog is made for each language.
    SetJapaneseUiOverride(japanese);
    CYomiSettingDialog dialog(u"漢字", u"かんじ");
    ui::DialogRunner run(dialog);
    EXPECT_EQ(dialog.Caption(), japanese ? u"読み設定" : u"Reading");
    EXPECT_TRUE(dialog.UnnamedItems().empty());
    EXPECT_EQ(run.Item(kIdReading).Text(), u"かんじ");
    // Enter in the reading box is the default button, Apply.
    dialog.show();
    run.Type(kIdReading, u"かん");
    // The key goes to the reading box itself, not to the button, so the test covers how the dialog
    // handles Enter.
    QTest::keyClick(run.Item(kIdReading).Widget(), Qt::Key_Return);
    EXPECT_EQ(run.Result(), IDOK);
    EXPECT_EQ(dialog.Reading(), u"かん");
  }
  SetJapaneseUiOverride(std::nullopt);
}

// The dialog's other steps: Apply and Next, Find Next across lines, Apply All as one
// undo step, and the caret back where it was when the dialog closes.
TEST_F(ReadingCommand, TheDialogWalksTheDocument) {
  const std::string body = "<p>漢字と漢字</p><p>の<span yomi=\"かんじ\">漢字</span>と<span yomi=\"x\">漢字は</span></p>";
  SetJapaneseUiOverride(true);  // the counts are checked in Japanese
  Load(body);
  // Both halves of the test load the same body, so this text also serves as the starting state for
  // Apply All further down.
  const std::string before = Document();
  Select(0, 0);
  // Apply and Next sets the first, then selects the next one on the line; Find Next
  // goes on to the reading on the next line whose characters are just the pattern
  // (the one with more characters is passed by); then there is none, and it closes.
  dialogs_.Expect([](ui::DialogRunner& run) {
    run.Type(kIdReading, u"かんじ").Click(kIdApplyNext);
    ASSERT_FALSE(run.Ended());
    run.Click(kIdFindNext);
    ASSERT_FALSE(run.Ended());
    // Nothing is left to find after this place, so the click that was Apply and Next also ends the
    // dialog. The script needs no Escape.
    run.Click(kIdApplyNext);
    EXPECT_TRUE(run.Ended());
  });
  EXPECT_TRUE(SendMessageW(control_, QLM_YOMI, 0, 0));
  // The second word on the first line stays bare: Find Next moved on from it without applying the
  // reading. The place on the second line already had the same reading.
  EXPECT_EQ(Document(), "<p><span yomi=\"かんじ\">漢字</span>と漢字</p>|<p>の<span yomi=\"かんじ\">漢字</span>と<span "
                        "yomi=\"x\">漢字は</span></p>");
  EXPECT_EQ(c_->caretNode, c_->anchorNode) << "no selection is left";
  EXPECT_EQ(c_->caretNode, Node(0, 0)) << "the caret is back where it was";

  // Apply All: every place, one undo step.
  Load(body);
  Select(0, 0);
  dialogs_.Expect([](ui::DialogRunner& run) { run.Type(kIdReading, u"かんじ").Click(kIdApplyAll); });
  // Apply All reports its count in a message box, which needs an answer ready.
  boxes_.Answer(IDOK);
  EXPECT_TRUE(SendMessageW(control_, QLM_YOMI, 0, 0));
  const std::string all =
      "<p><span yomi=\"かんじ\">漢字</span>と<span yomi=\"かんじ\">漢字</span></p>|<p>の<span "
      "yomi=\"かんじ\">漢字</span>と<span yomi=\"x\">漢字は</span></p>";
  EXPECT_EQ(Document(), all);
  ASSERT_FALSE(boxes_.Asked().empty());
  // Two of the four places count: the bare words on the first line. On the second line one already
  // has this reading, and the other has more characters than the pattern.
  EXPECT_EQ(boxes_.Asked().back().text, u"2件を変更しました。");
  EXPECT_TRUE(SendMessageW(control_, EM_GETMODIFY, 0, 0));
  OneStep(before, all);

  // Nothing to change: said so, and nothing recorded.
  Load("<p>漢字</p>");
  Select(0, 0);
  dialogs_.Expect([](ui::DialogRunner& run) { run.Click(kIdApplyAll); });
  boxes_.Answer(IDOK);
  // The command returns TRUE even though no reading was typed and nothing was set; the box text
  // and the empty undo history carry the real outcome.
  EXPECT_TRUE(SendMessageW(control_, QLM_YOMI, 0, 0));
  EXPECT_EQ(boxes_.Asked().back().text, u"読み設定する文字はありません");
  EXPECT_FALSE(SendMessageW(control_, EM_CANUNDO, 0, 0));
  EXPECT_TRUE(dialogs_.Failures().empty());
  SetJapaneseUiOverride(std::nullopt);
}

TEST(AnnotationNotices, TheTextIsCutBetweenWholeCharacters) {
  const std::string kana = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんがぎ"
                           "ぐげござじずぜぞ";  // 3 bytes each
  // The cut is tested only if the text is longer than the limit, so this is checked first.
  ASSERT_GT(kana.size(), 127u);
  // At 3 bytes each, 42 characters make 126 bytes and the 43rd would end at 129. The cut therefore
  // falls at 126, below the limit, and not inside a character.
  EXPECT_EQ(CutUtf8(kana, 127).size(), 126u);
  EXPECT_EQ(CutUtf8("ab", 127), "ab");
  // The text is 1 + 3 bytes. A limit of 3 falls inside the kana, so only the a is kept, while a
  // limit of 4 holds all of it.
  EXPECT_EQ(CutUtf8("aあ", 3), "a");
  EXPECT_EQ(CutUtf8("aあ", 4), "aあ");
}

namespace rs = ruby_setting;

// Adds the notices sent to the parent to what can be checked. They matter because a refused ruby
// returns the same FALSE as other outcomes, and the reason is found only in the notice.
class RubyCommand : public ReadingCommand {
 protected:
  void SetUp() override {
    ReadingCommand::SetUp();
    // Notices go to this window, so it has to be set before a command for the handler below to
    // record anything.
    c_->notifyWindow = parent_;
    rec().on[WM_NOTIFY] = [this](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      notices_.push_back(header->code);
      // The code tells which record lParam points to, so it is tested before the cast to the
      // larger type.
      if (header->code == QLN_RUBYREFUSED) reasons_.push_back(reinterpret_cast<const QLRUBYREFUSED*>(lParam)->reason);
      if (header->code == QLN_RUBYNOTFOUND) {
        const auto* record = reinterpret_cast<const QLANNOTATIONNOTFOUND*>(lParam);
        const auto* paragraph = static_cast<const xml::Node*>(record->paragraph);
        // The paragraph may be null and is then written as a question mark. Otherwise the result
        // looks like 漢/かん, the characters first and the ruby after the slash.
        notFound_ = (paragraph != nullptr ? paragraph->text() : u"?") + u"/" + record->text;
      }
      return 0;
    };
  }
  // The ruby dialog's run: what it shows, then the ruby and level entry and Apply, or
  // Cancel when ruby is null.
  void AnswerRuby(const char16_t* ruby, int level, std::u16string* shown = nullptr, std::u16string* had = nullptr) {
    dialogs_.Expect([=](ui::DialogRunner& run) {
      EXPECT_TRUE(run.dialog().UnnamedItems().empty());
      if (shown != nullptr) *shown = run.Item(rs::kIdCharacters).Text();
      if (had != nullptr) *had = run.Item(rs::kIdRuby).Text();
      if (ruby == nullptr) {
        run.Escape();
        return;
      }
      // The level is a position in the list, not the number in the markup. Entry 0 writes no
      // class, and from entry 1 on the class number is one less: entry 3 gives ruby_level_2.
      run.Type(rs::kIdRuby, ruby).Select(rs::kIdLevel, level).Click(rs::kIdApply);
    });
  }

  std::vector<UINT> notices_;
  std::vector<int> reasons_;
  std::u16string notFound_;  // the characters searched for and the ruby, of the last "not found"
};

TEST_F(RubyCommand, RubiesGoOnChangeAndGoAsOneStep) {
  struct Case {
    const char* name;
    const char* body;
    int skip, take;
    const char16_t* ruby;
    int level;  // the entry of the level list
    const char16_t* shown;
    const char16_t* had;
    const char* after;
  };
  // Unlike a reading, a ruby at the caret takes a single character and not the whole kanji run, so
  // only 漢 of 漢字 is the base. A Latin letter is accepted as well. Emptying the ruby removes its
  // level class along with it and leaves the base as plain text.
  const Case cases[] = {
      {"the caret node alone", "<p>漢字です</p>", 0, 0, u"かん", 0, u"漢", u"",
       "<p><ruby><rb>漢</rb><rt>かん</rt></ruby>字です</p>"},
      {"a Latin letter alone", "<p>ab</p>", 1, 0, u"びー", 0, u"b", u"", "<p>a<ruby><rb>b</rb><rt>びー</rt></ruby></p>"},
      {"a selection with a level", "<p>abc</p>", 0, 2, u"えーびー", 3, u"ab", u"",
       "<p><ruby class=\"ruby_level_2\"><rb>ab</rb><rt>えーびー</rt></ruby>c</p>"},
      {"changed at the caret", "<p>a<ruby><rb>漢</rb><rt>かん</rt></ruby>b</p>", 1, 0, u"おとこ", 0, u"漢",
       u"かん", "<p>a<ruby><rb>漢</rb><rt>おとこ</rt></ruby>b</p>"},
      {"always shown", "<p>a<ruby><rb>漢</rb><rt>かん</rt></ruby>b</p>", 1, 0, u"かん", 1, u"漢", u"かん",
       "<p>a<ruby class=\"ruby_level_0\"><rb>漢</rb><rt>かん</rt></ruby>b</p>"},
      {"emptied: the base stays", "<p>a<ruby class=\"ruby_level_3\"><rb>漢</rb><rt>かん</rt></ruby>b</p>", 1, 0, u"",
       0, u"漢", u"かん", "<p>a漢b</p>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Load(k.body);
    const std::string before = Document();
    Select(k.skip, k.take);
    std::u16string shown, had;
    AnswerRuby(k.ruby, k.level, &shown, &had);
    // The log is cleared after the selection keys, so the EN_UPDATE looked for below belongs to
    // the command.
    rec().log.clear();
    EXPECT_TRUE(SendMessageW(control_, QLM_RUBY, 0, 0));
    EXPECT_EQ(shown, k.shown);
    EXPECT_EQ(had, k.had);
    EXPECT_EQ(Document(), k.after);
    EXPECT_TRUE(SendMessageW(control_, EM_GETMODIFY, 0, 0));
    const std::vector<wintest::Logged> commands = rec().Of(WM_COMMAND);
    EXPECT_TRUE(std::any_of(commands.begin(), commands.end(),
                            [](const wintest::Logged& l) { return HIWORD(l.wParam) == EN_UPDATE; }))
        << "the parent hears of the change";
    OneStep(before, k.after);
  }
  EXPECT_TRUE(dialogs_.Failures().empty());
}

// With the caret inside a ruby's base the ruby is edited; a formula takes a ruby too.
TEST_F(RubyCommand, TheCaretInsideARubyEditsItAndAFormulaTakesOne) {
  const std::string body = "<p>a<ruby><rb>漢字</rb><rt>かんじ</rt></ruby>b</p>";
  Load(body);
  const std::string before = Document();
  // flat: 0 a, 1 the ruby, 2 漢, 3 字
  c_->SetSelection(Node(0, 3), Node(0, 3), 0, 0);
  std::u16string had;
  // The ruby text stays the same and only the level changes, from no class to entry 2. That still
  // counts as an edit and makes one undo step.
  AnswerRuby(u"かんじ", 2, nullptr, &had);
  EXPECT_TRUE(SendMessageW(control_, QLM_RUBY, 0, 0));
  EXPECT_EQ(had, u"かんじ");
  const std::string after = "<p>a<ruby class=\"ruby_level_1\"><rb>漢字</rb><rt>かんじ</rt></ruby>b</p>";
  EXPECT_EQ(Document(), after);
  OneStep(before, after);

  const std::string formula = "<p>a<mblock><munit>x</munit><munit>y</munit></mblock></p>";
  Load(formula);
  const std::string plain = Document();
  // The a is 0, x 1 and y 2, so 1 to 3 selects the whole formula without the letter before it.
  c_->SetSelection(Node(0, 3), Node(0, 1), 0, 0);
  AnswerRuby(u"えっくす", 0);
  EXPECT_TRUE(SendMessageW(control_, QLM_RUBY, 0, 0));
  const std::string withRuby = Document();
  // Only the ruby's text is looked for, so the test does not fix where in the formula's markup the
  // ruby is placed. Undo and redo are still compared exactly.
  EXPECT_NE(withRuby.find("<rt>えっくす</rt>"), std::string::npos) << withRuby;
  OneStep(plain, withRuby);
  EXPECT_TRUE(dialogs_.Failures().empty());
}

TEST_F(RubyCommand, RefusedRangesSayWhyAndOpenNoDialog) {
  struct Case {
    const char* name;
    const char* body;
    int skip, take;
    int reason;  // 0: nothing happens, no notice
  };
  // Reason 1 stands for a selection that mixes kinds: text with a formula, or a ruby with other
  // characters. The line's end is turned down without any notice.
  const Case cases[] = {
      {"the line's end", "<p>ab</p>", 2, 0, 0},
      {"text and a formula", "<p>a<mblock><munit>x</munit></mblock></p>", 0, 2, 1},
      {"a ruby and other characters", "<p>a<ruby><rb>漢</rb><rt>かん</rt></ruby></p>", 0, 2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Load(k.body);
    const std::string before = Document();
    Select(k.skip, k.take);
    reasons_.clear();
    EXPECT_FALSE(SendMessageW(control_, QLM_RUBY, 0, 0));
    EXPECT_EQ(Document(), before);
    if (k.reason == 0) {
      EXPECT_TRUE(reasons_.empty());
    } else {
      EXPECT_EQ(reasons_, std::vector<int>{k.reason});
    }
  }
  // A node that is neither text nor math.
  Load("<p>ab</p>");
  // The kinds are set on the nodes by hand after loading. Both must match, so that the refusal is
  // for the kind itself, reason 2, and not for a mixture.
  Node(0, 0)->kind = NK_TEXTTEX;
  Node(0, 1)->kind = NK_TEXTTEX;
  Select(0, 2);
  reasons_.clear();
  EXPECT_FALSE(SendMessageW(control_, QLM_RUBY, 0, 0));
  EXPECT_EQ(reasons_, std::vector<int>{2});
  // No script was queued up to here, and the empty caption list covers every refusal above.
  EXPECT_EQ(dialogs_.Captions().size(), 0u);

  // Two rubies selected: asked to remove both; Yes removes them in one step.
  const std::string two = "<p><ruby><rb>漢</rb><rt>かん</rt></ruby>と<ruby><rb>字</rb><rt>じ</rt></ruby></p>";
  Load(two);
  Select(0, 3);
  boxes_.Answer(IDYES);
  // As with readings, the command returns FALSE although the rubies were removed, so the document
  // has to be checked.
  EXPECT_FALSE(SendMessageW(control_, QLM_RUBY, 0, 0));
  EXPECT_EQ(Document(), "<p>漢と字</p>");
  OneStep(two, "<p>漢と字</p>");
}

TEST_F(RubyCommand, TheDialogWalksTheDocument) {
  SetJapaneseUiOverride(true);
  const std::string body = "<p>漢と漢</p><p><ruby><rb>漢</rb><rt>x</rt></ruby>漢</p>";
  Load(body);
  // This text belongs to the second half of the test, which loads the same body again. The
  // document loaded next is a different one.
  const std::string before = Document();
  // The same ruby again is no change: Apply and Next stays on the target.
  Load("<p><ruby><rb>漢</rb><rt>かん</rt></ruby>漢</p>");
  Select(0, 0);
  dialogs_.Expect([](ui::DialogRunner& run) {
    run.Click(rs::kIdApplyNext);
    EXPECT_FALSE(run.Ended());
    // Nothing was typed, so the dialog still holds かん from the ruby it opened on, and that is what
    // the next character receives.
    run.Click(rs::kIdFindNext);  // the plain 漢 after it
    ASSERT_FALSE(run.Ended());
    run.Click(rs::kIdApplyNext);  // gets the ruby; no further place: closes
  });
  notices_.clear();
  EXPECT_TRUE(SendMessageW(control_, QLM_RUBY, 0, 0));
  // The two rubies stay separate elements although they touch and have the same text.
  EXPECT_EQ(Document(), "<p><ruby><rb>漢</rb><rt>かん</rt></ruby><ruby><rb>漢</rb><rt>かん</rt></ruby></p>");
  // Reaching the end of the document also sends the not-found notice, with the characters searched
  // for and the ruby.
  EXPECT_EQ(notFound_, u"漢/かん");

  // Apply All over lines: the ruby is relabelled, each plain 漢 gets one; one undo step.
  Load(body);
  Select(0, 0);
  dialogs_.Expect([](ui::DialogRunner& run) { run.Type(rs::kIdRuby, u"かん").Click(rs::kIdApplyAll); });
  boxes_.Answer(IDOK);
  notices_.clear();
  EXPECT_TRUE(SendMessageW(control_, QLM_RUBY, 0, 0));
  const std::string all =
      "<p><ruby><rb>漢</rb><rt>かん</rt></ruby>と<ruby><rb>漢</rb><rt>かん</rt></ruby></p>|<p><ruby><rb>漢</rb><rt>"
      "かん</rt></ruby><ruby><rb>漢</rb><rt>かん</rt></ruby></p>";
  EXPECT_EQ(Document(), all);
  // Four places: two plain characters on the first line, and on the second the ruby x, which is
  // relabelled, and the plain one after it.
  EXPECT_EQ(boxes_.Asked().back().text, u"4件を変更しました。");
  // Apply All also tells the parent, which a single Apply is not tested for here. The position in
  // the list is left open because other notices may surround it.
  EXPECT_NE(std::find(notices_.begin(), notices_.end(), QLN_RUBYOTHERDOCUMENTS), notices_.end());
  OneStep(before, all);
  EXPECT_TRUE(dialogs_.Failures().empty());
  SetJapaneseUiOverride(std::nullopt);
}

// Saved and read again, a document with rubies and readings is saved the same.
TEST_F(RubyCommand, RubiesAndReadingsSaveAndReadBackTheSame) {
  Load("<p>漢字です</p>");
  Select(0, 0);
  AnswerRuby(u"かん", 5);
  ASSERT_TRUE(SendMessageW(control_, QLM_RUBY, 0, 0));
  Key(Qt::Key_End);
  // After the ruby the line holds 字です. Two steps back from the end stand before で, and one more
  // with Shift selects 字, which gets the reading.
  Key(Qt::Key_Left, Qt::NoModifier, 2);
  Key(Qt::Key_Left, Qt::ShiftModifier, 1);
  Answer(u"じ");
  ASSERT_TRUE(SendMessageW(control_, QLM_YOMI, 0, 0));
  const std::string saved = Document();
  // Entry 5 was chosen, so the class number is 4. These two checks make sure the saved text really
  // holds a ruby and a reading before it is loaded again.
  EXPECT_NE(saved.find("ruby_level_4"), std::string::npos) << saved;
  EXPECT_NE(saved.find("yomi="), std::string::npos) << saved;
  Load(saved);
  EXPECT_EQ(Document(), saved);
}

TEST_F(RubyCommand, BothDialogsSpeakTheInterfaceLanguage) {
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    CRubySettingDialog ruby(u"漢", u"かん", -1);
    ui::DialogRunner run(ruby);
    EXPECT_EQ(ruby.Caption(), japanese ? u"ルビ設定" : u"Ruby");
    EXPECT_TRUE(ruby.UnnamedItems().empty());
    EXPECT_EQ(run.Item(rs::kIdLevel).Count(), rs::kLevelCount);
    // The dialog was given a level of -1, and the list then starts on entry 1 rather than on entry
    // 0.
    EXPECT_EQ(run.Item(rs::kIdLevel).CurSel(), 1) << "always shown";
    EXPECT_EQ(run.Item(rs::kIdLevel).ItemText(8), japanese ? u"中学年生レベル" : u"Junior high school");
    EXPECT_EQ(run.Item(rs::kIdApplyAll).Text(), japanese ? u"すべて適用(&L)" : u"Apply A&ll");
    // The dialog is not shown in this test, so its layout has to be forced before the picture is
    // taken. The pictures are written for each language and are not compared with anything.
    ruby.EnsureLaidOut();
    ruby.grab().save(QString::fromStdString(std::string(SAYVANE_TEST_OUTPUT_DIR) +
                                            (japanese ? "/ruby_dialog_ja.png" : "/ruby_dialog_en.png")));
    run.Select(rs::kIdLevel, 8).Click(rs::kIdApply);
    // The dialog hands back the entry minus one, so entry 8 comes out as 7. It is the same shift
    // as in the class names.
    EXPECT_EQ(ruby.Level(), 7);
    CYomiSettingDialog reading(u"漢字", u"かんじ", nullptr, false);
    ui::DialogRunner second(reading);
    EXPECT_EQ(second.Item(yomi_setting::kIdApplyNext).Text(), japanese ? u"適用して次に(&N)" : u"Apply and &Next");
    EXPECT_EQ(second.Item(yomi_setting::kIdFindNext).AccessibleName().empty(), false);
    for (const ui::DialogItem& item : reading.Items()) {
      const std::u16string name = item.AccessibleName();
      // The range from 0x3000 up takes in kana and kanji. It finds names left untranslated, so the
      // result is used only in the English round.
      const bool anyJapanese = std::any_of(name.begin(), name.end(), [](char16_t c) { return c >= 0x3000; });
      if (!japanese) EXPECT_FALSE(anyJapanese) << item.Id();
    }
    EXPECT_FALSE(second.Item(yomi_setting::kIdAccent).IsVisible());
    reading.EnsureLaidOut();
    reading.grab().save(QString::fromStdString(std::string(SAYVANE_TEST_OUTPUT_DIR) +
                                               (japanese ? "/yomi_dialog_ja.png" : "/yomi_dialog_en.png")));
    second.Click(yomi_setting::kIdApply);
    // The hidden accent control still carries the value passed in, and Apply returns it unchanged.
    EXPECT_FALSE(reading.Accent()) << "the accent control is kept";
  }
  SetJapaneseUiOverride(std::nullopt);
}

// Each change is said in the interface's language; a cue refused says nothing, a ruby
// refused says why.
class SpokenAnnotations : public SpeakingControl<AnnotationCommands> {
 public:
  // Runs once before the first test of this class, so the tests share one speech library.
  static void SetUpTestSuite() { OpenLibrary("annotations"); }
};

TEST_F(SpokenAnnotations, EachChangeIsSaidInTheInterfaceLanguage) {
  struct Case {
    const char* body;
    int skip, take;
    UINT message;
    const char* japanese;
    const char* english;
  };
  // A null text means that silence is expected, as for the cue at the start of the line. Switching
  // an existing cue says its new state, and inserting one says its name.
  const Case cases[] = {
      {"<p>abcd</p>", 1, 2, QLM_COMBINEPHRASE, "フレーズにしました", "made a phrase"},
      {"<p>x<span class=\"phrase\">ab</span>y</p>", 1, 0, QLM_COMBINEPHRASE, "フレーズを解除しました",
       "phrase removed"},
      {"<p>ab</p>", 1, 0, QLM_INSERTHIGHLIGHTCOMBINE, "ハイライト連結", "highlight combine"},
      {"<p>a<char>HighlightSplit</char>b</p>", 2, 0, QLM_INSERTHIGHLIGHTSPLIT, "読まない", "not read"},
      {"<p>ab</p>", 0, 0, QLM_INSERTHIGHLIGHTSPLIT, nullptr, nullptr},
      // A ruby refused says why.
      {"<p>a<mblock><munit>x</munit></mblock></p>", 0, 2, QLM_RUBY,
       "ルビを設定できません。種類の違う文字が混ざっています", "no ruby: the selection mixes kinds of characters"},
  };
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    for (const Case& k : cases) {
      SCOPED_TRACE(k.body);
      Load(k.body);
      Select(k.skip, k.take);
      // The keys rest and their reading is done before the command.
      QTest::qWait(static_cast<int>(CEditCtrl::kReadDelay) * 2);
      win::DispatchWaitingMessages();
      speech_test::Said();
      SendMessageW(control_, k.message, 0, 0);
      const std::vector<std::string> said = speech_test::Said();
      const char* expected = japanese ? k.japanese : k.english;
      if (expected == nullptr) {
        EXPECT_TRUE(said.empty());
      } else {
        // The expected words may stand among others, so the list is searched here and not compared
        // as a whole.
        EXPECT_NE(std::find(said.begin(), said.end(), expected), said.end()) << testing::PrintToString(said);
      }
    }
  }
  SetJapaneseUiOverride(std::nullopt);
}

// The dialogs' steps are said too: a ruby set, the count after Apply All, "not found".
TEST_F(SpokenAnnotations, TheDialogStepsAreSaid) {
  ui::ScriptedDialogPresenter dialogs;
  ui::ScopedDialogPresenter dialogScope(dialogs);
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter boxScope(boxes);
  // Waits for delayed reading, handles the messages it leaves and then takes everything spoken.
  // Calling it without using the result clears the store before a command.
  const auto said = [] {
    QTest::qWait(static_cast<int>(CEditCtrl::kReadDelay) * 2);
    win::DispatchWaitingMessages();
    return speech_test::Said();
  };
  const auto heard = [](const std::vector<std::string>& all, const std::string& text) {
    return std::find(all.begin(), all.end(), text) != all.end();
  };
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    Load("<p>漢と漢</p>");
    Select(0, 0);
    said();
    // Apply and Next sets the first 漢 and moves to the second. Find Next then has nowhere to go,
    // which gives the not-found words and ends the dialog without an Escape.
    dialogs.Expect([](ui::DialogRunner& run) {
      run.Type(ruby_setting::kIdRuby, u"かん").Click(ruby_setting::kIdApplyNext);
      run.Click(ruby_setting::kIdFindNext);
    });
    SendMessageW(control_, QLM_RUBY, 0, 0);
    std::vector<std::string> all = said();
    EXPECT_TRUE(heard(all, japanese ? "ルビを設定しました" : "ruby set")) << testing::PrintToString(all);
    EXPECT_TRUE(heard(all, japanese ? "見つかりません" : "not found")) << testing::PrintToString(all);

    Load("<p>漢と漢</p>");
    Select(0, 0);
    said();
    dialogs.Expect([](ui::DialogRunner& run) { run.Type(ruby_setting::kIdRuby, u"かん").Click(ruby_setting::kIdApplyAll); });
    boxes.Answer(IDOK);
    SendMessageW(control_, QLM_RUBY, 0, 0);
    all = said();
    // Both characters of the freshly loaded text are plain, so the spoken count is 2. It is said
    // in addition to the message box, which the queued IDOK answers.
    EXPECT_TRUE(heard(all, japanese ? "2件を変更しました" : "2 changed")) << testing::PrintToString(all);
  }
  EXPECT_TRUE(dialogs.Failures().empty());
  SetJapaneseUiOverride(std::nullopt);
}

}  // namespace
