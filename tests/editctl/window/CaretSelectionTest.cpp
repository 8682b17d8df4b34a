// The caret, the selection and the mouse driven through the control's messages: clicks
// place the caret on the node under the pointer, a drag selects (and the selection is
// painted inverted), Shift extends, a selection across a formula covers the structure,
// the wheel scrolls, double clicks and links reach the host, and every step tells the
// host what it did.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>
#include <string>
#include <vector>

#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/render/LongDivision.h"
#include "platform/shell/Shell.h"
#include "platform/win/Caret.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/Rect.h"
#include "platform/win/VirtualKeys.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/support/ControlScreenshotFixture.h"

namespace {

std::string U(const std::string& ch) { return "<munit>" + ch + "</munit>"; }
std::string Link(const std::string& type, const std::string& content) {
  return "<mlink type=\"" + type + "\">" + content + "</mlink>";
}
std::string ManyLines(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "<p>line " + std::to_string(i) + "</p>";
  return out;
}

class CaretSelectionTest : public EditControlFixture {
 protected:
  void SetUp() override {
    EditControlFixture::SetUp();
    CreateControl(QLS_NOPAGEFRAME);
  }
  POINT Client(const CCharNode* node, int fifthsFromLeft = 1) const {
    const POINT origin = c_->ViewOrigin();
    const RECT& r = node->rect;
    return POINT{r.left + (r.right - r.left) * fifthsFromLeft / 5 - origin.x, (r.top + r.bottom) / 2 - origin.y};
  }
  static LPARAM At(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }
  // A press at `down`, the pointer moved through `moves`, released at the last point; the
  // moves and the release wait in the queue for the drag's own loop.
  void Drag(POINT down, const std::vector<POINT>& moves, WPARAM keys = MK_LBUTTON) {
    for (POINT p : moves) PostMessageW(control_, WM_MOUSEMOVE, keys, At(p));
    PostMessageW(control_, WM_LBUTTONUP, 0, At(moves.empty() ? down : moves.back()));
    EXPECT_EQ(SendMessageW(control_, WM_LBUTTONDOWN, keys, At(down)), 1);
  }
  void Click(POINT p, WPARAM keys = MK_LBUTTON) { Drag(p, {}, keys); }
  void Focus() {
    SetFocus(control_);
    rec().log.clear();
  }
  int Commands(WORD code) {
    win::DispatchWaitingMessages();
    int count = 0;
    for (const wintest::Logged& l : rec().Of(WM_COMMAND)) count += HIWORD(l.wParam) == code ? 1 : 0;
    return count;
  }
};

TEST_F(CaretSelectionTest, AClickLeavesAnEmptyNumeratorAsOneUndoStep) {
  // Flat: 0 a, 1 the fraction, 2 the empty numerator's placeholder, 3 the 2, 4 its end.
  Load("<p>a<mblock><munit entity=\"1\">frac" + Link("upper", "") + Link("under", U("2")) + "</munit></mblock></p><p>b</p>");
  const auto emptyNumerator = [this] { return Node(0, 2)->IsNull() && Node(0, 3)->ch == u'2'; };
  ASSERT_TRUE(emptyNumerator());
  Focus();
  c_->SetSelection(Node(0, 2), nullptr, 0, 1);
  Click(Client(Node(1, 0)));
  EXPECT_FALSE(emptyNumerator());
  EXPECT_EQ(c_->caretNode, Node(1, 0));
  EXPECT_EQ(Commands(EN_UPDATE), 1);
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_TRUE(emptyNumerator());
  ASSERT_TRUE(c_->undoManager.Redo());
  EXPECT_FALSE(emptyNumerator());
  // A placeholder that is not alone in its sequence stays.
  c_->SetSelection(Node(0, 3), nullptr, 0, 1);  // the denominator's end, after its 2
  Click(Client(Node(1, 0)));
  EXPECT_TRUE(Node(0, 3)->IsNull());
  EXPECT_EQ(Node(0, 2)->ch, u'2');
}

TEST_F(CaretSelectionTest, AClickIntoAnUnfocusedControlFocusesItAndPutsTheCaretAtTheLineStart) {
  Load("<p>abc</p><p>defg</p>");
  CCharNode* f = Node(1, 2);
  Click(Client(f));
  EXPECT_EQ(GetFocus(), control_);
  EXPECT_EQ(c_->caretNode, Node(1, 0));
  EXPECT_EQ(c_->anchorNode, Node(1, 0));
  EXPECT_GE(Commands(QLN_SELCHANGE), 1);
}

TEST_F(CaretSelectionTest, AClickPutsTheCaretBeforeOrAfterTheCharacterUnderThePoint) {
  Load("<p>abc</p><p>defg</p>");
  Focus();
  // The left two fifths of a character put the caret on it, the rest after it.
  Click(Client(Node(1, 1), 1));
  EXPECT_EQ(c_->caretNode, Node(1, 1));
  Click(Client(Node(1, 1), 4));
  EXPECT_EQ(c_->caretNode, Node(1, 2));
  EXPECT_FALSE(c_->HasSelection());
  // The system caret stands at the anchor's left edge, as tall as the character.
  const win::CaretState caret = win::GetCaretState();
  const RECT r = Node(1, 2)->rect;
  EXPECT_EQ(caret.owner, control_);
  EXPECT_TRUE(caret.visible);
  EXPECT_EQ(caret.rect.left, r.left - 1 - c_->ViewOrigin().x);
  EXPECT_EQ(caret.rect.bottom - caret.rect.top, r.bottom - r.top);
  EXPECT_EQ(Commands(QLN_MOUSESELECT), 2);  // after each release, for the host to read
}

TEST_F(CaretSelectionTest, DragSelectsFromThePressToTheReleaseAndTellsTheHost) {
  Load("<p>abcdef</p><p>ghij</p>");
  Focus();
  Drag(Client(Node(0, 1)), {Client(Node(0, 3)), Client(Node(1, 2))});
  EXPECT_EQ(c_->caretNode, Node(0, 1));
  EXPECT_EQ(c_->anchorNode, Node(1, 2));
  EXPECT_EQ(c_->GetSelectionStart(), Node(0, 1));
  EXPECT_EQ(c_->GetSelectionEnd(), Node(1, 2));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Commands(QLN_POINTERMOVE), 2);
  EXPECT_EQ(Commands(QLN_MOUSESELECT), 1);
  EXPECT_EQ(Commands(QLN_SELCHANGE), 4);  // the press, each move and the release

