// The query and setting messages of a real control: set/get round trips, the values
// the setters refuse, the 16-bit selection messages beside their wide form, and the hit
// test on a laid-out document.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "editctl/base/LibraryModes.h"
#include "editctl/library/LibraryModeExports.h"
#include "editctl/render/PictureData.h"
#include "editctl/render/PictureMarkup.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/ControlQueries.h"
#include "editctl/window/DocumentIO.h"
#include "platform/clipboard/ClipboardFormats.h"
#include "platform/gdi/Gdi.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/text/Encoding.h"
#include "platform/win/Input.h"
#include "platform/win/Rect.h"
#include "platform/win/VirtualKeys.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

class ControlQueriesTest : public EditControlFixture {
 protected:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(control_, message, wParam, lParam);
  }
  template <typename T>
  LRESULT Send(UINT message, WPARAM wParam, T* out) {
    return Send(message, wParam, reinterpret_cast<LPARAM>(out));
  }
  // Line index of the document as markup (QLM_GETLINEMARKUP), "" when refused.
  std::u16string LineMarkup(int index) {
    xml::Node p;
    if (Send(QLM_GETLINEMARKUP, static_cast<WPARAM>(index), &p) != TRUE) return u"";
    return p.xml();
  }
  void HoldAlt(bool held) {
    std::array<BYTE, 256> keys{};
    GetKeyboardState(keys.data());
    keys[VK_MENU] = held ? 0x80 : 0;
    SetKeyboardState(keys.data());
  }
  void TearDown() override {
    HoldAlt(false);
    ResetLibraryModes();
    EditControlFixture::TearDown();
  }
};

// The first element below (or at) n whose attribute curpos is "1"; null when none.
xml::Node CaretMark(const xml::Node& n) {
  if (n.nodeType() == xml::NodeType::Element && n.getAttribute(u"curpos") == u"1") return n;
  for (xml::Node child = n.firstChild(); child; child = child.nextSibling()) {
    if (xml::Node found = CaretMark(child)) return found;
  }
  return {};
}

std::string Fraction(const std::string& upper, const std::string& under) {
  return "<mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>" + upper +
         "</munit></mlink><mlink type=\"under\"><munit>" + under + "</munit></mlink></munit></mblock>";
}

TEST_F(ControlQueriesTest, SettersAndGettersRoundTrip) {
  struct Case {
    const char* name;
    UINT set;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT setResult;
    UINT get;
    LRESULT got;
  };
  const HWND notify = parent_;
  const Case cases[] = {
      {"mouse timer", QLM_SETMOUSETIMER, 250, 0, 100, QLM_GETMOUSETIMER, 250},
      {"zoom", QLM_SETZOOM, 0, 150, 150, QLM_GETZOOM, 150},
      {"zoom relative, clamped low", QLM_SETZOOM, TRUE, -2000, 10, QLM_GETZOOM, 10},
      {"zoom clamped high", QLM_SETZOOM, 0, 5000, 1000, QLM_GETZOOM, 1000},
      {"speech echo off", QLM_SETSPEECHECHO, 0, 0, FALSE, QLM_GETSPEECHECHO, FALSE},
      {"speech echo on", QLM_SETSPEECHECHO, 1, 0, TRUE, QLM_GETSPEECHECHO, TRUE},
      {"same notify window", QLM_SETNOTIFYWINDOW, reinterpret_cast<WPARAM>(notify), 0, FALSE, QLM_GETNOTIFYWINDOW,
       reinterpret_cast<LRESULT>(notify)},
      {"same space mode", QLM_SETSPACEMODE, 4, 1, FALSE, QLM_GETSPACEMODE, 4},
      {"space mode, low bits", QLM_SETSPACEMODE, 9, 1, TRUE, QLM_GETSPACEMODE, 1},
      {"page spacing while pages are shown", QLM_SETPAGESPACING, 33, 44, 0, QLM_GETPAGESPACING, 0},
      {"layout switch 1 already on", QLM_SETLAYOUTOPTION1, 5, 1, FALSE, QLM_GETLAYOUTOPTION1, TRUE},
      {"layout switch 1 off", QLM_SETLAYOUTOPTION1, 0, 1, TRUE, QLM_GETLAYOUTOPTION1, FALSE},
      {"layout switch 2 stays off", QLM_SETLAYOUTOPTION2, 0, 0, FALSE, QLM_GETLAYOUTOPTION2, FALSE},
      {"layout switch 2 on", QLM_SETLAYOUTOPTION2, 1, 0, TRUE, QLM_GETLAYOUTOPTION2, TRUE},
      {"highlight level, low byte", QLM_SETHIGHLIGHTLEVEL, 0x1203, 0, 0, QLM_GETMARKS, TRUE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Send(c.set, c.wParam, c.lParam), c.setResult) << c.name;
    EXPECT_EQ(Send(c.get), c.got) << c.name;
  }
  EXPECT_EQ(c_->pageSpacingX, CEditCtrl::kDefaultPageSpacing);
  EXPECT_EQ(c_->highlightLevel, 3);

  // The plain display has page spacing; a negative vertical value means the horizontal one.
  EXPECT_EQ(Send(QLM_SETPAGEFRAME, FALSE), TRUE);
  Send(QLM_SETPAGESPACING, 33, -1);
  EXPECT_EQ(Send(QLM_GETPAGESPACING), 33);
  EXPECT_EQ(c_->pageSpacingY, 33);
  EXPECT_EQ(Send(QLM_SETPAGEFRAME, TRUE), TRUE);
  EXPECT_EQ(Send(QLM_GETPAGESPACING), 0);
}

