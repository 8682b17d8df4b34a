// The cell content dialog on a started library: a cell's document through OK and Cancel,
// the input-mode and box rules against a real edit control, pauses as markup, the keys
// as Qt key events, and the dialog in both interface languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <optional>

#include "editctl/base/UiLanguage.h"
#include "editctl/tables/CellContentDialog.h"
#include "editctl/tables/CellFontDialog.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "tests/support/DialogScreenshot.h"
#include "tests/support/StartedLibraries.h"

namespace {

using namespace cell_content;
using ui::DialogRunner;
namespace m = cell_content::editor_messages;

// The dialog sends the control's messages by number: the numbers must be the control's.
static_assert(m::QLM_CANPASTE == QLM_CANPASTE && m::QLM_REDO == QLM_REDO && m::QLM_CANREDO == QLM_CANREDO);
// A mismatch stops the build here; at run time a wrong number would reach the control as some
// other message. When the dialog's own table gains a message, pair it here as well.
static_assert(m::QLM_LOADDOCUMENT == QLM_LOADDOCUMENT && m::QLM_SAVEDOCUMENT == QLM_SAVEDOCUMENT &&
              m::QLM_INSERTMARKUP == QLM_INSERTMARKUP);
static_assert(m::QLM_SETFONT == QLM_SETFONT && m::QLM_GETFONT == QLM_GETFONT);
static_assert(m::QLM_SETINPUTMODE == QLM_SETINPUTMODE && m::QLM_GETINPUTMODE == QLM_GETINPUTMODE);
static_assert(m::QLM_SETITALIC == QLM_SETITALIC && m::QLM_GETITALIC == QLM_GETITALIC && m::QLM_SETBOLD == QLM_SETBOLD &&
              m::QLM_GETBOLD == QLM_GETBOLD);
static_assert(m::QLM_SETUNDERLINE == QLM_SETUNDERLINE && m::QLM_GETUNDERLINE == QLM_GETUNDERLINE &&
              m::QLM_SETSTRIKEOUT == QLM_SETSTRIKEOUT && m::QLM_GETSTRIKEOUT == QLM_GETSTRIKEOUT);
static_assert(m::QLM_SETBOXSTYLE == QLM_SETBOXSTYLE && m::QLM_GETBOXSTYLE == QLM_GETBOXSTYLE);
static_assert(m::QLM_INSERTPICTURE == QLM_INSERTPICTURE && m::QLM_ISINTABLE == QLM_ISINTABLE &&
              m::QLM_COPYASPICTURE == QLM_COPYASPICTURE &&
              m::QLM_SETLINESTYLELABELS == QLM_SETLINESTYLELABELS);
static_assert(m::QLM_RUBY == QLM_RUBY && m::QLM_YOMI == QLM_YOMI);
static_assert(m::QLM_INSERTHIGHLIGHTSPLIT == QLM_INSERTHIGHLIGHTSPLIT &&
              m::QLM_INSERTHIGHLIGHTSPLITEX == QLM_INSERTHIGHLIGHTSPLITEX);
static_assert(m::QLM_SETCHEMICALMODE == QLM_SETCHEMICALMODE && m::QLM_GETCHEMICALMODE == QLM_GETCHEMICALMODE);
static_assert(m::QLN_MODECHANGE == QLN_MODECHANGE);

// Hands the base class a name for this program's run. GoogleTest sets the environment up once
// before the first test and tears it down after the last, so the tests share one started library.
class CellContentLibrary : public test_support::StartedLibraries {
 public:
  CellContentLibrary() : StartedLibraries("cellcontent_library") {}
};
// The variable exists for its initializer: registration happens during static initialization,
// before the tests start. GoogleTest takes ownership of the object, so it must not be deleted
// here.
const auto* const kLibrary = ::testing::AddGlobalTestEnvironment(new CellContentLibrary);

// One text paragraph and one formula, x+1, built of three units. The 14pt size is what the caption
// and font tests count from, and there is no pause in it, so a pause found later must come from a
// command. Changing either breaks those tests.
constexpr char16_t kTextAndFormula[] =
    u"<OrvaneDocument version=\"2.5\"><body fontsize=\"14pt\">"
    u"<p align=\"left\">abc</p>"
    u"<p align=\"left\"><mblock><munit>x</munit><munit>+</munit><munit>1</munit></mblock></p>"
    u"</body></OrvaneDocument>";

// Uses EXPECT because ASSERT cannot be used in a function that returns a value: a parse failure is
// reported and the test goes on with whatever the document then holds.
xml::Document Load(std::u16string_view markup) {
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML(markup));
  return doc;
}

