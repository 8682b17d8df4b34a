// Phrases and reading cues as a user makes them: the selection made with the
// host's key events, the command sent as the program sends it, each change one
// undo step that undo and redo give back exactly.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>

#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/QtHost.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/FocusedQtHost.h"

namespace {

class AnnotationCommands : public EditControlFixture {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EditControlFixture::SetUp());
    DestroyWindow(control_);
    control_ =
        CreateWindowExW(0, kEditControlClassName, u"editor", WS_VISIBLE, 0, 0,
                        320, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(control_, nullptr);
    c_ = GetEditControl(control_);
    host_ = std::make_unique<win::QtWindowHost>(control_);
    ASSERT_NO_FATAL_FAILURE(ShowFocused(*host_, control_));
  }
  void TearDown() override {
    host_.reset();
    EditControlFixture::TearDown();
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           int times = 1) {
    for (int i = 0; i < times; ++i)
      QTest::keyClick(host_.get(), key, modifiers);
    win::DispatchWaitingMessages();
  }
  // Home, then `skip` steps right, then `take` steps right with Shift.
  void Select(int skip, int take) {
    Key(Qt::Key_Home);
    Key(Qt::Key_Right, Qt::NoModifier, skip);
    Key(Qt::Key_Right, Qt::ShiftModifier, take);
  }
  // One undo gives back before, one redo after, twice over; the edit was one
  // step.
  void OneStep(const std::string &before, const std::string &after) {
    RoundTrip(before, after);
    ASSERT_TRUE(c_->undoManager.Undo());
    EXPECT_FALSE(c_->undoManager.Undo())
        << "the edit took more than one undo step";
    ASSERT_TRUE(c_->undoManager.Redo());
  }

  std::unique_ptr<win::QtWindowHost> host_;
};

// A selection by flat positions of line 0 (to not included): inside a span,
// where the arrow keys step over the span as one unit.
struct Flat {
  int from, to;
};

constexpr char kFraction[] =
    "<p>a<mblock><munit entity=\"1\">frac<mlink "
    "type=\"upper\"><munit>1</munit></mlink><mlink type=\"under\">"
    "<munit>2</munit></mlink></munit></mblock></p>";

TEST_F(AnnotationCommands, PhrasesCombineAndGoByKeys) {
  struct Case {
    const char *name;
    const char *body;
    int skip, take; // the selection by keys from the line's start
    const char *after;
  };
  const Case cases[] = {
      {"combine", "<p>abcd</p>", 1, 2,
       "<p>a<span class=\"phrase\">bc</span>d</p>"},
      {"inner phrases and voices go",
       "<p>a<span class=\"phrase\">bc</span><span voice=\"m\">d</span>e</p>", 0,
       9, "<p><span class=\"phrase\">abcde</span></p>"},
      {"caret on a phrase removes it",
       "<p>x<span class=\"phrase\">ab</span>y</p>", 1, 0, "<p>xaby</p>"},
      {"the phrase selected goes", "<p>x<span class=\"phrase\">ab</span>y</p>",
       1, 1, "<p>xaby</p>"},
  };
  for (const Case &k : cases) {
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
    const char *name;
    const char *body;
    Flat selection;
    const char *after;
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
      {"all of it: gone",
       "<p>x<span class=\"phrase\">abcd</span></p>",
       {2, 6},
       "<p>xabcd</p>"},
      // flat: 0 the phrase, 1 a, 2 the reading, 3 c, 4 the reading's end
      {"a reading that is in a phrase keeps",
       "<p><span class=\"phrase\">a<span yomi=\"b\">c</span></span></p>",
       {3, 4},
       "<p>a<span yomi=\"b\">c</span></p>"},
  };
  for (const Case &k : cases) {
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
    const char *name;
    const char *body;
    Flat selection;
    BOOL result;
    int boxes; // error boxes shown
  };
  const Case cases[] = {
      {"inside a fraction: nothing, yet done", kFraction, {2, 3}, TRUE, 0},
      {"a formula of several lines",
       "<p>a<mblock><munit>x</munit><marray><melem><munit>1</munit></melem></"
       "marray></mblock>b</p>",
       {0, 5},
       FALSE,
       1},
      {"split that leaves nothing",
       "<p><span class=\"phrase\">abcd</span></p>",
       {1, 1},
       FALSE,
       0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Load(k.body);
    const std::string before = Document();
    const std::size_t shown = boxes.Asked().size();
    if (k.boxes != 0)
      boxes.Answer(IDOK);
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
    const char *name;
    const char *body;
    int right; // arrow steps from the line's start
    UINT message;
    BOOL result;
    const char *after; // null: unchanged
  };
  const Case cases[] = {
      {"split", "<p>ab</p>", 1, QLM_INSERTHIGHLIGHTSPLIT, TRUE,
       "<p>a<char>HighlightSplit</char>b</p>"},
      {"split without a pause", "<p>ab</p>", 1, QLM_INSERTHIGHLIGHTSPLITEX,
       TRUE, "<p>a<char nopause=\"true\">HighlightSplit</char>b</p>"},
      {"join", "<p>ab</p>", 1, QLM_INSERTHIGHLIGHTCOMBINE, TRUE,
       "<p>a<char>HighlightCombine</char>b</p>"},
      {"between underlined", "<p><u>ab</u></p>", 1, QLM_INSERTHIGHLIGHTSPLIT,
       TRUE, "<p><u>a<char>HighlightSplit</char>b</u></p>"},
      {"one side underlined", "<p><u>a</u>b</p>", 1, QLM_INSERTHIGHLIGHTSPLIT,
       TRUE, "<p><u>a</u><char>HighlightSplit</char>b</p>"},
      {"start of the line", "<p>ab</p>", 0, QLM_INSERTHIGHLIGHTSPLIT, FALSE,
       nullptr},
      {"end of the line", "<p>ab</p>", 2, QLM_INSERTHIGHLIGHTCOMBINE, FALSE,
       nullptr},
      {"not read becomes read",
       "<p>a<char nopause=\"true\">HighlightSplit</char>b</p>", 1,
       QLM_INSERTHIGHLIGHTSPLIT, TRUE, "<p>a<char>HighlightSplit</char>b</p>"},
      {"read becomes not read", "<p>a<char>HighlightSplit</char>b</p>", 2,
       QLM_INSERTHIGHLIGHTSPLIT, TRUE,
       "<p>a<char nopause=\"true\">HighlightSplit</char>b</p>"},
  };
  for (const Case &k : cases) {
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

} // namespace