TEST_F(ControlQueriesTest, ZoomIsNotifiedAndRebuildsTheFonts) {
  Load("<p>ab</p>");
  const int before = c_->CharHeight(2, 0);
  EXPECT_EQ(Send(QLM_SETZOOM, 0, 200), 200);
  EXPECT_GT(c_->CharHeight(2, 0), before);
  bool notified = false;
  for (const wintest::Logged& l : wintest::TheRecorder().Of(WM_COMMAND)) {
    notified = notified || (l.hwnd == parent_ && HIWORD(l.wParam) == QLN_ZOOMCHANGE);
  }
  EXPECT_TRUE(notified);
}

TEST_F(ControlQueriesTest, RefusedValuesLeaveTheSetting) {
  // A period of 0 would fire the step timer without pause.
  EXPECT_EQ(Send(QLM_SETMOUSETIMER, 0), 0);
  EXPECT_EQ(Send(QLM_GETMOUSETIMER), 100);
  EXPECT_EQ(Send(QLM_SETENTITYMODE, 3), FALSE);
  EXPECT_EQ(Send(QLM_GETENTITYMODE), 2);
  EXPECT_EQ(Send(QLM_SETSELRANGE), FALSE);
  EXPECT_EQ(Send(QLM_GETSELRANGE), FALSE);
  EXPECT_EQ(Send(QLM_GETCARETFORMAT), FALSE);
  EXPECT_EQ(Send(QLM_GETSELECTIONRECT), FALSE);
  EXPECT_EQ(Send(QLM_GOTOANCHOR), FALSE);
  EXPECT_EQ(Send(QLM_GOTOANCHOR, 0, reinterpret_cast<LPARAM>("nowhere")), FALSE);
}

TEST_F(ControlQueriesTest, CaretQueriesInPlainText) {
  Load("<p align=\"center\">ab</p>");
  EXPECT_EQ(Send(QLM_GETSCRIPTSTYLE), -1);  // the main sequence
  EXPECT_EQ(Send(QLM_ISINTABLE), FALSE);
  EXPECT_EQ(Send(QLM_ISINPHRASE), FALSE);
  QLCARETFORMAT format;
  format.reserved = 99;
  ASSERT_EQ(Send(QLM_GETCARETFORMAT, 0, reinterpret_cast<LPARAM>(&format)), TRUE);
  EXPECT_EQ(format.inputMode, Send(QLM_GETINPUTMODE));
  EXPECT_EQ(format.align, Send(QLM_GETALIGN));
  EXPECT_EQ(format.reserved, 0);
  RECT r{};
  ASSERT_EQ(Send(QLM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&r)), TRUE);
  EXPECT_FALSE(IsRectEmpty(&r));
}

