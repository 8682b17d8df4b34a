// A control shown in its Qt host window with the keyboard focus, as a user has it before
// typing: Qt's focus on the host and the control's own focus message handled.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"

// Shows host, waits until it is on screen and gives the focus to it and to control; a
// fatal failure when the window never shows.
inline void ShowFocused(win::QtWindowHost& host, HWND control) {
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  host.setFocus();
  QApplication::processEvents();
  SetFocus(control);
  win::DispatchWaitingMessages();
}
