// The view's command map in the running program: each command routed through the frame
// reaches the edit control as its message (seen by a spy subclassing the control, which
// can also fake the control's answers), changes what the control reports, and shows the
// check mark or enabled state its update rule gives; the view's own accelerators win
// over the frame's for real key presses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/Bars.h"
#include "app/MainFrame.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "app/ViewCommands.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/library/LibraryModeExports.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/ColorInfo.h"
#include "editctl/window/MessageTable.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechLibrary.h"
#include "tests/app/ProgramFixture.h"

namespace fs = std::filesystem;

namespace {

struct SentMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::string text;  // QLM_PRINT's document name
};

// Subclasses the control: records every message it is sent and answers the faked ones
// itself (the control's answer otherwise).
class ControlSpy {
 public:
  explicit ControlSpy(HWND control) : control_(control) {
    current_ = this;
    previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~ControlSpy() {
    if (IsWindow(control_)) SetWindowLongPtrW(control_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    current_ = nullptr;
  }
  ControlSpy(const ControlSpy&) = delete;
  ControlSpy& operator=(const ControlSpy&) = delete;

  bool Saw(UINT message, WPARAM wParam, LPARAM lParam) const {
    for (const SentMessage& m : sent)
      if (m.message == message && m.wParam == wParam && m.lParam == lParam) return true;
    return false;
  }
  int Count(UINT message) const {
    int n = 0;
    for (const SentMessage& m : sent) n += m.message == message ? 1 : 0;
    return n;
  }
  const SentMessage* Last(UINT message) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->message == message) return &*it;
    return nullptr;
  }

  std::vector<SentMessage> sent;
  std::map<UINT, LRESULT> answers;
  UINT throwOn = 0;  // a message whose handling fails with an exception

 private:
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlSpy* spy = current_;
    SentMessage record{message, wParam, lParam, {}};
    if (message == QLM_PRINT && lParam != 0) record.text = reinterpret_cast<const char*>(lParam);
    spy->sent.push_back(record);
    if (message == spy->throwOn) throw std::runtime_error("printer gone");
    if (auto it = spy->answers.find(message); it != spy->answers.end()) return it->second;
    return CallWindowProcW(spy->previous_, hwnd, message, wParam, lParam);
  }

  inline static ControlSpy* current_ = nullptr;
  HWND control_;
  WNDPROC previous_ = nullptr;
};

class ViewCommandsTest : public test_support::ProgramFixture {
 protected:
  ViewCommandsTest() : ProgramFixture("viewcmd-") {}

  // The stand-in control answers every message, so the commands are judged as served.
  void SetUp() override {
    ProgramFixture::SetUp();
    app::SetControlServesQuery([](UINT) { return true; });
  }
  void TearDown() override {
    app::SetControlServesQuery(nullptr);
    ProgramFixture::TearDown();
  }

  bool Run(UINT id) {
    const bool served = Frame().ExecuteCommand(id);
    win::DispatchWaitingMessages();
    return served;
  }
  ui::CommandUpdate State(UINT id) { return Frame().Router().Update(static_cast<int>(id)); }
  bool Checked(UINT id) { return State(id).Check().value_or(-1) == BST_CHECKED; }
  bool Enabled(UINT id) { return State(id).Enabled().value_or(true); }
  LRESULT Ask(UINT message) { return SendMessageW(Control(), message, 0, 0); }
  void SetMode(int mode, int chemical) {
    SendMessageW(Control(), QLM_SETCHEMICALMODE, static_cast<WPARAM>(chemical), 0);
    SendMessageW(Control(), QLM_SETINPUTMODE, static_cast<WPARAM>(mode), 0);
    win::DispatchWaitingMessages();
  }
  int Setting(const char16_t* name, int defaultValue = -1) {
    return static_cast<int>(settings_.GetProfileInt(app::kSettingsSection, name, defaultValue));
  }
};

