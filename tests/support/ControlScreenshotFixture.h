// A fixture for looking at the edit control as a person sees it: the control in its Qt
// host widget, holding a document loaded through the control's own message, repainted
// on request and saved as a PNG into the test output folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/QtHost.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

class ControlScreenshotFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    host_.reset();
    if (control_ != nullptr) DestroyWindow(control_);
    control_ = nullptr;
    win::ResetWindowSystem();
  }

  // A control of the given style in a host widget of the given size, holding document.
  void ShowDocument(DWORD style, int width, int height, const xml::Document& document) {
    control_ = CreateWindowExW(0, kEditControlClassName, u"editor", WS_VISIBLE | style, 0, 0, width, height, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(control_, nullptr);
    c_ = GetEditControl(control_);
    host_ = std::make_unique<win::QtWindowHost>(control_);
    host_->resize(width, height);
    host_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    const xml::Node node = document.asNode();
    ASSERT_EQ(SendMessageW(control_, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)), 1);
    Repaint();
  }
  void Repaint() {
    InvalidateRect(control_, nullptr, FALSE);
    UpdateWindow(control_);
    win::DispatchWaitingMessages();
    QApplication::processEvents();
  }
  void Save(const std::string& name) {
    std::filesystem::create_directories(SAYVANE_TEST_OUTPUT_DIR);
    const std::string path = std::string(SAYVANE_TEST_OUTPUT_DIR) + "/" + name;
    EXPECT_TRUE(host_->grab().save(QString::fromStdString(path), "PNG")) << path;
  }
  QRgb Paper() const { return qRgb(GetRValue(c_->background), GetGValue(c_->background), GetBValue(c_->background)); }

  std::unique_ptr<win::QtWindowHost> host_;
  HWND control_ = nullptr;
  CEditCtrl* c_ = nullptr;
};
