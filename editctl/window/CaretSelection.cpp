// The caret, the selection and the mouse: SetSelection, which every move of the caret
// ends in, and the mouse handlers that turn clicks, drags, double clicks, the right
// button and the wheel into selections, link jumps and the steps of step-by-step boxes.
//
// What must stay true:
//  - a selection runs from its earlier end up to (not including) its later end, both
//    ends in one sequence of one line, or both at the top level of their lines; an end
//    inside a structure is raised to the structure, and the structure is covered whole;
//  - the anchor is the moving end: the system caret stands at it, and scrolling into
//    view keeps it 40 pixels inside the client area;
//  - the selection region is kept in client coordinates, so scrolling moves it with
//    the pixels; only the difference of the old and new regions is repainted;
//  - a drag ends in OnLButtonUp whatever ends its loop, so the capture never stays.
#include <algorithm>
#include <string>
#include <vector>

#include "editctl/base/UiLanguage.h"
#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/dialogs/CharInfoDialog.h"
#include "editctl/dialogs/PictureSettingDialog.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/render/LongDivision.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/render/PictureData.h"
#include "editctl/render/RenderColors.h"
#include "editctl/tables/TabTable.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/MessageTable.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/Caret.h"
#include "platform/win/Cursor.h"
#include "platform/win/Focus.h"
#include "platform/win/Ime.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Rect.h"
#include "platform/win/Timers.h"
#include "platform/win/UiText.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "platform/xml/DomError.h"
#include "speech/SpeechOutput.h"

