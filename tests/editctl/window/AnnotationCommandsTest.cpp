// Phrases, readings and reading cues as a user makes them: the selection made with the
// host's key events, the command sent as the program sends it, each change one undo step
// that undo and redo give back exactly.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <memory>
#include <string>

#include "editctl/dialogs/YomiSettingDialog.h"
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
#include "tests/editctl/window/HostedControlFixture.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

class AnnotationCommands : public HostedControlFixture {
 protected:
  // Home, then `skip` steps right, then `take` steps right with Shift.
  void Select(int skip, int take) {
    Key(Qt::Key_Home);
    Key(Qt::Key_Right, Qt::NoModifier, skip);
    Key(Qt::Key_Right, Qt::ShiftModifier, take);
  }
  // One undo gives back before, one redo after, twice over; the edit was one step.
  void OneStep(const std::string& before, const std::string& after) {
    RoundTrip(before, after);
    ASSERT_TRUE(c_->undoManager.Undo());
    EXPECT_FALSE(c_->undoManager.Undo()) << "the edit took more than one undo step";
    ASSERT_TRUE(c_->undoManager.Redo());
  }
};

// A selection by flat positions of line 0 (to not included): inside a span, where the
// arrow keys step over the span as one unit.
struct Flat {
  int from, to;
};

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
    const std::size_t shown = boxes.Asked().size();
    if (k.boxes != 0) boxes.Answer(IDOK);
    c_->SetSelection(Node(0, k.selection.to), Node(0, k.selection.from), 0, 0);
    EXPECT_EQ(SendMessageW(control_, QLM_COMBINEPHRASE, 0, 1), k.result);
    EXPECT_EQ(Document(), before);
    EXPECT_EQ(boxes.Asked().size() - shown, static_cast<std::size_t>(k.boxes));
    EXPECT_FALSE(SendMessageW(control_, EM_CANUNDO, 0, 0));
  }
  EXPECT_TRUE(boxes.Failures().empty());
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
      continue;
    }
    EXPECT_EQ(Document(), k.after);
    EXPECT_TRUE(SendMessageW(control_, EM_GETMODIFY, 0, 0));
    OneStep(before, k.after);
  }
}

using namespace yomi_setting;

class ReadingCommand : public AnnotationCommands {
 protected:
  // The reading dialog's run: what it shows, then the reading typed and Apply, or
  // Cancel when reading is null.
  void Answer(const char16_t* reading, std::u16string* shown = nullptr, std::u16string* had = nullptr) {
    dialogs_.Expect([=](ui::DialogRunner& run) {
      EXPECT_TRUE(run.dialog().UnnamedItems().empty());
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
    EXPECT_EQ(SendMessageW(control_, QLM_YOMI, 0, 0), answer != nullptr ? TRUE : FALSE);
    EXPECT_EQ(Document(), before);
    EXPECT_FALSE(SendMessageW(control_, EM_CANUNDO, 0, 0));
  }
  // No target: a Latin letter at the caret, a voice setting around it. No dialog.
  for (const char* body : {"<p>ab</p>", "<p><span voice=\"m\">ab</span></p>"}) {
    SCOPED_TRACE(body);
    Load(body);
    Select(0, 0);
    if (std::string(body).find("voice") != std::string::npos) c_->SetSelection(Node(0, 1), Node(0, 1), 0, 0);
    EXPECT_FALSE(SendMessageW(control_, QLM_YOMI, 0, 0));
    EXPECT_EQ(dialogs_.Captions().size(), 2u);
  }
  // Two readings selected: asked to remove both; No keeps them, Yes removes them in one step.
  const std::string two = "<p><span yomi=\"いち\">1</span>+<span yomi=\"に\">2</span></p>";
  for (const int answer : {IDNO, IDYES}) {
    Load(two);
    Select(0, 3);
    boxes_.Answer(answer);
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
    SetJapaneseUiOverride(japanese);
    CYomiSettingDialog dialog(u"漢字", u"かんじ");
    ui::DialogRunner run(dialog);
    EXPECT_EQ(dialog.Caption(), japanese ? u"読み設定" : u"Reading");
    EXPECT_TRUE(dialog.UnnamedItems().empty());
    EXPECT_EQ(run.Item(kIdReading).Text(), u"かんじ");
    // Enter in the reading box is the default button, Apply.
    dialog.show();
    run.Type(kIdReading, u"かん");
    QTest::keyClick(run.Item(kIdReading).Widget(), Qt::Key_Return);
    EXPECT_EQ(run.Result(), IDOK);
    EXPECT_EQ(dialog.Reading(), u"かん");
  }
  SetJapaneseUiOverride(std::nullopt);
}

// Each change is said in the interface's language; a refusal says nothing.
class SpokenAnnotations : public SpeakingControl<AnnotationCommands> {
 public:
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
  const Case cases[] = {
      {"<p>abcd</p>", 1, 2, QLM_COMBINEPHRASE, "フレーズにしました", "made a phrase"},
      {"<p>x<span class=\"phrase\">ab</span>y</p>", 1, 0, QLM_COMBINEPHRASE, "フレーズを解除しました",
       "phrase removed"},
      {"<p>ab</p>", 1, 0, QLM_INSERTHIGHLIGHTCOMBINE, "ハイライト連結", "highlight combine"},
      {"<p>a<char>HighlightSplit</char>b</p>", 2, 0, QLM_INSERTHIGHLIGHTSPLIT, "読まない", "not read"},
      {"<p>ab</p>", 0, 0, QLM_INSERTHIGHLIGHTSPLIT, nullptr, nullptr},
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
        EXPECT_NE(std::find(said.begin(), said.end(), expected), said.end()) << testing::PrintToString(said);
      }
    }
  }
  SetJapaneseUiOverride(std::nullopt);
}

}  // namespace
