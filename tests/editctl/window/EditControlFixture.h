// A test fixture holding one edit control window under a parent window, with the
// small helpers the control's tests share: documents loaded through the control's
// load message, nodes found by (line, flat position) and the body written back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editctl/markup/LineBodyIO.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogPresenter.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"
#include "tests/platform/win/TestWindow.h"

class EditControlFixture : public wintest::WindowTestBase {
 protected:
  void SetUp() override {
    WindowTestBase::SetUp();
    ASSERT_TRUE(RegisterEditControlClass());
    parent_ = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 400, 300);
    CreateControl(0);
  }

  // (Re)creates the control with extra window style bits.
  void CreateControl(DWORD style) {
    if (control_ != nullptr) DestroyWindow(control_);
    control_ = CreateWindowExW(0, kEditControlClassName, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200, parent_,
                               reinterpret_cast<HMENU>(static_cast<std::intptr_t>(7)), nullptr, nullptr);
    ASSERT_NE(control_, nullptr);
    c_ = GetEditControl(control_);
    ASSERT_NE(c_, nullptr);
  }

  // Loads a body given as its paragraphs' markup; the caret on the first node.
  void Load(const std::string& paragraphs) {
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML("<OrvaneDocument><head/><body>" + paragraphs + "</body></OrvaneDocument>"));
    const xml::Node node = doc.asNode();
    ASSERT_EQ(SendMessageW(control_, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)), 1);
  }

  CCharNode* Node(int line, int flat) {
    c_->lines.RebuildAllFlatNodes();
    return c_->GetNodeAt(line, flat);
  }

  // The document written back, its paragraphs joined by '|'.
  std::string Document() {
    xml::Node body;
    EXPECT_EQ(WriteBodyText(c_->lines, body), kBodyWritten);
    std::string out;
    for (xml::Node p = body.firstChild(); !p.isNull(); p = p.nextSibling()) {
      if (p.nodeType() != xml::NodeType::Element) continue;
      if (!out.empty()) out += '|';
      out += text::Utf16ToUtf8(p.xml());
    }
    return out;
  }
  // Undo gives back before, redo after, twice over.
  void RoundTrip(const std::string& before, const std::string& after) {
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(c_->undoManager.Undo());
      EXPECT_EQ(Document(), before);
      ASSERT_TRUE(c_->undoManager.Redo());
      EXPECT_EQ(Document(), after);
    }
  }

  HWND parent_ = nullptr;
  HWND control_ = nullptr;
  CEditCtrl* c_ = nullptr;
};

// Caret places written "line:flat".
using Places = std::vector<std::string>;

// A formula with a script and a fraction, and a line after it. Flat positions: 0 a
// 1 blank  2 x  3 2 (superscript)  4 placeholder  5 +  6 frac  7 1 (numerator)
// 8 placeholder  9 2 (denominator)  10 placeholder  11 line end.
inline constexpr const char* kFormula =
    "<p>a <mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit>+</munit>"
    "<munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink><mlink type=\"under\"><munit>2</munit>"
    "</mlink></munit></mblock></p><p>b</p>";

// A two-by-two tab table between a and b (cells 1, 22 / 333, 4): flat 0 a, 1 the table,
// 2 the 1 of its first cell.
inline std::string TabTableParagraph() {
  const auto cell = [](int row, int col, const std::string& text) {
    return "<cell row=\"" + std::to_string(row) + "\" col=\"" + std::to_string(col) +
           "\" row_num=\"1\" column_num=\"1\"><p>" + text + "</p></cell>";
  };
  return "<p>a<table row_num=\"2\" column_num=\"2\" use_marray_data=\"1\">" + cell(1, 1, "1") + cell(1, 2, "22") +
         cell(2, 1, "333") + cell(2, 2, "4") + "</table>b</p>";
}

// Stands in for the user cancelling every dialog shown, counting them.
struct CancellingDialogPresenter : ui::DialogPresenter {
  int runs = 0;
  int Run(ui::Dialog&) override {
    ++runs;
    return IDCANCEL;
  }
};