// The edit control's whole document as it would write it on OK.
std::u16string Saved(HWND editor) {
  // The document's address travels in the LPARAM. SendMessageW returns only after the message has
  // been handled, so the local object outlives its use by the control.
  xml::Document doc;
  EXPECT_NE(SendMessageW(editor, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&doc)), 0);
  return doc.xml();
}

// What the body's paragraphs hold, one entry a paragraph, as markup. (The control writes
// its own layout white space and leaves default attributes out.)
std::vector<std::u16string> Paragraphs(const xml::Document& doc) {
  // Joins the markup of a paragraph's children and leaves out the p element itself, so a changed
  // or dropped attribute such as align does not show in the comparison. The first paragraph of
  // kTextAndFormula gives "abc".
  std::vector<std::u16string> out;
  const xml::Node body = doc.selectSingleNode(u"//body");
  for (xml::Node p = body.firstChild(); !p.isNull(); p = p.nextSibling()) {
    // Passes over text nodes between the paragraphs, such as line breaks added for layout, which
    // would otherwise count as extra entries.
    if (!p.isElementNamed(u"p")) continue;
    std::u16string inside;
    for (xml::Node c = p.firstChild(); !c.isNull(); c = c.nextSibling()) inside += c.xml();
    out.push_back(inside);
  }
  return out;
}

// Starts each dialog test in Japanese and takes the override away afterwards. TearDown also runs
// after a failed ASSERT, so a test that switches to English leaves nothing behind for the next
// one.
class CellContentDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { SetJapaneseUiOverride(true); }
  void TearDown() override { SetJapaneseUiOverride(std::nullopt); }
};

TEST_F(CellContentDialogTest, OkHandsBackTextAndFormulaUnchanged) {
  xml::Document content = Load(kTextAndFormula);
  const std::vector<std::u16string> before = Paragraphs(content);
  // Without this check, two empty lists would compare equal below and the test would pass without
  // having looked at a paragraph.
  ASSERT_EQ(before.size(), 2u);
  ui::ScriptedDialogPresenter presenter;
  ui::ScopedDialogPresenter scope(presenter);
  // The script has to be queued before the dialog is run, because RunCellContentDialog returns
  // only once the dialog has ended. The result then comes back in the same document that was
  // passed in.
  presenter.Expect([](DialogRunner& run) { run.Click(IDOK); });
  ASSERT_TRUE(RunCellContentDialog(nullptr, content));
  EXPECT_EQ(Paragraphs(content), before);
  EXPECT_EQ(content.selectSingleNode(u"//body").getAttribute(u"fontsize"), u"14pt");
}

TEST_F(CellContentDialogTest, CancelReturnsFalseAndLeavesTheInputAlone) {
  xml::Document content = Load(kTextAndFormula);
  // Takes the whole markup and not just the paragraphs: after Cancel even attributes and white
  // space must be as they were, while OK may write the layout anew.
  const std::u16string before = content.xml();
  ui::ScriptedDialogPresenter presenter;
  ui::ScopedDialogPresenter scope(presenter);
  presenter.Expect([](DialogRunner& run) {
    // The runner hands out the dialog by its base type. The cast holds because
    // RunCellContentDialog opens a CDrawMathDlg.
    auto& dialog = static_cast<CDrawMathDlg&>(run.dialog());
    dialog.RunCommand(kCmdShortPause);  // an edit that Cancel must throw away
    run.Escape();
  });
  EXPECT_FALSE(RunCellContentDialog(nullptr, content));
  EXPECT_EQ(content.xml(), before);
}

