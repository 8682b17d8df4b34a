// The remove-formats command on a real control: over a selection holding every kind of format, each mask
// takes out exactly its kinds and nothing else, as one undo step; the dialog's choice is the mask; a
// selection without the chosen kinds stays untouched and records nothing; what the control says afterwards.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "editctl/dialogs/RemoveFormatDialog.h"
#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/markup/FormatRemoval.h"
#include "editctl/window/EchoTexts.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogRunner.h"
#include "platform/win/VirtualKeys.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/FocusedQtHost.h"
#include "tests/editctl/window/SpeakingControlFixture.h"

namespace {

using namespace format_removal;

class RemoveFormatsTest : public SpeakingControl<EditControlFixture> {
 public:
  static void SetUpTestSuite() { OpenLibrary("removeformats"); }

 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SpeakingControl::SetUp());
    const std::filesystem::path folder = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "remove-formats";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ResetFrameUi(folder);
    SetJapaneseUiOverride(false);
  }
  void TearDown() override {
    SetJapaneseUiOverride(std::nullopt);
    SpeakingControl::TearDown();
  }

  // Selects from the start of the first line to the start of the last one.
  void SelectAllButLastLine() {
    const int last = c_->lines.GetCount() - 1;
    c_->SetSelection(Node(last, 0), Node(0, 0), 0, 0);
  }
  LRESULT Remove(std::uint32_t mask) { return SendMessageW(control_, QLM_REMOVEFORMATS, static_cast<WPARAM>(mask), 0); }
};

// A line holding one of each inline kind and two line attributes, and a plain line.
constexpr char kMixed[] =
    "<p align=\"right\" "
    "read_mode=\"1\">a<b>b</b><i>i</i><u>u</u><s>s</s><box>x</box>"
    "<span class=\"phrase\">p</span><ruby><rb>R</rb><rt>r</rt></ruby><span "
    "yomi=\"Y\">y</span>"
    "<span silent=\"1\">q</span><span voice=\"v\">v</span></p><p>z</p>";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Each mask takes out its kinds and leaves every other one, as one undo step.
TEST_F(RemoveFormatsTest, EachKindAloneLeavesEveryOtherKind) {
  struct Case {
    std::uint32_t mask;
    std::vector<std::pair<std::string, std::string>> changes;  // written text before, after
  };
  const Case cases[] = {
      {kAlign, {{" align=\"right\"", ""}}},
      {kBold, {{"<b>b</b>", "b"}}},
      {kItalic, {{"<i>i</i>", "i"}}},
      {kUnderline, {{"<u>u</u>", "u"}}},
      {kStrikeout, {{"<s>s</s>", "s"}}},
      {kBox, {{"<box>x</box>", "x"}}},
      {kPhrase, {{"<span class=\"phrase\">p</span>", "p"}}},
      {kRuby, {{"<ruby><rb>R</rb><rt>r</rt></ruby>", "R"}}},
      {kYomiAccentOn, {{"<span yomi=\"Y\">y</span>", "y"}}},
      {kSilentArea, {{"<span silent=\"1\">q</span>", "q"}}},
      {kVoice, {{"<span voice=\"v\">v</span>", "v"}}},
      {kLineReadMode, {{" read_mode=\"1\"", ""}}},
      {kBold | kRuby | kAlign,
       {{" align=\"right\"", ""}, {"<b>b</b>", "b"}, {"<ruby><rb>R</rb><rt>r</rt></ruby>", "R"}}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.mask);
    Load(kMixed);
    const std::string before = Document();
    std::string after = before;
    for (const auto& [from, to] : t.changes) after = Replaced(after, from, to);
    SelectAllButLastLine();
    EXPECT_EQ(Remove(t.mask), 0);
    EXPECT_EQ(Document(), after);
    EXPECT_EQ(c_->undoManager.UndoRecords().Count(), 1);
    EXPECT_NE(c_->styleWord & SW_MODIFIED, 0);
    RoundTrip(before, after);
  }
}