namespace {

// The step cursor over a step-by-step box and the link cursor over an anchor with a
// target: the system's cross and hand stand in for the library's own pictures.
constexpr int kStepCursor = IDC_CROSS;
constexpr int kLinkCursor = IDC_HAND;
// The hidden-step flag of a node inside a step-by-step box.
constexpr std::uint32_t kHiddenStep = NF_ANSWERBOX;

// Where the pointer was last reported: one place for every control of the library.
POINT lastPointer{-1, -1};

CLineBlock* LineOf(const CCharNode* node) {
  return node != nullptr ? static_cast<CLineBlock*>(node->GetLineBlock()) : nullptr;
}

// The ancestors of a node, from the node itself up to its top-level node.
std::vector<CCharNode*> Ancestry(CCharNode* node) {
  std::vector<CCharNode*> chain;
  for (CCharNode* n = node; n != nullptr; n = n->GetParentNode()) chain.push_back(n);
  return chain;
}

bool Precedes(const CCharNode* a, const CCharNode* b) {
  const CLineBlock* la = LineOf(a);
  const CLineBlock* lb = LineOf(b);
  if (la != lb) return la != nullptr && lb != nullptr && la->index < lb->index;
  la->GetFlatCount();
  return a->flatIndex < b->flatIndex;
}

// The two ends brought into one sequence (or to the top level of two lines). An end
// raised to a structure covers it whole: raised as the later end it moves past the
// structure; raised as the earlier end it stands on it. Two ends in two sequences of
// one structure select the structure.
void NormaliseEnds(CCharNode*& caret, CCharNode*& anchor) {
  if (caret == anchor || caret->parent == anchor->parent) return;
  const std::vector<CCharNode*> up = Ancestry(caret);
  const std::vector<CCharNode*> down = Ancestry(anchor);
  CCharNode* c = up.back();
  CCharNode* a = down.back();
  if (LineOf(caret) == LineOf(anchor)) {
    // The deepest pair of ancestors sharing one sequence.
    for (CCharNode* x : up) {
      auto hit = std::find_if(down.begin(), down.end(), [x](CCharNode* y) { return y->parent == x->parent; });
      if (hit != down.end()) {
        c = x;
        a = *hit;
        break;
      }
    }
    if (c == a) {
      // Two sequences of one structure: the structure is the selection.
      CCharNode* after = c->GetNext(false, false);
      if (after == nullptr) {
        caret = anchor = c;
        return;
      }
      const bool caretFirst = Precedes(caret, anchor);
      caret = caretFirst ? c : after;
      anchor = caretFirst ? after : c;
      return;
    }
  }
  const bool caretFirst = Precedes(c, a);
  CCharNode*& later = caretFirst ? a : c;
  const CCharNode* laterOriginal = caretFirst ? anchor : caret;
  if (later != laterOriginal) {
    if (CCharNode* after = later->GetNext(false, false)) later = after;
  }
  caret = c;
  anchor = a;
}

// The rows of the selection from start to end (exclusive), in document coordinates.
std::vector<RECT> SelectionRects(const CEditCtrl& c, CCharNode* start, CCharNode* end) {
  std::vector<RECT> rects;
  CLineBlock* first = LineOf(start);
  CLineBlock* last = LineOf(end);
  if (first == nullptr || last == nullptr) return rects;
  first->GetFlatCount();
  last->GetFlatCount();
  for (int i = first->index; i <= last->index; ++i) {
    CLineBlock* line = c.lines.GetItem(i);
    if (line == nullptr) continue;
    const int a = line == first ? start->flatIndex : 0;
    const int b = line == last ? end->flatIndex : line->GetFlatCount();
    if (a <= 0 && b >= line->GetFlatCount() && line != first && line != last) {
      if (!IsRectEmpty(&line->rect)) rects.push_back(line->rect);
      continue;
    }
    for (int row = 0; row < line->GetRowCount(); ++row) {
      const int from = std::max(a, line->rowStarts[static_cast<std::size_t>(row)]);
      const int to = std::min(b, line->rowStarts[static_cast<std::size_t>(row) + 1]);
      if (from >= to) continue;
      const RECT r = line->GetFlatRangeRect(from, to);
      if (!IsRectEmpty(&r)) rects.push_back(r);
    }
  }
  return rects;
}

bool Holds(const RECT& r, const POINT& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The top-level node in a line, and the first node of the line whose rectangle holds y.
CCharNode* FirstNodeOfLineAt(const CEditCtrl& c, int docY) {
  CLineBlock* best = nullptr;
  long long bestDistance = -1;
  for (int i = 0; i < c.lines.GetCount(); ++i) {
    CLineBlock* line = c.lines.GetItem(i);
    if (line == nullptr || line->GetFirst() == nullptr) continue;
    const long long d = docY < line->rect.top ? line->rect.top - docY : std::max(0, docY - line->rect.bottom + 1);
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = line;
    }
  }
  return best != nullptr ? best->GetFirst() : nullptr;
}

CCharNode* AnchorWithTarget(CCharNode* node) {
  for (CCharNode* n = node; n != nullptr; n = n->GetParentNode()) {
    if (n->IsAnchor() && n->SpanData()->HasKey("href")) return n;
  }
  return nullptr;
}

CEditCtrl* ControlOfTimer(HWND window) { return window != nullptr ? GetEditControl(window) : nullptr; }

}  // namespace

// --- the selection ---

