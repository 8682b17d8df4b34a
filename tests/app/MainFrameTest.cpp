// The main frame of the running program: its menus and toolbar adapted to what this
// system has, the editor and conversion switches, the option and speech-setting commands
// with and without Ctrl, the status panes (progress, input mode), the view replaced with
// unsaved edits carried over, and pictures of the window for a look.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AboutBox.h"
#include "app/Bars.h"
#include "app/CodePalette.h"
#include "app/FrameSwitches.h"
#include "app/FunctionKeyPalette.h"
#include "app/FunctionKeys.h"
#include "app/MainFrame.h"
#include "app/MainMenuData.h"
#include "app/OptionalLibraries.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "editctl/base/FractionMode.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "speech/ReadSettingCommands.h"
#include "speech/VoiceSettingDialog.h"
#include "tests/app/ProgramFixture.h"

namespace fs = std::filesystem;

namespace {

class MainFrameTest : public test_support::ProgramFixture {
 protected:
  MainFrameTest() : ProgramFixture("main-frame-") {}
  void TearDown() override {
    HoldKeys({});
    CMainFrame::SetFolderOpener({});
    SetProgramRunner({});
    ProgramFixture::TearDown();
  }

  bool Run(int id) { return Frame().ExecuteCommand(static_cast<UINT>(id)); }
  int CheckOf(int id) { return Frame().Router().Update(id).Check().value_or(-1); }
  bool Enabled(int id) { return Frame().Router().Update(id).Enabled().value_or(true); }
  int Setting(const char16_t* name, int defaultValue = -1) {
    return static_cast<int>(settings_.GetProfileInt(app::kSettingsSection, name, defaultValue));
  }
  static void HoldKeys(std::initializer_list<int> keys) {
    BYTE state[256] = {};
    for (int key : keys) state[key] = 0x80;
    SetKeyboardState(state);
  }
  void Type(std::u16string_view text) {
    for (char16_t ch : text) SendMessageW(Control(), WM_CHAR, ch, 0);
    win::DispatchWaitingMessages();
  }
  std::string SavedText(HWND control) {
    xml::Document dom;
    if (SendMessageW(control, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&dom)) == 0) return {};
    return text::Utf16ToUtf8(dom.asNode().xml());
  }
  // The menu items' ids of a popup of the running menu.
  static std::vector<int> Ids(const ui::Menu& menu) {
    std::vector<int> ids;
    for (const ui::MenuItem& item : menu.Items()) ids.push_back(item.IsSeparator() ? 0 : item.id);
    return ids;
  }
};