// Escape in the edit control closes the dialog as Cancel does; after a change it asks
// first whether to keep it: Yes is OK, No is Cancel, Cancel stays.
TEST_F(CellContentDialogTest, EscapeIsCancelAfterAskingAboutAChange) {
  ui::ScriptedMessageBoxPresenter boxes;
  const ui::ScopedMessageBoxPresenter boxScope(boxes);
  // Puts the focus in the edit control and returns the Qt widget that stands for it, so that the
  // key events go where a user's keys would. The focus set here is also what the check after the
  // first Escape compares with.
  const auto open = [](CDrawMathDlg& dialog, DialogRunner& run) {
    SetFocus(dialog.Editor());
    return run.Item(kIdEditor).Widget();
  };
  {
    CDrawMathDlg dialog(nullptr, Load(kTextAndFormula));
    DialogRunner run(dialog);
    QTest::keyClick(open(dialog, run), Qt::Key_Escape);
    EXPECT_TRUE(run.Ended());
    EXPECT_EQ(run.Result(), IDCANCEL);
    EXPECT_TRUE(boxes.Asked().empty());  // nothing changed: nothing to ask
  }
  CDrawMathDlg dialog(nullptr, Load(kTextAndFormula));
  DialogRunner run(dialog);
  QWidget* editor = open(dialog, run);
  dialog.RunCommand(kCmdShortPause);
  // Answers are used up in order. The first Escape gets IDCANCEL, so the dialog stays open with
  // the focus in the editor; the second gets IDYES, so it ends with IDOK and the pause is in the
  // content.
  boxes.Answer(IDCANCEL).Answer(IDYES);
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_FALSE(run.Ended());
  EXPECT_EQ(GetFocus(), dialog.Editor());
  QTest::keyClick(editor, Qt::Key_Escape);
  ASSERT_TRUE(run.Ended());
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_NE(dialog.GetContent().xml().find(u"pause=\"short\""), std::u16string::npos);
  // Two questions for the two Escapes after the change. The same presenter served the unchanged
  // dialog above, so this count also shows that it added none.
  EXPECT_EQ(boxes.Asked().size(), 2u);

  CDrawMathDlg dropped(nullptr, Load(kTextAndFormula));
  DialogRunner dropRun(dropped);
  QWidget* field = open(dropped, dropRun);
  dropped.RunCommand(kCmdShortPause);
  // The third way out: No ends the dialog as Cancel does, although the document has been changed.
  boxes.Answer(IDNO);
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(dropRun.Result(), IDCANCEL);
}

TEST_F(CellContentDialogTest, EditsReachTheCallerOnlyThroughOk) {
  xml::Document content = Load(kTextAndFormula);
  const std::u16string before = content.xml();
  // The dialog is built directly here, without RunCellContentDialog, so its result is read with
  // GetContent and nothing writes it back to content.
  CDrawMathDlg dialog(nullptr, content);
  DialogRunner run(dialog);
  dialog.RunCommand(kCmdLongPause);
  EXPECT_EQ(content.xml(), before);  // the dialog edits its own copy
  run.Click(IDOK);
  EXPECT_NE(dialog.GetContent().xml().find(u"pause=\"long\""), std::u16string::npos);
}

TEST_F(CellContentDialogTest, ABodyWithoutFontSizeOpensAtTwelvePoints) {
  const xml::Document content = Load(u"<OrvaneDocument version=\"2.5\"><body><p>a</p></body></OrvaneDocument>");
  CDrawMathDlg dialog(nullptr, content);
  DialogRunner run(dialog);
  // The default size shows in the caption as soon as the dialog opens, and OK writes it into the
  // body as an attribute even though nothing was edited.
  EXPECT_EQ(dialog.Caption(), u"OrvaneInputDlg [12pt]");
  run.Click(IDOK);
  EXPECT_EQ(dialog.GetContent().selectSingleNode(u"//body").getAttribute(u"fontsize"), u"12pt");
}