// Commands that are one message to the control, whatever its state.
TEST_F(ViewCommandsTest, CommandsSendTheirMessageToTheControl) {
  ASSERT_TRUE(Start({Fixture()}));
  ControlSpy spy(Control());
  spy.answers[QLM_RUBY] = 0;  // the message is what counts here, not the dialog it opens
  spy.answers[QLM_PAGEJUMP] = 0;  // likewise: the page list opens when the document has two pages
  for (UINT dialog : {QLM_FINDREPLACE, QLM_FINDDIALOG, QLM_REPLACEDIALOG, QLM_INSERTTABLE, QLM_PAGESETUP}) {
    spy.answers[dialog] = 0;
  }
  struct Case {
    UINT command;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  const Case cases[] = {
      {ID_EDIT_REDO, QLM_REDO, 0, 0},
      {ID_EDIT_COPY, WM_COPY, 0, 0},
      {ID_EDIT_PASTE, WM_PASTE, 0, 0},
      {ID_EDIT_PASTE_ENHMETAFILE, WM_PASTE, 14, 0},
      {ID_EDIT_PASTE_PICTURE, WM_PASTE, 3, 0},
      {ID_EDIT_COPY_AS_PICTURE, QLM_COPYASPICTURE, 1, 0},
      {ID_EDIT_FIND, QLM_FINDREPLACE, 0, 0},
      {ID_EDIT_REPLACE, QLM_FINDREPLACE, 1, 0},
      {ID_EDIT_FIND_MATH_CHAR, QLM_FINDREPLACE, 4, 0},
      {ID_EDIT_REPLACE_MATH_CHAR, QLM_FINDREPLACE, 5, 0},
      {ID_EDIT_FIND_FORMULA, QLM_FINDDIALOG, 0, 0},
      {ID_EDIT_REPLACE_FORMULA, QLM_REPLACEDIALOG, 0, 0},
      {ID_EDIT_PAGE_JUMP, QLM_PAGEJUMP, 0, 0},
      {ID_FILE_PRINT_SETUP, QLM_PAGESETUP, 0, 0},
      {ID_EDIT_RUBY, QLM_RUBY, 0, 0},
      {ID_EDIT_YOMI, QLM_YOMI, 0, 0},
      {ID_MOVE_DOWN, WM_KEYDOWN, VK_DOWN, 0},
      {ID_MOVE_UP, WM_KEYDOWN, VK_UP, 0},
      {ID_MOVE_LEFT, WM_KEYDOWN, VK_LEFT, 0},
      {ID_MOVE_RIGHT, WM_KEYDOWN, VK_RIGHT, 0},
      {ID_SPEAK_CARET_CHAR, QLM_SPEAKCARETCHAR, 0, 0},
  };
  for (const Case& c : cases) {
    spy.sent.clear();
    EXPECT_TRUE(Run(c.command)) << c.command;
    EXPECT_TRUE(spy.Saw(c.message, c.wParam, c.lParam)) << c.command;
  }
  // The table insert asks for the array form when the library is in array-table mode.
  for (int arrayMode : {0, 1}) {
    Qlt_SetArrayTableMode(arrayMode);
    spy.sent.clear();
    Run(ID_INSERT_TABLE);
    EXPECT_TRUE(spy.Saw(QLM_INSERTTABLE, static_cast<WPARAM>(arrayMode), 0)) << arrayMode;
  }
  Qlt_SetArrayTableMode(0);
}

TEST_F(ViewCommandsTest, EditingCommandsChangeTheDocument) {
  ASSERT_TRUE(Start({Fixture()}));
  Run(ID_EDIT_SELECT_ALL);
  Run(ID_EDIT_CLEAR);
  EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
  xml::Document cleared;
  ASSERT_NE(SendMessageW(Control(), QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&cleared)), 0);
  EXPECT_EQ(cleared.xml().find(u"linear equations"), std::string::npos);
  EXPECT_FALSE(Enabled(ID_EDIT_REDO));
  Run(ID_EDIT_UNDO);
  xml::Document restored;
  ASSERT_NE(SendMessageW(Control(), QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&restored)), 0);
  EXPECT_NE(restored.xml().find(u"linear equations"), std::string::npos);
  EXPECT_TRUE(Enabled(ID_EDIT_REDO));
}

