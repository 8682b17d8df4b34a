// Query and setting messages of the control, the hit test by point and the recovery copy
// path. Every getter that needs the caret answers 0 (or -1 where the message says so)
// without one; no setter stores a value it cannot honour.
#include "editctl/window/ControlQueries.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "editctl/base/LibraryContext.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/NodeWriter.h"
#include "editctl/markup/SpokenPhrases.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LinkKind.h"
#include "editctl/model/SpanData.h"
#include "editctl/render/PictureData.h"
#include "editctl/tables/TabTableHitTest.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/DocumentIO.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/clipboard/ClipboardFormats.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"
#include "platform/win/Input.h"
#include "platform/win/Rect.h"
#include "platform/win/VirtualKeys.h"
#include "platform/xml/Document.h"
#include "platform/xml/DomError.h"
#include "speech/ReadingExports.h"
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

// Every picture of the document takes its display size times numerator / denominator,
// so that pictures keep their size beside text of a new font size.
void ScalePictures(CEditCtrl& c, int numerator, int denominator) {
  c.lines.RebuildAllFlatNodes();
  for (int l = 0; l < c.lines.GetCount(); ++l) {
    CLineBlock* line = c.lines.GetItem(l);
    for (int i = 0; i < line->GetFlatCount(); ++i) {
      auto* picture = dynamic_cast<CPictureData*>(line->GetFlatNode(i)->Picture());
      if (picture == nullptr) continue;
      picture->SetDisplaySize(MulDiv(picture->GetFirstSize(), numerator, denominator),
                              MulDiv(picture->GetSecondSize(), numerator, denominator), false);
      line->MarkChanged();
    }
  }
}