// Kinds the selection does not hold: nothing changes, nothing is recorded, and the user hears that there was
// nothing to remove; a removal is confirmed.
TEST_F(RemoveFormatsTest, NothingToRemoveRecordsNothingAndSaysSo) {
  Load("<p>a<b>b</b>c</p><p>z</p>");
  const std::string before = Document();
  SelectAllButLastLine();
  speech_test::Said();
  EXPECT_EQ(Remove(kItalic | kBox | kYomiAudio), 0);
  EXPECT_EQ(Document(), before);
  EXPECT_EQ(c_->undoManager.UndoRecords().Count(), 0);
  EXPECT_EQ(c_->styleWord & SW_MODIFIED, 0);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"no formats to remove"});
  EXPECT_EQ(Remove(0), 0);
  c_->SetSelection(Node(0, 1), Node(0, 1), 0, 0);
  EXPECT_EQ(Remove(kBold), 0);  // nothing selected
  EXPECT_EQ(Document(), before);
  SelectAllButLastLine();
  EXPECT_EQ(Remove(kBold), 0);
  EXPECT_EQ(Document(), "<p>abc</p>|<p>z</p>");
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"formats removed"});
}

// The reading kinds: an audio reading, one with its accent switched off, and any other.
TEST_F(RemoveFormatsTest, ReadingsGoByTheirKind) {
  const std::string spoken = "<span yomi=\"A\">a</span>";
  const std::string flat = "<span accent_control=\"0\" yomi=\"B\">b</span>";
  const std::string audio = "<span yomi=\"%A{x.wav}\">c</span>";
  const std::pair<std::uint32_t, std::pair<std::string, std::string>> cases[] = {
      {kYomiAccentOn, {spoken, "a"}}, {kYomiAccentOff, {flat, "b"}}, {kYomiAudio, {audio, "c"}}};
  for (const auto& [mask, change] : cases) {
    SCOPED_TRACE(mask);
    Load("<p>" + spoken + flat + audio + "</p><p>z</p>");
    const std::string before = Document();
    SelectAllButLastLine();
    Remove(mask);
    EXPECT_EQ(Document(), Replaced(before, change.first, change.second));
  }
}

// Bold inside a ruby's base: both go, the base text stays; a line style goes with its group mark, and a short
// pause with the `tex` it leaves empty.
TEST_F(RemoveFormatsTest, NestedKindsAndStylesAndPauses) {
  Load("<p>a<ruby><rb>R<b>B</b></rb><rt>rb</rt></ruby>c</p><p>z</p>");
  SelectAllButLastLine();
  Remove(kBold | kRuby);
  EXPECT_EQ(Document(), "<p>aRBc</p>|<p>z</p>");

  Load("<p style=\"section\">a<b>b</b></p><p>z</p>");
  const std::string before = Document();
  SelectAllButLastLine();
  Remove(kLineStyle);
  const std::string after = Document();
  EXPECT_EQ(after.find("style="), std::string::npos) << after;
  EXPECT_NE(after.find("<b>b</b>"), std::string::npos) << after;
  RoundTrip(before, after);

  Load("<p>a<tex><char>HalfSpace</char></tex>b</p><p>z</p>");
  SelectAllButLastLine();
  Remove(kLongPause);
  EXPECT_EQ(c_->undoManager.UndoRecords().Count(),
            0);  // a short pause is no long one
  Remove(kShortPause);
  EXPECT_EQ(Document(), "<p>ab</p>|<p>z</p>");
}

// Over several lines each line keeps its own attributes; the selection may begin and end inside lines.
TEST_F(RemoveFormatsTest, SeveralLinesKeepTheirOwnParagraphs) {
  Load(
      "<p>a<b>b</b></p><p align=\"right\"><b>c</b>d</p><p "
      "align=\"center\"><b>e</b><b>f</b></p>");
  const std::string before = Document();
  c_->SetSelection(Node(2, 1), Node(0, 1), 0,
                   0);  // from inside the first line to inside the last
  Remove(kBold);
  const std::string after = "<p>ab</p>|<p align=\"right\">cd</p>|<p align=\"center\">e<b>f</b></p>";
  EXPECT_EQ(Document(), after);
  RoundTrip(before, after);
}

