// The edit-control window driven by messages from a parent window: creation and refusal,
// focus notifications, the selection messages, caret information, the dialog code and
// the internal-failure guard.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "editctl/base/UiLanguage.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/MessageTable.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/VirtualKeys.h"
#include "platform/xml/Document.h"
#include "tests/platform/win/TestWindow.h"

namespace {

constexpr int kControlId = 7;

class EditProcTest : public wintest::WindowTestBase {
 protected:
  void SetUp() override {
    WindowTestBase::SetUp();
    ASSERT_TRUE(RegisterEditControlClass());
    parent_ = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 400, 300);
  }

  HWND CreateControl(DWORD style = 0) {
    return CreateWindowExW(0, kEditControlClassName, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200, parent_,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kControlId)), nullptr, nullptr);
  }
  static LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(hwnd, message, wParam, lParam);
  }

  // The one place the tests reach into the model: lines of plain characters, each
  // ending in its line-end node; the caret on the first node.
  static void Fill(HWND control, const std::vector<std::u16string>& texts) {
    CEditCtrl* c = GetEditControl(control);
    ASSERT_NE(c, nullptr);
    c->caretNode = c->anchorNode = nullptr;
    c->lines.RemoveAll();
    for (const std::u16string& text : texts) {
      CLineBlock* line = c->lines.AddLine(std::make_unique<CLineBlock>(&c->lines));
      for (char16_t ch : text) line->AppendNewNode(NK_TEXT, ch);
      line->AppendNewNode(NK_TEXT, u'\r');
      line->RebuildFlatNodes();
    }
    c->caretNode = c->anchorNode = c->lines.GetItem(0)->GetFlatNode(0);
  }

  // The notification codes the parent received from the control, in order.
  std::vector<WORD> Notifications(HWND control) const {
    std::vector<WORD> codes;
    for (const wintest::Logged& l : wintest::TheRecorder().Of(WM_COMMAND)) {
      if (l.hwnd == parent_ && reinterpret_cast<HWND>(l.lParam) == control && LOWORD(l.wParam) == kControlId) {
        codes.push_back(HIWORD(l.wParam));
      }
    }
    return codes;
  }

  HWND parent_ = nullptr;
};

// --- creation ---

std::unique_ptr<CEditCtrl> FailingFactory(HWND, const CREATESTRUCTW*) { throw std::bad_alloc(); }
std::unique_ptr<CEditCtrl> EmptyFactory(HWND, const CREATESTRUCTW*) { return nullptr; }

TEST_F(EditProcTest, CreationMakesTheObjectAndRefusalDestroysTheWindow) {
  HWND control = CreateControl();
  ASSERT_NE(control, nullptr);
  CEditCtrl* object = GetEditControl(control);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->hwnd, control);
  EXPECT_EQ(object->controlId, kControlId);
  EXPECT_NE(GetWindowLongPtrW(control, GWL_STYLE) & WS_CLIPCHILDREN, 0);
  EXPECT_EQ(Send(control, QLM_GETNOTIFYWINDOW), reinterpret_cast<LRESULT>(parent_));
  EXPECT_EQ(Send(control, QLM_GETINSTANCE), reinterpret_cast<LRESULT>(EditControlInstance()));
  EXPECT_EQ(Send(control, QLM_GETMOUSETIMER), 100);

  for (EditControlFactory factory : {FailingFactory, EmptyFactory}) {
    ScopedEditControlFactory scope(factory);
    HWND refused = CreateControl();
    EXPECT_EQ(refused, nullptr);
  }
  // Only the first control's window exists under the parent.
  int children = 0;
  EnumChildWindows(parent_, [](HWND, LPARAM count) { ++*reinterpret_cast<int*>(count); return TRUE; },
                   reinterpret_cast<LPARAM>(&children));
  EXPECT_EQ(children, 1);

  EXPECT_TRUE(DestroyWindow(control));
  EXPECT_EQ(GetEditControl(control), nullptr);
  EXPECT_EQ(Send(control, QLM_GETMOUSETIMER), 0);
}