TEST_F(CellContentDialogTest, ADocumentWithoutBodyOpensEmptyAndNoDocumentIsNoResult) {
  const xml::Document content = Load(u"<OrvaneDocument version=\"2.5\"/>");
  CDrawMathDlg dialog(nullptr, content);
  DialogRunner run(dialog);
  // Accepts no paragraph at all as well as empty ones, so the test does not depend on which of the
  // two the control makes of a missing body.
  for (const std::u16string& p : Paragraphs(Load(Saved(dialog.Editor())))) EXPECT_EQ(p, u"");
  run.Escape();

  // A null document: OK gives the control's (empty) document, never the caller's null.
  xml::Document none = xml::Document::null();
  ui::ScriptedDialogPresenter presenter;
  ui::ScopedDialogPresenter scope(presenter);
  presenter.Expect([](DialogRunner& r) { r.Escape(); });
  EXPECT_FALSE(RunCellContentDialog(nullptr, none));
  EXPECT_TRUE(none.isNull());
}

// Checks the rule as a plain function, without a dialog. Modes 0 and 4 are text and math, 1 and 5
// the same two with LaTeX input, 2 and 3 superscript and subscript. LaTeX keeps the side it was
// on: from 4 it gives 5, and again from 5 gives 4. Text from 5 gives 1, but math from 5 gives 4
// and so leaves LaTeX. The formats go off just where the LaTeX command switches LaTeX on, not
// where math goes from 1 to 5.
TEST(CellContentRules, InputModeCommandsFromEveryMode) {
  struct Case {
    int command;
    int from;
    int to;
    bool chemical;
    bool formatsOff;
  };
  const Case cases[] = {
      {kCmdTextMode, 0, 0, false, false},    {kCmdTextMode, 1, 0, false, false},
      {kCmdTextMode, 2, 0, false, false},    {kCmdTextMode, 3, 0, false, false},
      {kCmdTextMode, 4, 0, false, false},    {kCmdTextMode, 5, 1, false, false},
      {kCmdMathMode, 0, 4, false, false},    {kCmdMathMode, 1, 5, false, false},
      {kCmdMathMode, 2, 4, false, false},    {kCmdMathMode, 3, 4, false, false},
      {kCmdMathMode, 4, 4, false, false},    {kCmdMathMode, 5, 4, false, false},
      {kCmdChemicalMode, 0, 4, true, false}, {kCmdChemicalMode, 5, 4, true, false},
      {kCmdLatexMode, 0, 1, false, true},    {kCmdLatexMode, 1, 0, false, false},
      {kCmdLatexMode, 2, 1, false, true},    {kCmdLatexMode, 3, 1, false, true},
      {kCmdLatexMode, 4, 5, false, true},    {kCmdLatexMode, 5, 4, false, false},
      {kCmdSuperscript, 0, 2, false, false}, {kCmdSuperscript, 2, 0, false, false},
      {kCmdSuperscript, 3, 2, false, false}, {kCmdSuperscript, 4, 2, false, false},
      {kCmdSubscript, 0, 3, false, false},   {kCmdSubscript, 3, 0, false, false},
      {kCmdSubscript, 2, 3, false, false},   {kCmdSubscript, 5, 3, false, false},
  };
  for (const Case& c : cases) {
    const auto change = InputModeFor(c.command, c.from);
    // Must be an ASSERT: the lines below read through the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(change) << c.command;
    EXPECT_EQ(change->mode, c.to) << c.command << " from " << c.from;
    EXPECT_EQ(change->chemical, c.chemical) << c.command << " from " << c.from;
    EXPECT_EQ(change->formatsOff, c.formatsOff) << c.command << " from " << c.from;
  }
  // Character formats are not input modes, so the rule gives no value for them.
  for (int command : {kCmdItalic, kCmdBold, kCmdUnderline, kCmdStrikeout}) EXPECT_FALSE(InputModeFor(command, 0));
  // Indexed by the current mode: 0 and 4 trade places, as do 1 and 5, so LaTeX input survives the
  // toggle. Superscript and subscript, 2 and 3, have no partner and give no value.
  const std::optional<int> toggled[] = {4, 5, std::nullopt, std::nullopt, 0, 1};
  for (int mode = 0; mode < 6; ++mode) EXPECT_EQ(ToggledMathMode(mode), toggled[mode]) << mode;
}