// EM_GETSEL packs 16 bits a position: past that it answers -1 and 0xFFFFFFFF instead of a
// cut value; QLM_GETSELRANGE / QLM_SETSELRANGE carry whole positions.
TEST_F(ControlQueriesTest, NarrowSelectionNeverCutsAndTheWideFormCarriesLargePositions) {
  // Built in the model: laying out 70000 characters would only slow the test.
  c_->caretNode = c_->anchorNode = nullptr;
  c_->lines.RemoveAll();
  for (int count : {1, 70000}) {
    CLineBlock* line = c_->lines.AddLine(std::make_unique<CLineBlock>(&c_->lines));
    for (int i = 0; i < count; ++i) line->AppendNewNode(NK_TEXT, u'x');
    line->AppendNewNode(NK_TEXT, u'\r');
    line->RebuildFlatNodes();
  }
  c_->caretNode = c_->anchorNode = c_->lines.GetItem(0)->GetFlatNode(0);
  QLSELRANGE set{1, 69999, 1, 3};
  ASSERT_EQ(Send(QLM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(&set)), TRUE);
  QLSELRANGE got{};
  ASSERT_EQ(Send(QLM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(&got)), TRUE);
  EXPECT_EQ(got.caretIndex, 69999);
  EXPECT_EQ(got.caretLine, 1);
  EXPECT_EQ(got.anchorIndex, 3);

  DWORD caret = 0, anchor = 0;
  EXPECT_EQ(Send(EM_GETSEL, reinterpret_cast<WPARAM>(&caret), reinterpret_cast<LPARAM>(&anchor)), -1);
  EXPECT_EQ(caret, 0xFFFFFFFFu);
  EXPECT_EQ(anchor, MAKELONG(3, 1));  // the anchor fits and is given

  // Within 16 bits both forms agree.
  set = {1, 40000, 1, 40000};
  ASSERT_EQ(Send(QLM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(&set)), TRUE);
  EXPECT_EQ(Send(EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0), TRUE);
  EXPECT_EQ(caret, MAKELONG(40000, 1));

  // All four -1 select the whole document.
  set = {-1, -1, -1, -1};
  ASSERT_EQ(Send(QLM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(&set)), TRUE);
  Send(QLM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.caretLine, 0);
  EXPECT_EQ(got.anchorLine, 1);
  EXPECT_EQ(got.anchorIndex, 70000);
}

TEST_F(ControlQueriesTest, NodeFromPointOnALaidOutDocument) {
  Load("<p>abc</p><p>de</p>");
  c_->Reformat(0, 1);
  CCharNode* b = Node(0, 1);
  CCharNode* c = Node(0, 2);
  ASSERT_GT(b->rect.right, b->rect.left);
  const int midY = (b->rect.top + b->rect.bottom) / 2;
  const int width = b->rect.right - b->rect.left;

  // Left two fifths: the character itself; right three fifths: the caret goes after it.
  EXPECT_EQ(c_->NodeFromPoint(b->rect.left, midY, false), b);
  EXPECT_EQ(c_->NodeFromPoint(b->rect.left + width * 4 / 5, midY, false), c);
  // Client coordinates are shifted by the view origin.
  const POINT origin = c_->ViewOrigin();
  EXPECT_EQ(c_->NodeFromPoint(b->rect.left - origin.x, midY - origin.y, true), b);
  // Far right of the first line: its nearest node, the line end.
  EXPECT_EQ(c_->NodeFromPoint(b->rect.right + 5000, midY, false), Node(0, 3));
  // Below the document: the last line; above it: the first.
  CCharNode* d = Node(1, 0);
  EXPECT_EQ(c_->NodeFromPoint(d->rect.left, d->rect.bottom + 100000, false), d);
  EXPECT_EQ(c_->NodeFromPoint(Node(0, 0)->rect.left, -100000, false), Node(0, 0));
}

TEST_F(ControlQueriesTest, CanPasteFollowsWhatTheClipboardOffers) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  EXPECT_EQ(Send(QLM_CANPASTE), FALSE);
  clipboard->setText(QStringLiteral("x"));
  EXPECT_EQ(Send(QLM_CANPASTE), TRUE);
  // The product's own markup, under the registered format's name only.
  auto* data = new QMimeData;
  data->setData(QString::fromStdString(ClipboardMimeType(RegisterClipboardFormatW(u"OML Data Format Unicode"))),
                QByteArray("<p/>"));
  clipboard->setMimeData(data);
  EXPECT_EQ(Send(QLM_CANPASTE), TRUE);
  auto* other = new QMimeData;
  other->setData(QStringLiteral("application/x-unknown"), QByteArray("1"));
  clipboard->setMimeData(other);
  EXPECT_EQ(Send(QLM_CANPASTE), FALSE);
  clipboard->clear();
}

TEST_F(ControlQueriesTest, LineMarkupIsAParagraphOfTheLine) {
  Load("<p>ab</p><p align=\"center\">cd</p>");
  const std::u16string second = LineMarkup(1);
  EXPECT_NE(second.find(u"<p"), std::u16string::npos);
  EXPECT_NE(second.find(u"cd"), std::u16string::npos);
  EXPECT_NE(second.find(u"center"), std::u16string::npos);
  EXPECT_NE(LineMarkup(-1).find(u"ab"), std::u16string::npos);  // the caret line
  xml::Node untouched;
  EXPECT_EQ(Send(QLM_GETLINEMARKUP, 2, &untouched), FALSE);
  EXPECT_EQ(Send(QLM_GETLINEMARKUP, static_cast<WPARAM>(-2), &untouched), FALSE);
  EXPECT_TRUE(untouched.isNull());
  EXPECT_EQ(Send(QLM_GETLINEMARKUP, 0, 0), FALSE);
}