// Mode commands from every mode: the mode the control reports afterwards and whether
// chemical input is on.
TEST_F(ViewCommandsTest, InputModeCommandsFollowTheCycleTable) {
  ASSERT_TRUE(Start({Fixture()}));
  struct Case {
    UINT command;
    int mode, chemical;        // before
    int wantMode, wantChemical;  // after
  };
  const Case cases[] = {
      {ID_MODE_TEXT, 4, 1, 0, 0},      {ID_MODE_TEXT, 5, 0, 1, 0},      {ID_MODE_MATH, 0, 0, 4, 0},
      {ID_MODE_MATH, 1, 0, 5, 0},      {ID_MODE_MATH, 4, 1, 4, 0},      {ID_MODE_CHEMICAL, 0, 0, 4, 1},
      {ID_MODE_TEX, 0, 0, 1, 0},       {ID_MODE_TEX, 1, 0, 0, 0},       {ID_MODE_TEX, 4, 0, 5, 0},
      {ID_MODE_TEX, 5, 0, 4, 0},       {ID_MODE_TEX, 2, 0, 2, 0},       {ID_MODE_SUPERSCRIPT, 0, 0, 2, 0},
      {ID_MODE_SUPERSCRIPT, 2, 0, 0, 0}, {ID_MODE_SUBSCRIPT, 4, 0, 3, 0}, {ID_MODE_SUBSCRIPT, 3, 0, 0, 0},
      {ID_MODE_MATH_TEXT_TOGGLE, 0, 0, 4, 0}, {ID_MODE_MATH_TEXT_TOGGLE, 1, 0, 5, 0},
      {ID_MODE_MATH_TEXT_TOGGLE, 4, 1, 0, 0}, {ID_MODE_MATH_TEXT_TOGGLE, 5, 0, 1, 0},
      {ID_MODE_MATH_TEXT_TOGGLE, 3, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SetMode(c.mode, c.chemical);
    ASSERT_EQ(Ask(QLM_GETINPUTMODE), c.mode) << c.command << " from " << c.mode;
    Run(c.command);
    EXPECT_EQ(Ask(QLM_GETINPUTMODE), c.wantMode) << c.command << " from " << c.mode;
    EXPECT_EQ(Ask(QLM_GETCHEMICALMODE) != 0 ? 1 : 0, c.wantChemical) << c.command << " from " << c.mode;
  }
}

TEST_F(ViewCommandsTest, InputModeCheckMarksShowTheModeInForce) {
  ASSERT_TRUE(Start({Fixture()}));
  struct Case {
    int mode, chemical;
    std::vector<UINT> checked;
  };
  const Case cases[] = {
      {0, 0, {ID_MODE_TEXT}},
      {1, 0, {ID_MODE_TEXT, ID_MODE_TEX}},
      {2, 0, {ID_MODE_TEXT, ID_MODE_SUPERSCRIPT}},
      {3, 0, {ID_MODE_TEXT, ID_MODE_SUBSCRIPT}},
      {4, 0, {ID_MODE_MATH}},
      {5, 0, {ID_MODE_MATH, ID_MODE_TEX}},
      {4, 1, {ID_MODE_CHEMICAL}},
  };
  for (const Case& c : cases) {
    SetMode(c.mode, c.chemical);
    for (UINT id = ID_MODE_TEXT; id <= ID_MODE_SUBSCRIPT; ++id) {
      const bool want = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
      EXPECT_EQ(Checked(id), want) << id << " in mode " << c.mode << " chemical " << c.chemical;
    }
  }
}

TEST_F(ViewCommandsTest, TeXInSuperscriptModeSendsNothing) {
  ASSERT_TRUE(Start({Fixture()}));
  SetMode(2, 0);
  ControlSpy spy(Control());
  Run(ID_MODE_TEX);
  EXPECT_EQ(spy.Count(QLM_SETINPUTMODE), 0);
  EXPECT_EQ(spy.Count(QLM_SETCHEMICALMODE), 0);
}

TEST_F(ViewCommandsTest, FormatTogglesFlipTheControlsFlagsAndShowTheirChecks) {
  ASSERT_TRUE(Start({Fixture()}));
  struct Case {
    UINT command, get;
  };
  const Case cases[] = {{ID_FORMAT_ITALIC, QLM_GETITALIC},
                        {ID_FORMAT_BOLD, QLM_GETBOLD},
                        {ID_FORMAT_UNDERLINE, QLM_GETUNDERLINE},
                        {ID_FORMAT_STRIKEOUT, QLM_GETSTRIKEOUT}};
  for (const Case& c : cases) {
    const bool before = Ask(c.get) != 0;
    Run(c.command);
    EXPECT_EQ(Ask(c.get) != 0, !before) << c.command;
    Run(c.command);
    EXPECT_EQ(Ask(c.get) != 0, before) << c.command;
  }
  ControlSpy spy(Control());
  spy.answers[QLM_GETBOLD] = 1;
  spy.answers[QLM_GETITALIC] = 1;
  EXPECT_TRUE(Checked(ID_FORMAT_BOLD));
  EXPECT_TRUE(Checked(ID_FORMAT_ITALIC));
  // Italic shows no mark in chemical input, whatever the flag.
  spy.answers[QLM_GETCHEMICALMODE] = 1;
  EXPECT_FALSE(Checked(ID_FORMAT_ITALIC));
  spy.answers[QLM_GETBOLD] = 0;
  EXPECT_FALSE(Checked(ID_FORMAT_BOLD));
}

TEST_F(ViewCommandsTest, AlignmentSetsTheLineAndChecksItsItem) {
  ASSERT_TRUE(Start({Fixture()}));
  for (UINT command : {ID_ALIGN_CENTER, ID_ALIGN_RIGHT, ID_ALIGN_LEFT}) {
    Run(command);
    EXPECT_EQ(Ask(QLM_GETALIGN), static_cast<LRESULT>(command - ID_ALIGN_LEFT));
    for (UINT id = ID_ALIGN_LEFT; id <= ID_ALIGN_RIGHT; ++id) EXPECT_EQ(Checked(id), id == command) << command << " " << id;
  }
}

// Box, size and section commands read the control's state and send the next one.
TEST_F(ViewCommandsTest, StateCommandsSendTheNextStateFromTheCurrent) {
  ASSERT_TRUE(Start({Fixture()}));
  ControlSpy spy(Control());
  struct Case {
    UINT command;
    UINT get;
    LRESULT current;
    UINT set;
    int sent;  // -99: nothing sent
  };
  const Case cases[] = {
      {ID_BOX_FIRST + 3, QLM_GETBOXSTYLE, 3, QLM_SETBOXSTYLE, 0},
      {ID_BOX_FIRST + 3, QLM_GETBOXSTYLE, 5, QLM_SETBOXSTYLE, 3},
      {ID_BOX_FIRST, QLM_GETBOXSTYLE, 0, QLM_SETBOXSTYLE, 1},
      {ID_BOX_FIRST, QLM_GETBOXSTYLE, 4, QLM_SETBOXSTYLE, 0},
      {ID_BOX_FIRST + 1, QLM_GETBOXSTYLE, 1, QLM_SETBOXSTYLE, 0},
      {ID_BOX_NONE, QLM_GETBOXSTYLE, 6, QLM_SETBOXSTYLE, 0},
      {ID_FONT_SIZE_FIRST, QLM_GETFONTSIZE, 1, QLM_SETFONTSIZE, -2},
      {ID_FONT_SIZE_LAST, QLM_GETFONTSIZE, 1, QLM_SETFONTSIZE, 2},
      {ID_FONT_SIZE_DOWN, QLM_GETFONTSIZE, -1, QLM_SETFONTSIZE, -2},
      {ID_FONT_SIZE_UP, QLM_GETFONTSIZE, 0, QLM_SETFONTSIZE, 1},
      {ID_FONT_SIZE_DOWN, QLM_GETFONTSIZE, -2, QLM_SETFONTSIZE, -99},
      {ID_FONT_SIZE_UP, QLM_GETFONTSIZE, 2, QLM_SETFONTSIZE, -99},
      {ID_SECTION_FIRST, QLM_GETLINESTYLE, 0, QLM_SETLINESTYLE, 1},
      {ID_SECTION_FIRST, QLM_GETLINESTYLE, 2, QLM_SETLINESTYLE, 0},
      {ID_SECTION_FIRST + 2, QLM_GETLINESTYLE, 1, QLM_SETLINESTYLE, 2},
      {ID_SECTION_FIRST + 3, QLM_GETLINESTYLE, 3, QLM_SETLINESTYLE, 0},
      {ID_SLIDE_TITLE, QLM_GETLINESTYLE, 0, QLM_SETLINESTYLE, 4},
      {ID_SLIDE_TITLE, QLM_GETLINESTYLE, 4, QLM_SETLINESTYLE, 0},
  };
  for (const Case& c : cases) {
    spy.answers = {{c.get, c.current}, {c.set, 0}};
    spy.sent.clear();
    Run(c.command);
    const SentMessage* set = spy.Last(c.set);
    if (c.sent == -99) {
      EXPECT_EQ(set, nullptr) << c.command << " at " << c.current;
    } else {
      ASSERT_NE(set, nullptr) << c.command << " at " << c.current;
      EXPECT_EQ(static_cast<int>(set->wParam), c.sent) << c.command << " at " << c.current;
    }
  }
}

TEST_F(ViewCommandsTest, StateCommandsShowTheStateInForce) {
  ASSERT_TRUE(Start({Fixture()}));
  ControlSpy spy(Control());
  spy.answers[QLM_GETBOXSTYLE] = 4;
  for (UINT id = ID_BOX_FIRST + 1; id <= ID_BOX_LAST; ++id) EXPECT_EQ(Checked(id), id == ID_BOX_FIRST + 4) << id;
  spy.answers[QLM_GETLINESTYLE] = 2;
  for (UINT id = ID_SECTION_FIRST + 1; id <= ID_SECTION_LAST; ++id) EXPECT_EQ(Checked(id), id == ID_SECTION_FIRST + 2) << id;
  EXPECT_FALSE(Checked(ID_SLIDE_TITLE));
  spy.answers[QLM_GETLINESTYLE] = 4;
  EXPECT_TRUE(Checked(ID_SLIDE_TITLE));

  struct Size {
    int step;
    bool smaller, larger;
  };
  for (const Size s : {Size{-2, false, true}, Size{-1, true, true}, Size{0, true, true}, Size{2, true, false}}) {
    spy.answers[QLM_GETFONTSIZE] = s.step;
    EXPECT_EQ(Enabled(ID_FONT_SIZE_DOWN), s.smaller) << s.step;
    EXPECT_EQ(Enabled(ID_FONT_SIZE_UP), s.larger) << s.step;
    for (UINT id = ID_FONT_SIZE_FIRST; id <= ID_FONT_SIZE_LAST; ++id) {
      EXPECT_EQ(Checked(id), static_cast<int>(id - ID_FONT_SIZE_FIRST) - 2 == s.step) << id << " at " << s.step;
    }
  }
  // The font size the control reports for the fixture is a step of the scale.
  spy.answers.clear();
  const auto step = static_cast<int>(Ask(QLM_GETFONTSIZE));
  EXPECT_GE(step, -2);
  EXPECT_LE(step, 2);
}

TEST_F(ViewCommandsTest, PasteItemsFollowTheClipboardAndTheCaret) {
  ASSERT_TRUE(Start({Fixture()}));
  ControlSpy spy(Control());
  // Nothing the control can paste and no metafile on the clipboard.
  QApplication::clipboard()->clear();
  spy.answers[QLM_CANPASTE] = 0;
  EXPECT_FALSE(Enabled(ID_EDIT_PASTE_ENHMETAFILE));
  EXPECT_FALSE(Enabled(ID_EDIT_PASTE_PICTURE));
  spy.answers[QLM_CANPASTE] = 1;
  EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
  // Plain text on the clipboard is enough for the paste item.
  spy.answers[QLM_CANPASTE] = 0;
  QApplication::clipboard()->setText(QStringLiteral("x + 1"));
  EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
  // A picture goes in only where the caret is on the line itself.
  spy.answers[QLM_GETCARETLEVEL] = 0;
  EXPECT_TRUE(Enabled(ID_INSERT_PICTURE));
  spy.answers[QLM_GETCARETLEVEL] = 2;
  EXPECT_FALSE(Enabled(ID_INSERT_PICTURE));
}

TEST_F(ViewCommandsTest, DisplayLevelsSetTheLibraryLevel) {
  ASSERT_TRUE(Start({Fixture()}));
  for (UINT command : {ID_DISPLAY_LEVEL_FIRST + 1, ID_DISPLAY_LEVEL_LAST, ID_DISPLAY_LEVEL_FIRST}) {
    Run(command);
    EXPECT_EQ(Qlt_GetDisplayLevel(), static_cast<int>(command - ID_DISPLAY_LEVEL_FIRST) + 1);
    for (UINT id = ID_DISPLAY_LEVEL_FIRST; id <= ID_DISPLAY_LEVEL_LAST; ++id) EXPECT_EQ(Checked(id), id == command);
  }
  EXPECT_TRUE(Run(ID_DISPLAY_LEVEL_CUSTOM));
  EXPECT_EQ(Qlt_GetDisplayLevel(), 1);
}

TEST_F(ViewCommandsTest, ReadingHighlightTogglesAndIsKept) {
  ASSERT_TRUE(Start({Fixture()}));
  const bool before = Ask(QLM_GETHIGHLIGHTMODE) != 0;
  Run(ID_READING_HIGHLIGHT);
  EXPECT_EQ(Ask(QLM_GETHIGHLIGHTMODE) != 0, !before);
  EXPECT_EQ(Checked(ID_READING_HIGHLIGHT), !before);
  EXPECT_EQ(Setting(app::settings::kVxrHighlightMode), before ? 0 : 1);
  Run(ID_READING_HIGHLIGHT);
  EXPECT_EQ(Ask(QLM_GETHIGHLIGHTMODE) != 0, before);
  EXPECT_EQ(Setting(app::settings::kVxrHighlightMode), before ? 1 : 0);
}

TEST_F(ViewCommandsTest, TextMarkReadingTogglesAndSaysSo) {
  ASSERT_TRUE(Start({Fixture()}));
  // Without the reading-replacement library the item is offered disabled; the Yomiza
  // items likewise.
  EXPECT_FALSE(Enabled(ID_TEXT_MARK_READING));
  EXPECT_FALSE(Enabled(ID_YOMIZA_MODE));
  EXPECT_FALSE(Enabled(ID_YOMIZA_SETTING));
  const int before = OrvaneVXR_GetTextMarkReadMode();
  ClearSpoken();
  Run(ID_TEXT_MARK_READING);
  const int after = OrvaneVXR_GetTextMarkReadMode();
  EXPECT_EQ(after, before != 0 ? 0 : -1);
  EXPECT_EQ(Checked(ID_TEXT_MARK_READING), after == 0);
  std::string spoken;
  for (const std::string& text : Spoken()) spoken += text;
  EXPECT_NE(spoken.find(after != 0 ? "読み上げません" : "読み上げます"), std::string::npos) << spoken;
}

TEST_F(ViewCommandsTest, ReservedSpeechCommandsAreServedAndDoNothing) {
  ASSERT_TRUE(Start({Fixture()}));
  ControlSpy spy(Control());
  ClearSpoken();
  for (UINT id : {ID_SPEAK_NOTHING, ID_SPEAK_RESERVED_FIRST, ID_SPEAK_RESERVED_LAST}) {
    EXPECT_TRUE(Run(id)) << id;
    EXPECT_TRUE(Enabled(id)) << id;
  }
  for (UINT reading : {QLM_GETRANGEDOCUMENT, QLM_SPEAKCARETCHAR, QLM_GETCARETINFO}) EXPECT_EQ(spy.Count(reading), 0);
  EXPECT_TRUE(Spoken().empty());
}

TEST_F(ViewCommandsTest, PrintSendsTheDocumentNameAndKeepsTheModifiedFlag) {
  ASSERT_TRUE(Start({Fixture()}));
  ASSERT_FALSE(Frame().GetActiveDocument().Wysiwyg());
  // Showing the page frame for the print re-creates the view; the spy watches this control.
  Frame().GetActiveDocument().recreateView = nullptr;
  ControlSpy spy(Control());
  ui::ScriptedDialogPresenter dialogs;  // the control's print dialog, cancelled
  ui::ScopedDialogPresenter scope(dialogs);
  dialogs.Expect([](ui::DialogRunner& run) { run.Escape(); });
  ClearSpoken();
  EXPECT_TRUE(Run(ID_FILE_PRINT));
  EXPECT_EQ(dialogs.PendingScripts(), 0u);
  const SentMessage* print = spy.Last(QLM_PRINT);
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->text, "notes.oml");
  EXPECT_FALSE(Frame().GetActiveDocument().IsModified());
  // The page frame shown and hidden for the print is no choice of the user's: not told.
  EXPECT_EQ(Spoken(), std::vector<std::string>{"印刷を取り消しました"});
}