// The selection made with real keys of the Qt host, the kinds chosen in the dialog.
TEST_F(RemoveFormatsTest, TheDialogsChoiceIsTheMaskOverAKeyboardSelection) {
  HWND control = CreateWindowExW(0, kEditControlClassName, u"editor", WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  std::swap(control_, control);
  c_ = GetEditControl(control_);
  Load(kMixed);
  const std::string before = Document();
  {
    win::QtWindowHost host(control_);
    ASSERT_NO_FATAL_FAILURE(ShowFocused(host, control_));
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      QTest::keyClick(&host, k, modifiers);
      win::DispatchWaitingMessages();
    };
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_End, Qt::ShiftModifier);

    ui::ScriptedDialogPresenter dialogs;
    ui::ScopedDialogPresenter scope(dialogs);
    dialogs.Expect([](ui::DialogRunner& run) { run.Click(IDCANCEL); });
    Remove(0xFFFFFFFFu);
    EXPECT_EQ(Document(), before);
    EXPECT_EQ(c_->undoManager.UndoRecords().Count(), 0);

    // Everything but bold and the readings.
    dialogs.Expect([](ui::DialogRunner& run) {
      run.Click(remove_format::KindControlId(1)).Click(remove_format::kIdYomi).Click(IDOK);
    });
    Remove(0xFFFFFFFFu);
    EXPECT_EQ(dialogs.PendingScripts(), 0u);
    EXPECT_EQ(Document(), "<p>a<b>b</b>iusxpR<span yomi=\"Y\">y</span>qv</p>|<p>z</p>");
    RoundTrip(before, Document());
  }
  DestroyWindow(control_);
  std::swap(control_, control);
  c_ = GetEditControl(control_);
}

// The context menu's "Clear Formats and Styles" (40100) asks which formats to take away and
// takes them, as its key Alt+Delete does; it answers 1 as a menu command does.
TEST_F(RemoveFormatsTest, ClearFormatsAndStylesFromTheContextMenuAndItsKey) {
  Load("<p>a<b>bc</b>d</p>");
  const std::string before = Document();
  c_->SetSelection(Node(0, 4), Node(0, 0), 0, 0);
  ui::ScriptedDialogPresenter dialogs;
  ui::ScopedDialogPresenter scope(dialogs);
  dialogs.Expect([](ui::DialogRunner& run) { run.Click(IDOK); });
  EXPECT_EQ(SendMessageW(control_, WM_COMMAND, 40100, 0), 1);
  EXPECT_EQ(dialogs.PendingScripts(), 0u);
  EXPECT_EQ(Document(), "<p>abcd</p>");
  RoundTrip(before, Document());

  c_->SetSelection(Node(0, 4), Node(0, 0), 0, 0);
  dialogs.Expect([](ui::DialogRunner& run) { run.Click(IDOK); });
  SendMessageW(control_, WM_SYSKEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(dialogs.PendingScripts(), 0u);
  EXPECT_EQ(Document(), "<p>abcd</p>");
}

}  // namespace

namespace {

// Character boxes: put round the selection in each kind's style, changed and taken out from inside
// the box, each one undo step; nothing to act on changes nothing.
using BoxStyleTest = RemoveFormatsTest;

LRESULT SetBox(HWND control, int kind, bool enter = false) {
  return SendMessageW(control, QLM_SETBOXSTYLE, static_cast<WPARAM>(kind), enter ? 1 : 0);
}

TEST_F(BoxStyleTest, TheSelectionIsBoxedInTheKindsStyle) {
  const std::pair<int, std::string> cases[] = {{1, "<box>ab</box>"},
                                               {2, "<box style=\"double\">ab</box>"},
                                               {6, "<box style=\"circle\">ab</box>"},
                                               {7, "<box style=\"hide\">ab</box>"},
                                               {13, "<box style=\"temporary\">ab</box>"}};
  for (const auto& [kind, box] : cases) {
    SCOPED_TRACE(kind);
    Load("<p>abc</p><p>z</p>");
    const std::string before = Document();
    c_->SetSelection(Node(0, 2), Node(0, 0), 0, 0);
    EXPECT_EQ(SetBox(control_, kind), kind);
    const std::string after = "<p>" + box + "c</p>|<p>z</p>";
    EXPECT_EQ(Document(), after);
    EXPECT_EQ(c_->undoManager.UndoRecords().Count(), 1);
    EXPECT_NE(c_->styleWord & SW_MODIFIED, 0);
    RoundTrip(before, after);
  }
}

TEST_F(BoxStyleTest, ABoxIsChangedAndTakenOutFromInside) {
  constexpr char kBoxed[] = "<p>ab<box style=\"double\">cd</box>e</p><p>z</p>";
  Load(kBoxed);
  const std::string before = Document();
  c_->SetSelection(Node(0, 3), Node(0, 3), 0, 0);  // on the c inside the box
  EXPECT_EQ(SendMessageW(control_, QLM_GETBOXSTYLE, 0, 0), 2);
  EXPECT_EQ(SetBox(control_, 5), 5);
  const std::string shadowed = "<p>ab<box style=\"shadow\">cd</box>e</p>|<p>z</p>";
  EXPECT_EQ(Document(), shadowed);
  RoundTrip(before, shadowed);

  Load(kBoxed);
  c_->SetSelection(Node(0, 3), Node(0, 3), 0, 0);
  EXPECT_EQ(SetBox(control_, 0, true), 0);
  EXPECT_EQ(Document(), "<p>abcde</p>|<p>z</p>");
  EXPECT_EQ(c_->GetSelectionStart(), Node(0, 2));  // the former content stays selected
  EXPECT_EQ(c_->GetSelectionEnd(), Node(0, 4));
  RoundTrip(before, "<p>abcde</p>|<p>z</p>");

  // Made with the option, the caret goes into the new box.
  Load("<p>abc</p><p>z</p>");
  c_->SetSelection(Node(0, 1), Node(0, 0), 0, 0);
  EXPECT_EQ(SetBox(control_, 3, true), 3);
  EXPECT_EQ(c_->caretNode, Node(0, 1));
  EXPECT_EQ(SendMessageW(control_, QLM_GETBOXSTYLE, 0, 0), 3);
}

TEST_F(BoxStyleTest, NothingToActOnChangesNothing) {
  Load("<p>abc</p><p>z</p>");
  const std::string before = Document();
  c_->SetSelection(Node(0, 2), Node(0, 0), 0, 0);
  EXPECT_EQ(SetBox(control_, 0), 0);   // no box to take out
  EXPECT_EQ(SetBox(control_, 14), 0);  // no kind of box
  c_->SetSelection(Node(1, 1), Node(0, 0), 0, 0);
  EXPECT_EQ(SetBox(control_, 1), 0);  // a box stays within its line
  EXPECT_EQ(Document(), before);
  EXPECT_EQ(c_->undoManager.UndoRecords().Count(), 0);
  EXPECT_EQ(SendMessageW(control_, QLM_GETBOXSTYLE, 0, 0), 0);
}

}  // namespace