TEST_F(EditProcTest, EveryPrivateMessageHasOneRowAndTheNumbersAreFixed) {
  int privateRows = 0, standardRows = 0, notificationRows = 0;
  for (const EditMessageRow& row : EditMessageTable()) {
    if (row.kind == EditMessageKind::Private) ++privateRows;
    if (row.kind == EditMessageKind::Standard) ++standardRows;
    if (row.kind == EditMessageKind::Notification) {
      ++notificationRows;
      EXPECT_EQ(FindEditNotification(row.number), &row) << row.name;
    } else {
      EXPECT_EQ(FindEditMessage(row.number), &row) << row.name;
    }
  }
  EXPECT_EQ(privateRows, 151);
  EXPECT_EQ(standardRows, 49);  // WM_GETOBJECT among them, for screen readers
  EXPECT_EQ(notificationRows, 30);
  EXPECT_EQ(QLM_NEWDOCUMENT, WM_USER + 300);
  EXPECT_EQ(QLM_GETINSTANCE, WM_USER + 9999);
  EXPECT_EQ(QLM_GETRANGEDOCUMENT, 1544u);
  EXPECT_NE(QLN_SAVEANDQUIT, QLN_POINTERMOVE);
  EXPECT_EQ(FindEditNotification(QLN_SAVEANDQUIT)->name, std::string("QLN_SAVEANDQUIT"));
  EXPECT_EQ(FindEditMessage(QLM_GETDOCPATH), nullptr);
}

TEST_F(EditProcTest, MessagesNotServedYetAnswerAsDefWindowProc) {
  HWND control = CreateControl();
  for (UINT message : {static_cast<UINT>(QLM_CANPASTE), static_cast<UINT>(WM_KEYDOWN), 0x7777u}) {
    EXPECT_EQ(Send(control, message, 1, 2), DefWindowProcW(control, message, 1, 2)) << message;
  }
  // The message being handled is recorded in the object.
  CEditCtrl* object = GetEditControl(control);
  Send(control, QLM_GETZOOM, 5, 6);
  EXPECT_EQ(object->currentMessage, QLM_GETZOOM);
  EXPECT_EQ(object->currentWParam, 5u);
  EXPECT_EQ(object->currentLParam, 6);
}

// --- focus ---

TEST_F(EditProcTest, FocusNotifiesTheParentWithoutMarkingTheDocumentModified) {
  HWND control = CreateControl();
  CEditCtrl* object = GetEditControl(control);
  SetFocus(control);
  EXPECT_NE(object->styleWord & SW_FOCUS, 0);
  SetFocus(parent_);
  EXPECT_EQ(object->styleWord & SW_FOCUS, 0);
  EXPECT_EQ(Notifications(control), (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS}));
  EXPECT_EQ(Send(control, EM_GETMODIFY), FALSE);

  // Focus going to a child of the control (its candidate field) keeps the focus state.
  HWND field = wintest::CreateTestWindow(control, 2000);
  SetFocus(control);
  SetFocus(field);
  EXPECT_NE(object->styleWord & SW_FOCUS, 0);
  EXPECT_EQ(Notifications(control).back(), EN_SETFOCUS);

  EXPECT_EQ(Send(control, EM_SETMODIFY, TRUE), TRUE);
  EXPECT_EQ(Send(control, EM_GETMODIFY), TRUE);
  EXPECT_EQ(Send(control, EM_SETMODIFY, FALSE), FALSE);
  EXPECT_EQ(Send(control, EM_GETMODIFY), FALSE);
}

// --- selection ---

