// The dialog layer driven by the scripted runner, without showing anything.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "TitleDialog.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScriptError.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"

namespace {

using namespace test_dialog;
using ui::DialogRunner;
using ui::ScriptError;

TEST(DialogRunner, FillsAFieldTogglesACheckBoxAndPressesOk) {
  TitleSettings settings;
  TitleDialog dialog(&settings);
  DialogRunner run(dialog);
  EXPECT_EQ(run.Item(kPaperInfo).Text(), u"A4\nrow 1");  // the init's own notification

  run.Type(kTitle, u"Chapter 1").Click(kItalic).Select(kSize, 0).Select(kPaper, 2).Click(kLandscape).Click(IDOK);

  EXPECT_TRUE(run.Ended());
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(settings.title, u"Chapter 1");
  EXPECT_TRUE(settings.italic);
  EXPECT_EQ(settings.size, 0);
  EXPECT_EQ(settings.paper, 2);
  EXPECT_TRUE(settings.landscape);
  // The controls stay readable after the end.
  EXPECT_EQ(run.Item(kPaperInfo).Text(), u"A5\nrow 2");
  EXPECT_EQ(run.Item(kPortrait).Check(), BST_UNCHECKED);
}

TEST(DialogRunner, UpdateHandlersEnableOkOnlyWhileThereIsATitle) {
  TitleSettings settings;
  TitleDialog dialog(&settings);
  DialogRunner run(dialog);
  EXPECT_FALSE(run.Item(IDOK).IsEnabled());
  EXPECT_FALSE(run.Item(kSize).IsEnabled());
  EXPECT_THROW(run.Click(IDOK), ScriptError);
  EXPECT_THROW(run.Click(kItalic), ScriptError);

  run.Type(kTitle, u"x");
  EXPECT_TRUE(run.Item(IDOK).IsEnabled());
  EXPECT_TRUE(run.Item(kItalic).IsEnabled());
  run.Type(kTitle, u"");
  EXPECT_FALSE(run.Item(IDOK).IsEnabled());
}

TEST(DialogRunner, EscapeCancelsWithoutTouchingTheSettings) {
  TitleSettings settings;
  settings.title = u"Kept";
  TitleDialog dialog(&settings);
  DialogRunner run(dialog);
  run.Type(kTitle, u"Changed").Escape();
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(settings.title, u"Kept");
  EXPECT_THROW(run.Click(IDOK), ScriptError);  // the dialog has ended
}

TEST(DialogRunner, DoubleClickOnAPaperActsAsOk) {
  TitleSettings settings;
  settings.title = u"T";
  TitleDialog dialog(&settings);
  DialogRunner run(dialog);
  run.DoubleClick(kPaper, 0);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(settings.paper, 0);
}

TEST(DialogRunner, RefusesWhatAUserCouldNotDo) {
  TitleSettings settings;
  settings.title = u"T";
  TitleDialog dialog(&settings);
  DialogRunner run(dialog);
  dialog.Item(kLandscape).Show(false);
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"missing control", [&] { run.Click(4242); }},
      {"hidden control", [&] { run.Click(kLandscape); }},
      {"typing into a button", [&] { run.Type(IDOK, u"x"); }},
      {"clicking a list", [&] { run.Click(kPaper); }},
      {"entry out of range", [&] { run.Select(kSize, 5); }},
      {"entry not there", [&] { run.SelectString(kPaper, u"Letter"); }},
  };
  for (const auto& [name, action] : cases) EXPECT_THROW(action(), ScriptError) << name;
  EXPECT_FALSE(run.Ended());
}

TEST(DialogRunner, InitialisationMayEndTheDialogAtOnce) {
  TitleDialog dialog(nullptr);
  ui::ScriptedDialogPresenter presenter;
  ui::ScopedDialogPresenter scope(presenter);
  bool scriptRan = false;
  presenter.Expect([&](DialogRunner&) { scriptRan = true; });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(scriptRan);
  EXPECT_EQ(presenter.PendingScripts(), 0u);
}

TEST(ScriptedDialogPresenter, RunsEachModalDialogThroughItsScriptWithMessageBoxes) {
  ui::ScriptedDialogPresenter dialogs;
  ui::ScopedDialogPresenter dialogScope(dialogs);
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter boxScope(boxes);
  boxes.Answer(IDNO).Answer(IDYES);

  TitleSettings settings;
  settings.title = u"Old";
  TitleDialog dialog(&settings);
  dialogs.Expect([](DialogRunner& run) {
    run.Click(kClearTitle);  // answered No: the title stays
    EXPECT_EQ(run.Item(kTitle).Text(), u"Old");
    run.Click(kClearTitle);  // answered Yes: cleared, so OK is disabled
    EXPECT_THROW(run.Click(IDOK), ScriptError);
    run.Type(kTitle, u"New").Click(IDOK);
  });
  dialogs.Expect([](DialogRunner& run) {
    EXPECT_EQ(run.Item(kTitle).Text(), u"New");  // the second run starts from the settings
    run.Escape();
  });

  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(settings.title, u"New");
  EXPECT_EQ(dialog.InitCount(), 2);
  EXPECT_EQ(dialogs.Captions(), (std::vector<std::u16string>{u"Page title", u"Page title"}));
  ASSERT_EQ(boxes.Asked().size(), 2u);
  EXPECT_EQ(boxes.Asked()[0].ownerWidget, &dialog);
  EXPECT_EQ(boxes.Asked()[0].type, MB_YESNO | MB_ICONQUESTION);
}