TEST_F(MainFrameTest, MenuAndToolbarOfferWhatThisSystemHas) {
  ASSERT_TRUE(Start({Fixture()}));
  ui::Menu& menu = Frame().MainMenu();
  // No plug-ins, no libraries this system lacks.
  for (int gone : {2200, 2400, 32858, 9100, 9324, 2315, 9309, 9310})
    EXPECT_EQ(menu.FindById(gone), nullptr) << gone;
  // The command window, every export the converters here can write, and the formats the
  // control serves (underline, strike-out, the section line styles).
  for (int there : {1029, 57664, 9315, 2308, 32860, 2309, 2310, 2311, 2312, 2313, 2314, 32859, 4001, 4002, 4003,
                    4004, 4005, 4006, 5102, 5103, 5501, 5502, 5503})
    EXPECT_NE(menu.FindById(there), nullptr) << there;
  // The speech menu ends with its last command, not with the separator of the plug-ins.
  ui::Menu* speech = menu.FindMenuContaining(32857);
  ASSERT_NE(speech, nullptr);
  EXPECT_FALSE(speech->At(speech->Count() - 1).IsSeparator());
  // The switches are in the Tools menu, in two popups before the options.
  ui::Menu* editing = menu.FindMenuContaining(9500);
  ui::Menu* conversions = menu.FindMenuContaining(9640);
  ASSERT_NE(editing, nullptr);
  ASSERT_NE(conversions, nullptr);
  EXPECT_EQ(Ids(*editing), (std::vector<int>{9500, 9501, 0, 9504, 9505, 0, 9510, 9511, 0, 9520, 9522, 9523, 0, 9530}));
  EXPECT_EQ(conversions->CommandIds(), (std::vector<int>{9640, 9641, 9642, 9650, 9651, 9652, 9653, 9660, 9661, 9662,
                                                         9663, 9664, 9665, 9666, 9667, 32806}));
  ui::Menu* tools = menu.FindMenuContaining(ID_TOOL_OPTIONS);
  ASSERT_NE(tools, nullptr);
  const int options = tools->PositionOf(ID_TOOL_OPTIONS);
  EXPECT_EQ(tools->At(static_cast<std::size_t>(options - 2)).text, u"編集の設定(&E)");
  EXPECT_EQ(tools->At(static_cast<std::size_t>(options - 1)).text, u"変換の設定(&V)");

  // Toolbar: the drop-downs open the popups of their relatives; the font-size group
  // follows the font-size button; the step buttons are gone, their images kept.
  struct DropDown {
    UINT button;
    int member;
  };
  for (const DropDown& d : {DropDown{57601, 2101}, DropDown{57604, 2308}, DropDown{5300, 5301}}) {
    QMenu* popup = Frame().DropDownMenu(d.button);
    ASSERT_NE(popup, nullptr) << d.button;
    bool found = false;
    for (QAction* action : popup->actions()) found = found || action->data().toInt() == d.member;
    EXPECT_TRUE(found) << d.button;
    QAction* button = nullptr;
    for (QAction* action : Frame().MainToolBar()->actions())
      if (action->data().toInt() == static_cast<int>(d.button)) button = action;
    auto* tool = qobject_cast<QToolButton*>(Frame().MainToolBar()->widgetForAction(button));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->menu(), popup);
  }
  EXPECT_EQ(Frame().DropDownMenu(57600), nullptr);
  QToolBar* sizes = Frame().FontSizeBar();
  ASSERT_NE(sizes, nullptr);
  ASSERT_EQ(sizes->actions().size(), 2);
  EXPECT_EQ(sizes->actions()[0]->data().toInt(), 5421);
  EXPECT_EQ(sizes->actions()[1]->data().toInt(), 5420);
  const QList<QAction*> buttons = Frame().MainToolBar()->actions();
  std::vector<int> ids;
  for (QAction* action : buttons) ids.push_back(action->data().toInt());
  for (int gone : {5411, 5415, 5420, 5421, 5500, 9313, 2308, 5600, 9100, 5307})
    EXPECT_EQ(std::count(ids.begin(), ids.end(), gone), 0) << gone;
  const auto fontSize = std::find(ids.begin(), ids.end(), 5410);
  ASSERT_NE(fontSize, ids.end());
  EXPECT_EQ(Frame().MainToolBar()->widgetForAction(buttons[static_cast<int>(fontSize - ids.begin()) + 1]), sizes);
  // Every button has a name to show and say (none is a bare number).
  for (QAction* action : buttons) {
    if (!action->isSeparator() && Frame().MainToolBar()->widgetForAction(action) != sizes) {
      EXPECT_NE(action->toolTip(), QString::number(action->data().toInt())) << action->data().toInt();
    }
  }
  for (int step = -2; step <= 2; ++step) EXPECT_EQ(Frame().FontSizeImage(step), 40 + step);
  EXPECT_EQ(Frame().FontSizeImage(3), -1);

  // The program's title is said at the start.
  const std::vector<std::string> spoken = Spoken();
  EXPECT_NE(std::find(spoken.begin(), spoken.end(), "Sayvane"), spoken.end());
}

TEST_F(MainFrameTest, WindowOpensWhereItsPositionSays) {
  struct Case {
    const char16_t* stored;
    bool placed;
    bool maximized;
  };
  for (const Case& c :
       {Case{u"10,20,600,400,3", true, true}, Case{u"10,20,600,400,1", true, false}, Case{u"10,20", false, false}}) {
    settings_.WriteProfileString(app::kWindowSection, u"Position", c.stored);
    ASSERT_TRUE(Start());
    const QRect placed = Frame().geometry();
    EXPECT_EQ(placed == QRect(10, 20, 600, 400), c.placed) << text::Utf16ToUtf8(c.stored);
    EXPECT_EQ(Frame().windowState().testFlag(Qt::WindowMaximized), c.maximized) << text::Utf16ToUtf8(c.stored);
    End();
    settings_.WriteProfileString(app::kWindowSection, u"Position", u"");
  }
}

