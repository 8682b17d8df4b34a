// The edit-control window hosted in the Qt widget: typed keys reach the window procedure
// as the messages Windows would deliver, and the control answers them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <vector>

#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"
#include "tests/editctl/window/FocusedQtHost.h"

namespace {

struct Seen {
  UINT message;
  WPARAM wParam;
  LRESULT result;
};
std::vector<Seen> seen;
WNDPROC original = nullptr;

// Sits in front of the control's procedure and notes the keyboard messages with answers.
LRESULT Watching(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcW(original, hwnd, message, wParam, lParam);
  if (message >= WM_KEYFIRST && message <= WM_KEYLAST) seen.push_back({message, wParam, result});
  return result;
}

TEST(EditProcHostTest, TypedKeysArriveAsMessagesAndAreAnswered) {
  win::ResetWindowSystem();
  ASSERT_TRUE(RegisterEditControlClass());
  HWND control = CreateWindowExW(0, kEditControlClassName, u"editor", WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Watching)));
  {
    win::QtWindowHost host(control);
    ASSERT_NO_FATAL_FAILURE(ShowFocused(host, control));
    EXPECT_NE(GetEditControl(control)->styleWord & SW_FOCUS, 0);
    seen.clear();

    QTest::keyClicks(&host, "ab");
    QTest::keyClick(&host, Qt::Key_Return);
    win::DispatchWaitingMessages();

    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const Seen& s : seen) keys.emplace_back(s.message, s.wParam);
    const std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'},   {WM_KEYUP, 'A'},   {WM_KEYDOWN, 'B'},
        {WM_CHAR, 'b'},    {WM_KEYUP, 'B'},  {WM_KEYDOWN, 0x0D}, {WM_CHAR, 0x0D}, {WM_KEYUP, 0x0D}};
    EXPECT_EQ(keys, expected);
    // Typing is not served yet: every key message is answered as DefWindowProc answers it.
    for (const Seen& s : seen) EXPECT_EQ(s.result, 0) << s.message;
    // The control still answers its own messages in the host.
    EXPECT_EQ(SendMessageW(control, QLM_GETMOUSETIMER, 0, 0), 100);
  }
  win::ResetWindowSystem();
}

}  // namespace