bool CEditCtrl::SetSelection(CCharNode* caret, CCharNode* anchor, int notify, int noScrolling) {
  if (caret == nullptr) {
    caretNode = anchorNode = nullptr;
    caretAtRowEnd = false;
    return false;
  }
  // A temporary box stands for what its link holds.
  if (caret->StoredBoxStyle() == QLBOX_TEMPORARY) {
    if (CCharNodes* content = caret->links.FindLink(LK_UNDER); content != nullptr && content->GetFirst() != nullptr) {
      caret = anchor = content->GetFirst();
    }
  }
  if (anchor == nullptr) anchor = caret;
  NormaliseEnds(caret, anchor);
  if (caret == nullptr) caret = anchor;
  if (anchor == nullptr) anchor = caret;
  caretNode = caret;
  anchorNode = anchor;
  // The caret's and the anchor's lines (and those between) are placed.
  for (const CCharNode* end : {caret, anchor}) {
    if (const auto* line = static_cast<const CLineBlock*>(end->GetLineBlock());
        line != nullptr && lines.GetItem(line->index) == line) {
      EnsurePlaced(line->index + 1);
    }
  }
  NotifyAccessibility(false);

  if (noScrolling == 0) ScrollAnchorIntoView();

  // The region: the selected rows in client coordinates; the old one kept to repaint
  // only what changed.
  const bool hadSelection = selectionObjects[0] != nullptr;
  if (selectionObjects[1] != nullptr) DeleteObject(selectionObjects[1]);
  selectionObjects[1] = selectionObjects[0];
  selectionObjects[0] = nullptr;
  if (caretNode != anchorNode) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const POINT origin = ViewOrigin();
    for (RECT r : SelectionRects(*this, GetSelectionStart(), GetSelectionEnd())) {
      OffsetRect(&r, -origin.x, -origin.y);
      HRGN part = CreateRectRgnIndirect(&r);
      CombineRgn(region, region, part, RGN_OR);
      DeleteObject(part);
    }
    selectionObjects[0] = region;
  }

  UpdatePictureHandles();
  PlaceSystemCaret();

  if (notify != 0) {
    NotifyParent(QLN_SELCHANGE);
    try {
      BuildCaretLineXml();
    } catch (const xml::DomError&) {
      // The plug-in misses one caret line; the selection stands.
    }
  }

  if (hadSelection && selectionObjects[0] == nullptr) {
    InvalidateRect(nullptr, true);
  } else if (selectionObjects[0] != nullptr) {
    if ((styleFlags & QLS_NOPAGEFRAME) != 0 || selectionObjects[1] == nullptr) {
      InvalidateRect(nullptr, false);
    } else {
      HRGN changed = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(changed, static_cast<HRGN>(selectionObjects[0]), static_cast<HRGN>(selectionObjects[1]), RGN_XOR);
      InvalidateRgn(changed, false);
      DeleteObject(changed);
    }
  }
  caretAtRowEnd = false;
  return true;
}

void CEditCtrl::ScrollAnchorIntoView() {
  if (hwnd == nullptr || anchorNode == nullptr || IsRectEmpty(&anchorNode->rect)) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  if (IsRectEmpty(&client)) return;
  const POINT origin = ViewOrigin();
  RECT r = anchorNode->rect;
  OffsetRect(&r, -origin.x, -origin.y);
  int dy = 0;
  if (r.top < client.top + kScrollMargin) {
    dy = r.top - client.top - kScrollMargin;
  } else if (r.bottom > client.bottom - kScrollMargin) {
    dy = r.bottom - client.bottom + kScrollMargin;
  }
  int dx = 0;
  if (r.left < client.left + kScrollMargin) {
    dx = r.left - client.left - kScrollMargin;
  } else if (r.right > client.right - kScrollMargin) {
    dx = r.right - client.right + kScrollMargin;
  }
  if (dy != 0 && (styleFlags & QLS_NOVSCROLL) == 0) ScrollToPosition(true, verticalScroll.nPos + dy);
  if (dx != 0 && (styleFlags & QLS_NOHSCROLL) == 0) ScrollToPosition(false, horizontalScroll.nPos + dx);
}