// The segment of a wrapped line runs from the first node of the caret's row to the node
// before the next row start; the EX form marks the caret.
TEST_F(ControlQueriesTest, CaretLineMarkupGivesTheCaretsRowSegment) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
  Load("<p>" + words + "</p>");
  c_->Reformat(0, 1);
  CLineBlock* line = c_->lines.GetItem(0);
  ASSERT_GE(line->GetRowCount(), 3);
  CCharNode* rowStart = line->GetRowFirstNode(1);
  CCharNode* nextRowStart = line->GetRowFirstNode(2);
  ASSERT_NE(rowStart, nullptr);
  CCharNode* caret = line->GetItem(rowStart->index + 2);
  c_->SetSelection(caret, caret, 1, 0);

  xml::Node whole, segment, marked;
  ASSERT_EQ(Send(QLM_GETCARETLINEMARKUP, 1, &whole), TRUE);
  ASSERT_EQ(Send(QLM_GETCARETLINEMARKUP, 0, &segment), TRUE);
  ASSERT_EQ(Send(QLM_GETCARETLINEMARKUPEX, 0, &marked), TRUE);
  std::u16string expected;
  for (int i = rowStart->index; i < nextRowStart->index; ++i) text::AppendCodePoint(expected, line->GetItem(i)->ch);
  while (!expected.empty() && expected.back() == u' ') expected.pop_back();  // the row's closing blank
  EXPECT_EQ(segment.text(), expected);
  EXPECT_GT(whole.text().size(), segment.text().size());
  EXPECT_TRUE(CaretMark(segment).isNull());
  EXPECT_TRUE(CaretMark(whole).isNull());
  const xml::Node mark = CaretMark(marked);
  ASSERT_FALSE(mark.isNull());
  std::u16string caretText;
  text::AppendCodePoint(caretText, caret->ch);
  EXPECT_EQ(mark.text(), caretText);
  xml::Node wholeMarked;
  ASSERT_EQ(Send(QLM_GETCARETLINEMARKUPEX, 1, &wholeMarked), TRUE);
  EXPECT_FALSE(CaretMark(wholeMarked).isNull());

  // No caret, no out pointer: refused.
  EXPECT_EQ(Send(QLM_GETCARETLINEMARKUP, 0, 0), FALSE);
  c_->caretNode = c_->anchorNode = nullptr;
  xml::Node none;
  EXPECT_EQ(Send(QLM_GETCARETLINEMARKUPEX, 1, &none), FALSE);
  EXPECT_TRUE(none.isNull());
}

TEST_F(ControlQueriesTest, UnderlineAndStrikeoutSetTheBitsOfTheirRules) {
  struct Case {
    const char* name;
    UINT message;
    int mode;
    LRESULT result;
    std::uint16_t set;    // style-word bits on afterwards
    std::uint16_t clear;  // style-word bits still off
  };
  const Case cases[] = {
      {"underline in text", QLM_SETUNDERLINE, IM_TEXT, 1, SW_TEXT_UNDERLINE | SW_MATH_UNDERLINE, 0},
      {"underline in math: both bits", QLM_SETUNDERLINE, IM_MATH, 1, SW_TEXT_UNDERLINE | SW_MATH_UNDERLINE, 0},
      {"strike-out in text", QLM_SETSTRIKEOUT, IM_TEXT, 1, SW_TEXT_STRIKE, SW_MATH_STRIKE},
      {"strike-out in math: the math bit only", QLM_SETSTRIKEOUT, IM_MATH, 0, SW_MATH_STRIKE, SW_TEXT_STRIKE},
  };
  for (const Case& c : cases) {
    c_->styleWord = 0;
    c_->inputMode = c.mode;
    EXPECT_EQ(Send(c.message, TRUE), c.result) << c.name;
    EXPECT_EQ(c_->styleWord & c.set, c.set) << c.name;
    EXPECT_EQ(c_->styleWord & c.clear, 0) << c.name;
    EXPECT_EQ(Send(c.message == QLM_SETUNDERLINE ? QLM_GETUNDERLINE : QLM_GETSTRIKEOUT), TRUE) << c.name;
    Send(c.message, FALSE);
    EXPECT_EQ(c_->styleWord & (c.set | c.clear), 0) << c.name;
  }
  EXPECT_FALSE(c_->undoManager.CanUndo());  // nothing selected: nothing recorded

  CreateControl(QLS_READONLY);
  Load("<p>ab</p>");
  c_->SetSelection(Node(0, 2), Node(0, 0), 1, 0);
  EXPECT_EQ(Send(QLM_SETUNDERLINE, TRUE), 0);
  EXPECT_EQ(Send(QLM_SETSTRIKEOUT, TRUE), 0);
  EXPECT_EQ(c_->styleWord & (SW_TEXT_UNDERLINE | SW_TEXT_STRIKE), 0);
  EXPECT_FALSE(Node(0, 0)->IsUnderline());
}

