/*
 * Tests the window calls for creation, destruction, window longs, subclassing, tree queries,
 * geometry, focus, capture and scroll bars. The windows mostly use the class whose procedure
 * writes to the shared recorder; a test acts on them and then compares the log or the state it
 * queries. Several tests clear the log once their windows exist, so that only messages of the call
 * under test remain. A behaviour put into the recorder stays active until it is erased or the
 * fixture replaces the recorder.
 */
#include <gtest/gtest.h>

#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/Window.h"
#include "tests/platform/win/TestWindow.h"

using namespace wintest;

namespace {

class WindowTest : public WindowTestBase {};

TEST_F(WindowTest, CreationSendsNcCreateCreateSizeMoveInOrder) {
  HWND hwnd = CreateTestWindow();
  ASSERT_TRUE(IsWindow(hwnd));
  std::vector<UINT> seen;
  for (const Logged& l : rec().log) seen.push_back(l.message);
  const std::vector<UINT> expected{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW};
  ASSERT_GE(seen.size(), expected.size());
  // Only the first five are compared, since more messages may follow the creation ones. The size
  // assertion above keeps begin() + 5 inside the vector.
  EXPECT_EQ(std::vector<UINT>(seen.begin(), seen.begin() + 5), expected);
  // The low word is the width and the high word the height, here the default 200 by 100 of
  // CreateTestWindow.
  EXPECT_EQ(rec().Of(WM_SIZE)[0].lParam, MAKELPARAM(200, 100));
  EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(WindowTest, CreateRefusalDestroysAndReturnsNull) {
  struct Case {
    UINT message;
    LRESULT answer;
  };
  // The two messages refuse with different values: -1 for WM_CREATE, FALSE for WM_NCCREATE.
  for (Case c : {Case{WM_CREATE, -1}, Case{WM_NCCREATE, FALSE}}) {
    rec().log.clear();
    rec().on[c.message] = [answer = c.answer](HWND, UINT, WPARAM, LPARAM) { return answer; };
    EXPECT_EQ(CreateTestWindow(), nullptr) << c.message;
    rec().on.erase(c.message);
    EXPECT_FALSE(rec().Of(WM_NCDESTROY).empty()) << "a refused window is torn down";
    // WM_SIZE follows WM_CREATE in a normal creation, so its absence shows that creation stopped
    // at the refusal.
    EXPECT_TRUE(rec().Of(WM_SIZE).empty());
  }
}

TEST_F(WindowTest, UnknownClassAndChildWithoutParentFail) {
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindowExW(0, kClass, u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  // Class names compare without case.
  EXPECT_NE(CreateWindowExW(0, u"sayvanetestwindow", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, DestroyOrderIsParentDestroyThenChildrenThenParentNcDestroy) {
  HWND parent = CreateTestWindow();
  HWND child = CreateTestWindow(parent, 7);
  HWND grandchild = CreateTestWindow(child, 8);
  rec().log.clear();
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> seen;
  for (const Logged& l : rec().log)
    if (l.message == WM_DESTROY || l.message == WM_NCDESTROY) seen.emplace_back(l.hwnd, l.message);
  // WM_DESTROY travels down the tree and WM_NCDESTROY comes back up. A parent handling WM_DESTROY
  // therefore still has its children, while at its WM_NCDESTROY they are already gone.
  const std::vector<std::pair<HWND, UINT>> expected{{parent, WM_DESTROY},      {child, WM_DESTROY},
                                                    {grandchild, WM_DESTROY},  {grandchild, WM_NCDESTROY},
                                                    {child, WM_NCDESTROY},     {parent, WM_NCDESTROY}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(DestroyWindow(parent)) << "a second destroy is refused";
  EXPECT_EQ(SendMessageW(child, WM_USER, 0, 0), 0) << "a dead handle answers 0";
}

TEST_F(WindowTest, ProcedureMayDestroyItsOwnWindowWhileRunning) {
  HWND hwnd = CreateTestWindow();
  // The answer 42 must still reach the sender although the window is gone when the procedure
  // returns, so the dispatch may not depend on the window after the call.
  rec().on[WM_USER] = [](HWND h, UINT, WPARAM, LPARAM) {
    DestroyWindow(h);
    return LRESULT{42};
  };
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 42);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, WindowLongsExtraSlotUserDataIdAndStyle) {
  HWND parent = CreateTestWindow();
  HWND child = CreateTestWindow(parent, 1001);
  int object = 0;
  // The class asked for 4 extra bytes: slot 0 still holds a whole pointer.
  EXPECT_EQ(SetWindowLongPtrW(child, 0, reinterpret_cast<LONG_PTR>(&object)), 0);
  EXPECT_EQ(GetWindowLongPtrW(child, 0), reinterpret_cast<LONG_PTR>(&object));
  // With 8-byte pointers slot 0 covers bytes 0 to 7, so offset 8 is the first one past it.
  EXPECT_EQ(SetWindowLongPtrW(child, 8, 5), 0) << "beyond the extra bytes nothing is stored";
  EXPECT_EQ(GetWindowLongPtrW(child, 8), 0);
  SetWindowLongPtrW(child, GWLP_USERDATA, 99);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_USERDATA), 99);
  EXPECT_EQ(GetDlgCtrlID(child), 1001);
  EXPECT_EQ(GetDlgItem(parent, 1001), child);

  rec().log.clear();
  const DWORD old = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
  // The bit is added to the old style, because the call replaces the whole value and would
  // otherwise drop WS_CHILD and WS_VISIBLE.
  SetWindowLongW(child, GWL_STYLE, static_cast<LONG>(old | 0x400));
  auto changed = rec().Of(WM_STYLECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  // wParam tells which of the window's longs changed.
  EXPECT_EQ(changed[0].wParam, static_cast<WPARAM>(GWL_STYLE));
  const auto* ss = reinterpret_cast<const STYLESTRUCT*>(changed[0].lParam);
  (void)ss;  // valid only during the message; the window's style is checked instead
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)), old | 0x400);
}

// The fixture does not reset this log, so a test clears it before use.
std::vector<std::string>& ChainLog() {
  static std::vector<std::string> log;
  return log;
}
// Each subclass procedure hands its messages on to the procedure it replaced, which is kept here
// because a plain function has no state of its own.
WNDPROC g_firstPrevious = nullptr;
WNDPROC g_secondPrevious = nullptr;
LRESULT FirstSubclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Every message of the window passes through here, so only the test's own one is logged.
  if (m == WM_USER + 5) ChainLog().push_back("first");
  return CallWindowProcW(g_firstPrevious, h, m, w, l);
}
LRESULT SecondSubclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 5) ChainLog().push_back("second");
  return CallWindowProcW(g_secondPrevious, h, m, w, l);
}