TEST_F(MainFrameTest, EditorSwitchesSetTheModesAndShowThem) {
  ASSERT_TRUE(Start({Fixture()}));
  struct Pair {
    int first, second;
    int (*get)();
  };
  for (const Pair& p : {Pair{9500, 9501, &Qlt_GetMathModeKey}, Pair{9504, 9505, &Qlt_GetTextBackslashMode},
                        Pair{9510, 9511, &Qlt_GetFracMode}}) {
    ASSERT_TRUE(Run(p.second));
    EXPECT_EQ(p.get(), 1) << p.second;
    EXPECT_EQ(CheckOf(p.first), BST_UNCHECKED) << p.first;
    EXPECT_EQ(CheckOf(p.second), BST_CHECKED) << p.second;
    ASSERT_TRUE(Run(p.first));
    EXPECT_EQ(p.get(), 0) << p.first;
    EXPECT_EQ(CheckOf(p.first), BST_CHECKED) << p.first;
    EXPECT_EQ(CheckOf(p.second), BST_UNCHECKED) << p.second;
  }
  EXPECT_EQ(Setting(u"FracMode"), 0);  // the fraction mode is kept as the application keeps it

  // The space switches each invert one bit of the control's mode (4 by default).
  ASSERT_EQ(SendMessageW(Control(), QLM_GETSPACEMODE, 0, 0) & 7, 4);
  const std::pair<int, int> spaces[] = {{9520, 1}, {9522, 2}, {9523, 4}};
  for (const auto& [id, bit] : spaces) {
    const int before = static_cast<int>(SendMessageW(Control(), QLM_GETSPACEMODE, 0, 0) & 7);
    EXPECT_EQ(CheckOf(id), (before & bit) ? BST_CHECKED : BST_UNCHECKED) << id;
    Run(id);
    EXPECT_EQ(SendMessageW(Control(), QLM_GETSPACEMODE, 0, 0) & 7, before ^ bit) << id;
    EXPECT_EQ(CheckOf(id), (before & bit) ? BST_UNCHECKED : BST_CHECKED) << id;
  }
  EXPECT_EQ(SendMessageW(Control(), QLM_GETSPACEMODE, 0, 0) & 7, 3);

  // Ctrl with the arrows into scripts: the setting and the control together.
  EXPECT_EQ(CheckOf(9530), BST_UNCHECKED);
  Run(9530);
  EXPECT_EQ(Setting(u"CtrlAndUpDownSuper"), 1);
  EXPECT_EQ(SendMessageW(Control(), QLM_GETCTRLUPDOWNSUPER, 0, 0), 1);
  EXPECT_EQ(CheckOf(9530), BST_CHECKED);
  Run(9530);
  EXPECT_EQ(Setting(u"CtrlAndUpDownSuper"), 0);
  EXPECT_EQ(SendMessageW(Control(), QLM_GETCTRLUPDOWNSUPER, 0, 0), 0);

  // With Ctrl and Shift held a switch opens the option sheet instead and changes nothing.
  std::vector<fs::path> opened;
  CMainFrame::SetFolderOpener([&](const fs::path& folder) { opened.push_back(folder); });
  {
    ui::ScriptedDialogPresenter dialogs;
    ui::ScopedDialogPresenter scope(dialogs);
    for (int i = 0; i < 2; ++i) {
      dialogs.Expect([](ui::DialogRunner& run) {
        auto* sheet = dynamic_cast<ui::PropertySheet*>(&run.dialog());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        run.Click(IDCANCEL);
      });
    }
    HoldKeys({VK_CONTROL, VK_SHIFT});
    Run(9501);
    Run(9520);
    HoldKeys({});
    EXPECT_EQ(dialogs.PendingScripts(), 0u);
  }
  EXPECT_EQ(Qlt_GetMathModeKey(), 0);
  EXPECT_EQ(SendMessageW(Control(), QLM_GETSPACEMODE, 0, 0) & 7, 3);
  EXPECT_TRUE(opened.empty());
  // An id of the range without a switch is taken and does nothing.
  EXPECT_TRUE(Run(9599));
}