// The selection's nodes at the level of its first node take the style; the fraction's
// parts keep theirs, and undo and redo give back the markup of each side exactly.
TEST_F(ControlQueriesTest, UnderlineAndStrikeoutOfASelectionUndoAndRedoTheMarkup) {
  for (const UINT message : {QLM_SETUNDERLINE, QLM_SETSTRIKEOUT}) {
    const bool strike = message == QLM_SETSTRIKEOUT;
    Load("<p>a" + Fraction("1", "3") + "bc</p>");
    c_->undoManager.ClearAll();
    CLineBlock* line = c_->lines.GetItem(0);
    CCharNode* a = line->GetItem(0);
    CCharNode* frac = a->GetNext(false, false);
    ASSERT_NE(frac, nullptr);
    ASSERT_FALSE(frac->links.IsEmpty());
    CCharNode* c = line->GetItem(line->GetCount() - 2);
    c_->SetSelection(c, a, 1, 0);  // a, the fraction, b
    const std::u16string before = LineMarkup(0);

    ASSERT_EQ(Send(message, TRUE), 1);
    const auto styled = [strike](const CCharNode* n) { return strike ? n->IsStrike() : n->IsUnderline(); };
    EXPECT_TRUE(styled(line->GetItem(0)));
    EXPECT_TRUE(styled(line->GetItem(line->GetCount() - 3)));  // b
    EXPECT_FALSE(styled(line->GetItem(line->GetCount() - 2)));  // c: after the selection
    line->RebuildFlatNodes();
    for (int i = 0; i < line->GetFlatCount(); ++i) {
      const CCharNode* n = line->GetFlatNode(i);
      if (n->GetDisplayLevel() > 0) {
        EXPECT_FALSE(styled(n)) << "the fraction's part at " << i;
      }
    }
    const std::u16string after = LineMarkup(0);
    ASSERT_NE(after, before);
    EXPECT_EQ(c_->undoManager.UndoRecords().Count(), 1);

    ASSERT_EQ(Send(EM_UNDO), TRUE);
    EXPECT_EQ(LineMarkup(0), before);
    ASSERT_EQ(Send(QLM_REDO), TRUE);
    EXPECT_EQ(LineMarkup(0), after);
    ASSERT_EQ(Send(EM_UNDO), TRUE);
    EXPECT_EQ(LineMarkup(0), before);
  }
}

TEST_F(ControlQueriesTest, CaretTextsAreCutOnACharacterBoundary) {
  Load("<p>ab</p>");
  char buffer[16] = "untouched";
  EXPECT_EQ(Send(QLM_GETCARETNODETEXT, sizeof buffer, buffer), 0);  // a plain character has no own text
  EXPECT_STREQ(buffer, "");
  CCharNode* a = Node(0, 0);
  a->SetText(u"x\u00e9\u20ac");  // 1, 2 and 3 bytes in UTF-8
  a->flags |= NF_TEXT;
  c_->SetSelection(a, a, 1, 0);
  struct Case {
    WPARAM size;
    LRESULT length;
    const char* text;
  };
  for (const Case& c : {Case{16, 6, "x\u00e9\u20ac"}, Case{7, 6, "x\u00e9\u20ac"}, Case{6, 3, "x\u00e9"},
                        Case{3, 1, "x"}, Case{1, 0, ""}}) {
    std::fill(std::begin(buffer), std::end(buffer), 'z');
    EXPECT_EQ(Send(QLM_GETCARETNODETEXT, c.size, buffer), c.length) << c.size;
    EXPECT_STREQ(buffer, c.text) << c.size;
  }
  EXPECT_EQ(Send(QLM_GETCARETNODETEXT, 16, 0), 0);
  EXPECT_EQ(Send(QLM_GETCARETNODETEXT, 0, buffer), 0);
  EXPECT_EQ(Send(QLM_GETCARETYOMI, 16, 0), 0);
  c_->caretNode = c_->anchorNode = nullptr;
  EXPECT_EQ(Send(QLM_GETCARETNODETEXT, 16, buffer), 0);
  EXPECT_EQ(Send(QLM_GETCARETYOMI, 16, buffer), 0);
}