TEST_F(EditProcTest, GetSelAndSetSelIncludingSelectAll) {
  HWND control = CreateControl();
  Fill(control, {u"ab", u"cd", u"01234567"});
  DWORD caret = 0xDEAD, anchor = 0xBEEF;
  EXPECT_EQ(Send(control, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&anchor)), FALSE);
  EXPECT_EQ(anchor, 0xBEEFu);

  ASSERT_EQ(Send(control, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), reinterpret_cast<LPARAM>(&anchor)), TRUE);
  EXPECT_EQ(caret, anchor);  // no selection: both ends equal

  // EM_SETSEL takes (line, index); EM_GETSEL reports (index, line).
  ASSERT_EQ(Send(control, EM_SETSEL, MAKEWPARAM(2, 5), MAKELPARAM(2, 7)), TRUE);
  Send(control, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), reinterpret_cast<LPARAM>(&anchor));
  EXPECT_EQ(caret, MAKELONG(5, 2));
  EXPECT_EQ(anchor, MAKELONG(7, 2));

  // A missing anchor node makes the anchor the caret.
  ASSERT_EQ(Send(control, EM_SETSEL, MAKEWPARAM(1, 1), MAKELPARAM(9, 9)), TRUE);
  Send(control, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), reinterpret_cast<LPARAM>(&anchor));
  EXPECT_EQ(caret, MAKELONG(1, 1));
  EXPECT_EQ(anchor, MAKELONG(1, 1));

  // No caret node there: refused, the selection stays.
  EXPECT_EQ(Send(control, EM_SETSEL, MAKEWPARAM(5, 0), 0), FALSE);
  Send(control, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
  EXPECT_EQ(caret, MAKELONG(1, 1));

  // (-1, -1): the whole document, first node to the last line's end node.
  ASSERT_EQ(Send(control, EM_SETSEL, static_cast<WPARAM>(-1), -1), TRUE);
  Send(control, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), reinterpret_cast<LPARAM>(&anchor));
  EXPECT_EQ(caret, MAKELONG(0, 0));
  EXPECT_EQ(anchor, MAKELONG(8, 2));
}

TEST_F(EditProcTest, CaretInfoCarriesPositionsPastSixteenBits) {
  HWND control = CreateControl();
  Fill(control, {u"a", std::u16string(70000, u'x')});
  QLCARETINFO set;
  set.caretLine = 1;
  set.caretIndex = 69999;
  set.anchorLine = 1;
  set.anchorIndex = 65536;
  ASSERT_EQ(Send(control, QLM_SETCARETINFO, 0, reinterpret_cast<LPARAM>(&set)), TRUE);

  QLCARETINFO got;
  ASSERT_EQ(Send(control, QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&got)), TRUE);
  EXPECT_EQ(got.caretIndex, 69999);
  EXPECT_EQ(got.anchorIndex, 65536);
  EXPECT_EQ(got.caretLine, 1);
  DWORD caret = 0;
  EXPECT_EQ(Send(control, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0), -1);
  EXPECT_EQ(caret, 0xFFFFFFFFu);  // the 16-bit form cannot carry 69999: no cut value

  // Refusals leave the selection.
  EXPECT_EQ(Send(control, QLM_SETCARETINFO, 0, 0), FALSE);
  QLCARETINFO outside = set;
  outside.caretLine = 2;
  EXPECT_EQ(Send(control, QLM_SETCARETINFO, 0, reinterpret_cast<LPARAM>(&outside)), FALSE);
  outside.caretLine = -1;
  EXPECT_EQ(Send(control, QLM_SETCARETINFO, 0, reinterpret_cast<LPARAM>(&outside)), FALSE);
  Send(control, QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.caretIndex, 69999);
  EXPECT_EQ(Send(control, QLM_GETCARETINFO, 0, 0), FALSE);
}

