// Query and setting messages of the control, the hit test by point and the recovery copy
// path. Every getter that needs the caret answers 0 (or -1 where the message says so)
// without one; no setter stores a value it cannot honour.
#include "editctl/window/ControlQueries.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <string>

#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LinkKind.h"
#include "editctl/model/SpanData.h"
#include "editctl/tables/TabTableHitTest.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"
#include "platform/win/Rect.h"
#include "speech/SpeechOutput.h"

namespace {

LRESULT Bool(bool value) { return value ? TRUE : FALSE; }

// A position the 16-bit forms can carry whole.
bool FitsNarrow(const NodePosition& at) {
  return at.line >= 0 && at.index >= 0 && at.line <= kNarrowPositionMax && at.index <= kNarrowPositionMax;
}
DWORD Narrow(const NodePosition& at) {
  return MAKELONG(static_cast<WORD>(at.index), static_cast<WORD>(at.line));
}

// Rebuilds the fonts at the current size and zoom, lays the document out again and puts
// the caret back where it was.
void RebuildFontsAndLayout(CEditCtrl& c, int pointSize) {
  HDC screen = CreateCompatibleDC(nullptr);
  c.CreateFonts(screen, pointSize);
  DeleteDC(screen);
  c.Reformat(0, c.hwnd != nullptr ? 1 : 0);
  if (c.caretNode != nullptr) c.SetSelection(c.caretNode, c.anchorNode, 1, 0);
  c.InvalidateRect(nullptr, true);
}

// Squared distance from a point to a rectangle (0 inside).
long long DistanceSquared(const RECT& r, POINT p) {
  const long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
  const long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
  return dx * dx + dy * dy;
}
bool Holds(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The nearest node of a line to the point; ruby boxes only when nothing else is there.
CCharNode* NearestNode(const CLineBlock& line, POINT p) {
  CCharNode* best = nullptr;
  long long bestDistance = std::numeric_limits<long long>::max();
  for (int i = 0; i < line.GetFlatCount(); ++i) {
    CCharNode* node = line.GetFlatNode(i);
    if (node->IsRubyBox() && best != nullptr) continue;
    const long long d = DistanceSquared(node->rect, p);
    if (d < bestDistance) {
      best = node;
      bestDistance = d;
    }
  }
  return best;
}

// The node of a line that holds the point: the last in flat order (a box gives way to
// the nodes inside it); a plain character hands the point to its successor when the point
// lies in its right three fifths, so that the caret goes after the character.
CCharNode* NodeHolding(const CLineBlock& line, POINT p) {
  CCharNode* hit = nullptr;
  int hitIndex = -1;
  for (int i = 0; i < line.GetFlatCount(); ++i) {
    CCharNode* node = line.GetFlatNode(i);
    if (node->IsCode3976Node() && Holds(node->rect, p)) {
      if (CCharNode* cell = HitTestTabTable(node, p)) return cell;
    }
    if (Holds(node->rect, p)) {
      hit = node;
      hitIndex = i;
    }
  }
  if (hit == nullptr) return nullptr;
  const int width = hit->rect.right - hit->rect.left;
  const bool plainChar = !hit->IsPicture() && hit->links.IsEmpty();
  if (plainChar && width > 0 && (p.x - hit->rect.left) * 5 >= width * 2 && hitIndex + 1 < line.GetFlatCount()) {
    return line.GetFlatNode(hitIndex + 1);
  }
  return hit;
}

}  // namespace

// --- hit test ---

CCharNode* CEditCtrl::NodeFromPoint(int x, int y, bool clientCoordinates) {
  if (lines.GetCount() == 0) return nullptr;
  POINT p{x, y};
  if (clientCoordinates) {
    const POINT origin = ViewOrigin();
    p.x += origin.x;
    p.y += origin.y;
  }
  // Above the first line or below the last: the middle of the nearest one.
  const CLineBlock* first = lines.GetItem(0);
  const CLineBlock* last = lines.GetItem(lines.GetCount() - 1);
  if (p.y < first->rect.top) p.y = (first->rect.top + first->rect.bottom) / 2;
  if (p.y >= last->rect.bottom) p.y = (last->rect.top + last->rect.bottom) / 2;

  for (int l = lines.GetCount() - 1; l >= 0; --l) {
    const CLineBlock* line = lines.GetItem(l);
    if (p.y < line->rect.top || p.y >= line->rect.bottom) continue;
    if (CCharNode* node = NodeHolding(*line, p)) return node;
    return NearestNode(*line, p);
  }
  // Between lines: the line whose vertical centre is nearest.
  const CLineBlock* nearest = nullptr;
  long long best = std::numeric_limits<long long>::max();
  for (int l = 0; l < lines.GetCount(); ++l) {
    const CLineBlock* line = lines.GetItem(l);
    const long long d = std::llabs(static_cast<long long>(line->rect.top + line->rect.bottom) / 2 - p.y);
    if (d < best) {
      best = d;
      nearest = line;
    }
  }
  return nearest != nullptr ? NearestNode(*nearest, p) : nullptr;
}

// --- selection in 16 bits and whole ---

// EM_GETSEL: MAKELONG(index, line) of the caret at wParam and of the anchor at lParam.
// A position past 16 bits is never cut: the DWORD then holds 0xFFFFFFFF and the result
// is -1, as Windows answers EM_GETSEL for values it cannot pack; QLM_GETSELRANGE gives it.
LRESULT QueryGetSel(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  auto* caretOut = reinterpret_cast<DWORD*>(wParam);
  if (caretOut == nullptr || c.caretNode == nullptr) return FALSE;
  bool whole = true;
  auto put = [&whole](DWORD* out, const NodePosition& at) {
    whole = whole && FitsNarrow(at);
    *out = FitsNarrow(at) ? Narrow(at) : 0xFFFFFFFFu;
  };
  put(caretOut, PositionOf(c.caretNode));
  if (auto* anchorOut = reinterpret_cast<DWORD*>(lParam); anchorOut != nullptr && c.anchorNode != nullptr) {
    put(anchorOut, PositionOf(c.anchorNode));
  }
  return whole ? TRUE : -1;
}

LRESULT QueryGetSelRange(CEditCtrl& c, WPARAM, LPARAM lParam) {
  auto* out = reinterpret_cast<QLSELRANGE*>(lParam);
  if (out == nullptr || c.caretNode == nullptr) return FALSE;
  const NodePosition caret = PositionOf(c.caretNode);
  const NodePosition anchor = c.anchorNode != nullptr ? PositionOf(c.anchorNode) : caret;
  *out = {caret.line, caret.index, anchor.line, anchor.index};
  return TRUE;
}

LRESULT QuerySetSelRange(CEditCtrl& c, WPARAM, LPARAM lParam) {
  const auto* in = reinterpret_cast<const QLSELRANGE*>(lParam);
  if (in == nullptr) return FALSE;
  return Bool(SelectPositions(c, in->caretLine, in->caretIndex, in->anchorLine, in->anchorIndex));
}

// --- settings ---

// A period of 0 (or one past INT_MAX) would make the step timer fire without pause:
// refused, the period kept, and 0 answered (no period is 0).
LRESULT QuerySetMouseTimer(CEditCtrl& c, WPARAM wParam, LPARAM) {
  if (wParam == 0 || wParam > static_cast<WPARAM>(INT_MAX)) return 0;
  const int previous = c.mouseTimerPeriod;
  c.mouseTimerPeriod = static_cast<int>(wParam);
  return previous;
}

// Only the plain display has page spacing; negative values are refused.
LRESULT QuerySetPageSpacing(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  if ((c.styleFlags & QLS_NOPAGEFRAME) == 0) return 0;
  const int x = static_cast<int>(wParam);
  const int y = lParam < 0 ? x : static_cast<int>(lParam);
  if (x < 0 || y < 0) return 0;
  if (x == c.pageSpacingX && y == c.pageSpacingY) return 0;
  c.pageSpacingX = x;
  c.pageSpacingY = y;
  c.Reformat(0, 1);
  return 0;
}

LRESULT QuerySetFont(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  if (const char* face = reinterpret_cast<const char*>(lParam); face != nullptr && *face != '\0') c.SetFaceName(face);
  RebuildFontsAndLayout(c, static_cast<int>(wParam));
  return 0;
}

LRESULT QueryGetZoom(CEditCtrl& c, WPARAM, LPARAM) { return c.ScalePercent(); }

// The zoom is kept within 10..1000 %; a failure of the rebuild leaves the stored zoom.
LRESULT QuerySetZoom(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  const long long wanted = wParam != 0 ? static_cast<long long>(c.ScalePercent()) + lParam : lParam;
  c.SetScalePercent(static_cast<int>(
      std::clamp<long long>(wanted, CFontSet::kMinScalePercent, CFontSet::kMaxScalePercent)));
  try {
    RebuildFontsAndLayout(c, c.PointSize());
  } catch (...) {
  }
  c.NotifyParent(QLN_ZOOMCHANGE);
  return c.ScalePercent();
}

LRESULT QuerySetSpeechEcho(CEditCtrl& c, WPARAM wParam, LPARAM) {
  c.speechEcho = wParam != 0;
  if (!c.speechEcho) {
    OrvaneVXR_Stop();
    OrvaneVXR_Reset();
  }
  return Bool(c.speechEcho);
}

LRESULT QueryGetCaretFormat(CEditCtrl& c, WPARAM, LPARAM lParam) {
  auto* out = reinterpret_cast<QLCARETFORMAT*>(lParam);
  if (out == nullptr || c.anchorNode == nullptr) return FALSE;
  const NodePosition at = PositionOf(c.anchorNode);
  const CLineBlock* line = at.line >= 0 ? c.lines.GetItem(at.line) : nullptr;
  out->inputMode = c.inputMode;
  out->italic = (c.styleWord & SW_TEXT_ITALIC) != 0 ? 1 : 0;
  out->bold = (c.styleWord & SW_TEXT_BOLD) != 0 ? 1 : 0;
  out->fontSizeStep = line != nullptr ? line->GetFontSizeStep() : 0;
  out->align = line != nullptr ? line->GetAlign() : 0;
  out->reserved = 0;
  return TRUE;
}

// The caret's and the anchor's rectangles together, in client coordinates.
LRESULT QueryGetSelectionRect(CEditCtrl& c, WPARAM, LPARAM lParam) {
  auto* out = reinterpret_cast<RECT*>(lParam);
  if (out == nullptr || c.caretNode == nullptr) return FALSE;
  RECT r = c.caretNode->rect;
  if (c.anchorNode != nullptr) UnionRect(&r, &r, &c.anchorNode->rect);
  if (IsRectEmpty(&r)) return FALSE;
  const POINT origin = c.ViewOrigin();
  OffsetRect(&r, -origin.x, -origin.y);
  *out = r;
  return TRUE;
}

LRESULT QueryIsInTable(CEditCtrl& c, WPARAM, LPARAM) {
  return Bool(c.caretNode != nullptr && (c.caretNode->IsCode3976Node() || c.caretNode->IsInCode3976Node()));
}

// The caret node's nearest enclosing span (itself included) is a phrase.
LRESULT QueryIsInPhrase(CEditCtrl& c, WPARAM, LPARAM) {
  for (const CCharNode* n = c.caretNode; n != nullptr; n = n->GetParentNode()) {
    if (!n->IsSpanNode() || n->SpanData() == nullptr) continue;
    const std::u16string* cls = n->SpanData()->GetValue("class");
    return Bool(cls != nullptr && *cls == u"phrase");
  }
  return FALSE;
}

// 0 for the standard scripts, 1 for the second-level ones, -1 elsewhere.
LRESULT QueryGetScriptStyle(CEditCtrl& c, WPARAM, LPARAM) {
  if (c.caretNode == nullptr) return -1;
  switch (c.caretNode->GetLinkKind()) {
    case 16: case 32: case 128: case 145: return 0;
    case 17: case 33: case 129: case 146: return 1;
    default: return -1;
  }
}

// Selects the anchor named by lParam (UTF-8): from the anchor node to the node after it.
LRESULT QueryGotoAnchor(CEditCtrl& c, WPARAM, LPARAM lParam) {
  const char* name = reinterpret_cast<const char*>(lParam);
  if (name == nullptr) return FALSE;
  const std::u16string id = text::Utf8ToUtf16(name);
  for (int l = 0; l < c.lines.GetCount(); ++l) {
    CCharNode* anchor = c.lines.GetItem(l)->FindAnchor(id);
    if (anchor == nullptr) continue;
    CCharNode* after = anchor->GetNext(true, false);
    c.SetSelection(after != nullptr ? after : anchor, anchor, 1, 0);
    return TRUE;
  }
  return FALSE;
}

// Pages (wParam TRUE) or the plain display.
LRESULT QuerySetPageFrame(CEditCtrl& c, WPARAM wParam, LPARAM) {
  const bool plain = wParam == 0;
  if (plain == ((c.styleFlags & QLS_NOPAGEFRAME) != 0)) return TRUE;
  if (plain) {
    c.styleFlags |= QLS_NOPAGEFRAME;
  } else {
    c.styleFlags &= ~static_cast<std::uint32_t>(QLS_NOPAGEFRAME);
  }
  if (!c.UpdateLineStyleLabels()) c.Reformat(0, 1);
  c.InvalidateRect(nullptr, true);
  return TRUE;
}

LRESULT QueryGetRecoveryPath(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  char* buffer = reinterpret_cast<char*>(lParam);
  const std::string& path = c.recoveryPath;
  if (path.empty() || buffer == nullptr || wParam <= path.size()) return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<LRESULT>(path.size());
}