TEST_F(ViewCommandsTest, PrintFailureIsReportedAndLosesNothing) {
  ASSERT_TRUE(Start({Fixture()}));
  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDOK);
  ui::ScopedMessageBoxPresenter scope(boxes);
  Frame().GetActiveDocument().recreateView = nullptr;  // the spy watches this control
  ControlSpy spy(Control());
  spy.throwOn = QLM_PRINT;
  EXPECT_TRUE(Run(ID_FILE_PRINT));
  ASSERT_EQ(boxes.Asked().size(), 1u);
  EXPECT_EQ(boxes.Asked()[0].text, u"印刷命令でエラーが発生しました。\nドキュメントを保存してください");
  EXPECT_EQ(boxes.Asked()[0].type & 0xF0, static_cast<UINT>(MB_ICONERROR));
  spy.throwOn = 0;
  xml::Document after;
  ASSERT_NE(SendMessageW(Control(), QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&after)), 0);
  EXPECT_NE(after.xml().find(u"linear equations"), std::string::npos);
}

// The view's accelerators are translated before the frame's: Ctrl+Numpad9 copies (the
// frame's table would read the whole document).
TEST_F(ViewCommandsTest, ViewAcceleratorsWinOverTheFramesForKeysInTheView) {
  ASSERT_TRUE(Start({Fixture()}, true));
  QWidget* host = ShowAndFocus();
  ControlSpy spy(Control());
  spy.answers[QLM_RUBY] = 0;  // the key's message, not the dialog it opens
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    UINT message;
  };
  const Case cases[] = {
      {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, QLM_RUBY},
      {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, QLM_YOMI},
      {Qt::Key_9, Qt::ControlModifier | Qt::KeypadModifier, WM_COPY},
  };
  for (const Case& c : cases) {
    spy.sent.clear();
    QTest::keyClick(host, c.key, c.modifiers);
    win::DispatchWaitingMessages();
    EXPECT_EQ(spy.Count(c.message), 1) << c.key;
    EXPECT_EQ(spy.Count(QLM_GETRANGEDOCUMENT), 0) << c.key;
    // Only the modifier keys reach the control.
    for (const SentMessage& m : spy.sent) {
      if (m.message == WM_KEYDOWN) {
        EXPECT_TRUE(m.wParam == VK_CONTROL || m.wParam == VK_SHIFT) << c.key << " " << m.wParam;
      }
    }
  }
  // The frame's keys still work: Ctrl+9 (not on the number pad) reads the document, a
  // part at a time (here all of it at once).
  spy.sent.clear();
  QTest::keyClick(host, Qt::Key_9, Qt::ControlModifier);
  win::DispatchWaitingMessages();
  EXPECT_EQ(spy.Count(QLM_GETLINESDOCUMENT), 1);
}