TEST_F(WindowTest, SubclassChainRunsNewestFirstAndCanBeUndone) {
  HWND hwnd = CreateTestWindow();
  ChainLog().clear();
  // SetWindowLongPtrW returns the procedure it replaces. The first call yields the class
  // procedure, the second the one that leads to FirstSubclass, which links the chain second,
  // first, class.
  g_firstPrevious = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FirstSubclass)));
  g_secondPrevious = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SecondSubclass)));
  EXPECT_EQ(g_firstPrevious, &RecordingProc);
  rec().on[WM_USER + 5] = [](HWND, UINT, WPARAM, LPARAM) {
    ChainLog().push_back("class");
    return LRESULT{3};
  };
  // The 3 comes from the class behaviour and passes back unchanged through both subclasses.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 5, 0, 0), 3);
  EXPECT_EQ(ChainLog(), (std::vector<std::string>{"second", "first", "class"}));
  // Putting back the saved procedure removes the newest link only. Restoring g_firstPrevious
  // instead would cut out both subclasses at once.
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_secondPrevious));
  ChainLog().clear();
  SendMessageW(hwnd, WM_USER + 5, 0, 0);
  EXPECT_EQ(ChainLog(), (std::vector<std::string>{"first", "class"}));
}

TEST_F(WindowTest, TreeQueriesAndEnumeration) {
  HWND top = CreateTestWindow();
  HWND a = CreateTestWindow(top, 1);
  HWND b = CreateTestWindow(top, 2);
  HWND a1 = CreateTestWindow(a, 3);
  EXPECT_EQ(GetParent(a1), a);
  // IsChild holds for descendants at any depth, whereas GetParent above names the direct parent.
  EXPECT_TRUE(IsChild(top, a1));
  EXPECT_FALSE(IsChild(a, b));
  std::vector<HWND> visited;
  // The callback must be a plain function, so the lambda captures nothing and receives the vector
  // through the LPARAM.
  EnumChildWindows(
      top,
      [](HWND h, LPARAM l) {
        reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&visited));
  // Depth first: a1, the child of a, comes before a's sibling b.
  EXPECT_EQ(visited, (std::vector<HWND>{a, a1, b}));
  visited.clear();
  EnumChildWindows(
      top,
      [](HWND h, LPARAM l) {
        reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&visited));
  EXPECT_EQ(visited.size(), 1u) << "FALSE stops the enumeration";
}