// Rebuilds the fonts at pointSize and the current zoom, lays the document out again and
// puts the caret back where it was. With scalePictures the pictures follow the change of
// the point size (as the font set keeps it).
void RebuildFontsAndLayout(CEditCtrl& c, int pointSize, bool scalePictures = false) {
  const int previous = c.PointSize();
  HDC screen = CreateCompatibleDC(nullptr);
  c.CreateFonts(screen, pointSize);
  DeleteDC(screen);
  if (scalePictures && previous > 0 && c.PointSize() > 0 && c.PointSize() != previous) {
    ScalePictures(c, c.PointSize(), previous);
  }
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

// A box (a frame or a ruby box) spans the nodes inside it: a node after it that also
// holds the point is the one meant.
bool IsBoxNode(const CCharNode& node) {
  return node.HasCodeFlag4000() || node.HasCodeFlag8000() || node.IsRubyBox();
}

// One display row of a line: flat positions [first, end) and its rectangle. A line not
// laid out in rows counts as one row.
struct Row {
  int first = 0;
  int end = 0;
  RECT rect{};
};

std::vector<Row> RowsOf(const CLineBlock& line) {
  std::vector<Row> rows;
  const int count = line.GetFlatCount();
  const int rowCount = std::min(line.GetRowCount(), static_cast<int>(line.rowRects.size()));
  for (int r = 0; r < rowCount; ++r) {
    const int first = std::clamp(line.rowStarts[static_cast<std::size_t>(r)], 0, count);
    const int end = std::clamp(line.rowStarts[static_cast<std::size_t>(r) + 1], first, count);
    rows.push_back({first, end, line.rowRects[static_cast<std::size_t>(r)]});
  }
  if (rows.empty() && count > 0) rows.push_back({0, count, line.rect});
  return rows;
}

// The nearest node of a row to the point. excludeRuby: a ruby box covers its base, the
// node meant, and is taken only when the row has nothing else.
CCharNode* NearestNode(const CLineBlock& line, const Row& row, POINT p, bool excludeRuby) {
  CCharNode* best = nullptr;
  CCharNode* ruby = nullptr;
  long long bestDistance = std::numeric_limits<long long>::max();
  for (int i = row.first; i < row.end; ++i) {
    CCharNode* node = line.GetFlatNode(i);
    if (node == nullptr) continue;
    if (excludeRuby && node->IsRubyBox()) {
      if (ruby == nullptr) ruby = node;
      continue;
    }
    const long long d = DistanceSquared(node->rect, p);
    if (d < bestDistance) {
      best = node;
      bestDistance = d;
    }
  }
  return best != nullptr ? best : ruby;
}

// The node of a row that holds the point: the first in order, a box giving way to a
// following node that holds it too; a tab table asks its cells. A plain character hands
// the point to its successor when it lies in its right three fifths, so that the caret
// goes after the character.
CCharNode* NodeHolding(const CLineBlock& line, const Row& row, POINT p) {
  CCharNode* hit = nullptr;
  int hitIndex = -1;
  for (int i = row.first; i < row.end; ++i) {
    CCharNode* node = line.GetFlatNode(i);
    if (node == nullptr || !Holds(node->rect, p)) continue;
    if (node->IsCode3976Node()) {
      if (CCharNode* cell = HitTestTabTable(node, p)) return cell;
    }
    hit = node;
    hitIndex = i;
    if (!IsBoxNode(*node)) break;
  }
  if (hit == nullptr) return nullptr;
  const int width = hit->rect.right - hit->rect.left;
  const bool plainChar = !hit->IsPicture() && hit->links.IsEmpty();
  if (plainChar && width > 0 && (p.x - hit->rect.left) * 5 >= width * 2 && hitIndex + 1 < line.GetFlatCount()) {
    return line.GetFlatNode(hitIndex + 1);
  }
  return hit;
}

// A floating picture lies over the text beside it: it is found before the rows, among
// lines [0, count) (mayHold: whether line l's block may have one).
template <typename MayHold>
CCharNode* FloatingPictureAt(const CLineBlocks& lines, int count, POINT p, MayHold mayHold) {
  for (int l = count - 1; l >= 0; --l) {
    if (!mayHold(l)) continue;
    const CLineBlock* line = lines.GetItem(l);
    if (line->floatingCount == 0) continue;
    for (int i = 0; i < line->GetCount(); ++i) {
      CCharNode* node = line->GetItem(i);
      if (node->IsFloatingPicture() && Holds(node->rect, p)) return node;
    }
  }
  return nullptr;
}

// With Alt-key mode 1 and Alt up, or mode 2 and Alt down, a point inside a structure
// means the whole structure: its outermost node. A math node right inside a ruby box,
// a node with a reading and the content of a span stay themselves.
CCharNode* ApplyAltKeyRule(CCharNode* node) {
  if (node == nullptr) return nullptr;
  const int mode = Qlt_GetAltKeyMode();
  const bool alt = GetKeyState(VK_MENU) < 0;
  if (!((mode == 1 && !alt) || (mode == 2 && alt))) return node;
  const CCharNode* parent = node->GetParentNode();
  if (parent == nullptr) return node;
  if (node->kind == NK_MATH && parent->IsRubyBox()) return node;
  if (node->HasYomi() || (parent->flags & NF_SPAN) != 0) return node;
  return node->GetRootNode();
}

}  // namespace

// --- hit test ---