namespace {

// A script switched to its second level and back, said, each one undo step; a script already at
// the level asked for, and a caret outside any script, change nothing and say nothing.
using ScriptStyleTest = RemoveFormatsTest;

TEST_F(ScriptStyleTest, AScriptSwitchesLevelAndSaysSo) {
  Load(kFormula);
  const std::string before = Document();
  c_->SetSelection(Node(0, 3), Node(0, 3), 0, 0);  // the 2 of x squared
  speech_test::Said();
  EXPECT_EQ(SendMessageW(control_, QLM_SETSCRIPTSTYLE, 0, 0), FALSE);  // already standard
  EXPECT_EQ(SendMessageW(control_, QLM_SETSCRIPTSTYLE, 1, 0), TRUE);
  EXPECT_EQ(SendMessageW(control_, QLM_GETSCRIPTSTYLE, 0, 0), 1);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"right superscript changed to second-level script"});
  const std::string after = Document();
  EXPECT_NE(after, before);
  EXPECT_EQ(SendMessageW(control_, QLM_SETSCRIPTSTYLE, 1, 0), FALSE);
  EXPECT_TRUE(speech_test::Said().empty());
  RoundTrip(before, after);
  speech_test::Said();  // the undo and redo words

  SetJapaneseUiOverride(true);
  c_->SetSelection(Node(0, 3), Node(0, 3), 0, 0);
  EXPECT_EQ(SendMessageW(control_, QLM_SETSCRIPTSTYLE, 2, 0), TRUE);  // turned over
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"右上を標準添え字に変更しました"});
  EXPECT_EQ(Document(), before);

  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 0);
  EXPECT_EQ(SendMessageW(control_, QLM_SETSCRIPTSTYLE, 2, 0), FALSE);
}

// The context menu's "Script Mode Change" (40036) turns the script at the caret over; outside
// a script it does nothing.
TEST_F(ScriptStyleTest, ScriptModeChangeFromTheContextMenuTurnsTheScriptOver) {
  Load(kFormula);
  const std::string before = Document();
  c_->SetSelection(Node(0, 3), Node(0, 3), 0, 0);
  speech_test::Said();
  EXPECT_EQ(SendMessageW(control_, WM_COMMAND, 40036, 0), TRUE);
  EXPECT_EQ(SendMessageW(control_, QLM_GETSCRIPTSTYLE, 0, 0), 1);
  EXPECT_EQ(speech_test::Said(), std::vector<std::string>{"right superscript changed to second-level script"});
  EXPECT_EQ(SendMessageW(control_, WM_COMMAND, 40036, 0), TRUE);
  EXPECT_EQ(Document(), before);
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 0);
  EXPECT_EQ(SendMessageW(control_, WM_COMMAND, 40036, 0), FALSE);
}

}  // namespace