// The display settings at load: a colour record without the chemical-formula colour is
// completed from the defaults once and given to the control.
TEST_F(ViewCommandsTest, StoredColoursAreCompletedAndApplied) {
  std::array<COLORREF, 12> colors{};
  for (std::size_t i = 0; i < 11; ++i) colors[i] = 0x010101u * static_cast<COLORREF>(i + 1);
  app::AppSettings().WriteColors(colors);
  ASSERT_TRUE(Start({Fixture()}));
  tagQLCOLORINFO defaults;
  Qlt_GetDefaultColorInfo(&defaults);
  const auto stored = app::AppSettings().GetColors();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ((*stored)[11], defaults.chemical);
  EXPECT_EQ((*stored)[0], 0x010101u);
  tagQLCOLORINFO applied;
  ASSERT_NE(SendMessageW(Control(), QLM_GETCOLORINFO, 0, reinterpret_cast<LPARAM>(&applied)), 0);
  EXPECT_EQ(applied.background, 0x010101u);
  EXPECT_EQ(applied.text, 0x020202u);
  EXPECT_EQ(applied.chemical, defaults.chemical);
}

TEST_F(ViewCommandsTest, DocumentWrittenWithThePageFrameShowsIt) {
  ASSERT_TRUE(Start());
  std::string text = test_support::ReadWholeFile(kFixtureDocument);
  const std::string plain = "wysiwyg=\"0\" latexsource=\"1\"";
  ASSERT_NE(text.find(plain), std::string::npos);
  text.replace(text.find(plain), plain.size(), "wysiwyg=\"1\"");
  const fs::path path = root_ / "docs" / "pages.oml";
  std::ofstream(path, std::ios::binary) << text;
  ControlSpy spy(Control());
  ASSERT_TRUE(app_->OpenDocumentFile(path.string()));
  EXPECT_TRUE(spy.Saw(QLM_SETPAGEFRAME, 1, 0));

  // A document written without it leaves the plain display.
  spy.sent.clear();
  ASSERT_TRUE(app_->OpenDocumentFile(Fixture()));
  EXPECT_FALSE(spy.Saw(QLM_SETPAGEFRAME, 1, 0));
}