TEST(CellContentRules, BoxKindsSetOrClear) {
  struct Case {
    int command;
    int kind;
  };
  const Case kinds[] = {{kCmdBoxStandard, 1}, {kCmdBoxDouble, 2}, {kCmdBoxRounded, 3}, {kCmdBoxBoldRounded, 4},
                        {kCmdBoxShadow, 5},   {kCmdBoxCircle, 6}, {kCmdBox7, 7},       {kCmdBox13, 13}};
  for (const Case& c : kinds) {
    EXPECT_EQ(BoxKindFor(c.command, 0), c.kind) << c.command;
    EXPECT_EQ(BoxKindFor(c.command, c.kind), 0) << c.command;  // the same kind again clears it
    // Starts from a kind that differs from the command's own, 2 for the standard box and 1 for the
    // others. Choosing another kind replaces the box in one step: rounded from 1 gives 3, not 0.
    EXPECT_EQ(BoxKindFor(c.command, c.kind == 1 ? 2 : 1), c.kind) << c.command;
  }
  // The toggle looks only at whether there is a box: with none it sets the standard kind, and a
  // rounded box, 3, is cleared rather than turned into a standard one.
  EXPECT_EQ(BoxKindFor(kCmdBoxToggle, 0), 1);
  EXPECT_EQ(BoxKindFor(kCmdBoxToggle, 3), 0);
  EXPECT_EQ(BoxKindFor(kCmdBoxReset, 5), 0);
  EXPECT_FALSE(BoxKindFor(5308, 0));
}

TEST_F(CellContentDialogTest, ModeCommandsDriveTheEditControlAndItsTicks) {
  CDrawMathDlg dialog(nullptr, Load(kTextAndFormula));
  DialogRunner run(dialog);
  const HWND editor = dialog.Editor();
  ASSERT_NE(editor, nullptr);
  // Asks the control itself, so the test compares two sides: the mode the control is really in and
  // the ticks the dialog shows for it.
  const auto mode = [&] { return SendMessageW(editor, QLM_GETINPUTMODE, 0, 0); };

  dialog.RunCommand(kCmdMathMode);
  EXPECT_EQ(mode(), 4);
  EXPECT_EQ(dialog.CommandState(kCmdMathMode).Check(), BST_CHECKED);
  EXPECT_EQ(dialog.CommandState(kCmdTextMode).Check(), BST_UNCHECKED);
  dialog.RunCommand(kCmdChemicalMode);
  // Chemical input is mode 4 with a flag beside it, as the table in InputModeCommandsFromEveryMode
  // has it. The ticks therefore have to follow the flag too, or math would stay ticked here.
  EXPECT_EQ(SendMessageW(editor, QLM_GETCHEMICALMODE, 0, 0), 1);
  EXPECT_EQ(dialog.CommandState(kCmdChemicalMode).Check(), BST_CHECKED);
  EXPECT_EQ(dialog.CommandState(kCmdMathMode).Check(), BST_UNCHECKED);
  dialog.RunCommand(kCmdTextMode);
  EXPECT_EQ(mode(), 0);
  // Going back to text must also clear the chemical flag; if it stayed set, the next math input
  // would still be chemical.
  EXPECT_EQ(SendMessageW(editor, QLM_GETCHEMICALMODE, 0, 0), 0);

  // Bold on, then LaTeX input switches it off; the format buttons rest in the TeX modes.
  dialog.RunCommand(kCmdBold);
  EXPECT_EQ(dialog.CommandState(kCmdBold).Check(), BST_CHECKED);
  dialog.RunCommand(kCmdLatexMode);
  EXPECT_EQ(mode(), 1);
  // Bold was on just before, so this 0 shows that the command changed the control's format and did
  // not merely grey the button.
  EXPECT_EQ(SendMessageW(editor, QLM_GETBOLD, 0, 0), 0);
  EXPECT_EQ(dialog.CommandState(kCmdBold).Enabled(), false);
  EXPECT_EQ(dialog.CommandState(kCmdFont).Enabled(), false);
  EXPECT_EQ(dialog.CommandState(kCmdLatexMode).Check(), BST_CHECKED);
  // The same command again leads from mode 1 back to 0, and the format buttons come back with it.
  dialog.RunCommand(kCmdLatexMode);
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(dialog.CommandState(kCmdBold).Enabled(), true);

  dialog.RunCommand(kCmdSuperscript);
  EXPECT_EQ(mode(), 2);
  EXPECT_EQ(dialog.CommandState(kCmdSuperscript).Check(), BST_CHECKED);
  dialog.RunCommand(kCmdSuperscript);
  EXPECT_EQ(mode(), 0);
  run.Escape();
}