// A box spans its content: a point on the content finds the content, not the box.
TEST_F(ControlQueriesTest, NodeFromPointPrefersTheNodeInsideABox) {
  Qlt_SetAltKeyMode(0);
  Load("<p>q <box>abc</box>d</p>");
  c_->Reformat(0, 1);
  CCharNode* box = Node(0, 2);
  CCharNode* a = Node(0, 3);
  ASSERT_EQ(a->GetParentNode(), box);
  const POINT p{a->rect.left + 1, (a->rect.top + a->rect.bottom) / 2};
  ASSERT_TRUE(p.x >= box->rect.left && p.x < box->rect.right && p.y >= box->rect.top && p.y < box->rect.bottom);
  EXPECT_EQ(c_->NodeFromPoint(p.x, p.y, false), a);
}

// A point in the gap between two lines belongs to the line whose middle is nearer.
TEST_F(ControlQueriesTest, NodeFromPointBetweenLinesTakesTheNearestRow) {
  Load("<p>ab</p><p>cd</p>");
  std::int32_t spacing[2] = {60, 0};
  ASSERT_EQ(Send(QLM_SETSPACING, 0, spacing), TRUE);
  const CLineBlock* first = c_->lines.GetItem(0);
  const CLineBlock* second = c_->lines.GetItem(1);
  ASSERT_GT(second->rect.top - first->rect.bottom, 20);
  const int firstMiddle = (first->rect.top + first->rect.bottom) / 2;
  const int secondMiddle = (second->rect.top + second->rect.bottom) / 2;
  const int x = Node(1, 1)->rect.left + 1;
  EXPECT_EQ(c_->NodeFromPoint(x, first->rect.bottom + 2, false)->GetLineBlock(), first);
  EXPECT_EQ(c_->NodeFromPoint(x, (firstMiddle + secondMiddle) / 2 + 3, false), Node(1, 1));
}

// The Alt-key rule: mode 1 with Alt up, or mode 2 with Alt down, gives a structure's
// outermost node for a point inside it; every other case the node itself.
TEST_F(ControlQueriesTest, NodeFromPointFollowsTheAltKeyMode) {
  Load("<p>a" + Fraction("1", "3") + "b</p>");
  c_->Reformat(0, 1);
  CLineBlock* line = c_->lines.GetItem(0);
  line->RebuildFlatNodes();
  CCharNode* one = nullptr;
  for (int i = 0; i < line->GetFlatCount() && one == nullptr; ++i) {
    CCharNode* n = line->GetFlatNode(i);
    if (n->GetParentNode() != nullptr && n->ch == U'1') one = n;
  }
  ASSERT_NE(one, nullptr);
  CCharNode* frac = one->GetRootNode();
  const POINT p{one->rect.left + 1, (one->rect.top + one->rect.bottom) / 2};
  struct Case {
    unsigned mode;
    bool alt;
    CCharNode* expected;
  };
  for (const Case& c : {Case{0, false, one}, Case{0, true, one}, Case{1, false, frac}, Case{1, true, one},
                        Case{2, false, one}, Case{2, true, frac}}) {
    ASSERT_EQ(Qlt_SetAltKeyMode(c.mode), static_cast<int>(c.mode));
    HoldAlt(c.alt);
    EXPECT_EQ(c_->NodeFromPoint(p.x, p.y, false), c.expected) << "mode " << c.mode << " alt " << c.alt;
  }
  // A top-level node is itself in every mode.
  HoldAlt(false);
  Qlt_SetAltKeyMode(1);
  CCharNode* a = line->GetItem(0);
  EXPECT_EQ(c_->NodeFromPoint(a->rect.left, (a->rect.top + a->rect.bottom) / 2, false), a);
}