TEST_F(ViewCommandsTest, DisplayModesAreWrittenWhenTheViewCloses) {
  ASSERT_TRUE(Start({Fixture()}));
  SendMessageW(Control(), QLM_SETSPACEMODE, 2, 0);
  SendMessageW(Control(), QLM_SETENTITYMODE, 1, 0);
  const int space = static_cast<int>(LOWORD(SendMessageW(Control(), QLM_GETSPACEMODE, 0, 0)));
  const int entity = static_cast<int>(SendMessageW(Control(), QLM_GETENTITYMODE, 0, 0));
  End();
  EXPECT_EQ(Setting(u"SpaceMode"), space);
  EXPECT_EQ(Setting(u"EntityMode"), entity);
  // The next start gives them back to the control.
  ASSERT_TRUE(Start({Fixture()}));
  EXPECT_EQ(static_cast<int>(LOWORD(SendMessageW(Control(), QLM_GETSPACEMODE, 0, 0))), space);
  EXPECT_EQ(static_cast<int>(SendMessageW(Control(), QLM_GETENTITYMODE, 0, 0)), entity);
}

}  // namespace

namespace {

std::string AllSpoken(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += text + "|";
  return all;
}

TEST_F(ViewCommandsTest, ReadingCommandsSpeakTheirRange) {
  ASSERT_TRUE(Start({Fixture()}));
  // The arrow commands move the caret as the keys do: four characters into the first line.
  for (int i = 0; i < 4; ++i) Run(ID_MOVE_RIGHT);
  ClearSpoken();
  Run(ID_SPEAK_CARET_POSITION);
  EXPECT_NE(AllSpoken(Spoken()).find("1行,5文字目"), std::string::npos) << AllSpoken(Spoken());

  // Nothing selected: the selection reads nothing.
  ClearSpoken();
  Run(ID_SPEAK_SELECTION);
  EXPECT_TRUE(Spoken().empty()) << AllSpoken(Spoken());

  // The whole document is one reading, its paragraphs in order.
  ClearSpoken();
  Run(ID_SPEAK_DOCUMENT);
  const std::string all = AllSpoken(Spoken());
  const std::size_t first = all.find("Notes");
  const std::size_t last = all.find("Empty");
  ASSERT_NE(first, std::string::npos) << all;
  ASSERT_NE(last, std::string::npos) << all;
  EXPECT_LT(first, last) << all;
  // The paragraphs are heard apart by their ends, as the reading strings say them; no
  // sign stands between them, and the bar shows the words alone.
  ASSERT_EQ(Spoken().size(), 1u);
  const std::string end = text::Utf16ToUtf8(QRDSTR_ReadReturn);
  EXPECT_NE(all.find("equations. " + end + " Solve"), std::string::npos) << all;
  EXPECT_EQ(all.find("▲"), std::string::npos) << all;
  const std::u16string bar = Frame().ReadBar()->field()->text().toStdU16String();
  EXPECT_EQ(text::Utf16ToUtf8(bar) + "|", all);
  EXPECT_TRUE(std::none_of(bar.begin(), bar.end(), [](char16_t c) { return c < u' '; })) << text::Utf16ToUtf8(bar);
}

}  // namespace