TEST(ScriptedDialogPresenter, FailsLoudlyForADialogWithoutScriptOrLeftOpen) {
  ui::ScriptedDialogPresenter presenter;
  ui::ScopedDialogPresenter scope(presenter);
  TitleSettings settings;
  TitleDialog dialog(&settings);
  EXPECT_THROW(dialog.DoModal(), ScriptError);
  presenter.Expect([](DialogRunner& run) { run.Type(kTitle, u"still open"); });
  EXPECT_THROW(dialog.DoModal(), ScriptError);
  EXPECT_EQ(presenter.Failures().size(), 2u);
}

// A bare dialog for the control semantics below.
class ControlsDialog : public ui::Dialog {
 public:
  ControlsDialog() {
    SetCaption(u"Controls");
    AddEdit(10);
    AddEdit(11, {.multiLine = true});
    AddEdit(12, {.numberOnly = true});
    AddListBox(20);
    AddComboBox(30, ui::ComboStyle::DropDownList);
    AddComboBox(31, ui::ComboStyle::DropDown);
    AddCheckBox(40, u"&Three", true);
    AddRadioButton(50, u"A", true);
    AddRadioButton(51, u"B");
    AddRadioButton(52, u"C", true);
    AddButton(60, u"&Handled");
    AddButton(61, u"&Unhandled");
    AddButton(62, u"Throws");
    for (int id : {10, 11, 12, 20, 30, 31}) SetAccessibleName(id, u"field");
    for (int id : {10, 11, 20, 30, 31, 40}) {
      for (int code : {int{EN_CHANGE}, LBN_SELCHANGE, BN_CLICKED}) {
        OnCommand(id, code, [this, id, code] { notifications.emplace_back(id, code); });
      }
    }
    OnClicked(60, [] {});
    OnClicked(62, [] { throw std::runtime_error("handler failed"); });
  }
  std::vector<std::pair<int, int>> notifications;
};

TEST(DialogItem, CodeChangesNotifyOnlyWhereWindowsDoes) {
  ControlsDialog dialog;
  dialog.Item(10).SetText(u"typed by code");  // a single-line edit notifies EN_CHANGE even then
  dialog.Item(11).SetText(u"multi\r\nline");
  dialog.Item(40).SetCheck(BST_CHECKED);
  ui::DialogItem list = dialog.Item(20);
  list.AddString(u"one");
  list.SetCurSel(0);
  EXPECT_EQ(dialog.notifications, (std::vector<std::pair<int, int>>{{10, EN_CHANGE}}));
}

TEST(DialogItem, ListAndComboEntriesBehaveAsOnWindows) {
  ControlsDialog dialog;
  for (int id : {20, 30, 31}) {
    ui::DialogItem item = dialog.Item(id);
    SCOPED_TRACE(id);
    EXPECT_EQ(item.AddString(u"Alpha"), 0);
    EXPECT_EQ(item.CurSel(), LB_ERR);  // adding to an empty list selects nothing
    EXPECT_EQ(item.AddString(u"Gamma"), 1);
    EXPECT_EQ(item.InsertString(1, u"Beta"), 1);
    EXPECT_EQ(item.InsertString(9, u"Far"), LB_ERR);
    EXPECT_EQ(item.Count(), 3);
    EXPECT_EQ(item.SetItemData(2, 0x7fff'0000'1234), 0);
    EXPECT_EQ(item.ItemData(2), 0x7fff'0000'1234);
    EXPECT_EQ(item.ItemData(0), 0);
    EXPECT_EQ(item.ItemData(3), LB_ERR);
    EXPECT_EQ(item.FindStringExact(u"beta"), 1);
    EXPECT_EQ(item.FindStringExact(u"alpha", 0), 0);  // searched after entry 0, wrapping
    EXPECT_EQ(item.FindStringExact(u"Alp"), LB_ERR);

    EXPECT_EQ(item.SetCurSel(2), 2);
    EXPECT_EQ(item.InsertString(0, u"First"), 0);
    EXPECT_EQ(item.CurSel(), 3);  // the selected entry moves along
    EXPECT_EQ(item.ItemText(3), u"Gamma");
    EXPECT_EQ(item.DeleteString(0), 3);
    EXPECT_EQ(item.CurSel(), 2);
    EXPECT_EQ(item.DeleteString(2), 2);  // deleting the selected entry leaves none selected
    EXPECT_EQ(item.CurSel(), LB_ERR);
    EXPECT_EQ(item.DeleteString(5), LB_ERR);
    item.SetCurSel(1);
    EXPECT_EQ(item.SetCurSel(7), LB_ERR);  // out of range clears the selection
    EXPECT_EQ(item.CurSel(), LB_ERR);
    item.ResetContent();
    EXPECT_EQ(item.Count(), 0);
  }
}