TEST_F(MainFrameTest, ConversionSwitchesInvertTheValueTheyShow) {
  ASSERT_TRUE(Start({Fixture()}));
  // Nothing stored: each item shows the program's default and a press turns it round.
  struct Case {
    int id;
    const char16_t* name;
    int shownByDefault;
  };
  const Case cases[] = {{9640, u"ImportTEX", 1},    {9641, u"ImportMathML", 1}, {9642, u"ImportPML", 0},
                        {9650, u"ImportScan", 1},   {9651, u"ImportImage", 1},  {9652, u"ImpPmlDel", 1},
                        {9653, u"ImpImageArea", 0}, {9660, u"ExportTEX", 1},    {9661, u"ExportHTML", 1},
                        {9662, u"ExportMathML", 1}, {9663, u"ExportHRTEX", 1},  {9664, u"ExportJBC", 0},
                        {9665, u"ExportKAMS", 0},   {9666, u"ExportUBC", 0},    {9667, u"UBCGrade2", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CheckOf(c.id), c.shownByDefault ? BST_CHECKED : BST_UNCHECKED) << c.id;
    ASSERT_TRUE(Run(c.id));
    EXPECT_EQ(Setting(c.name), c.shownByDefault ? 0 : 1) << c.id;
    EXPECT_EQ(CheckOf(c.id), c.shownByDefault ? BST_UNCHECKED : BST_CHECKED) << c.id;
  }
  // The document's copies follow, so the menus offer what the items show.
  EXPECT_FALSE(app_->Document()->Conversion().exportHRTEX);
  EXPECT_TRUE(app_->Document()->Conversion().exportUBC);
  EXPECT_TRUE(Run(9680));  // in the range, no switch: nothing written
  EXPECT_EQ(Setting(u"ImportTEX"), 0);

  // Enabling: no OCR library here; the braille export as the converter is there or not;
  // grade 2 only while the Unified Braille export is on.
  EXPECT_FALSE(Enabled(9641));
  EXPECT_FALSE(Enabled(9642));
  for (int id : {9650, 9651, 9652, 9653, 9640, 9660}) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_EQ(Enabled(9664), app::IsBrailleConverterLoaded());
  EXPECT_TRUE(Enabled(9667));
  Run(9666);
  EXPECT_FALSE(Enabled(9667));
}

// The option commands open the option sheet, and with Ctrl held the program's folder
// instead (with Ctrl and Shift the sheet again); the voice settings open their dialog
// without Ctrl and the reading tables' folder with it.
TEST_F(MainFrameTest, OptionCommandsOpenTheSheetOrWithCtrlTheFolderAndVoiceSettingsWithOrWithout) {
  ASSERT_TRUE(Start({Fixture()}));
  std::vector<fs::path> opened;
  CMainFrame::SetFolderOpener([&](const fs::path& folder) { opened.push_back(folder); });
  std::vector<std::vector<std::string>> started;
  SetProgramRunner([&](const std::vector<std::string>& argv, bool) {
    started.push_back(argv);
    return true;
  });
  const int ids[] = {9313, 32803, 180, 181, 182, 183};
  {
    ui::ScriptedDialogPresenter dialogs;
    ui::ScopedDialogPresenter scope(dialogs);
    for (int id : ids) {
      EXPECT_TRUE(Enabled(id)) << id;
      dialogs.Expect([](ui::DialogRunner& run) {
        EXPECT_NE(dynamic_cast<ui::PropertySheet*>(&run.dialog()), nullptr);
        run.Click(IDCANCEL);
      });
      Run(id);
    }
    dialogs.Expect([](ui::DialogRunner& run) {
      EXPECT_NE(dynamic_cast<CParloraSetting*>(&run.dialog()), nullptr);
      run.Click(IDCANCEL);
    });
    Run(32857);
    EXPECT_EQ(dialogs.PendingScripts(), 0u);
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(started.empty());

  HoldKeys({VK_CONTROL});
  for (int id : ids) {
    EXPECT_TRUE(Enabled(id)) << id;
    Run(id);
  }
  ASSERT_EQ(opened.size(), std::size(ids));
  EXPECT_EQ(opened.front(), app::ProgramFolder());
  EXPECT_TRUE(Enabled(32857));
  Run(32857);  // the read-table folder
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].front(), "xdg-open");

  HoldKeys({VK_CONTROL, VK_SHIFT});
  {
    ui::ScriptedDialogPresenter dialogs;
    ui::ScopedDialogPresenter scope(dialogs);
    dialogs.Expect([](ui::DialogRunner& run) { run.Click(IDCANCEL); });
    Run(9313);
    EXPECT_EQ(dialogs.PendingScripts(), 0u);
  }
  EXPECT_EQ(opened.size(), std::size(ids));
  HoldKeys({});
  EXPECT_TRUE(Run(32856));  // taken, nothing happens
}