namespace {

// The frame may replace its view (a change of display style): the commands and the view's
// keys then act on the new view's control.
TEST_F(ViewCommandsTest, CommandsAndKeysFollowAReplacedView) {
  ASSERT_TRUE(Start({Fixture()}, true));
  Frame().RecreateView();
  win::DispatchWaitingMessages();
  QApplication::processEvents();
  ControlSpy spy(Control());
  spy.answers[QLM_FINDREPLACE] = 0;  // the message is what counts, not the dialog it opens
  Run(ID_EDIT_FIND);
  EXPECT_TRUE(spy.Saw(QLM_FINDREPLACE, 0, 0));
  spy.answers[QLM_GETFONTSIZE] = -2;
  EXPECT_FALSE(Enabled(ID_FONT_SIZE_DOWN));

  QWidget* host = ShowAndFocus();
  spy.sent.clear();
  spy.answers[QLM_RUBY] = 0;  // the key's message, not the dialog it opens
  QTest::keyClick(host, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
  win::DispatchWaitingMessages();
  EXPECT_EQ(spy.Count(QLM_RUBY), 1);
}

}  // namespace

// With the real control, a command whose message it does not act on yet is offered disabled
// (its check mark still shown), and neither its menu item nor a key runs it.
TEST_F(ViewCommandsTest, CommandsTheControlDoesNotServeShowDisabled) {
  app::SetControlServesQuery([](UINT message) { return message != QLM_SETFONTSIZE; });
  ASSERT_TRUE(Start({Fixture()}));
  for (UINT id : {ID_FONT_SIZE_FIRST, ID_FONT_SIZE_FIRST + 2, ID_FONT_SIZE_LAST, ID_FONT_SIZE_DOWN, ID_FONT_SIZE_UP}) {
    EXPECT_FALSE(Enabled(id)) << id;
  }
  EXPECT_TRUE(Checked(ID_FONT_SIZE_FIRST + 2));  // the step in force is still shown
  EXPECT_TRUE(Enabled(ID_FORMAT_BOLD));
  app::SetControlServesQuery(nullptr);
  // Whatever the library serves today, its answer decides.
  for (const auto& [command, message] : {std::pair{ID_ALIGN_LEFT, QLM_SETALIGN}, std::pair{ID_FILE_PRINT, QLM_PRINT}}) {
    const EditMessageRow* row = FindEditMessage(message);
    EXPECT_EQ(Enabled(command), row != nullptr && row->handler != nullptr) << command;
  }
}

// A key bound to a command its menu item shows disabled runs nothing.
TEST_F(ViewCommandsTest, AKeyDoesNotRunADisabledCommand) {
  ASSERT_TRUE(Start({Fixture()}, true));
  QWidget* host = ShowAndFocus();
  ControlSpy spy(Control());
  app::SetControlServesQuery([](UINT message) { return message != QLM_SETBOLD; });
  QTest::keyClick(host, Qt::Key_B, Qt::ControlModifier);
  win::DispatchWaitingMessages();
  EXPECT_EQ(spy.Count(QLM_SETBOLD), 0);
  app::SetControlServesQuery([](UINT) { return true; });
  QTest::keyClick(host, Qt::Key_B, Qt::ControlModifier);
  win::DispatchWaitingMessages();
  EXPECT_EQ(spy.Count(QLM_SETBOLD), 1);
}

namespace {

// The box, remove-formats, group and list items are served by the control's own table and each
// sends its message.
TEST_F(ViewCommandsTest, BoxFormatRemovalAndGroupCommandsAreServedAndSent) {
  app::SetControlServesQuery(nullptr);  // the library's message table decides
  ASSERT_TRUE(Start({Fixture()}));
  const std::pair<UINT, UINT> commands[] = {{ID_BOX_FIRST + 2, QLM_SETBOXSTYLE},
                                            {ID_BOX_NONE, QLM_SETBOXSTYLE},
                                            {ID_REMOVE_FORMATS, QLM_REMOVEFORMATS},
                                            {ID_GROUP_BOX, QLM_TOGGLEGROUPBOX},
                                            {ID_GROUP_BOX_STYLE, QLM_EDITGROUPSTYLE},
                                            {ID_LIST, QLM_TOGGLELIST}};
  ControlSpy spy(Control());
  for (const auto& [id, message] : commands) {
    spy.answers = {{message, 0}, {QLM_ISINGROUP, 1}};
    spy.sent.clear();
    EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(Run(id)) << id;
    EXPECT_EQ(spy.Count(message), 1) << id;
    if (id == ID_REMOVE_FORMATS) {
      EXPECT_TRUE(spy.Saw(message, static_cast<WPARAM>(0xFFFFFFFFu), 0));  // ask
    }
  }
}

}  // namespace

namespace {

class InsertAndGoToCommandsTest : public ViewCommandsTest {
 protected:
  // Starts the program on a document of these body paragraphs, the library's own table
  // deciding which commands are served.
  void StartOn(const std::string& body) {
    app::SetControlServesQuery(nullptr);
    const fs::path path = root_ / "docs" / "spans.oml";
    std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument "
                                             "version=\"2.6\"><head/><body>"
                                          << body << "</body></OrvaneDocument>\n";
    ASSERT_TRUE(Start({path.string()}));
  }
  std::string Saved() {
    xml::Document saved;
    EXPECT_NE(SendMessageW(Control(), QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&saved)), 0);
    return text::Utf16ToUtf8(saved.xml());
  }
  int CaretLine() {
    QLCARETINFO info;
    SendMessageW(Control(), QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info.caretLine;
  }
  // The first line's characters from `from` to `to` selected.
  void SelectInFirstLine(int from, int to) {
    SendMessageW(Control(), EM_SETSEL, MAKELONG(0, to), MAKELONG(0, from));
    win::DispatchWaitingMessages();
  }
};

// The Insert menu's span, phrase and reading-cue items change the document as one undo step
// each, and are served by the control (no item offered that does nothing).
TEST_F(InsertAndGoToCommandsTest, InsertMenuItemsChangeTheDocumentAndUndo) {
  StartOn("<p>abcd</p><p>z</p>");
  const std::string plain = Saved();
  struct Case {
    UINT command;
    int from, to;  // the selection in the first line (equal: the caret)
    const char* made;
  };
  const Case cases[] = {
      {ID_PHRASE_SPAN, 1, 3, "<p>a<span class=\"phrase\">bc</span>d</p>"},
      {ID_HTML_SPAN, 0, 4, "<span type=\"html\">&lt;abcd"},
      {ID_READING_SPLIT, 1, 1, "<p>a<char>HighlightSplit</char>bcd</p>"},
      {ID_READING_SPLIT_NO_PAUSE, 1, 1, "<char nopause=\"true\">HighlightSplit</char>"},
      {ID_READING_JOIN, 1, 1, "<p>a<char>HighlightCombine</char>bcd</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_TRUE(Enabled(c.command));
    SelectInFirstLine(c.from, c.to);
    EXPECT_TRUE(Run(c.command));
    EXPECT_NE(Saved().find(c.made), std::string::npos) << Saved();
    Run(ID_EDIT_UNDO);
    EXPECT_EQ(Saved(), plain);
  }
  // HTML spans removed from the selection again.
  SelectInFirstLine(0, 4);
  Run(ID_HTML_SPAN);
  Run(ID_EDIT_SELECT_ALL);
  Run(ID_REMOVE_HTML_SPANS);
  EXPECT_EQ(Saved().find("type=\"html\""), std::string::npos) << Saved();
}

// Edit > Go To moves the caret by paragraphs and to the ends, reading the paragraph reached;
// a move past an end says so. The first line is read on its own.
TEST_F(InsertAndGoToCommandsTest, GoToMovesReadTheParagraphReached) {
  StartOn("<p>Title words</p><p>middle</p><p>last one</p>");
  ClearSpoken();
  Run(ID_GO_DOCUMENT_END);
  EXPECT_EQ(CaretLine(), 2);
  EXPECT_NE(AllSpoken(Spoken()).find("last one"), std::string::npos) << AllSpoken(Spoken());
  ClearSpoken();
  Run(ID_GO_PREVIOUS_PARAGRAPH);
  EXPECT_EQ(CaretLine(), 1);
  EXPECT_NE(AllSpoken(Spoken()).find("middle"), std::string::npos) << AllSpoken(Spoken());
  Run(ID_GO_NEXT_PARAGRAPH);
  EXPECT_EQ(CaretLine(), 2);
  ClearSpoken();
  Run(ID_GO_NEXT_PARAGRAPH);
  EXPECT_EQ(CaretLine(), 2);
  EXPECT_NE(AllSpoken(Spoken()).find("文書の末尾"), std::string::npos) << AllSpoken(Spoken());
  Run(ID_GO_DOCUMENT_START);
  EXPECT_EQ(CaretLine(), 0);
  ClearSpoken();
  Run(ID_GO_PREVIOUS_PARAGRAPH);
  EXPECT_NE(AllSpoken(Spoken()).find("文書の先頭"), std::string::npos) << AllSpoken(Spoken());
  Run(ID_GO_DOCUMENT_END);
  ClearSpoken();
  Run(ID_READ_FIRST_LINE);
  EXPECT_NE(AllSpoken(Spoken()).find("Title words"), std::string::npos) << AllSpoken(Spoken());
  EXPECT_EQ(CaretLine(), 2);  // reading the first line leaves the caret
}

// The step display switches the control's style bit and shows its check; the show and hide
// items send the control their message; a script level change outside a script says it
// cannot be used. With the reading highlight on, a read range is marked.
TEST_F(InsertAndGoToCommandsTest, StepDisplayScriptLevelAndReadRangeMarking) {
  StartOn("<p>abcd</p>");
  EXPECT_FALSE(Checked(ID_STEP_DISPLAY));
  Run(ID_STEP_DISPLAY);
  EXPECT_NE(GetWindowLongW(Control(), GWL_STYLE) & 0x40, 0);
  EXPECT_TRUE(Checked(ID_STEP_DISPLAY));
  Run(ID_STEP_DISPLAY);
  EXPECT_EQ(GetWindowLongW(Control(), GWL_STYLE) & 0x40, 0);

  ControlSpy spy(Control());
  Run(ID_SHOW_ALL_STEPS);
  Run(ID_HIDE_ALL_STEPS);
  EXPECT_TRUE(spy.Saw(QLM_SHOWALLSTEPS, TRUE, 0));
  EXPECT_TRUE(spy.Saw(QLM_SHOWALLSTEPS, FALSE, 0));

  ClearSpoken();
  Run(ID_SCRIPT_LEVEL);
  EXPECT_TRUE(spy.Saw(QLM_SETSCRIPTSTYLE, 2, 0));
  EXPECT_NE(AllSpoken(Spoken()).find("は使用できません"), std::string::npos) << AllSpoken(Spoken());

  spy.sent.clear();
  SendMessageW(Control(), QLM_SETHIGHLIGHTMODE, 1, 0);
  Run(ID_SPEAK_LINE);
  EXPECT_EQ(spy.Count(QLM_MARKREADRANGE), 1);
  spy.sent.clear();
  Run(ID_SPEAK_DOCUMENT);  // the whole document, read a part at a time, is marked too
  EXPECT_EQ(spy.Count(QLM_MARKREADRANGE), 1);
  SendMessageW(Control(), QLM_SETHIGHLIGHTMODE, 0, 0);
  spy.sent.clear();
  Run(ID_SPEAK_LINE);
  EXPECT_EQ(spy.Count(QLM_MARKREADRANGE), 0);
}

}  // namespace