TEST(DialogItem, EditableComboKeepsItsFieldWhileEntriesChange) {
  ControlsDialog dialog;
  ui::DialogItem combo = dialog.Item(31);
  combo.SetText(u"typed");
  combo.AddString(u"Alpha");
  combo.AddString(u"Beta");
  EXPECT_EQ(combo.Text(), u"typed");
  combo.SetCurSel(1);
  EXPECT_EQ(combo.Text(), u"Beta");
  combo.SetCurSel(-1);
  EXPECT_EQ(combo.Text(), u"");
}

TEST(DialogItem, TextsChecksAndNumbers) {
  ControlsDialog dialog;
  dialog.Item(11).SetText(u"A\r\nB");
  EXPECT_EQ(dialog.Item(11).Text(), u"A\r\nB");
  EXPECT_EQ(static_cast<QPlainTextEdit*>(dialog.Item(11).Widget())->toPlainText(), QStringLiteral("A\nB"));

  struct IntCase {
    const char16_t* text;
    bool isSigned;
    bool ok;
    int value;
  };
  const IntCase ints[] = {
      {u"15", true, true, 15},   {u"  20", false, true, 20}, {u"-3", true, true, -3},
      {u"-3", false, false, 0},  {u"12mm", true, false, 0},  {u"", true, false, 0},
      {u"-", true, false, 0},    {u"99999999999", true, false, 0},
  };
  for (const IntCase& c : ints) {
    dialog.Item(10).SetText(c.text);
    bool ok = !c.ok;
    EXPECT_EQ(dialog.Item(10).Int(&ok, c.isSigned), c.value) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(ok, c.ok);
  }
  dialog.Item(12).SetInt(25);
  EXPECT_EQ(dialog.Item(12).Text(), u"25");

  ui::DialogItem three = dialog.Item(40);
  for (int state : {BST_INDETERMINATE, BST_CHECKED, BST_UNCHECKED}) {
    three.SetCheck(state);
    EXPECT_EQ(three.Check(), state);
  }
  // Radio groups: checking one unchecks its group only; code may uncheck all.
  dialog.Item(50).SetCheck(BST_CHECKED);
  dialog.Item(52).SetCheck(BST_CHECKED);
  dialog.Item(51).SetCheck(BST_CHECKED);
  EXPECT_EQ(dialog.Item(50).Check(), BST_UNCHECKED);
  EXPECT_EQ(dialog.Item(52).Check(), BST_CHECKED);
  dialog.Item(51).SetCheck(BST_UNCHECKED);
  EXPECT_EQ(dialog.Item(51).Check(), BST_UNCHECKED);
  EXPECT_EQ(dialog.Item(50).Check(), BST_UNCHECKED);

  EXPECT_EQ(dialog.Item(999).Text(), u"");  // a missing control answers empty
  EXPECT_EQ(dialog.Item(999).CurSel(), LB_ERR);
  dialog.Item(999).SetText(u"ignored");
}

TEST(DialogRunner, NumberOnlyEditRefusesLettersAndHandlerErrorsSurface) {
  ControlsDialog dialog;
  DialogRunner run(dialog);
  EXPECT_THROW(run.Type(12, u"1a"), ScriptError);
  run.Type(12, u"42");
  EXPECT_EQ(dialog.Item(12).Int(), 42);
  try {
    run.Click(62);
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_NE(std::string(error.what()).find("handler failed"), std::string::npos);
  }
  // A three-state box cycles through its states as the user clicks it.
  run.SetCheck(40, BST_INDETERMINATE);
  EXPECT_EQ(dialog.Item(40).Check(), BST_INDETERMINATE);
  EXPECT_EQ(dialog.notifications.back(), (std::pair<int, int>{40, BN_CLICKED}));
}

TEST(Dialog, IdleUpdateCanDisableButtonsWithoutAHandler) {
  ControlsDialog dialog;
  dialog.SetDisableButtonsWithoutHandler(true);
  dialog.RunIdleUpdate();
  EXPECT_TRUE(dialog.Item(60).IsEnabled());
  EXPECT_FALSE(dialog.Item(61).IsEnabled());
}