void CEditCtrl::PlaceSystemCaret() {
  if (hwnd == nullptr || (styleWord & SW_FOCUS) == 0 || resizeHandles.IsVisible() || anchorNode == nullptr) return;
  const POINT origin = ViewOrigin();
  RECT r = anchorNode->rect;
  OffsetRect(&r, -origin.x, -origin.y);
  int x = r.left - 1;
  int top = r.top;
  int height = r.bottom - r.top;
  CCharNode* previous = anchorNode->GetPrev(false, true);
  if (caretAtRowEnd && (anchorNode->flags & NF_ROWSTART) != 0 && previous != nullptr) {
    x = previous->rect.right - origin.x;
    top = previous->rect.top - origin.y;
    height = previous->rect.bottom - previous->rect.top;
  } else if (anchorNode->HasCodeFlag0040()) {
    // A fraction-like code: a caret of the line's height, centred on the code.
    if (CLineBlock* line = LineOf(anchorNode)) {
      const int rowHeight = line->rect.bottom - line->rect.top;
      if (rowHeight > height) {
        top = (r.top + r.bottom - rowHeight) / 2;
        height = rowHeight;
      }
    }
  }
  if (height <= 0) height = kScrollLine;
  CreateCaret(hwnd, nullptr, static_cast<int>(EditCaretWidth()), height);
  SetCaretPos(x, top);
  ShowCaret(hwnd);
  caretRect = RECT{x, top, x + static_cast<int>(EditCaretWidth()), top + height};
  if (imeContext != nullptr) {
    COMPOSITIONFORM form;
    form.dwStyle = CFS_POINT;
    form.ptCurrentPos = POINT{x, top};
    ImmSetCompositionWindow(imeContext, &form);
  }
}

// --- notifications of the mouse ---

void CEditCtrl::SendPointerMove(int x, int y) {
  if (x == lastPointer.x && y == lastPointer.y) return;
  lastPointer = POINT{x, y};
  // Sent quietly: the pointer moving changes nothing to repaint.
  if (notificationsSuppressed || notifyWindow == nullptr) return;
  SendMessageW(notifyWindow, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(controlId), QLN_POINTERMOVE),
               reinterpret_cast<LPARAM>(hwnd));
}

// --- left button ---

bool CEditCtrl::LeaveEmptyPlaceholder() {
  CCharNode* p = caretNode;
  if (p == nullptr || p != anchorNode || !p->IsNull() || (p->flags & NF_ARRAYCLOSE) != 0) return false;
  const CCharNode* owner = p->GetParentNode();
  if (owner == nullptr || p->parent->GetCount() != 1 || (owner->flags & NF_BASELINE) != 0) return false;
  // Through the deletion (which lays out and tells the parent), so the history records it
  // as it records the script's making.
  return Delete(false, true, false);
}

LRESULT CEditCtrl::OnLButtonDown(int x, int y, WPARAM keys) {
  if ((styleFlags & QLS_READONLY) != 0) return 1;
  dragEnded = false;
  LeaveEmptyPlaceholder();
  CCharNode* node = NodeFromPoint(x, y, true);
  const bool wasFocused = (styleWord & SW_FOCUS) != 0;
  if (hwnd != nullptr && GetFocus() != hwnd) SetFocus(hwnd);

  if (stepBoxNode != nullptr && stepTimer == 0) {
    if (StepBox(true, false)) stepTimer = SetTimer(hwnd, kStepTimerId, static_cast<UINT>(mouseTimerPeriod), StepForwardTimerProc);
    return 1;
  }
  if (!wasFocused || node == nullptr || (styleWord & SW_MOUSEEXTEND) != 0) {
    const POINT origin = ViewOrigin();
    if (CCharNode* first = FirstNodeOfLineAt(*this, y + origin.y)) SetSelection(first, first, 1, 0);
    return 1;
  }
  if (PictureButtonDown(x, y)) return 1;
  if ((keys & MK_CONTROL) != 0) {
    if (CCharNode* link = AnchorWithTarget(node)) {
      FollowLink(*link);
      return 1;
    }
  }
  DragSelection(node, (keys & MK_SHIFT) != 0);
  return 1;
}