TEST_F(CellContentDialogTest, PausesAreInsertedAsMarkup) {
  CDrawMathDlg dialog(nullptr, Load(kTextAndFormula));
  DialogRunner run(dialog);
  dialog.RunCommand(kCmdShortPause);
  dialog.RunCommand(kCmdLongPause);
  // Reads the document after both commands, so the long pause must have been added beside the
  // short one and not in its place. The text is turned into UTF-8 for the failure message.
  const std::u16string saved = Saved(dialog.Editor());
  EXPECT_NE(saved.find(u"pause=\"short\""), std::u16string::npos) << ui::ToQString(saved).toStdString();
  EXPECT_NE(saved.find(u"pause=\"long\""), std::u16string::npos) << ui::ToQString(saved).toStdString();
  run.Escape();
}

// One document carries through the whole test, and later steps build on earlier ones: undo expects
// the long pause to be the last change, and redo expects no edit in between. Keep the order when
// adding keys.
TEST_F(CellContentDialogTest, KeysArriveAsQtKeyEvents) {
  CDrawMathDlg dialog(nullptr, Load(kTextAndFormula));
  DialogRunner run(dialog);
  QWidget* editor = run.Item(kIdEditor).Widget();
  const HWND control = dialog.Editor();
  const auto saved = [&] { return Saved(control); };
  const auto count = [](const std::u16string& text, std::u16string_view what) {
    int n = 0;
    // Moves on by one character after a hit, so overlapping hits count: "zqz" in "zqzqz" is found
    // at 0 and at 2, which makes 2.
    for (std::size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };

  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(count(saved(), u"pause=\"short\""), 1);
  QTest::keyClick(editor, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(count(saved(), u"pause=\"long\""), 1);

  // Ctrl+Shift+V belongs to a command that does nothing: no paste, no change.
  const std::u16string before = saved();
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(saved(), before);

  // Ctrl+Z takes the long pause back.
  QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(count(saved(), u"pause=\"long\""), 0);
  QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(count(saved(), u"pause=\"long\""), 1);

  // Ctrl+V pastes text from the clipboard; Ctrl+Shift+V does not.
  QApplication::clipboard()->setText(QStringLiteral("zqz"));
  dialog.RunCommand(kCmdSelectAll);  // refreshes the states
  EXPECT_EQ(dialog.CommandState(kCmdPaste).Enabled(), true);
  // Everything is still selected from the command above, so a paste here would replace the
  // document and show up at once.
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(count(saved(), u"zqz"), 0);
  // Drops the selection and moves the caret to the end, so that the paste adds to the text instead
  // of replacing it.
  QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(count(saved(), u"zqz"), 1);

  // Ctrl+Shift+/ splits the reading highlight between two characters.
  QTest::keyClick(editor, Qt::Key_Left);
  // The caret stood behind the pasted "zqz"; one step left puts it between q and z, which gives
  // the split a character on both sides.
  const std::u16string unsplit = saved();
  QTest::keyClick(editor, Qt::Key_Slash, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_NE(saved(), unsplit);

  // Ctrl+Space trades text and math input.
  SendMessageW(control, QLM_SETINPUTMODE, 0, 0);
  QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
  // From mode 0 to 4 and back to 0, the pair that ToggledMathMode gives. The tick is checked too,
  // since the key must update the dialog as a button does.
  EXPECT_EQ(SendMessageW(control, QLM_GETINPUTMODE, 0, 0), 4);
  EXPECT_EQ(dialog.CommandState(kCmdMathMode).Check(), BST_CHECKED);
  QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(SendMessageW(control, QLM_GETINPUTMODE, 0, 0), 0);
  run.Escape();
}

TEST_F(CellContentDialogTest, TheControlsOwnModeChangeRenewsTheTicks) {
  CDrawMathDlg dialog(nullptr, Load(kTextAndFormula));
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.CommandState(kCmdTextMode).Check(), BST_CHECKED);
  // Goes straight to the control and past RunCommand, so the ticks can change only if the dialog
  // hears of the new mode from the control.
  SendMessageW(dialog.Editor(), QLM_SETINPUTMODE, 4, 0);  // as a key in the control would
  EXPECT_EQ(dialog.CommandState(kCmdMathMode).Check(), BST_CHECKED);
  EXPECT_EQ(dialog.CommandState(kCmdTextMode).Check(), BST_UNCHECKED);
  run.Escape();
}

TEST_F(CellContentDialogTest, FontCommandSetsTheChosenSizeAndFace) {
  QString face;
  // Keeps the last family that fits. Names beginning with @ are the variants Windows offers for
  // vertical writing and are not wanted as a choice.
  for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese))
    if (!family.startsWith(u'@')) face = family;
  ASSERT_FALSE(face.isEmpty()) << "no Japanese font installed";
  CDrawMathDlg dialog(nullptr, Load(kTextAndFormula));
  DialogRunner run(dialog);
  ui::ScriptedDialogPresenter presenter;
  ui::ScopedDialogPresenter scope(presenter);
  // Runs inside the font command below, while the font dialog is open on top of this one, so it
  // has to be queued first. It captures face by reference, which is still alive then.
  presenter.Expect([&](DialogRunner& font) {
    EXPECT_EQ(font.Item(cell_font::kIdSize).Text(), u"14pt");
    font.SelectString(cell_font::kIdFontList, ui::ToU16(face)).Type(cell_font::kIdSize, u"16pt").Click(IDOK);
  });
  dialog.RunCommand(kCmdFont);
  // Shows that the font dialog did open and use the script. Otherwise the checks inside the script
  // would have been skipped without a failure.
  EXPECT_EQ(presenter.PendingScripts(), 0u);
  EXPECT_EQ(dialog.Caption(), u"OrvaneInputDlg [16pt]");
  run.Click(IDOK);
  const xml::Node body = dialog.GetContent().selectSingleNode(u"//body");
  EXPECT_EQ(body.getAttribute(u"fontsize"), u"16pt");
  EXPECT_EQ(body.getAttribute(u"fontface"), ui::ToU16(face));
}