TEST_F(EditProcTest, CaretInfoFlagBitsForATableOfCaretNodes) {
  HWND control = CreateControl();
  Fill(control, {u"abcdefghi"});
  CEditCtrl* object = GetEditControl(control);
  CLineBlock* line = object->lines.GetItem(0);
  auto node = [&](int i) { return line->GetFlatNode(i); };
  node(1)->kind = NK_MATH;
  node(2)->kind = NK_TEXTTEX;
  node(3)->SetBold(true);
  node(4)->SetItalic(true);
  node(5)->flags |= static_cast<std::uint32_t>(QLBOX_RUBY) << NF_BOXSTYLE_SHIFT;
  node(6)->SetSpanData(std::make_unique<CSpanData>(node(6)));
  node(6)->SpanData()->SetValue("yomi", u"よみ");
  node(7)->SetSpanData(std::make_unique<CSpanData>(node(7)));
  node(7)->SpanData()->SetValue("voice", u"v");
  node(8)->SetBold(true);
  node(8)->SetItalic(true);
  node(8)->flags |= NF_ROWSTART;

  struct Case {
    int index;
    std::uint32_t flags;
    std::uint8_t flagByte;
  };
  const Case cases[] = {
      {0, 0, 0},           {1, QLCI_MATH, 0},  {2, QLCI_TEXKIND, 0}, {3, QLCI_BOLD, 0},
      {4, QLCI_ITALIC, 0}, {5, QLCI_RUBY, 0},  {6, QLCI_YOMI, 0},    {7, QLCI_VOICE, 0},
      {8, QLCI_BOLD | QLCI_ITALIC, 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Send(control, EM_SETSEL, MAKEWPARAM(0, static_cast<WORD>(c.index)), static_cast<LPARAM>(-1)), TRUE);
    QLCARETINFO info;
    info.flags = 0xFFFFFFFF;
    ASSERT_EQ(Send(control, QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
    EXPECT_EQ(info.flags, c.flags) << c.index;
    EXPECT_EQ(info.flagByte, c.flagByte) << c.index;
    EXPECT_EQ(info.caretIndex, c.index);
    EXPECT_EQ(info.anchorIndex, c.index);  // no anchor: copies of the caret
    EXPECT_EQ(info.caretLevel, 0);
  }
}

TEST_F(EditProcTest, CaretInfoElementIsACountedHandleThatOutlivesTheNode) {
  HWND control = CreateControl();
  Fill(control, {u"ab"});
  CEditCtrl* object = GetEditControl(control);
  xml::Document doc;
  xml::Node element = doc.createElement(u"img");
  element.setAttribute(u"alt", u"kept");
  CCharNode* first = object->lines.GetItem(0)->GetFlatNode(0);
  first->SetElement(element);

  QLCARETINFO info;
  ASSERT_EQ(Send(control, QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
  ASSERT_FALSE(info.element.isNull());
  element = xml::Node();
  doc = xml::Document::null();
  object->caretNode = object->anchorNode = nullptr;
  object->lines.RemoveAll();  // the node and the model's reference are gone
  EXPECT_EQ(info.element.getAttribute(u"alt"), u"kept");
}

// --- dialog code ---

TEST_F(EditProcTest, DialogCodeForTabEnterAndEscAcrossTheStyleFlags) {
  constexpr LRESULT kAll = DLGC_WANTALLKEYS;
  struct Case {
    DWORD style;
    LRESULT tab, enter, escape;
  };
  // The caret is at the top level of a line: no structure holds it.
  const Case cases[] = {
      {0, kAll, kAll, kAll},
      {QLS_TABTODIALOG, 0, kAll, kAll},
      {QLS_ENTERTODIALOG, kAll, 0, kAll},
      {QLS_READONLY, 0, kAll, kAll},
      {QLS_DIALOG, 0, 0, 0},
      {QLS_DIALOG | QLS_TABTODIALOG | QLS_ENTERTODIALOG, 0, 0, 0},
  };
  for (const Case& c : cases) {
    HWND control = CreateControl(c.style);
    ASSERT_NE(control, nullptr);
    auto ask = [&](BYTE key) {
      MSG msg;
      msg.hwnd = control;
      msg.message = WM_KEYDOWN;
      msg.wParam = key;
      return Send(control, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg));
    };
    EXPECT_EQ(ask(VK_TAB), c.tab) << c.style;
    EXPECT_EQ(ask(VK_RETURN), c.enter) << c.style;
    EXPECT_EQ(ask(VK_ESCAPE), c.escape) << c.style;
    EXPECT_EQ(ask('A'), kAll) << c.style;
    EXPECT_EQ(Send(control, WM_GETDLGCODE, 0, 0), kAll);
    MSG chr;
    chr.message = WM_CHAR;
    chr.wParam = VK_TAB;
    EXPECT_EQ(Send(control, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&chr)), kAll);
    DestroyWindow(control);
  }
  // In a dialog field, Enter with Ctrl held stays with the control.
  HWND field = CreateControl(QLS_DIALOG);
  std::array<BYTE, 256> keys{};
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys.data());
  MSG msg;
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_RETURN;
  EXPECT_EQ(Send(field, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&msg)), kAll);
}