void CEditCtrl::DragSelection(CCharNode* node, bool extend) {
  if (hwnd != nullptr) SetCapture(hwnd);
  CCharNode* start = extend && caretNode != nullptr ? caretNode : node;
  SetSelection(start, node, 1, 0);
  if (hwnd == nullptr) return;
  MSG msg;
  for (;;) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;  // the loop ends with the queue
    if (msg.message != WM_MOUSEMOVE && msg.message != WM_LBUTTONUP) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (GetCapture() != hwnd) return;  // taken away: the drag is over
      continue;
    }
    const int px = GET_X_LPARAM(msg.lParam);
    const int py = GET_Y_LPARAM(msg.lParam);
    if (msg.message == WM_MOUSEMOVE) SendPointerMove(px, py);
    if (CCharNode* under = NodeFromPoint(px, py, true)) SetSelection(start, under, 1, 0);
    if (msg.message == WM_LBUTTONUP) {
      // A click is a drag that selected nothing: the host hears where the caret went.
      dragEnded = true;
      break;
    }
  }
  OnLButtonUp(0, 0, 0);
}

LRESULT CEditCtrl::OnLButtonUp(int, int, WPARAM) {
  if ((styleFlags & QLS_READONLY) != 0) return 1;
  StopStepTimer();
  if (hwnd != nullptr && GetCapture() == hwnd) ReleaseCapture();
  styleWord &= static_cast<std::uint16_t>(~SW_MOUSEEXTEND);
  if (dragEnded) {
    dragEnded = false;
    if (notifyWindow != nullptr && !notificationsSuppressed) {
      PostMessageW(notifyWindow, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(controlId), QLN_MOUSESELECT),
                   reinterpret_cast<LPARAM>(hwnd));
    }
  }
  return 1;
}

// --- the pointer ---

LRESULT CEditCtrl::OnMouseMove(int x, int y, WPARAM keys) {
  SendPointerMove(x, y);
  if (stepTimer != 0) return 0;
  stepBoxNode = nullptr;
  if ((styleWord & SW_FOCUS) != 0 && (keys & MK_LBUTTON) != 0 && (styleWord & SW_MOUSEEXTEND) != 0) {
    if (CCharNode* node = NodeFromPoint(x, y, true)) SetSelection(caretNode != nullptr ? caretNode : node, node, 1, 0);
    UpdateWindow();
    return 0;
  }
  if (SetPictureCursor(x, y)) return 0;
  CCharNode* node = OverPage(x, y) ? NodeFromPoint(x, y, true) : nullptr;
  if ((styleFlags & QLS_STEPDISPLAY) != 0 && node != nullptr) {
    for (CCharNode* n = node; n != nullptr; n = n->GetParentNode()) {
      if (n->StoredBoxStyle() == QLBOX_HIDE) {
        stepBoxNode = n;
        SetCursor(LoadCursorW(nullptr, kStepCursor));
        return 0;
      }
    }
  }
  int cursor = IDC_ARROW;
  if (OverPage(x, y) && (styleFlags & QLS_ARROWCURSOR) == 0) {
    cursor = AnchorWithTarget(node) != nullptr ? kLinkCursor : IDC_IBEAM;
  }
  SetCursor(LoadCursorW(nullptr, cursor));
  return 0;
}

bool CEditCtrl::OverPage(int x, int y) const {
  const PageFrame frame = GetPageFrame();
  if (frame.plain) return true;
  const POINT origin = ViewOrigin();
  const POINT p{x + origin.x, y + origin.y};
  const int stride = std::max(frame.pageStride, 1);
  const int page = std::max(0, (p.y - frame.paper.top) / stride);
  RECT paper = frame.paper;
  OffsetRect(&paper, 0, stride * page);
  return Holds(paper, p);
}

// --- step-by-step boxes ---