TEST_F(CellContentDialogTest, FontSizeButtonsStepThePointSize) {
  CDrawMathDlg dialog(nullptr, Load(kTextAndFormula));
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"OrvaneInputDlg [14pt]");
  dialog.RunCommand(kCmdFontLarger);
  EXPECT_EQ(dialog.Caption(), u"OrvaneInputDlg [15pt]");
  // Two steps down after one up: 14, 15, 14, 13. Ending below the start shows that the smaller
  // button does more than undo the larger one.
  dialog.RunCommand(kCmdFontSmaller);
  dialog.RunCommand(kCmdFontSmaller);
  EXPECT_EQ(dialog.Caption(), u"OrvaneInputDlg [13pt]");
  run.Click(IDOK);
  EXPECT_EQ(dialog.GetContent().selectSingleNode(u"//body").getAttribute(u"fontsize"), u"13pt");
}

// The menu bar's titles and the toolbar's command buttons, in order.
std::vector<std::u16string> MenuTitles(const CDrawMathDlg& dialog) {
  std::vector<std::u16string> titles;
  for (QAction* action : dialog.MenuBar()->actions()) titles.push_back(ui::ToU16(action->text()));
  return titles;
}
std::vector<int> ToolBarButtons(QToolBar* bar) {
  std::vector<int> ids;
  // Takes the command number stored in the action and puts 0 for a separator, so comparing the
  // list checks the grouping as well as the order of the buttons.
  for (QAction* action : bar->actions()) ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
  return ids;
}