CCharNode* CEditCtrl::NodeFromPoint(int x, int y, bool clientCoordinates) {
  // Lines waiting to be placed stand nowhere yet: the placed ones answer.
  const int count = PlacedLineCount();
  if (count == 0) return nullptr;
  POINT p{x, y};
  if (clientCoordinates) {
    const POINT origin = ViewOrigin();
    p.x += origin.x;
    p.y += origin.y;
  }
  // Above the first line or below the last: the middle of the nearest one.
  const CLineBlock* first = lines.GetItem(0);
  const CLineBlock* last = lines.GetItem(count - 1);
  if (p.y < first->rect.top) p.y = (first->rect.top + first->rect.bottom) / 2;
  if (p.y >= last->rect.bottom) p.y = (last->rect.top + last->rect.bottom) / 2;

  // The blocks of lines the last pass placed, when known, leave out whole blocks: one
  // without floating pictures, and one that lies wholly above or below the point by more
  // than the distance of a row found (no row of it can hold the point, nor be the
  // nearest, nor tie with it). That distance is first taken from the block nearest the
  // point. The answer is the one a walk over every line gives.
  const std::vector<BlockExtent>* extents = KnownBlockExtents();
  auto blockOf = [extents](int l) -> const BlockExtent* {
    return extents != nullptr ? &(*extents)[static_cast<std::size_t>(l / kExtentBlock)] : nullptr;
  };
  const auto mayFloat = [&blockOf](int l) {
    const BlockExtent* block = blockOf(l);
    return block == nullptr || block->floating;
  };
  if (CCharNode* picture = FloatingPictureAt(lines, count, p, mayFloat)) return ApplyAltKeyRule(picture);
  const auto awayFrom = [&p](const BlockExtent& block) -> long long {
    if (block.top > block.bottom) return 0;
    if (p.y < block.top) return static_cast<long long>(block.top) - p.y;
    return p.y > block.bottom ? static_cast<long long>(p.y) - block.bottom : 0;
  };
  const auto rowDistance = [&p](const Row& row) {
    return std::llabs(static_cast<long long>(row.rect.top + row.rect.bottom) / 2 - p.y);
  };
  long long bound = std::numeric_limits<long long>::max();
  if (extents != nullptr) {
    int nearest = 0;
    const int blocks = (count + kExtentBlock - 1) / kExtentBlock;
    for (int b = 1; b < blocks; ++b) {
      if (awayFrom((*extents)[static_cast<std::size_t>(b)]) < awayFrom((*extents)[static_cast<std::size_t>(nearest)])) {
        nearest = b;
      }
    }
    for (int l = nearest * kExtentBlock; l < std::min(count, (nearest + 1) * kExtentBlock); ++l) {
      for (const Row& row : RowsOf(*lines.GetItem(l))) bound = std::min(bound, rowDistance(row));
    }
  }

  // The lines from the last, row by row.
  const CLineBlock* nearestLine = nullptr;
  Row nearestRow;
  long long best = std::numeric_limits<long long>::max();
  for (int l = count - 1; l >= 0; --l) {
    if (const BlockExtent* block = blockOf(l); block != nullptr && (l == count - 1 || l % kExtentBlock == kExtentBlock - 1)) {
      const long long away = awayFrom(*block);
      if (away > 0 && away > std::min(bound, best)) {
        l -= l % kExtentBlock;  // the block's first line; the loop goes on before it
        continue;
      }
    }
    const CLineBlock* line = lines.GetItem(l);
    for (const Row& row : RowsOf(*line)) {
      if (Holds(row.rect, p)) {
        CCharNode* node = NodeHolding(*line, row, p);
        if (node == nullptr) node = NearestNode(*line, row, p, false);
        if (node != nullptr) return ApplyAltKeyRule(node);
      }
      const long long d = rowDistance(row);
      if (d < best) {
        best = d;
        nearestLine = line;
        nearestRow = row;
      }
    }
  }
  // No row holds the point: the row whose vertical centre is nearest.
  return nearestLine != nullptr ? ApplyAltKeyRule(NearestNode(*nearestLine, nearestRow, p, true)) : nullptr;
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
  RebuildFontsAndLayout(c, static_cast<int>(wParam), true);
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
  return name != nullptr && c.GoToAnchor(text::Utf8ToUtf16(name)) ? TRUE : FALSE;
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
  c.UpdateMargins();
  if (!c.UpdateLineStyleLabels()) {
    // The switch stayed: the menu is built again all the same, as the frame changed.
    ReloadContextMenu(nullptr);
    if (bShowLineStyleLabels) c.lines.RenumberStyles();
    c.Reformat(0, 1);
  }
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

LRESULT QueryWriteRecoveryCopy(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  WriteRecoveryCopy(c);
  return QueryGetRecoveryPath(c, wParam, lParam);
}

// --- clipboard ---

LRESULT QueryCanPaste(CEditCtrl&, WPARAM, LPARAM) {
  const UINT formats[] = {RegisterClipboardFormatW(kOmlDataFormatName), RegisterClipboardFormatW(kOmlDataFormatUnicodeName),
                          CF_TEXT, CF_ENHMETAFILE, CF_BITMAP};
  return Bool(std::any_of(std::begin(formats), std::end(formats),
                          [](UINT format) { return format != 0 && IsClipboardFormatAvailable(format) != FALSE; }));
}

// --- markup of lines ---

namespace {

CLineBlock* CaretLineOf(const CEditCtrl& c) {
  if (c.caretNode == nullptr) return nullptr;
  return static_cast<CLineBlock*>(c.caretNode->GetLineBlock());
}

// Writes nodes [start, end) of a line (-1, -1: all of it) as a `p` into *out; false, *out
// untouched, when writing fails.
bool WriteLineElement(const CLineBlock& line, int start, int end, const CCharNode* caret, xml::Node* out) {
  WriterOptions options;
  options.caretNode = caret;
  xml::Node p;
  try {
    xml::Document doc;
    if (WriteParagraphAttributes(line, p, doc, start, end, options) != 0 || p.isNull()) return false;
  } catch (const xml::DomError&) {
    return false;
  }
  *out = p;
  return true;
}

// The caret line, whole or only the caret's segment: from the first node of the caret's
// wrapped row to the node before the next row start.
LRESULT CaretLineMarkup(CEditCtrl& c, bool whole, bool markCaret, LPARAM lParam) {
  auto* out = reinterpret_cast<xml::Node*>(lParam);
  CLineBlock* line = CaretLineOf(c);
  if (out == nullptr || line == nullptr) return FALSE;
  int start = -1;
  int end = -1;
  if (!whole) {
    const CCharNode* top = c.caretNode->GetRootNode();
    const CCharNode* rowStart = line->GetRowStart(c.caretNode);
    start = rowStart != nullptr ? rowStart->GetRootNode()->index : 0;
    start = std::clamp(start, 0, top->index);
    for (int i = top->index + 1; i < line->GetCount(); ++i) {
      if ((line->GetItem(i)->flags & NF_ROWSTART) != 0) {
        end = i;
        break;
      }
    }
  }
  return Bool(WriteLineElement(*line, start, end, markCaret ? c.caretNode : nullptr, out));
}

}  // namespace

LRESULT QueryGetLineMarkup(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  auto* out = reinterpret_cast<xml::Node*>(lParam);
  const int index = static_cast<int>(wParam);
  const CLineBlock* line = index == -1 ? CaretLineOf(c) : (index >= 0 ? c.lines.GetItem(index) : nullptr);
  if (out == nullptr || line == nullptr) return FALSE;
  return Bool(WriteLineElement(*line, -1, -1, nullptr, out));
}

LRESULT QueryGetReadString(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  auto* markup = reinterpret_cast<xml::Node*>(wParam);
  auto* text = reinterpret_cast<std::u16string*>(lParam);
  const CLineBlock* first = c.lines.GetCount() > 0 ? c.lines.GetItem(0) : nullptr;
  if ((markup == nullptr && text == nullptr) || first == nullptr) return FALSE;
  try {
    if (markup != nullptr) {
      xml::Node p;
      if (!WriteLineElement(*first, -1, -1, nullptr, &p)) return FALSE;
      *markup = p.cloneNode(true);
    }
    if (text != nullptr) {
      xml::Node reading;
      xml::Node result;
      if (WriteParagraphAttributes(*first, reading, xml::Document(), -1, -1, ParagraphReadingOptions()) != 0 ||
          reading.isNull() || !OrvaneVXR_GetReadString(reading, &result, 1)) {
        return FALSE;
      }
      *text = result.text();
    }
  } catch (const xml::DomError&) {
    return FALSE;
  }
  return TRUE;
}

LRESULT QueryGetCaretLineMarkup(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  return CaretLineMarkup(c, wParam != 0, false, lParam);
}

LRESULT QueryGetCaretLineMarkupEx(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  return CaretLineMarkup(c, wParam != 0, true, lParam);
}

// --- underline and strike-out ---

namespace {

// The content of an underlined or accented structure, and of a span that carries a
// voice, is drawn by that structure: it keeps its own state.
bool KeepsOwnLineStyle(const CCharNode* parent) {
  if (parent == nullptr) return false;
  if (parent->IsAccentOrFlagged() || parent->IsAccentNode()) return true;
  return (parent->flags & NF_SPAN) != 0 && parent->SpanData() != nullptr && parent->SpanData()->HasKey("voice");
}

// The shared body of SetUnderline and SetStrikeout. bits: the style-word bits the call
// sets; resultBit: the bit it answers.
int SetLineStyleInput(CEditCtrl& c, bool strike, bool on, bool notify, bool apply, bool record,
                      std::uint16_t bits, std::uint16_t resultBit) {
  if ((c.styleFlags & QLS_READONLY) != 0) return 0;
  c.styleWord = static_cast<std::uint16_t>(on ? c.styleWord | bits : c.styleWord & ~bits);
  if (apply && c.HasSelection()) {
    CCharNode* start = c.GetSelectionStart();
    CCharNode* end = c.GetSelectionEnd();
    UndoRecord* r = nullptr;
    if (record) r = strike ? c.undoManager.RecordStrikeout(start, end, on) : c.undoManager.RecordUnderline(start, end, on);
    const int level = start != nullptr ? start->GetDisplayLevel() : 0;
    bool changed = false;
    for (CCharNode* n = start; n != nullptr && n != end; n = n->GetNext(true, true)) {
      if (n->GetDisplayLevel() != level || KeepsOwnLineStyle(n->GetParentNode())) continue;
      if ((strike ? n->IsStrike() : n->IsUnderline()) == on) continue;
      if (strike) {
        n->SetStrike(on);
      } else {
        n->SetUnderline(on);
      }
      if (CLineBlock* line = static_cast<CLineBlock*>(n->GetLineBlock())) line->MarkChanged();
      changed = true;
    }
    if (r != nullptr && !changed) {
      c.undoManager.DropRecord(r);
    } else if (r != nullptr) {
      c.undoManager.CompleteFlagRecord(r);
    }
    if (changed) {
      c.Reformat(1, 1);
      c.SetSelection(c.caretNode, c.anchorNode, 0, 1);
      c.InvalidateRect(nullptr, true);
      c.NotifyParent(EN_UPDATE);
    }
  }
  if (notify) c.NotifyParent(QLN_FORMATCHANGE);
  return (c.styleWord & resultBit) != 0 ? 1 : 0;
}

}  // namespace

int CEditCtrl::SetUnderline(bool on, bool notify, bool apply, bool record) {
  return SetLineStyleInput(*this, false, on, notify, apply, record, SW_TEXT_UNDERLINE | SW_MATH_UNDERLINE,
                           SW_TEXT_UNDERLINE);
}

int CEditCtrl::SetStrikeout(bool on, bool notify, bool apply, bool record) {
  return SetLineStyleInput(*this, true, on, notify, apply, record,
                           inputMode == IM_MATH ? SW_MATH_STRIKE : SW_TEXT_STRIKE, SW_TEXT_STRIKE);
}

LRESULT QuerySetUnderline(CEditCtrl& c, WPARAM wParam, LPARAM) { return c.SetUnderline(wParam != 0, false, true, true); }
LRESULT QuerySetStrikeout(CEditCtrl& c, WPARAM wParam, LPARAM) { return c.SetStrikeout(wParam != 0, false, true, true); }

// --- texts at the caret ---

// The own text of the caret node, or of its nearest ancestor that has one (UTF-8, cut on
// a character boundary to the buffer); the length copied.
LRESULT QueryGetCaretNodeText(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  char* buffer = reinterpret_cast<char*>(lParam);
  const int size = static_cast<int>(std::min<WPARAM>(wParam, static_cast<WPARAM>(INT_MAX)));
  if (buffer == nullptr || size < 1) return 0;
  buffer[0] = '\0';
  const CCharNode* n = c.caretNode;
  while (n != nullptr && !(n->IsTextNode() && !n->Text().empty())) n = n->GetParentNode();
  if (n == nullptr) return 0;
  const std::u16string& value = n->Text();
  std::string copied;
  std::string piece;
  for (std::size_t pos = 0; pos < value.size();) {
    piece.clear();
    text::AppendCodePoint(piece, text::NextCodePoint(value, pos));
    if (copied.size() + piece.size() > static_cast<std::size_t>(size - 1)) break;
    copied += piece;
  }
  std::memcpy(buffer, copied.c_str(), copied.size() + 1);
  return static_cast<LRESULT>(copied.size());
}

// --- marked ranges ---

namespace {

bool IsValidRange(const MarkedRange& r) {
  return r.startLine >= 0 && r.startIndex >= 0 && r.endLine >= 0 && r.endIndex >= 0 && r.kept[1] >= 0;
}

}  // namespace

// The region of a range in client coordinates: the rectangles of its nodes from the
// start node to the end node; null when the start names no node.
HRGN CEditCtrl::BuildMarkRegion(const MarkedRange& range) {
  CCharNode* start = GetNodeAt(range.startLine, range.startIndex);
  if (start == nullptr) return nullptr;
  CCharNode* end = GetNodeAt(range.endLine, range.endIndex);
  HRGN region = CreateRectRgnIndirect(&start->rect);
  if (end != nullptr && end != start && CCharNode::IsBefore(start, end)) {
    for (CCharNode* n = start->GetNext(true, true); n != nullptr; n = n->GetNext(true, true)) {
      HRGN piece = CreateRectRgnIndirect(&n->rect);
      CombineRgn(region, region, piece, RGN_OR);
      DeleteObject(piece);
      if (n == end) break;
    }
  }
  const POINT origin = ViewOrigin();
  OffsetRgn(region, -origin.x, -origin.y);
  return region;
}

bool CEditCtrl::MarkReadRange(int kind) {
  if (caretNode == nullptr || lines.GetCount() == 0) return false;
  const CCharNode* from = nullptr;
  const CCharNode* to = nullptr;  // the last node read
  auto* line = static_cast<CLineBlock*>(caretNode->GetLineBlock());
  switch (kind) {
    case kRangeDocument:
    case kRangeDocumentForReading:
      from = lines.GetItem(0)->GetFirst();
      to = lines.GetItem(lines.GetCount() - 1)->GetLast();
      break;
    case kRangeLine:
    case kRangeLineFromCaret:
      if (line == nullptr) return false;
      from = kind == kRangeLine ? line->GetFirst() : caretNode;
      to = line->GetLast();
      break;
    case kRangeRow:
    case kRangeRowFromCaret:
    case kRangeRowForReading: {
      if (line == nullptr) return false;
      const int row = line->GetRowOfNode(PositionOf(caretNode).index, true);
      if (row < 0) return false;
      from = kind == kRangeRowFromCaret ? caretNode : line->GetRowFirstNode(row);
      to = line->GetRowLastNode(row);
      break;
    }
    case kRangeSelection:
      if (!HasSelection()) return false;
      from = GetSelectionStart();
      to = GetSelectionEnd()->GetPrev(true, true);
      break;
    default:
      return false;
  }
  const NodePosition start = PositionOf(from);
  const NodePosition end = PositionOf(to);
  if (start.line < 0 || end.line < 0) return false;
  MarkedRange range;
  range.startLine = start.line;
  range.startIndex = start.index;
  range.endLine = end.line;
  range.endIndex = end.index;
  range.kept[0] = -1;  // no picture frame named
  MarkedRange none;
  none.startLine = none.startIndex = none.endLine = none.endIndex = -1;
  SetMarkedRanges(range, none);
  return markedRegions[0] != nullptr;
}

void CEditCtrl::SetMarkedRanges(const MarkedRange& first, const MarkedRange& second) {
  // An animated or layered picture at the first range's start shows the frame the
  // range names while the regions are built.
  if (IsValidRange(first) && first.kept[0] >= 0) {
    const CCharNode* node = GetNodeAt(first.startLine, first.startIndex);
    const auto* picture = node != nullptr ? dynamic_cast<const CPictureData*>(node->Picture()) : nullptr;
    if (picture != nullptr && (picture->IsAnimation() || picture->IsMultiLayer())) {
      pictureInHand = picture;
      pictureInHandFrame = first.kept[0];
    }
  }
  const MarkedRange* ranges[2] = {&first, &second};
  for (int k = 0; k < 2; ++k) {
    const MarkedRange& range = *ranges[k];
    if (!IsValidRange(range)) {
      if (k == 0 && markedRegions[0] != nullptr) {
        InvalidateRgn(markedRegions[0], true);
        DeleteObject(markedRegions[0]);
        markedRegions[0] = nullptr;
      }
      continue;
    }
    markedRanges[k] = range;
    if (markedRegions[k] != nullptr) {
      InvalidateRgn(markedRegions[k], true);
      DeleteObject(markedRegions[k]);
    }
    markedRegions[k] = BuildMarkRegion(range);
    if (markedRegions[k] != nullptr) InvalidateRgn(markedRegions[k], true);
    if (k == 0 && selectOnJump) {
      CCharNode* start = GetNodeAt(range.startLine, range.startIndex);
      CCharNode* end = GetNodeAt(range.endLine, range.endIndex);
      if (start != nullptr) SetSelection(end != nullptr ? end : start, start, 1, 0);
    }
  }
  pictureInHand = nullptr;
  pictureInHandFrame = 0;
}