bool CEditCtrl::StepBox(bool forward, bool all) {
  CCharNode* box = stepBoxNode;
  CLineBlock* line = LineOf(box);
  if (line == nullptr) return false;
  line->GetFlatCount();
  const int first = box->flatIndex + 1;
  CCharNode* after = box->GetNext(false, false);
  const int end = after != nullptr ? after->flatIndex : line->GetFlatCount();
  bool changed = false;
  const auto step = [&](int f) {
    CCharNode* node = line->GetFlatNode(f);
    if (node == nullptr) return false;
    const bool hidden = (node->flags & kHiddenStep) != 0;
    if (hidden == forward) {
      node->flags ^= kHiddenStep;
      changed = true;
    }
    // A step ends after the first node that shows something.
    return !all && changed && !node->IsNull() && !IsLineEndNode(node);
  };
  if (forward) {
    for (int f = first; f < end; ++f) {
      if (step(f)) break;
    }
  } else {
    for (int f = end - 1; f >= first; --f) {
      if (step(f)) break;
    }
  }
  if (!changed) return false;
  RECT r{};
  box->GetRectWithLinks(r);
  const POINT origin = ViewOrigin();
  OffsetRect(&r, -origin.x, -origin.y);
  InvalidateRect(&r, false);
  UpdateWindow();
  return true;
}

void CEditCtrl::StopStepTimer() {
  if (stepTimer != 0 && hwnd != nullptr) KillTimer(hwnd, kStepTimerId);
  stepTimer = 0;
}

void CEditCtrl::StepForwardTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
  if (CEditCtrl* c = ControlOfTimer(window); c != nullptr && !c->StepBox(true, false)) c->StopStepTimer();
}

void CEditCtrl::StepBackTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
  if (CEditCtrl* c = ControlOfTimer(window); c != nullptr && !c->StepBox(false, false)) c->StopStepTimer();
}

// --- right button and wheel ---

LRESULT CEditCtrl::OnRButtonDown(int, int, WPARAM) {
  if ((styleWord & SW_FOCUS) == 0) {
    if (hwnd != nullptr) SetFocus(hwnd);
    return 0;
  }
  if (stepBoxNode == nullptr || stepTimer != 0) {
    POINT at{};
    GetCursorPos(&at);
    SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(at.x, at.y));
    return 0;
  }
  if (StepBox(false, false)) stepTimer = SetTimer(hwnd, kStepTimerId, static_cast<UINT>(mouseTimerPeriod), StepBackTimerProc);
  return 0;
}

LRESULT CEditCtrl::OnRButtonUp(int, int, WPARAM) {
  StopStepTimer();
  return 0;
}

LRESULT CEditCtrl::OnRButtonDblClk(int, int, WPARAM) {
  if (stepBoxNode != nullptr) StepBox(false, true);
  StopStepTimer();
  return 0;
}

LRESULT CEditCtrl::OnMouseWheel(WPARAM keys, int delta, int x, int y) {
  if (stepBoxNode != nullptr) {
    StepBox(delta < 0, false);
    return 0;
  }
  if ((keys & MK_CONTROL) != 0) {
    // Ctrl turns the wheel into the host's zoom.
    if (notifyWindow != nullptr) {
      SendMessageW(notifyWindow, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(delta)),
                   MAKELPARAM(x, y));
    }
    return 0;
  }
  SendMessage(WM_VSCROLL, delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
  return 0;
}

