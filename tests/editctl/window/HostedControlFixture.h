// The edit control as a user has it: a top-level control in its Qt host window with the
// keyboard focus, keys pressed as Qt key events to the host.
#pragma once

#include <QTest>
#include <memory>

#include "editctl/window/EditCtrl.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/FocusedQtHost.h"

class HostedControlFixture : public EditControlFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EditControlFixture::SetUp());
    DestroyWindow(control_);
    control_ = CreateWindowExW(0, kEditControlClassName, u"editor", WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(control_, nullptr);
    c_ = GetEditControl(control_);
    host_ = std::make_unique<win::QtWindowHost>(control_);
    ASSERT_NO_FATAL_FAILURE(ShowFocused(*host_, control_));
  }
  void TearDown() override {
    host_.reset();
    EditControlFixture::TearDown();
  }

  // The key pressed `times` times, then what it sent handled.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(host_.get(), key, modifiers);
    win::DispatchWaitingMessages();
  }

  std::unique_ptr<win::QtWindowHost> host_;
};