TEST_F(WindowTest, TextClassNameRectanglesShowEnable) {
  HWND top = CreateTestWindow();
  HWND child = CreateTestWindow(top, 1);
  MoveWindow(child, 10, 20, 50, 40, TRUE);
  SetWindowTextW(child, u"hello");
  char16_t buffer[4];
  EXPECT_EQ(GetWindowTextW(child, buffer, 4), 3) << "cut to the buffer with its terminating zero";
  EXPECT_EQ(std::u16string(buffer), u"hel");
  EXPECT_EQ(GetWindowTextLengthW(child), 5);
  char16_t cls[64];
  GetClassNameW(child, cls, 64);
  EXPECT_EQ(std::u16string(cls), kClass);

  RECT r;
  GetWindowRect(child, &r);
  // Right and bottom are position plus size: 10 + 50 = 60 and 20 + 40 = 60. The parent sits at 0,0
  // and adds nothing.
  EXPECT_EQ(r, (RECT{10, 20, 60, 60}));
  POINT p{1, 2};
  ClientToScreen(child, &p);
  EXPECT_EQ(p, (POINT{11, 22}));
  // The point 15,25 lies within 10..60 by 20..60, while 5,5 below misses the child and falls to
  // the parent.
  EXPECT_EQ(ChildWindowFromPointDeep(top, POINT{15, 25}), child);
  EXPECT_EQ(ChildWindowFromPointDeep(top, POINT{5, 5}), top);

  // ShowWindow returns whether the window was visible before, hence TRUE when hiding it.
  // EnableWindow below returns whether it was disabled before, hence FALSE.
  EXPECT_TRUE(ShowWindow(child, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_EQ(ChildWindowFromPointDeep(top, POINT{15, 25}), top);
  EXPECT_FALSE(EnableWindow(child, FALSE));
  EXPECT_FALSE(IsWindowEnabled(child));
}

TEST_F(WindowTest, FocusMessagesNameTheOtherWindow) {
  HWND a = CreateTestWindow();
  HWND b = CreateTestWindow();
  SetFocus(a);
  rec().log.clear();
  EXPECT_EQ(SetFocus(b), a);
  ASSERT_EQ(rec().Messages(), (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS}));
  // These indices go into the unfiltered log, so they also rely on no ignored message arriving
  // before or between the two.
  EXPECT_EQ(rec().log[0].hwnd, a);
  // WM_KILLFOCUS names the window that gains the focus, WM_SETFOCUS the one that lost it.
  EXPECT_EQ(rec().log[0].wParam, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(rec().log[1].hwnd, b);
  EXPECT_EQ(rec().log[1].wParam, reinterpret_cast<WPARAM>(a));
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), nullptr) << "a destroyed window loses the focus";
}

TEST_F(WindowTest, CaptureChangeIsAnnounced) {
  HWND a = CreateTestWindow();
  HWND b = CreateTestWindow();
  SetCapture(a);
  rec().log.clear();
  EXPECT_EQ(SetCapture(b), a);
  ASSERT_EQ(rec().Of(WM_CAPTURECHANGED).size(), 1u);
  // lParam names the window that takes the capture.
  EXPECT_EQ(rec().Of(WM_CAPTURECHANGED)[0].lParam, reinterpret_cast<LPARAM>(b));
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTest, ScrollBarClampsAndItsAppearanceResizesTheClientArea) {
  HWND hwnd = CreateTestWindow(nullptr, 0, WS_VISIBLE, 200, 100);
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 200);
  rec().log.clear();
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 499;
  si.nPage = 100;
  si.nPos = 1000;
  EXPECT_EQ(SetScrollInfo(hwnd, SB_VERT, &si, TRUE), 400) << "position clamped to max - page + 1";
  EXPECT_TRUE(win::IsScrollBarVisible(hwnd, SB_VERT));
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  // The bar takes its width from the client area, and the window hears of this through exactly one
  // WM_SIZE.
  ASSERT_EQ(rec().Of(WM_SIZE).size(), 1u);
  EXPECT_EQ(LOWORD(rec().Of(WM_SIZE)[0].lParam), 200 - GetSystemMetrics(SM_CXVSCROLL));

  si.nMax = 99;  // everything fits: the bar goes away
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  EXPECT_FALSE(win::IsScrollBarVisible(hwnd, SB_VERT));
  // si still asks for position 1000, but the limit is now 99 - 100 + 1 = 0.
  EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0);
  SCROLLINFO out;
  out.fMask = SIF_ALL;
  // A hidden bar keeps its values, so the page size can still be read.
  ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &out));
  EXPECT_EQ(out.nPage, 100u);
}

}  // namespace