LRESULT CEditCtrl::OnContextMenu() {
  if ((styleFlags & QLS_READONLY) != 0 || caretNode == nullptr) return 0;
  CContextMenu& menu = TheContextMenu();
  POINT corner{caretRect.left, caretRect.bottom};
  ClientToScreen(hwnd, &corner);
  if (CCharNode* picture = SelectedPictureNode(); picture != nullptr && !picture->HasTable()) {
    POINT at = corner;
    if ((GetKeyState(VK_RBUTTON) & 0x8000) != 0) GetCursorPos(&at);
    // A paint tool edits raster pictures only: metafiles and pictures without a kind are not offered to it.
    const auto* data = dynamic_cast<const CPictureData*>(picture->Picture());
    const bool paintable = data != nullptr && data->m_nKind != -1 && data->m_nKind != kPictureKindWmf &&
                           data->m_nKind != kPictureKindEmf;
    menu.ShowPictContextMeenu(this, at.x, at.y, picture->GetParentNode() != nullptr, paintable);
    return 0;
  }
  if (menu.GetCodeMenu() != nullptr) {
    // In a table, or at one, the menu with the table's entries.
    const bool table = caretNode->IsInCode3976Node() || caretNode->IsCode3976Node() || caretNode->HasTable();
    menu.ShowEditContextMeenu(this, corner.x, corner.y, table);
    return 0;
  }
  // Before the library has loaded its menus the user hears why nothing opens.
  constexpr UiText kNoContextMenu = {u"コンテキストメニューはまだ使えません。", u"The context menu is not available yet."};
  if (speechEcho && IsSpeechStarted())
    OrvaneVXR_ReadTextW(std::u16string(kNoContextMenu.In(IsJapaneseThreadLocale())).c_str(), 1, 1);
  return 0;
}

// --- double click ---

namespace {

bool IsOnWordDivisionSpace(const CCharNode* node) {
  const CCharNode* owner = node->GetParentNode();
  return node->IsSilentFullWidthSpace() || (owner != nullptr && owner->IsSilentFullWidthSpace());
}

// Shift on a word-division space: the marks take the colour the user picks; Cancel keeps it.
void ChooseWordDivisionColor(CEditCtrl& control) {
  ui::ColorDialogRequest request;
  request.owner = control.hwnd;
  request.initial = GetWakachigakiColor();
  const ui::ColorDialogAnswer answer = ui::ShowColorDialog(request);
  if (!answer.ok) return;
  SetWakachigakiColor(answer.color);
  control.InvalidateRect(nullptr, true);
}

// Shift+Ctrl on a word-division space: the pattern (counted from 1) and the colour, put on
// the clipboard, said and shown.
enum class DivisionText { Caption, Heading, Pattern, Colour };
constexpr UiText kDivisionTexts[] = {
    {u"分かち書き", u"Word division"},
    {u"現在の分かち書き設定", u"Current word-division settings"},
    {u"パターン=", u"Pattern="},
    {u"色=RGB(", u"Colour=RGB("},
};

std::u16string DivisionWords(DivisionText which, bool japanese) {
  return std::u16string(UiTextOf(kDivisionTexts, which).In(japanese));
}

std::u16string Decimal(int value) { return text::Utf8ToUtf16(std::to_string(value)); }

void TellWordDivisionSettings(CEditCtrl& control) {
  const bool japanese = IsJapaneseThreadLocale();
  const COLORREF color = GetWakachigakiColor();
  const std::u16string pattern = DivisionWords(DivisionText::Pattern, japanese) + Decimal(GetWakachigakiMarkType() + 1);
  const std::u16string colour = DivisionWords(DivisionText::Colour, japanese) + Decimal(GetRValue(color)) + u"," +
                                Decimal(GetGValue(color)) + u"," + Decimal(GetBValue(color)) + u")";
  const std::u16string heading = DivisionWords(DivisionText::Heading, japanese);
  const std::u16string shown = heading + u"\r\n-----------------------------\r\n" + pattern + u"\r\n" + colour;
  if (OpenClipboard(control.hwnd)) {
    EmptyClipboard();
    SetClipboardBytes(CF_UNICODETEXT, UnicodeTextBlock(shown));
    CloseClipboard();
  }
  // The box is heard as well as seen; the rule under the heading is not read out.
  if (control.speechEcho && IsSpeechStarted())
    OrvaneVXR_ReadTextW((heading + u"\r\n" + pattern + u"\r\n" + colour).c_str(), 1, 1);
  ui::MessageBoxRequest box;
  box.owner = control.hwnd;
  box.text = shown;
  box.caption = DivisionWords(DivisionText::Caption, japanese);
  box.type = MB_OK | MB_ICONINFORMATION;
  ui::ShowMessageBox(std::move(box));
}

}  // namespace