TEST_F(MainFrameTest, ProgressPaneDrawsItsShareAndModePaneOpensTheModes) {
  ASSERT_TRUE(Start({Fixture()}, true));
  ShowAndFocus();
  QWidget* pane = Frame().ProgressPaneWidget();
  ASSERT_NE(pane, nullptr);
  ASSERT_GT(pane->width(), 40);
  const QColor highlight = pane->palette().color(QPalette::Highlight);
  const QColor face = pane->palette().color(QPalette::Button);
  const auto pixel = [&](double at) {
    return pane->grab().toImage().pixelColor(static_cast<int>(pane->width() * at), pane->height() / 2);
  };
  Frame().SetProgressPane(u"3,4");
  EXPECT_EQ(pixel(0.70), highlight);
  EXPECT_EQ(pixel(0.80), face);
  EXPECT_EQ(pane->accessibleDescription(), QStringLiteral("75%"));
  // Nonsense and a zero whole draw nothing; more than the whole fills the pane.
  for (const char16_t* text : {u"", u"abc", u"5,0", u"1,2,3", u"-1,-2", u"\u0133,4"}) {
    Frame().SetProgressPane(text);
    EXPECT_NE(pixel(0.1), highlight) << text::Utf16ToUtf8(text);
  }
  Frame().SetProgressPane(u"9,4");
  EXPECT_EQ(pixel(0.99), highlight);
  Frame().ResetProgressPane();
  EXPECT_NE(pixel(0.1), highlight);

  // The mode pane names the mode and, clicked, opens the input modes above itself.
  QToolButton* mode = Frame().ModePane();
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->text(), QStringLiteral("テキスト"));
  EXPECT_FALSE(mode->icon().isNull());
  SendMessageW(Control(), QLM_SETINPUTMODE, app::kMathInputMode, 0);
  win::DispatchWaitingMessages();
  EXPECT_EQ(mode->text(), QStringLiteral("数式"));
  auto* palette = Frame().findChild<FunctionKeyPalette*>();
  ASSERT_NE(palette, nullptr);
  EXPECT_FALSE(palette->isHidden());
  EXPECT_GE(palette->Button(5)->width(), 48);
  QTest::mouseClick(mode, Qt::LeftButton);
  QMenu* popup = Frame().InputModePopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  std::vector<int> ids;
  for (QAction* action : popup->actions())
    if (!action->isSeparator()) ids.push_back(action->data().toInt());
  EXPECT_EQ(ids, (std::vector<int>{5000, 5001, 5002, 5003, 5004, 5005}));
  EXPECT_LE(popup->geometry().bottom(), mode->mapToGlobal(QPoint(0, 0)).y());
  popup->hide();
}

TEST_F(MainFrameTest, RecreatedViewKeepsUnsavedEdits) {
  const std::string path = Fixture();
  ASSERT_TRUE(Start({path}));
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter boxScope(boxes);
  // Unmodified: the new view shows the document as it is.
  HWND first = Control();
  const std::string shown = SavedText(first);
  Frame().RecreateView();
  ASSERT_NE(Frame().GetActiveView(), nullptr);
  EXPECT_NE(Control(), first);
  EXPECT_EQ(SavedText(Control()), shown);
  EXPECT_FALSE(app_->Document()->IsModified());

  // Modified: the typing goes over, the document stays modified and a save writes it.
  Type(u"Zq");
  ASSERT_TRUE(app_->Document()->IsModified());
  Frame().RecreateView();
  EXPECT_NE(SavedText(Control()).find("ZqNotes on linear equations."), std::string::npos);
  EXPECT_TRUE(app_->Document()->IsModified());
  Type(u"W");
  ASSERT_TRUE(Run(ID_FILE_SAVE));
  EXPECT_FALSE(app_->Document()->IsModified());
  EXPECT_NE(test_support::ReadWholeFile(path).find("WZqNotes on linear equations."), std::string::npos);
  // The commands reach the new view.
  EXPECT_TRUE(Run(ID_SPEAK_LINE));
}

