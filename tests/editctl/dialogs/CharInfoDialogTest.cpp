// The character information dialog over nodes of a loaded document: the report's lines for
// each sort of node, the moves between nodes, the markup version switch on the caption, and
// every control named for a screen reader in both languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editctl/base/OmlTemplates.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/CharInfoDialog.h"
#include "platform/ui/DialogRunner.h"
#include "platform/win/Input.h"
#include "platform/win/VirtualKeys.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

using namespace char_info;
using ui::DialogRunner;

class CharInfoDialogTest : public EditControlFixture {
 protected:
  void TearDown() override {
    SetJapaneseUiOverride(std::nullopt);
    Qlt_SetCurrentOmlVersion(260);
    EditControlFixture::TearDown();
  }
  std::string Report(int line, int flat) { return text::Utf16ToUtf8(NodeReport(*Node(line, flat))); }
  int VersionChanges() {
    int count = 0;
    for (const wintest::Logged& l : rec().Of(WM_COMMAND)) count += HIWORD(l.wParam) == QLN_VERSIONCHANGE ? 1 : 0;
    return count;
  }
};

TEST_F(CharInfoDialogTest, TheReportShowsWhatTheNodeHolds) {
  struct Case {
    const char* body;
    int line, flat;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      // A plain letter: only the first six parts.
      {"<p>ab</p>",
       0,
       1,
       {"MODE\tTEXT\r\nFLAGS  \t0x", "Font Type\t", "Rect\t(", "Line Index\t0\r\n", "Node Index\t1(by Line 1)"},
       {"Sub Nodes", "SPAN Attributes", "Table XML", "RUBY"}},
      // A mathematical symbol with its code record.
      {"<p><mblock><munit>+</munit></mblock></p>",
       0,
       0,
       {"MODE\tMATH\r\n", "UNICODE\t0x002B\r\n", "OCRCODE\t0x", "DISPCODE\t0x", "CATEGORY\t", "Math Level\t"},
       {"Sub Nodes"}},
      // A link: its content sequence, and its attributes.
      {"<p>a<a id=\"top\" href=\"#x\">bc</a></p>",
       0,
       1,
       {"--- Sub Nodes is 1 ---\r\n      Type=0x100(", ") Nodes=3\r\n\r\n", "SPAN Attributes\r\n", "  id=\"top\"\r\n",
        "  href=\"#x\"\r\n", "FLAGS  \t0x00400"},
       {"RUBY"}},
      // A ruby: its text last.
      {"<p><ruby><rb>ab</rb><rt>xy</rt></ruby></p>",
       0,
       0,
       {"BoxStyle\t15(QLBOX_RUBY)", "--- RUBY ---------\r\nxy"},
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.body);
    Load(k.body);
    const std::string report = Report(k.line, k.flat);
    for (const std::string& part : k.present) EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
    for (const std::string& part : k.absent) EXPECT_EQ(report.find(part), std::string::npos) << part << "\n" << report;
  }
}

TEST_F(CharInfoDialogTest, TheButtonsMoveBetweenNodesAndTheBoxesOnlyShow) {
  Load("<p>a<b>b</b></p>");
  CCharNode* first = Node(0, 0);
  CCharInfoDlg dialog(c_, first);
  DialogRunner run(dialog);
  const std::u16string report = run.Item(kIdReport).Text();
  // Nothing before the first node: the dialog stays as it was.
  run.Click(kIdPrev);
  EXPECT_EQ(dialog.Node(), first);
  EXPECT_EQ(run.Item(kIdReport).Text(), report);
  EXPECT_FALSE(run.Item(kIdParent).IsEnabled());
  run.Click(kIdNext);
  EXPECT_EQ(dialog.Node(), Node(0, 1));
  EXPECT_NE(run.Item(kIdReport).Text(), report);
  constexpr int kBold = 9004;
  EXPECT_EQ(run.Item(kBold).Check(), BST_CHECKED);
  // A click on a box changes nothing in the node, and the box shows the node again.
  run.Click(kBold);
  EXPECT_EQ(run.Item(kBold).Check(), BST_CHECKED);
  EXPECT_TRUE(Node(0, 1)->IsBold());
  run.Click(kIdPrev);
  EXPECT_EQ(dialog.Node(), first);
  EXPECT_EQ(run.Item(kBold).Check(), BST_UNCHECKED);
  run.Click(IDOK);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_FALSE(ShowCharInfoDialog(c_, nullptr));
}