TEST_F(CellContentDialogTest, OpensInBothLanguagesWithNamedControls) {
  for (const bool japanese : {true, false}) {
    // Set before the dialog is built, so that its menus, buttons and names are made in the
    // language under test.
    SetJapaneseUiOverride(japanese);
    CDrawMathDlg dialog(nullptr, Load(kTextAndFormula));
    DialogRunner run(dialog);
    dialog.show();
    // Lets Qt work through the events that showing the window has queued before the controls are
    // examined.
    QApplication::processEvents();
    EXPECT_TRUE(dialog.UnnamedItems().empty()) << japanese;
    const std::vector<std::u16string> titles =
        japanese ? std::vector<std::u16string>{u"ファイル(&F)", u"編集(&E)", u"挿入(&N)", u"書式(&O)", u"機能(&U)"}
                 : std::vector<std::u16string>{u"&File", u"&Edit", u"I&nsert", u"F&ormat", u"Fun&ction"};
    EXPECT_EQ(MenuTitles(dialog), titles);  // Help is taken out
    ui::Menu& menu = dialog.MenuModel();
    for (int id : {kCmdForeColor, kCmdBackColor, kCmdLevelNone, kCmdAbout, kCmdHandwriting})
      EXPECT_EQ(menu.FindById(id), nullptr) << id;
    ASSERT_NE(menu.FindById(kCmdShortPause), nullptr);
    // The part after the tab is the shortcut shown beside the item. The Japanese text carries it
    // and the English one does not, so the two are compared as they stand.
    EXPECT_EQ(menu.FindById(kCmdShortPause)->text, japanese ? u"短いポーズを挿入\tCtrl+Shift+S" : u"Short Pause");
    EXPECT_EQ(ToolBarButtons(dialog.ToolBar()),
              (std::vector<int>{kCmdCut, kCmdCopy, kCmdPaste, 0, kCmdUndo, kCmdRedo, 0, kCmdTextMode, kCmdMathMode,
                                kCmdChemicalMode, kCmdLatexMode, 0, kCmdItalic, kCmdBold, kCmdUnderline, kCmdStrikeout,
                                0, kCmdFont}));
    EXPECT_EQ(ToolBarButtons(dialog.FontSizeBar()), (std::vector<int>{kCmdFontLarger, kCmdFontSmaller}));
    // Every button is named for the screen reader in the interface language.
    for (QToolBar* bar : {dialog.ToolBar(), dialog.FontSizeBar()}) {
      for (QAction* action : bar->actions()) {
        if (action->isSeparator()) continue;
        QWidget* button = bar->widgetForAction(action);
        // An ASSERT, since the next line reads through the pointer.
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->accessibleName().isEmpty()) << action->data().toInt();
      }
    }
    // The first button is Cut, as the list above has just checked, so its name stands as a sample
    // of the right language; the loop only asks that a name is there.
    EXPECT_EQ(dialog.ToolBar()->widgetForAction(dialog.ToolBar()->actions().first())->accessibleName(),
              japanese ? QString::fromUtf8("切り取り") : QString("Cut"));
    EXPECT_EQ(run.Item(IDCANCEL).Text(), japanese ? u"キャンセル" : u"Cancel");
    EXPECT_FALSE(dialog.ToolBar()->actions().first()->icon().isNull());
    run.Escape();
  }
}

// The dialog on screen in both languages, saved for a person to look at.
TEST_F(CellContentDialogTest, Screenshot) {
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    CDrawMathDlg dialog(nullptr, Load(kTextAndFormula));
    // The output directory is joined to the file name at compile time, so the macro must be a
    // string literal. The language fills in %1, which keeps the second picture from overwriting
    // the first.
    const QString path = QStringLiteral(SAYVANE_TEST_OUTPUT_DIR "/cell_content_dialog_%1.png")
                             .arg(japanese ? QStringLiteral("ja") : QStringLiteral("en"));
    // Passes when the picture could be shown and saved; how the dialog looks is not compared with
    // anything.
    EXPECT_TRUE(test_support::ShowAndSave(dialog, path));
  }
}

}  // namespace