  // Back over the start the other way: the press stays the caret end.
  Drag(Client(Node(1, 2)), {Client(Node(0, 4))});
  EXPECT_EQ(c_->GetSelectionStart(), Node(0, 4));
  EXPECT_EQ(c_->GetSelectionEnd(), Node(1, 2));
}

TEST_F(CaretSelectionTest, ShiftClickExtendsTheSelectionFromTheCaret) {
  Load("<p>abcdef</p><p>ghij</p>");
  Focus();
  Click(Client(Node(0, 2)));
  Click(Client(Node(1, 1)), MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(c_->caretNode, Node(0, 2));
  EXPECT_EQ(c_->anchorNode, Node(1, 1));
  Click(Client(Node(0, 4)), MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(c_->GetSelectionStart(), Node(0, 2));
  EXPECT_EQ(c_->GetSelectionEnd(), Node(0, 4));
}

TEST_F(CaretSelectionTest, DraggingBelowTheWindowScrollsAndKeepsTheEndInView) {
  Load(ManyLines(40));
  Focus();
  const CLineBlock* last = c_->lines.GetItem(39);
  ASSERT_GT(last->rect.bottom, 200);
  Drag(Client(Node(0, 1)), {POINT{40, 260}});
  EXPECT_GT(c_->verticalScroll.nPos, 0);
  EXPECT_GE(Commands(EN_VSCROLL), 1);
  RECT end = c_->anchorNode->rect;
  OffsetRect(&end, -c_->ViewOrigin().x, -c_->ViewOrigin().y);
  EXPECT_LE(end.bottom, 200 - CEditCtrl::kScrollMargin + 1);
  EXPECT_GE(end.top, 0);
  EXPECT_EQ(c_->caretNode, Node(0, 1));
  EXPECT_TRUE(c_->HasSelection());
}

// Ends raised out of a formula's structures: the selection covers the structure whole.
TEST_F(CaretSelectionTest, ASelectionAcrossAFormulaIsNormalisedToTheWholeStructure) {
  // Flat: a x 2 _ y frac 1 _ 3 _ z Return; 2 is x's superscript, 1 and 3 the fraction's
  // parts, each script and part closed by its end node.
  Load("<p><mblock>" + U("a") + "<munit>x" + Link("rsup", U("2")) + "</munit>" + U("y") +
       "<munit entity=\"1\">frac" + Link("upper", U("1")) + Link("under", U("3")) + "</munit>" + U("z") +
       "</mblock></p>");
  CCharNode* a = Node(0, 0);
  CCharNode* x = Node(0, 1);
  CCharNode* two = Node(0, 2);
  CCharNode* y = Node(0, 4);
  CCharNode* frac = Node(0, 5);
  CCharNode* one = Node(0, 6);
  CCharNode* three = Node(0, 8);
  CCharNode* z = Node(0, 10);
  ASSERT_EQ(two->GetParentNode(), x);
  ASSERT_EQ(one->GetParentNode(), frac);
  struct Case {
    CCharNode* caret;
    CCharNode* anchor;
    CCharNode* start;
    CCharNode* end;
  } cases[] = {
      {two, y, x, y},         // from the superscript forward: x with its script
      {a, two, a, y},         // to inside the superscript: past the structure
      {two, a, a, y},         // from the superscript back: the structure still covered
      {one, three, frac, z},  // numerator to denominator: the fraction
      {three, one, frac, z},
  };
  for (const Case& k : cases) {
    c_->SetSelection(k.caret, k.anchor, 0, 1);
    EXPECT_EQ(c_->GetSelectionStart(), k.start) << static_cast<int>(k.caret->ch) << "," << static_cast<int>(k.anchor->ch);
    EXPECT_EQ(c_->GetSelectionEnd(), k.end) << static_cast<int>(k.caret->ch) << "," << static_cast<int>(k.anchor->ch);
  }
  // Across lines both ends go to the top level.
  Load("<p>b<mblock><munit>x" + Link("rsup", U("2")) + "</munit></mblock></p><p>cd</p>");
  c_->SetSelection(Node(1, 1), Node(0, 2), 0, 1);
  EXPECT_EQ(c_->GetSelectionStart(), Node(0, 1));
  EXPECT_EQ(c_->GetSelectionEnd(), Node(1, 1));
}

TEST_F(CaretSelectionTest, TheWheelScrollsByLinesAndWithCtrlGoesToTheHost) {
  Load(ManyLines(40));
  Focus();
  SendMessageW(control_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(10, 10));
  EXPECT_EQ(c_->verticalScroll.nPos, CEditCtrl::kScrollLine);
  EXPECT_EQ(Commands(EN_VSCROLL), 1);
  // The caret stays where it was: the scroll is not undone to show it.
  SendMessageW(control_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(10, 10));
  EXPECT_EQ(c_->verticalScroll.nPos, 2 * CEditCtrl::kScrollLine);
  SendMessageW(control_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(10, 10));
  EXPECT_EQ(c_->verticalScroll.nPos, CEditCtrl::kScrollLine);

  rec().log.clear();
  SendMessageW(control_, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), MAKELPARAM(10, 10));
  EXPECT_EQ(c_->verticalScroll.nPos, CEditCtrl::kScrollLine);
  const std::vector<wintest::Logged> zoom = rec().Of(WM_MOUSEWHEEL);
  ASSERT_EQ(zoom.size(), 1u);
  EXPECT_EQ(zoom[0].hwnd, parent_);
  EXPECT_EQ(static_cast<short>(HIWORD(zoom[0].wParam)), WHEEL_DELTA);
}

TEST_F(CaretSelectionTest, ADoubleClickTellsTheHostUnlessTheControlIsReadOnly) {
  Load("<p>abc</p>");
  Focus();
  EXPECT_EQ(SendMessageW(control_, WM_LBUTTONDBLCLK, MK_LBUTTON, At(Client(Node(0, 1)))), 0);
  EXPECT_EQ(Commands(QLN_DOUBLECLICK), 1);

  CreateControl(QLS_NOPAGEFRAME | QLS_READONLY);
  Load("<p>abc</p>");
  rec().log.clear();
  SendMessageW(control_, WM_LBUTTONDBLCLK, MK_LBUTTON, At(Client(Node(0, 1))));
  EXPECT_EQ(Commands(QLN_DOUBLECLICK), 0);
}

TEST_F(CaretSelectionTest, TheRightButtonFocusesFirstThenAsksForTheContextMenu) {
  Load("<p>abc</p>");
  SendMessageW(control_, WM_RBUTTONDOWN, MK_RBUTTON, At(Client(Node(0, 1))));
  EXPECT_EQ(GetFocus(), control_);
  EXPECT_TRUE(rec().Of(WM_CONTEXTMENU).empty());
  SendMessageW(control_, WM_RBUTTONDOWN, MK_RBUTTON, At(Client(Node(0, 1))));
  SendMessageW(control_, WM_RBUTTONUP, 0, At(Client(Node(0, 1))));
  // The control answers it itself (it says that no menu is available yet): nothing
  // reaches the host.
  EXPECT_TRUE(rec().Of(WM_CONTEXTMENU).empty());
}

TEST_F(CaretSelectionTest, CtrlClickOnALinkSelectsItsAnchorOrTellsTheHostItIsMissing) {
  Load("<p>see <a href=\"#goal\">here</a> and <a href=\"#nowhere\">there</a></p><p>x<a id=\"goal\">g</a></p>");
  Focus();
  c_->lines.RebuildAllFlatNodes();
  CCharNode* here = nullptr;
  CCharNode* there = nullptr;
  const CLineBlock* line = c_->lines.GetItem(0);
  for (int f = 0; f < line->GetFlatCount(); ++f) {
    CCharNode* n = line->GetFlatNode(f);
    if (n->IsAnchor() && here == nullptr) {
      here = n;
    } else if (n->IsAnchor()) {
      there = n;
    }
  }
  ASSERT_NE(here, nullptr);
  ASSERT_NE(there, nullptr);
  Click(Client(here->links.GetItem(0)->GetFirst()), MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(c_->caretNode, Node(1, 1));
  EXPECT_TRUE(c_->caretNode->IsAnchor());
  EXPECT_EQ(c_->anchorNode, c_->caretNode->GetNext(false, false));

  // The record lives during the call only: read it there.
  NMHDR header;
  std::string target;
  int notes = 0;
  rec().on[WM_NOTIFY] = [&](HWND, UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
    ++notes;
    EXPECT_EQ(wParam, QLN_ANCHORNOTFOUND);
    std::memcpy(&header, reinterpret_cast<const void*>(lParam), sizeof header);
    target = reinterpret_cast<const char*>(lParam) + sizeof(NMHDR);
    return 0;
  };
  Click(Client(there->links.GetItem(0)->GetFirst()), MK_LBUTTON | MK_CONTROL);
  ASSERT_EQ(notes, 1);
  EXPECT_EQ(header.hwndFrom, control_);
  EXPECT_EQ(header.idFrom, 7u);
  EXPECT_EQ(header.code, QLN_ANCHORNOTFOUND);
  EXPECT_EQ(target, "#nowhere");
}

// Ctrl+click on a web or mail link hands it to the desktop; a link of any other form is
// never handed on, since the desktop would open or run something local for it.
TEST_F(CaretSelectionTest, CtrlClickOpensOnlyWebAndMailLinksThroughTheDesktop) {
  shell::RecordingShellBackend desktop;
  shell::ScopedShellBackend scope(desktop);
  const std::pair<const char*, const char*> links[] = {
      {"https://example.org/a?b=1", "URL"}, {"HTTP://example.org", "URL"},    {"mailto:a@example.org", "Mail"},
      {"file:///etc/passwd", "URL"},        {"javascript:alert(1)", "URL"},  {"https://a b", "URL"},
      {"-u", "URL"},
  };
  std::string line;
  for (const auto& [href, type] : links)
    line += std::string("<span type=\"anchor\" href=\"") + href + "\" link_type=\"" + type + "\">w</span> ";
  Load("<p>" + line + "</p>");
  Focus();
  std::vector<CCharNode*> anchors;
  const CLineBlock* first = c_->lines.GetItem(0);
  for (int f = 0; f < first->GetFlatCount(); ++f) {
    if (CCharNode* n = first->GetFlatNode(f); n->IsAnchor()) anchors.push_back(n);
  }
  ASSERT_EQ(anchors.size(), std::size(links));
  for (CCharNode* anchor : anchors) Click(Client(anchor->links.GetItem(0)->GetFirst()), MK_LBUTTON | MK_CONTROL);
  std::vector<std::string> opened;
  for (const auto& start : desktop.starts) {
    ASSERT_EQ(start.arguments.size(), 1u);
    opened.push_back(start.arguments[0]);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a?b=1", "HTTP://example.org", "mailto:a@example.org"}));
  // Without Ctrl a click only places the caret.
  desktop.starts.clear();
  Click(Client(anchors[0]->links.GetItem(0)->GetFirst()));
  EXPECT_TRUE(desktop.starts.empty());
}

// Ctrl+Alt with a double click on a written long division, or inside one, fills in its
// working as one undo step; without both keys the double click goes to the host.
TEST_F(CaretSelectionTest, CtrlAltDoubleClickCompletesALongDivision) {
  const std::string division =
      "<p><mblock><marray type=\"div\"><melem><munit>4</munit></melem>"
      "<melem baseline=\"1\"><munit>1</munit><munit>2</munit><munit>6</munit></melem><melem/></marray></mblock></p>";
  Load(division);
  Focus();
  const std::string before = Document();
  CCharNode* array = Node(0, 0);
  ASSERT_NE(FindLongDivisionNode(array), nullptr) << before;
  CCharNode* inside = array->links.GetItem(0)->GetFirst();
  const auto doubleClick = [&](bool ctrl, bool alt) {
    BYTE keys[256] = {};
    if (ctrl) keys[VK_CONTROL] = 0x80;
    if (alt) keys[VK_MENU] = 0x80;
    SetKeyboardState(keys);
    c_->SetSelection(inside, inside, 0, 0);
    SendMessageW(control_, WM_LBUTTONDBLCLK, MK_LBUTTON, At(Client(inside)));
    const BYTE none[256] = {};
    SetKeyboardState(none);
  };
  doubleClick(true, false);
  EXPECT_EQ(Document(), before);
  EXPECT_EQ(Commands(QLN_DOUBLECLICK), 1);
  rec().log.clear();
  doubleClick(true, true);
  const std::string after = Document();
  EXPECT_NE(after, before);
  EXPECT_NE(after.find(">3<"), std::string::npos) << after;  // the quotient 31 and its working
  EXPECT_NE(after.find("cdots"), std::string::npos) << after;  // 126 = 4 x 31 remainder 2
  EXPECT_EQ(Commands(QLN_DOUBLECLICK), 0);
  EXPECT_EQ(c_->caretNode, FindLongDivisionNode(c_->caretNode));
  RoundTrip(before, after);
}

TEST_F(CaretSelectionTest, AStepBoxShowsAndHidesItsContentStepByStepWhileTheButtonIsHeld) {
  CreateControl(QLS_NOPAGEFRAME | QLS_STEPDISPLAY);
  Load("<p>q <box style=\"hide\">abc</box></p>");
  Focus();
  CCharNode* box = Node(0, 2);
  ASSERT_EQ(box->StoredBoxStyle(), QLBOX_HIDE);
  CCharNode* a = Node(0, 3);
  const auto hidden = [&] {
    int count = 0;
    for (int f = 3; f < 6; ++f) count += (Node(0, f)->flags & NF_ANSWERBOX) != 0 ? 1 : 0;
    return count;
  };
  // The pointer over the box makes it the step box; a right double click hides it all.
  SendMessageW(control_, WM_MOUSEMOVE, 0, At(Client(a)));
  ASSERT_EQ(c_->stepBoxNode, box);
  SendMessageW(control_, WM_RBUTTONDBLCLK, MK_RBUTTON, At(Client(a)));
  EXPECT_EQ(hidden(), 3);
  // A press shows one character and starts the timer; each period shows the next, and the
  // timer stops itself when nothing is left to show.
  SendMessageW(control_, WM_LBUTTONDOWN, MK_LBUTTON, At(Client(a)));
  EXPECT_EQ(hidden(), 2);
  EXPECT_NE(c_->stepTimer, 0u);
  for (int i = 0; i < 4; ++i) {
    clock_.Advance(c_->mouseTimerPeriod);
    win::DispatchWaitingMessages();
  }
  EXPECT_EQ(hidden(), 0);
  EXPECT_EQ(c_->stepTimer, 0u);
  // The wheel steps too: towards the user shows, away hides.
  SendMessageW(control_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), At(Client(a)));
  EXPECT_EQ(hidden(), 1);
}

// The drag seen on the screen: the characters it selected come back inverted.
class CaretSelectionScreenTest : public ControlScreenshotFixture {
 protected:
  void SetUp() override {
    win::ResetWindowSystem();
    ASSERT_TRUE(RegisterEditControlClass());
  }
};

TEST_F(CaretSelectionScreenTest, ADraggedSelectionIsPaintedInverted) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML("<OrvaneDocument><head/><body><p>Selected by the mouse</p><p>kept</p></body></OrvaneDocument>"));
  ShowDocument(QLS_NOPAGEFRAME, 400, 200, doc);
  SetFocus(control_);
  c_->lines.RebuildAllFlatNodes();
  CLineBlock* line = c_->lines.GetItem(0);
  const POINT origin = c_->ViewOrigin();
  RECT range = line->GetFlatRangeRect(0, 8);
  OffsetRect(&range, -origin.x, -origin.y);
  const QImage before = host_->grab().toImage();
  const auto at = [&](const CCharNode* n) {
    return MAKELPARAM(static_cast<WORD>(n->rect.left + 1 - origin.x),
                      static_cast<WORD>((n->rect.top + n->rect.bottom) / 2 - origin.y));
  };
  PostMessageW(control_, WM_MOUSEMOVE, MK_LBUTTON, at(line->GetFlatNode(8)));
  PostMessageW(control_, WM_LBUTTONUP, 0, at(line->GetFlatNode(8)));
  SendMessageW(control_, WM_LBUTTONDOWN, MK_LBUTTON, at(line->GetFlatNode(0)));
  ASSERT_EQ(c_->GetSelectionEnd(), line->GetFlatNode(8));
  Repaint();
  Save("caret_selection_drag.png");
  const QImage after = host_->grab().toImage();
  int checked = 0;
  for (int y = range.top + 2; y < range.bottom - 2; y += 3) {
    for (int x = range.left + 2; x < range.right - 2; x += 3) {
      // Away from the blinking caret at the selection's end.
      if (x >= range.right - 4) continue;
      EXPECT_EQ(after.pixel(x, y) & 0xFFFFFF, ~before.pixel(x, y) & 0xFFFFFF) << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
  const int outsideX = range.right + 60;
  const int midY = (range.top + range.bottom) / 2;
  EXPECT_EQ(after.pixel(outsideX, midY), before.pixel(outsideX, midY));
}

}  // namespace
