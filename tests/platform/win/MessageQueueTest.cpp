/*
 * Drives the window layer's queue, timers, keyboard, painting and caret through windows whose
 * messages go to a shared recorder. A test posts, sends or invalidates, then pumps with
 * DispatchWaitingMessages, which returns how many messages it dispatched; handlers put into
 * rec().on answer them, and the log is read back afterwards. Time is a fake clock that moves when
 * a test advances it or when GetMessageW waits for a timer. A new visible window has a first paint
 * waiting, so tests that count messages or look at pixels pump it away first.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include "platform/gdi/Gdi.h"
#include "platform/win/Caret.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "tests/platform/win/TestWindow.h"

using namespace wintest;

namespace {

// rec() and clock_ come from WindowTestBase; this class only gives the tests below their suite
// name.
class QueueTest : public WindowTestBase {};

TEST_F(QueueTest, SendIsSynchronousAndReentrant) {
  HWND hwnd = CreateTestWindow();
  // WM_USER+1 with n sends itself n-1 and adds 1: the handler re-enters itself.
  rec().on[WM_USER + 1] = [](HWND h, UINT m, WPARAM n, LPARAM) -> LRESULT {
    // Sending 5 goes down through 4, 3, 2, 1 to 0, which answers 0, and adds 1 on each way back:
    // result 5, from six messages in the log.
    return n == 0 ? 0 : 1 + SendMessageW(h, m, n - 1, 0);
  };
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 5, 0), 5);
  EXPECT_EQ(rec().Of(WM_USER + 1).size(), 6u);
}

TEST_F(QueueTest, PostedMessagesArriveInOrderAndOnlyWhenPumped) {
  HWND hwnd = CreateTestWindow();
  win::DispatchWaitingMessages();  // the first paint
  rec().log.clear();
  for (WPARAM i = 0; i < 3; ++i) PostMessageW(hwnd, WM_USER + 2, i, 0);
  EXPECT_TRUE(rec().Of(WM_USER + 2).empty());
  // The return value counts every message dispatched, so a first paint still waiting would have
  // been counted too.
  EXPECT_EQ(win::DispatchWaitingMessages(), 3);
  auto got = rec().Of(WM_USER + 2);
  ASSERT_EQ(got.size(), 3u);
  for (WPARAM i = 0; i < 3; ++i) EXPECT_EQ(got[i].wParam, i);
  EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0)) << "no post to a dead handle";
}

TEST_F(QueueTest, PeekFiltersByWindowTreeAndRange) {
  HWND a = CreateTestWindow();
  HWND child = CreateTestWindow(a, 1);
  HWND b = CreateTestWindow();
  PostMessageW(b, WM_USER + 1, 0, 0);
  PostMessageW(child, WM_USER + 2, 0, 0);
  PostMessageW(a, WM_USER + 3, 0, 0);
  MSG msg;
  // The message for b was posted first but lies outside a's tree, so the child's is the first
  // match. PM_NOREMOVE leaves it in the queue, where the last peek of this test finds it again.
  ASSERT_TRUE(PeekMessageW(&msg, a, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2u) << "the filter window includes its children";
  // Equal bounds pick out a single message number, here one that was posted last; taking it must
  // not disturb those ahead of it.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  DestroyWindow(b);
  // The message for b was the oldest in the queue, so without the drop it would come out here.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2u) << "messages of a destroyed window are dropped";
}

TEST_F(QueueTest, NestedLoopEndsOnAPostedMessage) {
  HWND hwnd = CreateTestWindow();
  // A drag-like loop: runs until WM_LBUTTONUP, dispatching everything else.
  std::vector<UINT> seenInLoop;
  rec().on[WM_LBUTTONDOWN] = [&](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
    SetCapture(h);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      seenInLoop.push_back(msg.message);
      // Leaves before DispatchMessageW, so the window procedure never gets the button-up; it is in
      // seenInLoop because it was noted before this check.
      if (msg.message == WM_LBUTTONUP) break;
      DispatchMessageW(&msg);
    }
    ReleaseCapture();
    return 0;
  };
  // All four are queued before the pump starts. The button-down opens the inner loop, which takes
  // the move and the button-up from the same queue and leaves WM_USER to the outer pump.
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  PostMessageW(hwnd, WM_USER, 0, 0);
  win::DispatchWaitingMessages();
  EXPECT_EQ(seenInLoop, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP}));
  EXPECT_EQ(rec().Of(WM_LBUTTONUP).size(), 0u) << "the loop took the button-up itself";
  EXPECT_EQ(rec().Of(WM_USER).size(), 1u) << "the outer pump goes on after the loop";
}

TEST_F(QueueTest, NestedLoopWaitsForATimerThatPostsTheEnd) {
  HWND hwnd = CreateTestWindow();
  rec().on[WM_TIMER] = [](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
    PostMessageW(h, WM_USER + 9, 0, 0);
    return 0;
  };
  // The timer repeats until it is killed, so the loop below ends through the message its handler
  // posts and not because the timers run out.
  SetTimer(hwnd, 1, 300, nullptr);
  const DWORD start = GetTickCount();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != WM_USER + 9) DispatchMessageW(&msg);
  EXPECT_EQ(msg.message, WM_USER + 9u);
  // Nothing here advances the clock. GetMessageW, finding no message to give, moves it on to the
  // timer's due time, and the 300 ms pass at once.
  EXPECT_EQ(GetTickCount() - start, 300u) << "the fake clock ran to the timer";
}

TEST_F(QueueTest, GetMessageWithNothingToWaitForEndsLikeQuit) {
  MSG msg;
  // With no message and no timer the wait could never end, so the call returns as if WM_QUIT had
  // come instead of blocking the test.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, WM_QUIT);
  PostQuitMessage(3);
  // The code given to PostQuitMessage arrives as the wParam of WM_QUIT.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(QueueTest, WmNotifyCarriesTrailingDataAndReturnsTheAnswer) {
  HWND parent = CreateTestWindow();
  HWND child = CreateTestWindow(parent, 77);
  // The header has to stay the first member: the receiver gets one pointer and reads it either as
  // the NMHDR or as the whole record.
  struct Record {
    NMHDR hdr;
    char text[260];
  };
  rec().on[WM_NOTIFY] = [](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
    auto* r = reinterpret_cast<Record*>(l);
    // Writes straight into the caller's record. That works because a send returns only after the
    // handler is done, so the record on the sender's stack is still alive.
    std::snprintf(r->text, sizeof r->text, "%s", "answer");
    return r->hdr.code == 0x1010 ? 1 : 0;
  };
  Record r{};
  r.hdr = NMHDR{child, static_cast<UINT_PTR>(GetDlgCtrlID(child)), 0x1010};
  EXPECT_EQ(SendMessageW(parent, WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&r)), 1);
  EXPECT_STREQ(r.text, "answer");
}

TEST_F(QueueTest, TimersFireOnTheFakeClockOncePerPump) {
  HWND hwnd = CreateTestWindow();
  win::DispatchWaitingMessages();  // the first paint
  SetTimer(hwnd, 123, 200, nullptr);
  SetTimer(hwnd, 100, 100, nullptr);
  // Neither timer is due at time 0, and setting them queues nothing.
  EXPECT_EQ(win::DispatchWaitingMessages(), 0);
  clock_.Advance(100);
  win::DispatchWaitingMessages();
  ASSERT_EQ(rec().Of(WM_TIMER).size(), 1u);
  EXPECT_EQ(rec().Of(WM_TIMER)[0].wParam, 100u);
  // One message from the first pump and two from this one make three, although timer 100 alone has
  // passed ten further periods.
  clock_.Advance(1000);  // many periods passed: still one message each
  win::DispatchWaitingMessages();
  auto timers = rec().Of(WM_TIMER);
  ASSERT_EQ(timers.size(), 3u);
  EXPECT_EQ(timers[1].wParam, 123u) << "the earlier due timer first";
  EXPECT_EQ(timers[2].wParam, 100u);
  EXPECT_TRUE(KillTimer(hwnd, 123));
  EXPECT_FALSE(KillTimer(hwnd, 123));
  // Timer 123 is gone and timer 100 now has a period of 50, so advancing by 50 adds exactly one
  // message, the fourth.
  SetTimer(hwnd, 100, 50, nullptr);  // same id replaces the timer
  clock_.Advance(50);
  win::DispatchWaitingMessages();
  EXPECT_EQ(rec().Of(WM_TIMER).size(), 4u);
  DestroyWindow(hwnd);
  clock_.Advance(1000);
  // -1 means that no timer is left at all, which also shows that replacing timer 100 did not leave
  // its old entry behind.
  EXPECT_EQ(win::MillisecondsToNextTimer(), -1) << "timers die with their window";
}

// A global, because a timer callback is a plain function pointer and cannot capture anything; the
// test sets it to zero before use.
int g_callbackCount = 0;
void CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) { ++g_callbackCount; }

TEST_F(QueueTest, CallbackTimersRunTheirCallbackAndForgedTimersRunNothing) {
  HWND hwnd = CreateTestWindow();
  g_callbackCount = 0;
  // Without a window the id passed in is not used; the one returned names the timer and is what
  // KillTimer needs.
  const UINT_PTR id = SetTimer(nullptr, 0, 10, CountingTimerProc);
  EXPECT_NE(id, 0u);
  clock_.Advance(10);
  win::DispatchWaitingMessages();
  EXPECT_EQ(g_callbackCount, 1);
  // Killed first, so that the callback belongs to no live timer when the posted message below
  // names it.
  KillTimer(nullptr, id);
  // A posted WM_TIMER naming a callback that is no live timer's is not called.
  PostMessageW(hwnd, WM_TIMER, 5, reinterpret_cast<LPARAM>(&CountingTimerProc));
  win::DispatchWaitingMessages();
  EXPECT_EQ(g_callbackCount, 1);
}

TEST_F(QueueTest, KeyStateIsThatOfTheMessageBeingProcessed) {
  HWND hwnd = CreateTestWindow();
  // Keyboard messages go to the window with the focus; without this the handler would see no key.
  SetFocus(hwnd);
  SHORT ctrlDuringKey = 0;
  SHORT asyncDuringKey = 0;
  rec().on[WM_KEYDOWN] = [&](HWND, UINT, WPARAM w, LPARAM) -> LRESULT {
    if (w == 'A') {
      // The high bit of the SHORT tells that a key is down, which makes the value negative; hence
      // the comparisons with 0 below.
      ctrlDuringKey = GetKeyState(VK_CONTROL);
      asyncDuringKey = GetAsyncKeyState(VK_CONTROL);
    }
    return 0;
  };
  // All four strokes are made before the pump, so when the A message is handled the keyboard
  // itself is already past the release of Ctrl. This is what sets the two key states apart.
  keybd_event(VK_CONTROL, 0x1D, 0, 0);
  keybd_event('A', 0x1E, 0, 0);
  keybd_event('A', 0x1E, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_CONTROL, 0x1D, KEYEVENTF_KEYUP, 0);
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0) << "nothing processed yet";
  win::DispatchWaitingMessages();
  EXPECT_LT(ctrlDuringKey, 0) << "Ctrl held as of the key message";
  EXPECT_EQ(asyncDuringKey, 0) << "while the keyboard has already let it go";
  // Checks the sign alone, since the low bit is a toggle that may be set for a key that is up.
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  auto chars = rec().Of(WM_CHAR);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wParam, 1u) << "Ctrl+A gives 0x01";

  BYTE keys[256] = {};
  // 0x80 is the "down" bit of an entry in the table. Setting it changes the key state without any
  // input being queued.
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
}

TEST_F(QueueTest, TranslateMessagePutsCharactersRightAfterTheirKey) {
  HWND hwnd = CreateTestWindow();
  SetFocus(hwnd);
  rec().log.clear();
  // The held keys go down before vk and up after it; an empty chars means that no WM_CHAR may
  // come.
  struct Case {
    std::vector<BYTE> held;
    BYTE vk;
    std::vector<WPARAM> chars;
  };
  // Ctrl with a letter gives its place in the alphabet, so Z gives 26. Ctrl with the [ key gives
  // 0x1B, while Ctrl+Space stays an ordinary space.
  const std::vector<Case> cases{
      {{}, 'Q', {u'q'}},          {{VK_SHIFT}, 'Q', {u'Q'}},       {{VK_CONTROL}, VK_SPACE, {0x20}},
      {{VK_CONTROL}, 'Z', {26}},  {{}, VK_RETURN, {u'\r'}},        {{}, VK_DELETE, {}},
      {{VK_SHIFT}, '1', {u'!'}},  {{VK_CONTROL}, VK_OEM_4, {0x1B}}, {{VK_CONTROL}, VK_F1, {}},
  };
  for (const Case& c : cases) {
    rec().log.clear();
    for (BYTE k : c.held) keybd_event(k, 0, 0, 0);
    keybd_event(c.vk, 0, 0, 0);
    keybd_event(c.vk, 0, KEYEVENTF_KEYUP, 0);
    for (BYTE k : c.held) keybd_event(k, 0, KEYEVENTF_KEYUP, 0);
    win::DispatchWaitingMessages();
    std::vector<WPARAM> chars;
    for (const Logged& l : rec().Of(WM_CHAR)) chars.push_back(l.wParam);
    EXPECT_EQ(chars, c.chars) << "vk " << int(c.vk);
    // The character comes between the key's down and up.
    std::vector<UINT> order;
    for (const Logged& l : rec().log) {
      // Keeps the tested key's own messages and the characters, leaving out the ups and downs of
      // the held keys.
      if (l.wParam == c.vk || l.message == WM_CHAR) order.push_back(l.message);
    }
    if (!c.chars.empty()) {
      EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    }
  }
}

TEST_F(QueueTest, AltKeysAreSystemKeys) {
  HWND hwnd = CreateTestWindow();
  SetFocus(hwnd);
  rec().log.clear();
  keybd_event(VK_MENU, 0, 0, 0);
  keybd_event(VK_LEFT, 0, KEYEVENTF_EXTENDEDKEY, 0);
  win::DispatchWaitingMessages();
  auto sys = rec().Of(WM_SYSKEYDOWN);
  // Alt itself comes as a system key too, so Left is the second of the two.
  ASSERT_EQ(sys.size(), 2u);
  EXPECT_EQ(sys[1].wParam, VK_LEFT);
  EXPECT_TRUE(static_cast<DWORD>(sys[1].lParam) & (1u << 29)) << "context code: Alt held";
  EXPECT_TRUE(static_cast<DWORD>(sys[1].lParam) & (1u << 24)) << "extended key";
}

TEST_F(QueueTest, PaintingValidatesAndErasesWithTheClassBackground) {
  HWND hwnd = CreateTestWindow(nullptr, 0, WS_VISIBLE, 40, 30);
  win::DispatchWaitingMessages();  // the first paint
  QImage* image = WindowBackingImage(hwnd);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), QSize(40, 30));
  // Black everywhere, so that the white of the class background shows exactly where the erase
  // reached.
  image->fill(Qt::black);
  RECT r{5, 5, 10, 10};
  InvalidateRect(hwnd, &r, TRUE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
  EXPECT_EQ(update, r);
  rec().log.clear();
  RECT painted{};
  // BeginPaint does the erasing and validates the area; a handler that left it out would keep the
  // window invalid.
  rec().on[WM_PAINT] = [&](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    painted = ps.rcPaint;
    EndPaint(h, &ps);
    return 0;
  };
  EXPECT_EQ(win::DispatchWaitingMessages(), 1);
  EXPECT_EQ(painted, r);
  EXPECT_EQ(rec().Messages(), std::vector<UINT>{});  // WM_PAINT and WM_ERASEBKGND only
  EXPECT_EQ(rec().Of(WM_ERASEBKGND).size(), 1u);
  EXPECT_EQ(image->pixelColor(6, 6), QColor(Qt::white)) << "erased inside the invalid area";
  EXPECT_EQ(image->pixelColor(20, 20), QColor(Qt::black)) << "untouched outside";
  EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));

  SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(hwnd, nullptr, FALSE);
  EXPECT_EQ(win::DispatchWaitingMessages(), 0) << "no painting while redraw is off";
  SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
  // One paint comes as soon as redraw is on again, without another InvalidateRect.
  EXPECT_EQ(win::DispatchWaitingMessages(), 1);
}

TEST_F(QueueTest, PaintDcDrawsOnTheBackingImageOnlyInsideTheInvalidArea) {
  HWND hwnd = CreateTestWindow(nullptr, 0, WS_VISIBLE, 40, 30);
  win::DispatchWaitingMessages();
  QImage* image = WindowBackingImage(hwnd);
  ASSERT_NE(image, nullptr);
  image->fill(Qt::white);
  RECT r{5, 5, 10, 10};
  InvalidateRect(hwnd, &r, FALSE);
  bool gotDc = false;
  rec().on[WM_PAINT] = [&](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    gotDc = dc != nullptr;
    // The whole client area, far more than the invalid 5 to 10 square, so that any pixel outside
    // it stays white only through clipping.
    RECT all{0, 0, 40, 30};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    // The brush was passed to FillRect and never selected into the DC, so it can go before
    // EndPaint.
    DeleteObject(red);
    EndPaint(h, &ps);
    return 0;
  };
  win::DispatchWaitingMessages();
  EXPECT_TRUE(gotDc);
  EXPECT_EQ(image->pixelColor(6, 6), QColor(Qt::red));
  EXPECT_EQ(image->pixelColor(20, 20), QColor(Qt::white)) << "clipped to the invalid area";
}

TEST_F(QueueTest, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
  HWND hwnd = CreateTestWindow(nullptr, 0, WS_VISIBLE, 40, 30);
  win::DispatchWaitingMessages();
  QImage* image = WindowBackingImage(hwnd);
  image->fill(Qt::white);
  image->setPixelColor(10, 20, Qt::red);
  ScrollWindow(hwnd, 0, -10, nullptr, nullptr);
  EXPECT_EQ(image->pixelColor(10, 10), QColor(Qt::red));
  RECT update;
  GetUpdateRect(hwnd, &update, FALSE);
  // Moving up by 10 leaves the bottom rows 20 to 29 without content, over the full width of 40.
  EXPECT_EQ(update, (RECT{0, 20, 40, 30}));
}

// A DC keeps its painter open on the backing image between calls; scrolling, erasing
// and resizing paint or replace the image themselves while it lives.
TEST_F(QueueTest, WindowLayerUsesTheBackingImageWhileADcOnItDraws) {
  HWND hwnd = CreateTestWindow(nullptr, 0, WS_VISIBLE, 40, 30);
  win::DispatchWaitingMessages();
  HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  // The row is one pixel high at y 20, so scrolling by -10 must bring it to y 10.
  RECT all{0, 0, 40, 30}, row{0, 20, 40, 21}, corner{0, 0, 5, 5};
  FillRect(dc, &all, blue);
  FillRect(dc, &row, red);
  ScrollWindow(hwnd, 0, -10, nullptr, nullptr);
  QImage* image = WindowBackingImage(hwnd);
  EXPECT_EQ(image->pixelColor(10, 10), QColor(Qt::red)) << "scrolled";
  // Draws through the DC taken before the scroll, which has to go on working after the layer has
  // moved the pixels.
  FillRect(dc, &corner, red);
  EXPECT_EQ(image->pixelColor(2, 2), QColor(Qt::red));
  MoveWindow(hwnd, 0, 0, 60, 50, FALSE);
  // Fetched again, since a resize may put another image in place of the old one.
  image = WindowBackingImage(hwnd);
  EXPECT_EQ(image->size(), QSize(60, 50));
  EXPECT_EQ(image->pixelColor(2, 2), QColor(Qt::red)) << "kept by the resize";
  FillRect(dc, &corner, blue);
  EXPECT_EQ(image->pixelColor(2, 2), QColor(Qt::blue)) << "drawn on the new image";
  ReleaseDC(hwnd, dc);
  DeleteObject(red);
  DeleteObject(blue);
}

// A scroll bar that comes and goes resizes the client area: what was drawn stays, the
// strip it uncovers is white (not what was drawn there before), and the pixels stay in
// the memory they had (a new image would be fresh memory at every toggle).
TEST_F(QueueTest, AScrollBarComingAndGoingKeepsThePixelsAndTheirMemory) {
  HWND hwnd = CreateTestWindow(nullptr, 0, WS_VISIBLE, 40, 30);
  win::DispatchWaitingMessages();
  const int bar = GetSystemMetrics(SM_CYHSCROLL);
  // With a bar of no height the size checks below would hold without anything having changed.
  ASSERT_GT(bar, 0);
  HDC dc = GetDC(hwnd);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT all{0, 0, 40, 30};
  FillRect(dc, &all, blue);
  ReleaseDC(hwnd, dc);
  // Kept only to compare addresses. constBits() does not detach the image, as bits() could, so
  // looking does not itself move the pixels.
  const uchar* const pixels = WindowBackingImage(hwnd)->constBits();
  // The second round shows that the memory stays put at every toggle and not just at the first.
  for (int round = 0; round < 2; ++round) {
    ShowScrollBar(hwnd, SB_HORZ, TRUE);
    QImage* image = WindowBackingImage(hwnd);
    EXPECT_EQ(image->size(), QSize(40, 30 - bar));
    // The last row above the bar, still blue from before it appeared.
    EXPECT_EQ(image->pixelColor(39, 30 - bar - 1), QColor(Qt::blue)) << round;
    ShowScrollBar(hwnd, SB_HORZ, FALSE);
    image = WindowBackingImage(hwnd);
    EXPECT_EQ(image->size(), QSize(40, 30));
    EXPECT_EQ(image->pixelColor(2, 2), QColor(Qt::blue)) << round;
    // The bottom right pixel was blue before the bar covered it, so white here means that the
    // strip was cleared and not simply shown again.
    EXPECT_EQ(image->pixelColor(39, 29), QColor(Qt::white)) << round;
    EXPECT_EQ(image->constBits(), pixels) << round;
    // Drawn again everywhere, for the next round.
    dc = GetDC(hwnd);
    FillRect(dc, &all, blue);
    ReleaseDC(hwnd, dc);
  }
  // An area with no width has no pixels; one given its size back starts white.
  MoveWindow(hwnd, 0, 0, 0, 30, FALSE);
  EXPECT_TRUE(WindowBackingImage(hwnd)->isNull());
  MoveWindow(hwnd, 0, 0, 40, 30, FALSE);
  EXPECT_EQ(WindowBackingImage(hwnd)->size(), QSize(40, 30));
  EXPECT_EQ(WindowBackingImage(hwnd)->pixelColor(2, 2), QColor(Qt::white));
  DeleteObject(blue);
}

TEST_F(QueueTest, CaretNestsHideAndShowAndBelongsToOneWindow) {
  HWND a = CreateTestWindow();
  HWND b = CreateTestWindow();
  EXPECT_TRUE(CreateCaret(a, nullptr, 2, 16));
  EXPECT_FALSE(win::GetCaretState().visible) << "a new caret is hidden";
  EXPECT_FALSE(ShowCaret(b)) << "only the owner shows it";
  EXPECT_TRUE(ShowCaret(a));
  SetCaretPos(5, 7);
  EXPECT_TRUE(win::GetCaretState().visible);
  // Position (5, 7) with the caret's width 2 and height 16 gives right 7 and bottom 23.
  EXPECT_EQ(win::GetCaretState().rect, (RECT{5, 7, 7, 23}));
  // Hides are counted: the caret was shown, two hides make two levels, and the first ShowCaret
  // takes off one of them, so it stays hidden until the second.
  HideCaret(a);
  HideCaret(a);
  ShowCaret(a);
  EXPECT_FALSE(win::GetCaretState().visible) << "hidden twice needs two shows";
  ShowCaret(a);
  EXPECT_TRUE(win::GetCaretState().visible);
  DestroyWindow(a);
  EXPECT_EQ(win::GetCaretState().owner, nullptr) << "the caret dies with its window";
}

}  // namespace