TEST_F(EditProcTest, DialogCodeInsideAStructureKeepsTheKeysInTheControl) {
  for (DWORD style : {static_cast<DWORD>(QLS_DIALOG), static_cast<DWORD>(QLS_READONLY)}) {
    HWND control = CreateControl(style);
    Fill(control, {u"x"});
    CLineBlock* line = GetEditControl(control)->lines.GetItem(0);
    CCharNode* base = line->GetFlatNode(0);
    CCharNode* script = base->links.AddNodeToLink(145, u'2');  // a right superscript
    ASSERT_NE(script, nullptr);
    line->RebuildFlatNodes();
    QLCARETINFO at;
    at.caretLine = at.anchorLine = 0;
    at.caretIndex = at.anchorIndex = script->flatIndex;
    ASSERT_EQ(Send(control, QLM_SETCARETINFO, 0, reinterpret_cast<LPARAM>(&at)), TRUE);
    ASSERT_EQ(Send(control, QLM_GETCARETLEVEL), script->GetDisplayLevel());
    auto ask = [&](BYTE key) {
      MSG msg;
      msg.message = WM_KEYDOWN;
      msg.wParam = key;
      return Send(control, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&msg));
    };
    EXPECT_EQ(ask(VK_TAB), DLGC_WANTALLKEYS) << style;
    EXPECT_EQ(ask(VK_RETURN), DLGC_WANTALLKEYS) << style;
    // Inside a span the Tab key goes to the dialog.
    base->flags |= NF_SPAN;
    EXPECT_EQ(ask(VK_TAB), 0) << style;
    base->flags &= ~NF_SPAN;
    DestroyWindow(control);
  }
}

// --- internal failure ---

LRESULT Fails(CEditCtrl&, WPARAM, LPARAM) { throw std::runtime_error("broken handler"); }

// Answers the box, and meanwhile asks the control what it still answers.
class ProbingPresenter : public ui::MessageBoxPresenter {
 public:
  ProbingPresenter(HWND control, int answer) : control_(control), answer_(answer) {}
  ui::MessageBoxAnswer Present(const ui::MessageBoxRequest& request) override {
    asked.push_back(request);
    mouseTimerDuringBox = SendMessageW(control_, QLM_GETMOUSETIMER, 0, 0);
    instanceDuringBox = SendMessageW(control_, QLM_GETINSTANCE, 0, 0);
    flagDuringBox = InInternalFailure();
    return {answer_, false, false};
  }
  std::vector<ui::MessageBoxRequest> asked;
  LRESULT mouseTimerDuringBox = -1;
  LRESULT instanceDuringBox = 0;
  bool flagDuringBox = false;

 private:
  HWND control_;
  int answer_;
};

TEST_F(EditProcTest, FailureBoxContinueKeepsEditingAndGuardsDispatchMeanwhile) {
  SetJapaneseUiOverride(true);
  HWND control = CreateControl();
  ScopedEditMessageOverride failing(QLM_GETZOOM, Fails);
  ProbingPresenter presenter(control, IDYES);
  ui::ScopedMessageBoxPresenter scope(presenter);
  EXPECT_EQ(Send(control, QLM_GETZOOM, 0x12, 0x34), 0);
  ASSERT_EQ(presenter.asked.size(), 1u);
  const ui::MessageBoxRequest& box = presenter.asked[0];
  EXPECT_EQ(box.caption, u"アプリケーションエラー");
  EXPECT_EQ(box.type & 0xF, MB_YESNO);
  EXPECT_NE(box.text.find(u"\nMessage=0x06BC(1724) 00000012:00000034"), std::u16string::npos);
  ASSERT_EQ(box.buttonTexts.size(), 2u);
  EXPECT_EQ(box.buttonTexts[0].id, IDYES);
  EXPECT_EQ(box.buttonTexts[0].text, u"作業を続ける");
  EXPECT_EQ(box.buttonTexts[1].text, u"保存して終了");
  // The English interface's box says the same in English.
  SetJapaneseUiOverride(false);
  EXPECT_EQ(Send(control, QLM_GETZOOM, 0x12, 0x34), 0);
  SetJapaneseUiOverride(std::nullopt);
  ASSERT_EQ(presenter.asked.size(), 2u);
  EXPECT_EQ(presenter.asked[1].caption, u"Application Error");
  EXPECT_EQ(presenter.asked[1].text.rfind(u"An error occurred in the application", 0), 0u);
  EXPECT_EQ(presenter.asked[1].buttonTexts[0].text, u"Continue Working");
  EXPECT_EQ(presenter.asked[1].buttonTexts[1].text, u"Save and Quit");

  // While the box was up only the saving messages (and the instance query) got through.
  EXPECT_TRUE(presenter.flagDuringBox);
  EXPECT_EQ(presenter.mouseTimerDuringBox, 0);
  EXPECT_EQ(presenter.instanceDuringBox, reinterpret_cast<LRESULT>(EditControlInstance()));

  // Afterwards editing goes on.
  EXPECT_FALSE(InInternalFailure());
  EXPECT_EQ(Send(control, QLM_GETMOUSETIMER), 100);
  EXPECT_TRUE(Notifications(control).empty());
}