// The toolbar follows the document as the user works, without a menu being opened.
TEST_F(MainFrameTest, ToolbarButtonsFollowTheEditing) {
  ASSERT_TRUE(Start({Fixture()}));
  QApplication::processEvents();
  QAction* undo = nullptr;
  for (QAction* action : Frame().MainToolBar()->actions()) {
    if (action->data().toInt() == static_cast<int>(ID_EDIT_UNDO)) undo = action;
  }
  ASSERT_NE(undo, nullptr);
  EXPECT_FALSE(undo->isEnabled());
  // Buttons of the font-size group follow the same rule.
  for (QToolBar* group : Frame().MainToolBar()->findChildren<QToolBar*>()) {
    for (QAction* action : group->actions()) {
      const int id = action->data().toInt();
      if (id != 0) {
        EXPECT_EQ(action->isEnabled(), Frame().Router().Update(id).Enabled().value_or(true)) << id;
      }
    }
  }
  Type(u"Zq");
  QApplication::processEvents();
  EXPECT_TRUE(undo->isEnabled());
  ASSERT_TRUE(Run(ID_EDIT_UNDO));
  ASSERT_TRUE(Run(ID_EDIT_UNDO));
  QApplication::processEvents();
  EXPECT_FALSE(undo->isEnabled());
}

// The LaTeX bar's field takes the columns the setting asks for, the other bars the whole width.
TEST_F(MainFrameTest, LatexBarColumnsSettingNarrowsItsField) {
  settings_.WriteProfileInt(app::kSettingsSection, u"TexBarWidth", 12);
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowCurrentLaTeXBar", 1);
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowLastReadingBar", 1);
  ASSERT_TRUE(Start({Fixture()}, true));
  Frame().resize(1000, 600);
  ShowAndFocus();
  const int latex = Frame().LatexBar()->field()->width();
  const int read = Frame().ReadBar()->field()->width();
  const QFontMetrics metrics(Frame().LatexBar()->field()->font());
  EXPECT_GE(latex, metrics.horizontalAdvance(QStringLiteral("IW")) / 2 * 12);
  EXPECT_LT(latex, read / 2);
  EXPECT_GT(read, 700);
}

// In English the menus, the input-mode pane and the caret position speak English.
TEST_F(MainFrameTest, EnglishStatusPanes) {
  settings_.WriteProfileString(app::settings::kLanguage.section, app::settings::kLanguage.name, u"English");
  ASSERT_TRUE(Start({Fixture()}));
  Frame().RefreshBars(true);
  EXPECT_EQ(Frame().CaretPaneText(), QStringLiteral(" Ln 1, Col 1"));
  EXPECT_EQ(Frame().menuBar()->actions().first()->text(), QStringLiteral("&File"));
  EXPECT_FALSE(Frame().ModePane()->text().contains(QStringLiteral("テキスト")));
  EXPECT_EQ(Frame().LatexBar()->accessibleName(), QStringLiteral("LaTeX of This Line"));
  EXPECT_EQ(Frame().ReadBar()->field()->accessibleName(), QStringLiteral("Last reading"));
  EXPECT_EQ(Frame().GetActiveView()->Host()->accessibleName(), QStringLiteral("Document"));
}

// Each key moves the caret pane's column; the pane repaints alone, without laying out the
// status bar again (which repaints every pane), and keeps room for its whole text.
TEST_F(MainFrameTest, CaretPaneFollowsTypingWithoutLayingOutTheStatusBar) {
  ASSERT_TRUE(Start({Fixture()}, true));
  ShowAndFocus();
  Type(u"ab");
  QApplication::processEvents();
  struct LayoutRequests : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      count += event->type() == QEvent::LayoutRequest ? 1 : 0;
      return false;
    }
  } requests;
  Frame().statusBar()->installEventFilter(&requests);
  const QString before = Frame().CaretPaneText();
  Type(u"cde");
  QApplication::processEvents();
  Frame().statusBar()->removeEventFilter(&requests);
  EXPECT_NE(Frame().CaretPaneText(), before);
  EXPECT_EQ(requests.count, 0);
  const QLabel* pane = nullptr;
  for (const QLabel* label : Frame().statusBar()->findChildren<QLabel*>())
    if (label->text() == Frame().CaretPaneText()) pane = label;
  ASSERT_NE(pane, nullptr);
  EXPECT_GE(pane->width(), pane->sizeHint().width());
}

// F10 from the document opens the first menu, for a user without a mouse.
TEST_F(MainFrameTest, F10OpensTheFirstMenu) {
  ASSERT_TRUE(Start({Fixture()}, true));
  QWidget* host = ShowAndFocus();
  QTest::keyClick(host, Qt::Key_F10);
  QApplication::processEvents();
  QMenu* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open, Frame().menuBar()->actions().first()->menu());
  open->close();
}