TEST_F(CharInfoDialogTest, TheParentButtonGoesUpFromInsideAStructure) {
  Load("<p>a<a id=\"top\">bc</a></p>");
  CCharInfoDlg dialog(c_, Node(0, 2));
  DialogRunner run(dialog);
  EXPECT_TRUE(run.Item(kIdParent).IsEnabled());
  run.Click(kIdParent);
  EXPECT_EQ(dialog.Node(), Node(0, 1));
  EXPECT_TRUE(dialog.Node()->IsAnchor());
  run.Click(IDOK);
}

TEST_F(CharInfoDialogTest, TheCaptionSwitchesTheMarkupVersionAndTellsTheParent) {
  ASSERT_EQ(Qlt_SetCurrentOmlVersion(240), 240);
  Load("<p>a</p>");
  SetJapaneseUiOverride(false);
  CCharInfoDlg dialog(c_, Node(0, 0));
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"CharNode Information Oml-Ver2.4");
  rec().log.clear();
  dialog.SwitchMarkupVersion();
  EXPECT_EQ(Qlt_GetCurrentOmlVersion(), 260);
  dialog.SwitchMarkupVersion();
  EXPECT_EQ(Qlt_GetCurrentOmlVersion(), 250);
  EXPECT_EQ(dialog.Caption(), u"CharNode Information Oml-Ver2.5 / Omlx-Ver3.2");
  dialog.SwitchMarkupVersion();
  EXPECT_EQ(Qlt_GetCurrentOmlVersion(), 260);
  EXPECT_EQ(dialog.Caption(), u"CharNode Information Oml-Ver2.6 / Omlx-Ver3.3");
  EXPECT_EQ(VersionChanges(), 3);
  run.Click(IDOK);
}

// A double click with Shift, Ctrl and Alt held opens the dialog on the caret's node; without
// all three it does not.
TEST_F(CharInfoDialogTest, ShiftCtrlAltDoubleClickOpensItOnTheCaretNode) {
  Load("<p>ab</p>");
  c_->SetSelection(Node(0, 1), nullptr, 0, 1);
  const auto hold = [](bool alt) {
    BYTE keys[256] = {};
    keys[VK_SHIFT] = keys[VK_CONTROL] = 0x80;
    keys[VK_MENU] = alt ? 0x80 : 0;
    SetKeyboardState(keys);
  };
  ui::ScriptedDialogPresenter presenter;
  const ui::ScopedDialogPresenter scope(presenter);
  CCharNode* shown = nullptr;
  presenter.Expect([&shown](DialogRunner& run) {
    shown = dynamic_cast<CCharInfoDlg&>(run.dialog()).Node();
    run.Click(IDOK);
  });
  hold(true);
  SendMessageW(control_, WM_LBUTTONDBLCLK, 0, 0);
  EXPECT_EQ(shown, Node(0, 1));
  hold(false);
  SendMessageW(control_, WM_LBUTTONDBLCLK, 0, 0);
  EXPECT_EQ(presenter.Captions().size(), 1u);
  BYTE none[256] = {};
  SetKeyboardState(none);
}

TEST_F(CharInfoDialogTest, EveryControlIsNamedInBothLanguages) {
  Load("<p>a</p>");
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    CCharInfoDlg dialog(c_, Node(0, 0));
    DialogRunner run(dialog);
    EXPECT_TRUE(dialog.UnnamedItems().empty());
    // The report has the focus: a screen reader reads it first.
    EXPECT_EQ(dialog.FocusItem().Id(), kIdReport);
    EXPECT_EQ(dialog.Caption().rfind(japanese ? u"文字ノード情報" : u"CharNode Information", 0), 0u);
    EXPECT_EQ(run.Item(kIdNext).AccessibleName(), japanese ? u"次のノード" : u"Next Node");
    // The report's lines stay technical English in both.
    EXPECT_EQ(run.Item(kIdReport).Text().rfind(u"MODE\tTEXT", 0), 0u);
    run.Click(IDOK);
  }
}

}  // namespace