TEST_F(EditProcTest, SaveAndQuitWritesARecoveryCopyNotifiesItsOwnCodeAndNeverExits) {
  const std::filesystem::path state = std::filesystem::path(::testing::TempDir()) / "editproc-state";
  std::filesystem::remove_all(state);
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  HWND control = CreateControl();
  Fill(control, {u"kept"});
  ScopedEditMessageOverride failing(QLM_GETZOOM, Fails);
  ui::ScriptedMessageBoxPresenter presenter;
  presenter.Answer(IDNO);
  ui::ScopedMessageBoxPresenter scope(presenter);
  // The host learns the recovery copy's path while it is told: the control is still guarded.
  LRESULT timerWhileSaving = -1;
  bool guardedWhileSaving = false;
  std::string recovery;
  rec().on[WM_COMMAND] = [&](HWND, UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (HIWORD(wParam) == QLN_SAVEANDQUIT) {
      guardedWhileSaving = InInternalFailure();
      timerWhileSaving = SendMessageW(reinterpret_cast<HWND>(lParam), QLM_GETMOUSETIMER, 0, 0);
      char path[1024] = {};
      if (SendMessageW(reinterpret_cast<HWND>(lParam), QLM_GETRECOVERYPATH, sizeof path,
                       reinterpret_cast<LPARAM>(path)) > 0) {
        recovery = path;
      }
    }
    return 0;
  };

  EXPECT_EQ(Send(control, QLM_GETZOOM), 0);
  EXPECT_EQ(Notifications(control), (std::vector<WORD>{QLN_SAVEANDQUIT}));
  EXPECT_TRUE(guardedWhileSaving);
  EXPECT_EQ(timerWhileSaving, 0);
  // The copy lies in the user's state folder and holds the document.
  ASSERT_FALSE(recovery.empty());
  EXPECT_EQ(std::filesystem::path(recovery).parent_path(), state / "Brisvale" / "recovery");
  xml::Document copy;
  ASSERT_TRUE(copy.load(recovery));
  EXPECT_NE(copy.asNode().text().find(u"kept"), std::u16string::npos);
  // The process and the control go on; the host decides when to quit.
  EXPECT_TRUE(IsWindow(control));
  EXPECT_TRUE(presenter.Failures().empty());
  EXPECT_FALSE(InInternalFailure());
}

// --- query and setting messages ---