// A valid range is stored with its region in client coordinates and given back by
// QLM_GETMARKS; an invalid first range takes the first region away; select-on-jump
// selects the first range.
TEST_F(ControlQueriesTest, MarkedRangesKeepTheirRegions) {
  Load("<p>abcd</p><p>ef</p>");
  c_->Reformat(0, 1);
  const MarkedRange first{0, 1, 0, 2, {-1, 0}};
  const MarkedRange second{1, 0, 1, 1, {-1, 0}};
  c_->SetMarkedRanges(first, second);
  std::int32_t got[2][6] = {};
  ASSERT_EQ(Send(QLM_GETMARKS, reinterpret_cast<WPARAM>(got[0]), got[1]), TRUE);
  EXPECT_EQ(got[0][1], 1);
  EXPECT_EQ(got[0][3], 2);
  EXPECT_EQ(got[1][2], 1);
  ASSERT_NE(c_->markedRegions[0], nullptr);
  ASSERT_NE(c_->markedRegions[1], nullptr);
  const POINT origin = c_->ViewOrigin();
  const auto inRegion = [&](HRGN region, const CCharNode* n) {
    return PtInRegion(region, (n->rect.left + n->rect.right) / 2 - origin.x, (n->rect.top + n->rect.bottom) / 2 - origin.y) !=
           FALSE;
  };
  EXPECT_TRUE(inRegion(c_->markedRegions[0], Node(0, 1)));
  EXPECT_TRUE(inRegion(c_->markedRegions[0], Node(0, 2)));
  EXPECT_FALSE(inRegion(c_->markedRegions[0], Node(0, 0)));
  EXPECT_FALSE(inRegion(c_->markedRegions[0], Node(0, 3)));
  EXPECT_TRUE(inRegion(c_->markedRegions[1], Node(1, 0)));
  EXPECT_EQ(c_->pictureInHand, nullptr);

  // An invalid first range removes the first region and leaves the second.
  const MarkedRange invalid{-1, -1, -1, -1, {0, 0}};
  c_->SetMarkedRanges(invalid, invalid);
  EXPECT_EQ(c_->markedRegions[0], nullptr);
  EXPECT_NE(c_->markedRegions[1], nullptr);

  Send(QLM_SETSELECTONJUMP, TRUE);
  c_->SetMarkedRanges(first, invalid);
  EXPECT_EQ(c_->GetSelectionStart(), Node(0, 1));
  EXPECT_EQ(c_->GetSelectionEnd(), Node(0, 2));
}

// The range the host reads aloud becomes the first marked range: the caret's line, the
// selection (its end is not read), the whole document; nothing to mark changes nothing.
TEST_F(ControlQueriesTest, TheRangeReadAloudIsMarked) {
  Load("<p>abcd</p><p>ef</p>");
  c_->Reformat(0, 1);
  std::int32_t got[6] = {};
  const auto marks = [&] {
    Send(QLM_GETMARKS, reinterpret_cast<WPARAM>(got), 0);
    return std::vector<int>{got[0], got[1], got[2], got[3]};
  };
  c_->SetSelection(Node(1, 1), Node(1, 1), 0, 0);
  EXPECT_EQ(Send(QLM_MARKREADRANGE, kRangeLine), TRUE);
  EXPECT_EQ(marks(), (std::vector<int>{1, 0, 1, 2}));
  EXPECT_NE(c_->markedRegions[0], nullptr);
  EXPECT_EQ(Send(QLM_MARKREADRANGE, kRangeDocument), TRUE);
  EXPECT_EQ(marks(), (std::vector<int>{0, 0, 1, 2}));
  c_->SetSelection(Node(0, 3), Node(0, 1), 0, 0);
  EXPECT_EQ(Send(QLM_MARKREADRANGE, kRangeSelection), TRUE);
  EXPECT_EQ(marks(), (std::vector<int>{0, 1, 0, 2}));
  c_->SetSelection(Node(0, 1), Node(0, 1), 0, 0);
  EXPECT_EQ(Send(QLM_MARKREADRANGE, kRangeSelection), FALSE);
  EXPECT_EQ(marks(), (std::vector<int>{0, 1, 0, 2}));
}

