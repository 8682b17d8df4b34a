// Marks of spaces, control characters and tabs, the plain text of nodes, and the
// underline and strike-out runs drawn after a line's nodes.
#include <algorithm>
#include <array>
#include <string>

#include "editctl/base/CssColor.h"
#include "editctl/base/ResourceIcons.h"
#include "editctl/model/CharRects.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/NodeModel.h"
#include "editctl/render/FontFaces.h"
#include "editctl/render/Renderer.h"
#include "editctl/render/RendererDetail.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/win/Rect.h"

namespace render_detail {
namespace {

constexpr COLORREF kCombineMarkText = RGB(255, 255, 0);
constexpr COLORREF kCombineMarkBack = RGB(248, 83, 2);
constexpr int kTeXSpaceMarks = 4;        // space-mark flag of the TeX kinds
constexpr int kStyleHideControls = 2;    // style bit 1
constexpr int kLeaderLength = 8;
constexpr int kNarrowLeaderWidth = 4;    // at most this wide, a tab shows the arrow alone
constexpr int kRepeatSample = 200;       // copies measured to repeat a glyph across a box
constexpr char16_t kReadMark[] = u"|";
constexpr char16_t kNoReadMark[] = u"\u2507";
constexpr char16_t kCombineMark[] = u">";
constexpr char16_t kLeaderDash = u'\u2508';
constexpr char16_t kLeaderHead = u'\u25BA';
constexpr char16_t kNarrowLeader[] = u"\u279D";

bool IsSpaceCode(const CCharNode& node) { return node.HasCodeFlag0001(); }

// --- space marks ---

void DrawReadControlMark(const Pass& pass, const CCharNode& node, const RECT& box) {
  FontEntry* entry = NodeFontEntry(pass.holder, node, 0);
  const gdi::ScopedSelect font(pass.dc, entry ? entry->GetFont() : nullptr);
  SetTextColor(pass.dc, kRed);
  CentredText(pass.dc, box, node.IsNoRead() ? kNoReadMark : kReadMark);
}

// Three ">" down the box on an orange ground: spaces that join their neighbours.
void DrawCombineMarks(const Pass& pass, const RECT& box) {
  const int third = Height(box) / 3;
  const gdi::ScopedObject font(pass.dc, CreateFaceFont(kDocumentFace, third + 1, FW_BOLD));
  SetTextColor(pass.dc, kCombineMarkText);
  SetBkColor(pass.dc, kCombineMarkBack);
  const int x = box.left + (Width(box) - TextSize(pass.dc, kCombineMark).cx) / 2;
  for (int i = 0; i < 3; ++i) {
    ExtTextOutW(pass.dc, x, box.top + i * third, i == 0 ? ETO_OPAQUE : 0, i == 0 ? &box : nullptr, kCombineMark, 1,
                nullptr);
  }
}

void DrawCupMark(HDC dc, const RECT& box, COLORREF color) {
  const ShapeTools tools(dc, PS_SOLID, 1, color);
  const std::array<POINT, 4> cup{
      {{box.left, box.bottom - 3}, {box.left, box.bottom}, {box.right - 1, box.bottom}, {box.right - 1, box.bottom - 4}}};
  Polyline(dc, cup.data(), static_cast<int>(cup.size()));
}

// --- text and control characters ---

// Ordinary text through the holder's text output (plain ExtTextOut without one).
void WriteText(const Pass& pass, const RECT& box, std::u16string_view text) {
  if (text.empty()) return;
  if (pass.holder.textOut) {
    pass.holder.textOut(pass.dc, box.left, box.top, 0, &box, text.data(), static_cast<int>(text.size()), false);
  } else {
    PlainText(pass.dc, box.left, box.top, text);
  }
}

// The first character repeated across the box, standing on its bottom (accents that
// stretch, marks of underlined symbols).
void DrawRepeated(const Pass& pass, const RECT& box, std::u16string_view text) {
  if (text.empty()) return;
  const std::u16string sample(kRepeatSample, text.front());
  const int sampleWidth = TextSize(pass.dc, sample).cx;
  // A glyph that takes no room (a font without it) would divide by zero: one copy then.
  const int count = sampleWidth > 0 ? std::max(1, MulDiv(Width(box), kRepeatSample, sampleWidth)) : 1;
  TEXTMETRICW tm{};
  GetTextMetricsW(pass.dc, &tm);
  PlainText(pass.dc, box.left, box.bottom - tm.tmHeight, std::u16string(static_cast<std::size_t>(count), text.front()));
}

bool IsListLine(const CCharNodes& seq) {
  const auto* line = dynamic_cast<const CLineBlock*>(&seq);
  return line != nullptr && line->IsExList();
}

bool IsFirstTabOf(const CCharNode& node, const CCharNodes& seq) {
  for (int i = 0; i < node.index && i < seq.GetCount(); ++i) {
    if (seq.GetItem(i)->IsTab()) return false;
  }
  return true;
}

void DrawTab(const Pass& pass, const CCharNode& node, const RECT& box, COLORREF color, std::u16string_view text) {
  const CCharNodes* seq = node.parent;
  if (seq != nullptr && seq->linkKind == LK_ARRAY && seq->parent != nullptr && seq->parent->IsCode3976Node()) return;
  if (seq != nullptr && seq->IsEqnArray()) {
    const std::u16string leader = Width(box) <= kNarrowLeaderWidth
                                      ? std::u16string(kNarrowLeader)
                                      : std::u16string(kLeaderLength, kLeaderDash) + kLeaderHead;
    const gdi::ScopedObject font(pass.dc, CreateFaceFont(kDocumentFace, Height(box)));
    SetTextColor(pass.dc, BlendColors(pass.Colors().background, kRed, 2, 1));
    // Right-aligned and kept within the tab's room: a leader longer than the tab must
    // not run over the column before it.
    ExtTextOutW(pass.dc, box.right - TextSize(pass.dc, leader).cx, box.top, ETO_CLIPPED, &box, leader.data(),
                static_cast<UINT>(leader.size()), nullptr);
    return;
  }
  if (node.IsKind1Or5()) color = BlendColors(color, kWhite, 2, 1);
  SetTextColor(pass.dc, color);
  // A tab's room comes from the tab stops, not from its text: a text wider than the
  // room is right-aligned and cut at the room's left, so it never covers the character
  // before it.
  const int width = TextSize(pass.dc, text).cx;
  const int x = width > Width(box) ? box.right - width : box.left + (Width(box) - width) / 2;
  ExtTextOutW(pass.dc, x, box.top, ETO_CLIPPED, &box, text.data(), static_cast<UINT>(text.size()), nullptr);
  if (seq != nullptr && IsListLine(*seq) && IsFirstTabOf(node, *seq)) {
    DrawResourceIcon(pass.dc, kIconListTab, box.right - kIconSize / 2, (box.top + box.bottom - kIconSize) / 2,
                     kIconSize);
  }
}

}  // namespace

bool DrawSpaceMarks(const Pass& pass, const CCharNode& node, const RECT& box) {
  unsigned flags = pass.options.spaceMarks;
  if (flags == 0) return false;
  if (pass.holder.familyHost) flags |= kTeXSpaceMarks;
  const bool spaceCode = IsSpaceCode(node);
  if (spaceCode && node.GetReadControl(nullptr)) {
    DrawReadControlMark(pass, node, box);
    return true;
  }
  if (spaceCode && node.HasFlagBit26()) {
    DrawCombineMarks(pass, box);
    return true;
  }
  const char32_t ch = node.GetCharCode();
  if (!spaceCode && ch != U'\u3000') return false;
  const bool selected = (node.kind == NK_TEXT && (flags & 1) != 0 && (ch == U' ' || ch == U'\u3000')) ||
                        (node.kind == NK_MATH && (flags & 2) != 0) ||
                        ((node.kind == NK_TEXTTEX || node.kind == NK_MATHTEX) && (flags & 4) != 0);
  if (!selected) return false;
  const RenderColors& c = pass.Colors();
  const COLORREF base = node.kind == NK_TEXTTEX ? c.texInText : node.kind == NK_MATHTEX ? c.texInMath : c.math;
  const COLORREF tint = BlendColors(base, c.background, 1, 1);
  if ((spaceCode && ch != U' ') || node.kind == NK_TEXT) {
    DrawCupMark(pass.dc, box, tint);
  } else {
    FillBox(pass.dc, box, BlendColors(BlendColors(tint, c.background, 1, 1), c.background, 1, 1));
  }
  return true;
}

void DrawCharacter(const Pass& pass, CCharNode& node, const RECT& box, COLORREF color, std::u16string_view text) {
  const RenderColors& c = pass.Colors();
  const bool control = node.IsControl();
  if (control && !node.IsTab() && node.parent != nullptr && node.parent->linkKind == LK_ARRAY &&
      !node.parent->IsEqnArray()) {
    return;
  }
  // Bit 3 stretches single glyphs; a run of own text keeps its characters.
  if (node.IsAccentOrFlagged() || ((node.flags & NF_UNDERLINE) != 0 && !node.IsTextNode())) {
    DrawRepeated(pass, box, text);
    return;
  }
  if (control && (c.controlChars == kWhite || (pass.holder.styleFlags & kStyleHideControls) != 0)) return;
  if (node.IsNull() || IsSpaceCode(node)) return;
  if (node.IsTab()) {
    DrawTab(pass, node, box, color, text);
    return;
  }
  if (control && !ControlCharacterMark(node).empty()) {
    // The mark stands at the box's left: a column separator's box runs on to the array's
    // right edge, where the equation number goes.
    PlainText(pass.dc, box.left, box.top, text);
    return;
  }
  if (pass.options.hasBackgroundRecord && pass.options.recordText != kUnset) SetTextColor(pass.dc, pass.options.recordText);
  if (node.HasCodeFlag0002() && !pass.Printing()) SetTextColor(pass.dc, kRed);
  WriteText(pass, box, text);
}

}  // namespace render_detail