TEST_F(EditProcTest, GettersRespectTheCallersBufferSize) {
  HWND control = CreateControl();
  char face[8];
  std::fill(std::begin(face), std::end(face), 'Z');
  const LRESULT font = Send(control, QLM_GETFONT, 6, reinterpret_cast<LPARAM>(face));
  EXPECT_EQ(LOWORD(font), 12);
  EXPECT_EQ(HIWORD(font), 0);
  EXPECT_STREQ(face, "MS UI");  // five bytes and the terminator
  EXPECT_EQ(face[6], 'Z');
  EXPECT_EQ(LOWORD(Send(control, QLM_GETFONT, 0, 0)), 12);

  Fill(control, {u"a"});
  GetEditControl(control)->lines.GetItem(0)->SetParagraphAttribute("class", u"wide-value");
  char small[5] = {'Z', 'Z', 'Z', 'Z', 'Z'};
  QLTEXTBUFFER buffer{small, 5};
  EXPECT_EQ(Send(control, QLM_GETLINEATTRIBUTE, reinterpret_cast<WPARAM>("class"), reinterpret_cast<LPARAM>(&buffer)),
            FALSE);
  EXPECT_STREQ(small, "");
  char big[32];
  QLTEXTBUFFER enough{big, 32};
  EXPECT_EQ(Send(control, QLM_GETLINEATTRIBUTE, reinterpret_cast<WPARAM>("class"), reinterpret_cast<LPARAM>(&enough)),
            TRUE);
  EXPECT_STREQ(big, "wide-value");
  EXPECT_EQ(Send(control, QLM_GETLINEATTRIBUTE, reinterpret_cast<WPARAM>("none"), reinterpret_cast<LPARAM>(&enough)),
            FALSE);
  EXPECT_EQ(Send(control, QLM_GETLINEATTRIBUTE, reinterpret_cast<WPARAM>("class"), 0), FALSE);
}

TEST_F(EditProcTest, SettingMessagesStoreAndReport) {
  HWND control = CreateControl();
  EXPECT_EQ(Send(control, QLM_SETENTITYMODE, 3), FALSE);
  EXPECT_EQ(Send(control, QLM_GETENTITYMODE), 2);
  EXPECT_EQ(Send(control, QLM_SETENTITYMODE, 1), TRUE);
  EXPECT_EQ(Send(control, QLM_GETENTITYMODE), 1);
  EXPECT_EQ(Send(control, QLM_SETSPACEMODE, 9, TRUE), TRUE);
  EXPECT_EQ(Send(control, QLM_GETSPACEMODE), 1);
  EXPECT_EQ(Send(control, QLM_SETSPACEMODE, 1, TRUE), FALSE);  // unchanged
  EXPECT_EQ(Send(control, QLM_SETMOUSETIMER, 250), 100);
  EXPECT_EQ(Send(control, QLM_GETMOUSETIMER), 250);
  EXPECT_EQ(Send(control, QLM_SETNOTIFYWINDOW, reinterpret_cast<WPARAM>(parent_)), FALSE);
  EXPECT_EQ(Send(control, QLM_SETNOTIFYWINDOW, 0), TRUE);
  EXPECT_EQ(Send(control, QLM_ISVALIDPARAM, 0, 0), FALSE);
  EXPECT_EQ(Send(control, QLM_ISVALIDPARAM, 0, 1), TRUE);
  EXPECT_EQ(Send(control, QLM_SETCHEMICALMODE, TRUE), TRUE);
  EXPECT_EQ(Send(control, QLM_SETCHEMICALMODE, TRUE), FALSE);
  EXPECT_EQ(Send(control, QLM_GETCHEMICALMODE), TRUE);
  std::int32_t spacing[2] = {4, 3};
  EXPECT_EQ(Send(control, QLM_SETSPACING, 0, reinterpret_cast<LPARAM>(spacing)), TRUE);
  std::int32_t back[2] = {0, 0};
  EXPECT_EQ(Send(control, QLM_GETSPACING, 0, reinterpret_cast<LPARAM>(back)), TRUE);
  EXPECT_EQ(back[0], 4);
  EXPECT_EQ(back[1], 3);
  EXPECT_EQ(Send(control, QLM_GETSPACING, 0, 0), FALSE);
  EXPECT_EQ(Send(control, QLM_GETPAGESPACING), 0);  // pages are shown
  EXPECT_EQ(Send(control, QLM_MODIFYSTYLE, 0, QLS_NOPAGEFRAME), TRUE);
  Send(control, QLM_SETPAGESPACING, 20, -1);
  EXPECT_EQ(Send(control, QLM_GETPAGESPACING), 20);
  EXPECT_EQ(GetEditControl(control)->pageSpacingY, 20);
  EXPECT_EQ(Send(control, QLM_GETCARETLEVEL), 0);
  EXPECT_EQ(Send(control, QLM_GETALIGN), 0);
}

}  // namespace