LRESULT CEditCtrl::OnLButtonDblClk(int, int, WPARAM) {
  if ((styleFlags & QLS_READONLY) != 0) return 0;
  CCharNode* c = caretNode;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool alt = GetKeyState(VK_MENU) < 0;
  if (c != nullptr && !alt && (ctrl || shift) && IsOnWordDivisionSpace(c)) {
    if (!shift) {
      // Ctrl: the next division pattern.
      SetWakachigakiType(GetWakachigakiMarkType() + 1);
      Reformat(0, 1);
      InvalidateRect(nullptr, true);
    } else if (!ctrl) {
      ChooseWordDivisionColor(*this);
    } else {
      TellWordDivisionSettings(*this);
    }
    return 0;
  }
  if (c != nullptr && ctrl && shift && alt) {
    ShowCharInfoDialog(this, c);
    return 0;
  }
  StopStepTimer();
  // Ctrl+Alt on a written long division, or inside one: its working is filled in.
  if (c != nullptr && ctrl && alt && !shift && FindLongDivisionNode(c) != nullptr) {
    CompleteLongDivisionAt(c);
    return 0;
  }
  if (!shift && !alt && SendMessage(QLM_ISINSPAN, 0, 0) != 0) {
    SendMessage(QLM_LINK, 0, 0);
    return 0;
  }
  // The user's picture editor when one is set, else the picture's settings.
  if (!shift && !ctrl && EditPictureWithApplication()) return 0;
  if (EditSelectedPictureSettings()) return 0;
  // A table picture opens in the table editor.
  if (c != nullptr && c->HasTable() && !IsTabTableNode(c)) EditTableInTableEditor();
  NotifyParent(QLN_DOUBLECLICK);
  return 0;
}

namespace {

// The control as the long division's completion needs it: one undo record of the whole
// line, the lines laid out again, the caret on the division without a notification.
class ControlDivisionHost final : public ILongDivisionHost {
 public:
  explicit ControlDivisionHost(CEditCtrl& control) : c_(control) {}
  void RecordLineContents(CCharNode* node) override {
    if (auto* line = node != nullptr ? static_cast<CLineBlock*>(node->GetLineBlock()) : nullptr)
      c_.undoManager.RecordLineContents(*line, node);
  }
  void Reformat() override {
    c_.lines.RebuildAllFlatNodes();
    c_.Reformat(1, 1);
    c_.InvalidateRect(nullptr, true);
  }
  void PutCaretOn(CCharNode* node) override {
    c_.caretNode = c_.anchorNode = node;
    c_.SetSelection(node, node, 0, 1);
  }
  void NotifyParent(int code) override { c_.NotifyParent(code); }

 private:
  CEditCtrl& c_;
};

}  // namespace

bool CEditCtrl::CompleteLongDivisionAt(CCharNode* node) {
  CCharNode* division = FindLongDivisionNode(node);
  if (division == nullptr) return false;
  // The array's body is rebuilt: no selection end may stay on a node inside it.
  caretNode = anchorNode = division;
  ControlDivisionHost host(*this);
  UndoTransaction transaction(undoManager);
  if (!CompleteLongDivision(host, division)) return false;
  transaction.Commit();
  return true;
}

bool CEditCtrl::EditSelectedPictureSettings() {
  CCharNode* node = SelectedPictureNode();
  if (node == nullptr || !resizeHandles.IsVisible() || node->HasTable()) return false;
  auto* picture = dynamic_cast<CPictureData*>(node->Picture());
  if (picture == nullptr) return false;
  auto previous = std::make_unique<CPictureData>(*picture);
  // Cancel leaves the picture as it was; OK without a change records nothing.
  if (ShowPictureSettingDialog(hwnd, picture, node) && !picture->Equals(*previous)) {
    PictureChanged(*picture, std::move(previous));
  }
  return true;
}