// Pictures of the window for a look: the fixture document with every bar, and a menu open.
TEST_F(MainFrameTest, Screenshots) {
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowLastReadingBar", 1);
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowCurrentLaTeXBar", 1);
  settings_.WriteProfileInt(app::kSettingsSection, u"ShowBrailleCodeBar", 1);
  ASSERT_TRUE(Start({Fixture()}, true));
  Frame().resize(1000, 640);
  ShowAndFocus();
  Frame().RefreshBars(true);
  Frame().SetProgressPane(u"2,5");
  QApplication::processEvents();
  const fs::path folder = root_;
  const QImage window = Frame().grab().toImage();
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window.save(QString::fromStdString((folder / "main-window.png").string())));
  Frame().ResetProgressPane();
  // The toolbar alone, wide enough to show every button and the font-size group.
  Frame().resize(2600, 640);
  QApplication::processEvents();
  EXPECT_TRUE(Frame().MainToolBar()->grab().toImage().save(QString::fromStdString((folder / "toolbar.png").string())));
  Frame().resize(1000, 640);
  QApplication::processEvents();

  // The Tools menu with the editing settings open.
  QMenu* tools = nullptr;
  for (QAction* action : Frame().menuBar()->actions())
    if (action->menu() != nullptr && action->text().startsWith(QStringLiteral("ツール"))) tools = action->menu();
  ASSERT_NE(tools, nullptr);
  tools->popup(Frame().mapToGlobal(QPoint(300, 30)));
  QApplication::processEvents();
  QMenu* editing = nullptr;
  for (QAction* action : tools->actions())
    if (action->menu() != nullptr && action->text().startsWith(QStringLiteral("編集の設定"))) editing = action->menu();
  ASSERT_NE(editing, nullptr);
  editing->popup(tools->geometry().topRight());
  QApplication::processEvents();
  EXPECT_TRUE(tools->grab().toImage().save(QString::fromStdString((folder / "tools-menu.png").string())));
  EXPECT_TRUE(editing->grab().toImage().save(QString::fromStdString((folder / "editing-settings.png").string())));
  editing->hide();
  tools->hide();
  Frame().ShowInputModePopup();
  QApplication::processEvents();
  EXPECT_TRUE(
      Frame().InputModePopup()->grab().toImage().save(QString::fromStdString((folder / "input-modes.png").string())));
  Frame().InputModePopup()->hide();
  QMenu* boxes = Frame().DropDownMenu(5300);
  ASSERT_NE(boxes, nullptr);
  boxes->popup(Frame().mapToGlobal(QPoint(400, 60)));
  QApplication::processEvents();
  EXPECT_TRUE(boxes->grab().toImage().save(QString::fromStdString((folder / "boxes-drop-down.png").string())));
  boxes->hide();
}

}  // namespace

namespace {

// About with Ctrl and Shift held opens the code palette instead of the about box: every
// category of the code table with its characters, the entry reached by the arrow keys said
// with its reading and name; Escape closes it. Without the keys the about box opens.
TEST_F(MainFrameTest, AboutWithCtrlAndShiftOpensTheCodePalette) {
  ASSERT_TRUE(Start({Fixture()}));
  ui::ScriptedDialogPresenter dialogs;
  ui::ScopedDialogPresenter scope(dialogs);
  dialogs.Expect([&](ui::DialogRunner& run) {
    auto* palette = dynamic_cast<CCodePalette*>(&run.dialog());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->Caption(), u"コードパレット");
    QTreeWidget* tree = palette->Tree();
    ASSERT_GT(tree->topLevelItemCount(), 5);
    ASSERT_GT(tree->topLevelItem(0)->childCount(), 0);
    ClearSpoken();
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    ASSERT_FALSE(Spoken().empty());
    const std::string said = Spoken().back();
    EXPECT_NE(said.find(tree->topLevelItem(0)->child(0)->text(1).toStdString()), std::string::npos) << said;
    run.Escape();
  });
  HoldKeys({VK_CONTROL, VK_SHIFT});
  Run(app::ID_APP_ABOUT);
  HoldKeys({});
  EXPECT_EQ(dialogs.PendingScripts(), 0u);

  dialogs.Expect([](ui::DialogRunner& run) {
    EXPECT_NE(dynamic_cast<CAboutDlg*>(&run.dialog()), nullptr);
    run.Escape();
  });
  Run(app::ID_APP_ABOUT);
  EXPECT_EQ(dialogs.PendingScripts(), 0u);
}

}  // namespace