using namespace render_detail;

// --- underline and strike-out runs ---

namespace {

// Calls draw(run) for every run of consecutive nodes of seq that `in` selects; a run
// ends where a node starts left of the previous one (a wrapped row).
template <class In, class Draw>
void ForEachRun(const CCharNodes& seq, In in, Draw draw) {
  RECT run{};
  bool open = false;
  int previousLeft = 0;
  for (int i = 0; i < seq.GetCount(); ++i) {
    const CCharNode* node = seq.GetItem(i);
    const bool selected = in(*node);
    if (open && (!selected || node->rect.left < previousLeft)) {
      draw(run);
      open = false;
    }
    if (!selected) continue;
    const RECT r = (node->links.GetCount() > 0) ? CCharRects::NodeFullRect(*node) : node->rect;
    if (open) {
      ExtendRect(run, r);
    } else {
      run = r;
      open = true;
    }
    previousLeft = node->rect.left;
  }
  if (open) draw(run);
}

}  // namespace

void DrawUnderlineRuns(const RenderHolder& holder, HDC dc, const DrawScale& scale, CCharNodes& seq) {
  gdi::OwnedObject brush(CreateSolidBrush(holder.colors.text));
  ForEachRun(
      seq, [](const CCharNode& node) { return node.IsUnderline(); },
      [&](const RECT& run) {
        RECT bar{run.left, run.bottom - 1, run.right, run.bottom};
        ScaleRect(bar, scale.from, scale.to);
        OffsetRect(&bar, 0, 1);
        if (Height(bar) > 2) bar.top = bar.bottom - Height(bar) / 2;
        FillRect(dc, &bar, static_cast<HBRUSH>(brush.get()));
      });
}

void DrawStrikeoutRuns(const RenderHolder& holder, HDC dc, const DrawScale& scale, CCharNodes& seq) {
  gdi::OwnedObject brush(CreateSolidBrush(holder.colors.text));
  ForEachRun(
      seq, [](const CCharNode& node) { return node.IsStrike(); },
      [&](RECT run) {
        ScaleRect(run, scale.from, scale.to);
        const int y = (run.top + run.bottom) / 2 + 1;
        const RECT bar{run.left, y, run.right, y + 1};
        FillRect(dc, &bar, static_cast<HBRUSH>(brush.get()));
      });
}