// Documents with pictures: the picture reader is installed and the files written to a
// folder of the test's own.
class ControlQueriesPictureTest : public ControlQueriesTest {
 protected:
  void SetUp() override {
    ControlQueriesTest::SetUp();
    InstallPictureMarkupHooks();
    char pattern[] = "/tmp/sayvane-queries-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    CreateControl(QLS_NOPAGEFRAME);
  }
  void TearDown() override {
    RemovePictureMarkupHooks();
    std::filesystem::remove_all(folder_);
    ControlQueriesTest::TearDown();
  }
  // An img element of a new PNG file of that size, with further attributes.
  std::string Img(int width, int height, const std::string& attributes) {
    const std::string path = (folder_ / ("p" + std::to_string(++files_) + ".png")).string();
    IKImage image = IKCreateImage(width, height, IK_FORMAT_RGB24);
    EXPECT_TRUE(IKPngFileSave(path, image, false, 0, 0, 0, {}));
    IKFreeImage(image);
    return "<img src=\"" + path + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" " + attributes + "/>";
  }
  CCharNode* FirstPicture() {
    c_->lines.RebuildAllFlatNodes();
    for (int l = 0; l < c_->lines.GetCount(); ++l) {
      CLineBlock* line = c_->lines.GetItem(l);
      for (int i = 0; i < line->GetFlatCount(); ++i) {
        if (line->GetFlatNode(i)->IsPicture()) return line->GetFlatNode(i);
      }
    }
    return nullptr;
  }

  std::filesystem::path folder_;
  int files_ = 0;
};

// A floating picture lies beside the rows of its line: a point on it finds the picture
// before any row.
TEST_F(ControlQueriesPictureTest, NodeFromPointFindsAFloatingPictureFirst) {
  Load("<p>" + Img(80, 200, "align=\"left\"") + "a</p><p>b</p><p>c</p><p>d</p><p>e</p>");
  c_->Reformat(0, 1);
  CCharNode* picture = FirstPicture();
  ASSERT_NE(picture, nullptr);
  ASSERT_TRUE(picture->IsFloatingPicture());
  // The picture's line is as tall as the picture, its text row is not: near the
  // picture's foot the next line's row is the nearest one.
  const CLineBlock* first = c_->lines.GetItem(0);
  const CLineBlock* second = c_->lines.GetItem(1);
  const int y = picture->rect.bottom - 3;
  ASSERT_EQ(first->rowRects.size(), 1u);
  ASSERT_LT(second->rect.top - y, y - (first->rowRects[0].top + first->rowRects[0].bottom) / 2);
  EXPECT_EQ(c_->NodeFromPoint(picture->rect.left + 2, y, false), picture);
  // Beside the picture the text is found as usual.
  CCharNode* c = Node(1, 0);
  EXPECT_EQ(c_->NodeFromPoint(c->rect.left + 1, (c->rect.top + c->rect.bottom) / 2, false), c);
}

TEST_F(ControlQueriesPictureTest, PictureQueriesAndTheFontSizeScalingPictures) {
  Load("<p>a" + Img(40, 20, "title=\"T\" alt=\"sunrise\"") + "b</p>");
  CCharNode* picture = FirstPicture();
  ASSERT_NE(picture, nullptr);
  c_->SetSelection(picture, picture, 1, 0);
  char buffer[8] = "";
  EXPECT_EQ(Send(QLM_GETPICTUREALT, sizeof buffer, buffer), 7);
  EXPECT_STREQ(buffer, "sunrise");
  EXPECT_EQ(Send(QLM_GETPICTUREALT, 4, buffer), 3);  // cut to the buffer
  EXPECT_EQ(Send(QLM_GETPICTURETITLE, 0, 0), 0);
  int second = -1;
  const LRESULT first = Send(QLM_GETPICTURESIZE, reinterpret_cast<WPARAM>(&second), 0);
  EXPECT_EQ(first, picture->Picture() != nullptr ? picture->GetPictureSize(nullptr) : 0);

  // A font twice the size doubles every picture; the size is kept as the font set keeps it.
  auto* data = dynamic_cast<CPictureData*>(picture->Picture());
  ASSERT_NE(data, nullptr);
  const int width = data->GetFirstSize();
  const int height = data->GetSecondSize();
  const int size = c_->PointSize();
  EXPECT_EQ(Send(QLM_SETFONT, static_cast<WPARAM>(size * 2), 0), 0);
  ASSERT_EQ(c_->PointSize(), size * 2);
  EXPECT_EQ(data->GetFirstSize(), width * 2);
  EXPECT_EQ(data->GetSecondSize(), height * 2);
  Send(QLM_SETFONT, static_cast<WPARAM>(size), 0);
  EXPECT_EQ(data->GetFirstSize(), width);
  // The same size again changes nothing.
  Send(QLM_SETFONT, static_cast<WPARAM>(size), 0);
  EXPECT_EQ(data->GetSecondSize(), height);
  c_->caretNode = c_->anchorNode = nullptr;
  EXPECT_EQ(Send(QLM_GETPICTUREALT, sizeof buffer, buffer), 0);
  EXPECT_EQ(Send(QLM_GETPICTURESIZE, reinterpret_cast<WPARAM>(&second), 0), 0);
}

}  // namespace