TEST(Dialog, ControlsHaveClassNamesTabOrderAndAccessibleNames) {
  TitleSettings settings;
  TitleDialog dialog(&settings);
  std::vector<std::u16string> classes;
  for (const ui::DialogItem& item : dialog.Items()) classes.push_back(item.ClassName());
  EXPECT_EQ(classes, (std::vector<std::u16string>{u"Button", u"Static", u"Edit", u"Static", u"ComboBox", u"Button",
                                                  u"Static", u"ListBox", u"Static", u"Button", u"Button", u"Button",
                                                  u"Button", u"Button"}));
  // The label's tab stop is the control it names; disabled and hidden controls are skipped.
  EXPECT_EQ(dialog.NextTabStop({}).Id(), kTitle);
  EXPECT_EQ(dialog.NextTabStop(dialog.Item(kTitle)).Id(), kSize);
  dialog.Item(kSize).Enable(false);
  dialog.Item(kItalic).Show(false);
  EXPECT_EQ(dialog.NextTabStop(dialog.Item(kTitle)).Id(), kPaper);

  EXPECT_TRUE(dialog.UnnamedItems().empty());
  EXPECT_EQ(dialog.Item(kTitle).AccessibleName(), u"Title text");
  EXPECT_EQ(dialog.Item(kSize).AccessibleName(), u"フォント設定");
  EXPECT_EQ(dialog.Item(kTitleGroup).AccessibleName(), u"タイトル設定");
  // A label whose text changes renames the control it labels.
  dialog.Items()[1].SetText(u"&Heading");
  EXPECT_EQ(dialog.Item(kTitle).AccessibleName(), u"Heading");
  dialog.Item(kPaper).SetToolTip(u"The paper size");
  EXPECT_EQ(dialog.Item(kPaper).Widget()->accessibleDescription(), QStringLiteral("The paper size"));
}

TEST(Dialog, ControlsWithoutALabelAreReported) {
  ui::Dialog dialog;
  dialog.AddEdit(1);
  dialog.AddStatic(2, u"");
  dialog.AddButton(3, u"&OK");
  ASSERT_EQ(dialog.UnnamedItems().size(), 1u);
  EXPECT_EQ(dialog.UnnamedItems()[0].Id(), 1);
}

TEST(Dialog, RectanglesAreInDialogCoordinatesBeforeTheDialogIsShown) {
  TitleSettings settings;
  TitleDialog dialog(&settings);
  RECT title = dialog.Item(kTitle).Rect();
  RECT group = dialog.Item(kTitleGroup).Rect();
  RECT ok = dialog.Item(IDOK).Rect();
  EXPECT_GT(title.right - title.left, 0);
  EXPECT_GT(title.bottom - title.top, 0);
  // The edit lies inside its group, which lies above the buttons.
  EXPECT_TRUE(title.left >= group.left && title.right <= group.right && title.top >= group.top &&
              title.bottom <= group.bottom);
  EXPECT_LE(group.bottom, ok.top);
  // Asking did not fix the size: hiding a section in the init still shrinks the dialog.
  int tall = dialog.height();
  dialog.Item(kPaper).Show(false);
  EXPECT_LT(dialog.Item(IDOK).Rect().top, ok.top);
  EXPECT_LT(dialog.height(), tall);

  ui::Dialog bare;
  bare.AddButton(7, u"Free");
  bare.Item(7).SetRect({10, 20, 110, 45});
  EXPECT_EQ(bare.Item(7).Rect(), (RECT{10, 20, 110, 45}));
}

TEST(StripMnemonic, GivesTheSpokenLabel) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"&OK", u"OK"},           {u"Save && close", u"Save & close"}, {u"ﾌｫﾝﾄ設定(&F)", u"ﾌｫﾝﾄ設定"},
      {u"(&A)", u""},            {u"Plain", u"Plain"},                {u"a&", u"a"},
  };
  for (const auto& [label, spoken] : cases) EXPECT_EQ(ui::StripMnemonic(label), spoken);
}

}  // namespace

namespace {

// What a menu item is heard as: no shortcut, no dots, no Japanese access key, even where the
// key stands before the dots.
TEST(SpokenLabel, LeavesOutShortcutDotsAndAJapaneseAccessKey) {
  EXPECT_EQ(ui::SpokenLabel(u"形式を選択して貼り付け(&S)...\tCtrl+Shift+V"), u"形式を選択して貼り付け");
  EXPECT_EQ(ui::SpokenLabel(u"元に戻す(&U)\tCtrl+Z"), u"元に戻す");
  EXPECT_EQ(ui::SpokenLabel(u"Paste &Special..."), u"Paste Special");
}

}  // namespace
