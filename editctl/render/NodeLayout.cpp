/*
 * Gives the nodes of a sequence their boxes, moving a pen from left to right. For each ordinary
 * node LayoutCharNodes selects the font, measures the text, shapes the box by its code, places the
 * children and then advances the pen; ruby boxes and pictures set box and pen themselves. Ruby
 * layout calls back into LayoutCharNodes for its base, one depth further down. The device
 * context's selected font is shared by all measuring, so a font must be selected before a
 * measurement and put back afterwards. The remaining functions supply tab widths, control marks,
 * rectangle arithmetic and temporary fonts.
 */
#include "editctl/render/NodeLayout.h"

#include <algorithm>
#include <cmath>

#include "editctl/base/DomHelpers.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/NodeGeometry.h"
#include "editctl/render/ControlMarks.h"
#include "editctl/render/FontFaces.h"
#include "editctl/render/NodeLayoutDetail.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/CharClass.h"

namespace layout_detail {

// The size step belongs to the line that holds the root node, so nested nodes get the level of
// their line; outside a line block step 0 is used.
int NodeLevel(const CCharNode& node) {
  const CCharNode* root = node.GetRootNode();
  const CCharNodes* seq = root ? root->parent : node.parent;
  const auto* line = dynamic_cast<const CLineBlock*>(seq);
  return CFontSet::LevelOfStep(line ? line->GetFontSizeStep() : 0);
}

int SpaceHeightFor(const LayoutHolder& holder, const CCharNode& node, int variant) {
  return holder.fonts ? holder.fonts->GetSpaceHeight(NodeLevel(node), variant, 0) : 0;
}

bool IsStretchyArrow(const tagCODEDATA* code) {
  if (code == nullptr || code->entityName == nullptr) return false;
  const char first = code->entityName[0];
  if (first != 'x' && first != 'X') return false;
  // Only a record of the category named "Arrow" is one: a category whose name is plain
  // ASCII is told by that name at once (the letter x is one of these records).
  const std::string_view category = code->CategoryName();
  // A name with any non-ASCII character passes on to IsExtensibleArrow, which then decides alone.
  // An empty name counts as ASCII and is refused.
  const bool ascii = std::all_of(category.begin(), category.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii && !text::EqualsIgnoreAsciiCase(category, "Arrow")) return false;
  return IsExtensibleArrow(code);
}

// The two ranges are the integral signs of the Mathematical Operators and Supplemental
// Mathematical Operators blocks.
bool IsIntegralCode(const tagCODEDATA* code) {
  if (code == nullptr) return false;
  const char16_t u = code->unicode;
  return (u >= 0x222B && u <= 0x2233) || (u >= 0x2A0B && u <= 0x2A1C);
}

// The union of the node's own box and those of its links; with skipRightScripts the right-hand
// sub- and superscripts do not widen it.
RECT FullRect(CCharNode& node, bool skipRightScripts) {
  RECT r = node.rect;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    CCharNodes* child = node.links.GetItem(k);
    if (skipRightScripts && (child->linkKind == LK_RSUB || child->linkKind == LK_RRSUB ||
                             child->linkKind == LK_RSUP || child->linkKind == LK_RRSUP)) {
      continue;
    }
    GrowNodeRect(r, SequenceRect(*child));
  }
  return r;
}

RECT SequenceRect(CCharNodes& seq) {
  RECT r{};
  AccumulateSequenceRect(seq, r, true, true);
  return r;
}

SIZE MeasureText(const LayoutHolder& holder, HDC dc, const char16_t* text, int length) {
  SIZE size{};
  if (text == nullptr || length <= 0) return size;
  if (holder.exactMeasure) {
    GetTextExtentPoint32W(dc, text, length, &size);
    return size;
  }
  RECT r{0, 0, 0, 0};
  // DT_NOPREFIX keeps an ampersand as a character to be measured instead of an underline prefix.
  DrawTextW(dc, text, length, &r, DT_CALCRECT | DT_NOPREFIX);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Running in a destructor, this also puts the font back when the layout is left early or by an
// exception.
FontRestore::~FontRestore() {
  if (previous_ != nullptr) SelectObject(dc_, previous_);
}

}  // namespace layout_detail

using namespace layout_detail;

namespace {

constexpr int kAnchorWidth = 18;
constexpr int kAnchorHeight = 16;
constexpr int kVoiceSpanGap = 2;
constexpr char16_t kBar[] = u"|";

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

bool IsVoiceSpan(const CCharNode* node) {
  return node != nullptr && node->SpanData() != nullptr && node->SpanData()->IsSafeKey("voice");
}

// A picture node: its display size at the scale percent, placed by its alignment.
void LayoutPicture(const LayoutHolder& holder, CCharNode& node, int* penX, int penY) {
  const int percent = holder.fonts ? holder.fonts->ScalePercent() : 100;
  PictureGeometry picture;
  if (node.Picture() && holder.pictureGeometry) picture = holder.pictureGeometry(*node.Picture());
  const int width = RoundHalfAway(picture.width * percent / 100.0);
  const int height = RoundHalfAway(picture.height * percent / 100.0);
  // Starts with the bottom edge on penY; the alignment then moves the box down from there.
  node.rect = RECT{*penX, penY - height, *penX + width, penY};
  const int align = picture.align;
  const int s0 = SpaceHeightFor(holder, node, 0);
  switch (align) {
    case 0: OffsetRect(&node.rect, 0, height); break;
    // Centres the picture on the space height: with height 40 and s0 20 it moves down 30 and spans
    // penY - 10 to penY + 30, around the middle of penY to penY + 20.
    case 1: OffsetRect(&node.rect, 0, (height + s0) / 2); break;
    case 2: OffsetRect(&node.rect, 0, s0); break;
    default: break;
  }
  // Alignments 3 and 4 leave the pen alone, so the next node starts at the picture's own left
  // edge.
  if (align != 3 && align != 4) *penX = node.rect.right;
}

// The newline rule of the bracketed arrays: a newline near the end of a body whose
// owner opens or closes with a bracket takes the size of that bracket.
bool IsClosingBracketNewline(const CCharNode& node, const tagCODEDATA* code) {
  if (node.GetCharCode() != 10 || node.IsAccentNode() || code == nullptr) return false;
  const CCharNodes* seq = node.parent;
  if (seq == nullptr || seq->linkKind != LK_ARRAY) return false;
  const CCharNode* owner = node.GetParentNode();
  if (owner == nullptr || (owner->flags & (NF_ARRAYOPEN | NF_ARRAYCLOSE)) == 0) return false;
  // No newline may stand before the last two places. In a body of five nodes, indexes 0 to 2 must
  // be free of newlines and the node must be at 3 or 4.
  for (int i = 0; i < seq->GetCount() - 2; ++i) {
    if (seq->GetItem(i)->GetCharCode() == 10) return false;
  }
  return node.index >= seq->GetCount() - 2;
}

// What one node's measuring, shaping and pen advance share. For ruby boxes, pictures and nodes
// that failed early it keeps its defaults, and codeKnown then separates "not looked up" from "has
// no code".
struct NodeMeasure {
  int level = 2;
  int variant = 0;
  int fontIndex = 0;
  const tagCODEDATA* code = nullptr;  // GetCodeDataForDisplay(false), once codeKnown
  bool codeKnown = false;
  FontEntry* entry = nullptr;
};

SIZE MeasureIn(const LayoutHolder& holder, HDC dc, FontEntry* entry, const char16_t* text, int length) {
  // Without an entry the text is measured in whatever font the device context holds.
  if (entry == nullptr) return MeasureText(holder, dc, text, length);
  HGDIOBJ old = entry->SelectInto(dc);
  SIZE size = MeasureText(holder, dc, text, length);
  SelectObject(dc, old);
  return size;
}

// Steps of the node's own size (measuring and the size rules).
SIZE MeasureNode(const LayoutHolder& holder, HDC dc, CCharNode& node, const NodeMeasure& m, int penX,
                 bool returnAsPoint) {
  const Metrics mt = MetricsOf(holder);
  int length = 0;
  const char16_t* text = node.GetUnicodeText(&length);
  // A control character with a visible mark is measured as that mark, not as its own text.
  if (const std::u16string_view mark = ControlCharacterMark(node); !mark.empty()) {
    text = mark.data();
    length = static_cast<int>(mark.size());
  }
  int silent = node.GetSilentSpaceLevel();
  if (length == 1 && text[0] == u'\u3000') {
    const CCharNode* owner = node.GetParentNode();
    // A full-width space inside a silent space node takes the level of that node, so it is
    // measured as the same mark.
    if (owner != nullptr && owner->IsSilentFullWidthSpace()) silent = owner->GetSilentSpaceLevel();
  }
  if ((node.flags & NF_ARRAYOPEN) != 0 && m.code == nullptr) {
    text = kBar;
    length = 1;
  }
  SIZE size = MeasureText(holder, dc, text, length);
  // Levels 0 and 1 choose the first and second word division mark. The ordinary measurement above
  // is still needed, as its height sets the size of the mark.
  if (silent == 0 || silent == 1) {
    CControlFontScope scope;
    scope.Select(dc, size.cy);
    int markLength = 0;
    const char16_t* mark = GetWakachigakiMarkText(GetWakachigakiMarkType(), silent == 1, &markLength);
    size = MeasureControlMark(MarkSet::WordDivision, mark[0], std::max(size.cy, 1));
    // Adds a tenth to the width when measuring is not exact: 20 becomes 22.
    if (!holder.exactMeasure) size.cx = size.cx * 11 / 10;
  } else if (!holder.exactMeasure && IsClosingBracketNewline(node, m.code)) {
    // The owner cannot be null here, since IsClosingBracketNewline has already required one.
    const CCharNode* owner = node.GetParentNode();
    const std::u16string bracket = nodechar::Text(owner->GetCharCode());
    size = MeasureText(holder, dc, bracket.data(), static_cast<int>(bracket.size()));
    size.cy = size.cy * 12 / 10;
  }

  const int s = holder.fonts ? holder.fonts->GetSpaceHeight(m.level, m.variant, 0) : 0;
  // Replaces the measured height by the space height for font index 0 and for indexes past the
  // table, so the mark and bracket heights set above survive only for the indexes between.
  if (m.fontIndex == 0 || m.fontIndex >= CodeLogFontCount()) size.cy = s;
  const char32_t unicode = m.code ? m.code->unicode : node.GetCharCode();
  const bool inArrayBody = node.parent != nullptr && node.parent->linkKind == LK_ARRAY;
  bool unread = false;
  node.GetReadControl(&unread);
  // The first matching case decides, so the order matters: a space with a read control must be met
  // before the plain spaces, and a tab before the Null and newline rules.
  if (node.IsAnchor()) {
    size = SIZE{kAnchorWidth, kAnchorHeight};
  } else if (node.IsTab()) {
    size.cx = TabStopWidth(penX, s, mt.G, inArrayBody);
  } else if (returnAsPoint && node.GetCharCode() == 13 && ControlCharacterMark(node).empty()) {
    size.cx = 1;
  } else if (node.IsNull()) {
    size.cx = 1;
  } else if ((node.flags & NF_ARRAYOPEN) != 0 && IsCode(m.code, CODE_NULL)) {
    size.cx = mt.G;
  } else if (HasCodeAttribute(m.code, CODEATTR_SPACE) && (node.GetReadControl(nullptr) || node.HasFlagBit26())) {
    FontEntry* plain = holder.fonts ? holder.fonts->GetFontEntry(m.level, 0, m.fontIndex) : nullptr;
    // Such a space is as large as a bar in the plain font of its level, whatever variant the node
    // itself has.
    size = MeasureIn(holder, dc, plain, kBar, 1);
  } else if (HasCodeAttribute(m.code, CODEATTR_SPACE)) {
    size.cy = s;
    // With mt.H at 20 the widths are 20 for DoubleSpace, 10 for HalfSpace, 5 for QuarterSpace and
    // 8 for the other names.
    const std::string_view name = m.code->entityName;
    if (name == "DoubleSpace") {
      size.cx = mt.H;
    } else if (name == "HalfSpace") {
      size.cx = mt.H / 2;
    } else if (name == "QuarterSpace") {
      size.cx = mt.H / 4;
    } else {
      size.cx = MulDiv(mt.H, 2, 5);
    }
  } else if (IsStretchyArrow(m.code) && node.IsMathKind()) {
    size.cx = size.cx * 3 / 2;
  } else if (inArrayBody && m.code != nullptr && unicode == 10) {
    // A newline measured as its bracket above gives up that width here and keeps the height.
    size.cx = 1;
  }
  return size;
}

// The node's box from the pen and its measured size, and its shape by code; a big
// symbol is measured again in its plain font, and extent becomes that size.
void ShapeNode(const LayoutHolder& holder, HDC dc, CCharNode& node, const NodeMeasure& m, int penX, int penY,
               SIZE& extent) {
  const Metrics mt = MetricsOf(holder);
  const int w = extent.cx;
  const int h = extent.cy;
  RECT& r = node.rect;
  // The box starts as the measured size with its top left corner at the pen; the cases below move
  // or reshape it but never touch the pen.
  r = RECT{penX, penY, penX + w, penY + h};
  const tagCODEDATA* code = m.code;
  if (node.IsExtraLim()) {
    // Widens by half the height and then adds a fifth above or below: with h at 20, 10 to the
    // right and 4 up or down.
    r.right += h / 2;
    // The bar over "lim" needs room above it (the table marks it by kind or attribute).
    if (HasCodeAttribute(code, 0x0800) || (code != nullptr && code->IsVarLimSup())) {
      r = RECT{r.left, penY - h / 5, r.right, penY + h};
    } else {
      r.bottom += h / 5;
    }
  } else if (node.kind == NK_TEXTSUP) {
    // A text superscript rises by a third of its height and a subscript sinks by two thirds: for
    // 30, 10 up or 20 down.
    OffsetRect(&r, 0, -MulDiv(h, 1, 3));
  } else if (node.kind == NK_TEXTSUB) {
    OffsetRect(&r, 0, MulDiv(h, 2, 3));
  } else if (code == nullptr) {
    if (node.IsCode3976Node() && node.links.FindLink(LK_ARRAY) != nullptr) r.right = r.left + mt.H / 2;
    return;
  } else if (IsIntegralCode(code)) {
    // Grows by a quarter on each side and then goes on to the shapes below, which work from the
    // enlarged box.
    r.left -= w / 4;
    r.right += w / 4;
    r.top -= h / 4;
    r.bottom += h / 4;
  }
  if (code == nullptr) return;  // a text script without a code record has no shape

  const int centre = (r.top + r.bottom) / 2;
  if (HasCodeAttribute(code, CODEATTR_FRACTION)) {
    // The fraction's box becomes a thin bar around its middle: mt.H of 20 gives a bar of 4, from
    // centre - 2 to centre + 2.
    const int bar = MulDiv(mt.H, 3, 15);
    r.top = centre - bar / 2;
    r.bottom = r.top + bar;
  } else if (node.IsBigSymbol() && !HasCodeAttribute(code, CODEATTR_RADICAL)) {
    FontEntry* normal = holder.fonts ? holder.fonts->GetFontEntry(m.level, 0, m.fontIndex) : nullptr;
    int length = 0;
    const char16_t* text = node.GetUnicodeText(&length);
    extent = MeasureIn(holder, dc, normal, text, length);
    // Centres the large box on the plain text height. A box 60 high against plain text of 20 moves
    // up 20, so both have the same middle. The caller hands the new extent on to PlaceChildren.
    OffsetRect(&r, 0, -(Height(r) - extent.cy) / 2);
  } else if (code->IsUnderLine()) {
    const int band = MulDiv(mt.H, 2, 10);
    // The line's band hangs below the old box, so top must take the old bottom before bottom is
    // overwritten: 0 to 30 becomes 30 to 34 with mt.H at 20.
    r.top = r.bottom;
    r.bottom = r.top + band;
  } else if (code->IsOverLine()) {
    const int band = MulDiv(mt.H, 2, 10);
    r.bottom = r.top;
    r.top = r.bottom - band;
  } else if (code->IsFBox() || code->IsFCircle()) {
    const CCharNodes* content = node.links.GetCount() == 1 ? node.links.GetItem(0) : nullptr;
    if (node.StoredBoxStyle() == QLBOX_TEMPORARY && content != nullptr && content->GetCount() == 1) {
      // The width is taken before the trimming, so a height of 30 gives a box 30 wide and 26 high.
      // The other branch grows first and stays square: 38 by 38 with mt.H at 20.
      r.right = r.left + Height(r);
      r.top += 2;
      r.bottom -= 2;
    } else {
      const int grow = MulDiv(mt.H, 2, 10);
      r.top -= grow;
      r.bottom += grow;
      r.right = r.left + Height(r);
    }
  } else if (IsCode(code, CODE_OVERBRACE)) {
    const int band = MulDiv(mt.H, 1, 2);
    r.bottom = r.top;
    r.top = r.bottom - band;
  } else if (IsCode(code, CODE_UNDERBRACE)) {
    const int band = MulDiv(mt.H, 1, 2);
    r.top = r.bottom;
    r.bottom = r.top + band;
  } else if (node.IsWideAccent()) {
    // Tested before the general accent case, which gives a band of only a fifth of the height;
    // here a height of 30 gives a band of 12 above the old top.
    const int band = static_cast<int>(Height(r) * 0.4);
    r.bottom = r.top;
    r.top = r.bottom - band;
  } else if (node.IsAccentNode()) {
    const int band = MulDiv(h, 2, 10);
    r.bottom = r.top;
    r.top = r.bottom - band;
  } else if (code->category != nullptr && (code->category->flags & CODECAT_MARGIN) != 0) {
    InflateRect(&r, 4, 4);
  } else if (node.IsFunction()) {
    // Moves both side edges outwards, so the box also reaches left of the pen.
    InflateRect(&r, mt.G, 0);
  }
}

// The pen after the node (the advance rules).
void AdvancePen(const LayoutHolder& holder, CCharNode& node, const NodeMeasure& m, int rightReached, int* penX) {
  const Metrics mt = MetricsOf(holder);
  // Looks the code up again when the layout stopped before storing it.
  const tagCODEDATA* code = m.codeKnown ? m.code : node.GetCodeDataForDisplay(false);
  // The next node is needed because one standing right before a Null gets no gap, which puts the
  // Null directly against it.
  const CCharNode* next = node.parent ? node.parent->GetItem(node.index + 1) : nullptr;
  const bool arrow = IsStretchyArrow(code);
  if (node.IsKind1Or5()) {
    *penX = rightReached + MulDiv(mt.G, 1, 2);
  } else if (node.IsNull() || (next != nullptr && next->IsNull())) {
    *penX = rightReached;
  } else if (code != nullptr && !arrow && code->IsOperator() && (node.flags & NF_BASELINE) == 0) {
    // Gives an operator space on both sides: with mt.G at 4 and a right edge of 50 it shifts to 54
    // and the pen goes to 62, leaving 4 before and 8 after.
    const int oldRight = rightReached;
    node.OffsetRect(mt.G, 0);
    *penX = oldRight + 3 * mt.G;
  } else if (HasCodeAttribute(code, CODEATTR_RADICAL)) {
    *penX = rightReached + 2 * mt.G;
  } else if (arrow) {
    *penX = node.rect.right + mt.G;
  } else {
    *penX = rightReached + (node.GetEffectiveKind() == NK_MATH ? holder.mathSpacing : holder.textSpacing);
  }
  // A table laid out by the callback overrides the pen chosen above and continues from its deepest
  // last node.
  if (node.IsCode3976Node() && holder.layoutTabTable && holder.layoutTabTable(node)) {
    const CCharNode* last = node.GetDeepestLastNode();
    *penX = (last ? last->rect.right : node.rect.right) + mt.G;
  }
}

void CorrectHeight(CCharNode& node, const NodeMeasure& m) {
  if (m.entry == nullptr || node.GetEffectiveKind() != NK_MATH) return;
  const int adjust = m.entry->GetHeightAdjust();
  if (adjust == 0) return;
  // Raises math by half the font's adjustment, and brackets in the serif face by twice that: an
  // adjustment of 6 gives 3 and 6.
  int dy = -MulDiv(adjust, 1, 2);
  const char32_t ch = node.GetCharCode();
  const std::u16string face = m.entry->LogFont().lfFaceName;
  if (IsFaceOf(face, kSerifFace) && std::u32string_view(U"(){}[]").find(ch) != std::u32string_view::npos) dy *= 2;
  node.OffsetRect(0, dy);
}

}  // namespace

// Returns the number of nodes visited, including those whose layout threw, or 0 when a pointer is
// missing. The horizontal pen is moved in place and is left behind the last node; *penY is only
// read.
int LayoutCharNodes(const LayoutHolder& holder, HDC dc, CCharNodes* seq, int* penX, int* penY, int depth,
                    bool returnAsPoint, bool passThroughFlag, void* passThrough) {
  if (seq == nullptr || penX == nullptr || penY == nullptr) return 0;
  FontRestore restore(dc);
  // Clears the old geometry first, so nothing from an earlier layout is counted in.
  seq->rect = RECT{};
  seq->ClearRects();
  int handled = 0;
  int level = -1;  // NodeLevel of every node here: they share their root's line
  for (int i = 0; i < seq->GetCount(); ++i) {
    CCharNode* node = seq->GetItem(i);
    int rightReached = *penX;
    bool advance = true;
    NodeMeasure m;
    try {
      if (IsVoiceSpan(node) && IsVoiceSpan(node->GetPrev(false, false))) *penX += kVoiceSpanGap;
      // Read again after the voice gap, so that a failure still counts from the moved pen.
      rightReached = *penX;
      if (node->IsRubyBox()) {
        LayoutRubyNode(holder, dc, node, penX, penY, depth, returnAsPoint, passThroughFlag, passThrough);
        // The ruby layout has moved the pen already; a normal advance would add a second gap.
        advance = false;
      } else if (node->IsPicture()) {
        LayoutPicture(holder, *node, penX, *penY);
        advance = false;
      } else {
        if (level < 0) level = NodeLevel(*node);
        m.level = level;
        m.variant = node->GetLimitPlacement();
        m.fontIndex = node->GetFontIndex();
        m.code = node->GetCodeDataForDisplay(false);
        m.codeKnown = true;
        if (holder.fonts) m.entry = holder.fonts->GetFontEntry(m.level, m.variant, m.fontIndex);
        // Must come before MeasureNode, which measures in the font now selected.
        if (m.entry) m.entry->SelectInto(dc);
        SIZE extent = MeasureNode(holder, dc, *node, m, *penX, returnAsPoint);
        ShapeNode(holder, dc, *node, m, *penX, *penY, extent);
        // Stored before the children are placed, so the node's own width is kept if placing them
        // throws.
        rightReached = node->rect.right;
        rightReached = PlaceChildren(holder, dc, *node, m.code, extent, *penX, *penY, depth, returnAsPoint,
                                     passThroughFlag, passThrough);
      }
    } catch (...) {
      // The node stays as far as it got; the pen still moves past it.
      advance = true;
      rightReached = std::max(rightReached, node->rect.right);
    }
    if (advance) {
      try {
        AdvancePen(holder, *node, m, rightReached, penX);
        // Nested sequences are skipped, so a ruby base, laid out at depth + 1, gets no correction
        // of its own.
        if (depth == 0) CorrectHeight(*node, m);
      } catch (...) {
        *penX = std::max(*penX, rightReached);
      }
    }
    ++handled;
  }
  // Runs after the loop because children and height corrections move boxes until then; the
  // returned rectangle is not used.
  SequenceRect(*seq);
  return handled;
}

int LayoutRubyNode(const LayoutHolder& holder, HDC dc, CCharNode* node, int* penX, int* penY, int depth,
                   bool returnAsPoint, bool passThroughFlag, void* passThrough) {
  if (node == nullptr) return 0;
  CCharNodes* base = node->links.FindLink(LK_UNDER);
  if (base == nullptr) return 0;
  // Remembered before the base moves the pen, since a wider ruby text is measured from here.
  const int left = *penX;
  LayoutCharNodes(holder, dc, base, penX, penY, depth + 1, returnAsPoint, passThroughFlag, passThrough);
  node->rect = SequenceRect(*base);
  // Without ruby text the node is just its base, and the pen stays where the base left it.
  if (!node->RubyText() || node->RubyText()->empty()) return 1;
  HFONT font = CreateReducedNodeFont(holder, node, nullptr, nullptr);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  const std::u16string& ruby = *node->RubyText();
  SIZE size = MeasureText(holder, dc, ruby.data(), static_cast<int>(ruby.size()));
  TEXTMETRICW tm{};
  // The metrics must be read while the reduced font is still selected.
  GetTextMetricsW(dc, &tm);
  // The old font goes back in first, because a GDI font must not be deleted while it is selected.
  if (old) SelectObject(dc, old);
  if (font) DeleteObject(font);
  // Makes room above the base for the text and a gap of 2, less the descent: height 12 and descent
  // 3 raise the top by 11.
  node->rect.top -= size.cy + 2 - tm.tmDescent;
  const int baseWidth = Width(node->rect);
  // A ruby text wider than its base sets the node's width and the pen, and the base is centred
  // under it: 50 over 30 shifts the base by 10.
  if (baseWidth < size.cx) {
    node->rect.left = left;
    node->rect.right = left + size.cx;
    *penX = node->rect.right;
    OffsetSequence(*base, (size.cx - baseWidth) / 2, 0);
  }
  return 1;
}

// The caller owns the font and must delete it. Null is returned for nodes that are not ruby boxes
// or when the holder has no fonts.
HFONT CreateReducedNodeFont(const LayoutHolder& holder, const CCharNode* node, const POINT* scaleFrom,
                            const POINT* scaleTo) {
  if (node == nullptr || !node->IsRubyBox() || holder.fonts == nullptr) return nullptr;
  LOGFONTW lf{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  const CCharNodes* base = node->links.FindLink(LK_UNDER);
  const CCharNode* first = base ? base->GetFirst() : nullptr;
  // Takes the font of the first base node, so the ruby text matches the face below it; an empty
  // base falls back to a fixed entry.
  FontEntry* entry = first ? holder.fonts->GetFontEntry(NodeLevel(*first), first->GetLimitPlacement(),
                                                        first->GetFontIndex())
                           : holder.fonts->GetFontEntry(2, 0, CodeLogFontCount());
  if (entry != nullptr) {
    const LOGFONTW& baseFont = entry->LogFont();
    int height = baseFont.lfHeight;
    if (scaleFrom != nullptr && scaleTo != nullptr) {
      // Puts the height in a rectangle only to reuse ScaleRect; when that refuses, the height
      // stays unscaled.
      RECT r{0, 0, 0, height};
      if (ScaleRect(r, *scaleFrom, *scaleTo)) height = r.bottom;
    }
    // Three fifths of the base size with the sign kept: -20 becomes -12. Only height and face are
    // taken over; the other fields stay those of the stock GUI font.
    lf.lfHeight = MulDiv(height, 3, 5);
    std::copy(std::begin(baseFont.lfFaceName), std::end(baseFont.lfFaceName), std::begin(lf.lfFaceName));
  }
  return CreateFontIndirectW(&lf);
}

int TabStopWidth(int penX, int spaceHeight, int gap, bool inArrayBody) {
  // Space height 16 and gap 4 give stops 40 apart. The early return below keeps a zero unit from
  // being divided by.
  const int unit = 2 * (spaceHeight + 2 * MulDiv(gap, 1, 2));
  if (unit <= 0) return 0;
  if (inArrayBody) return unit;
  int q = penX / unit + 1;
  // Skips a stop that is too near: with stops at 40 and space height 16, pen 50 gets width 30 to
  // reach 80, but pen 75 would get only 5 and goes on to 120, width 45.
  if (q * unit - penX < spaceHeight / 2) ++q;
  return q * unit - penX;
}

// An empty result means the node shows its own text. The views point at string literals, so they
// stay valid.
std::u16string_view ControlCharacterMark(const CCharNode& node) {
  if (!node.IsControl() || node.CodeData() == nullptr) return {};
  switch (node.CodeData()->unicode) {
    case u'\r': return u"\u21B5";
    case u'\n': return u"\u21B2";
    case u'\t': return u"\u21E5";
    default: return {};
  }
}

// False means the rectangle is unchanged, either because both scales are equal or because a zero
// source scale cannot be divided by.
bool ScaleRect(RECT& rect, const POINT& from, const POINT& to) {
  if (from.x == to.x && from.y == to.y) return false;
  if (from.x == 0 || from.y == 0) return false;
  rect.left = MulDiv(rect.left, to.x, from.x);
  rect.right = MulDiv(rect.right, to.x, from.x);
  rect.top = MulDiv(rect.top, to.y, from.y);
  rect.bottom = MulDiv(rect.bottom, to.y, from.y);
  return true;
}

void ExtendRect(RECT& rect, const RECT& other) {
  // An empty rectangle is replaced, not united; otherwise its unused corner at 0, 0 would stretch
  // the result.
  if (IsRectEmpty(&rect)) {
    rect = other;
    return;
  }
  GrowNodeRect(rect, other);
}

namespace {
// Indexed by mark type, then by first or second mark; each entry is one character and its
// terminator, hence the fixed length of 1.
constexpr char16_t kMarkTexts[8][2][2] = {
    {u"0", u"1"}, {u"2", u"3"}, {u"4", u"5"}, {u"6", u"7"},
    {u"@", u"A"}, {u"B", u"C"}, {u"D", u"E"}, {u"F", u"G"},
};
int g_markType = 0;
}  // namespace

const char16_t* GetWakachigakiMarkText(int markType, bool second, int* length) {
  // An unknown type falls back to 0; type 3 with second set gives "7".
  if (markType < 0 || markType > 7) markType = 0;
  if (length != nullptr) *length = 1;
  return kMarkTexts[markType][second ? 1 : 0];
}

int GetWakachigakiMarkType() { return g_markType; }
// One setting shared by all layouts; the range check keeps the stored type a valid table index.
void SetWakachigakiMarkType(int type) { g_markType = (type >= 0 && type <= 7) ? type : 0; }

void CControlFontScope::Select(HDC dc, int height) {
  // Lets go of an earlier font first, so one scope can be used for several selections.
  Release();
  if (dc == nullptr) return;
  LOGFONTW lf{};
  // A positive height asks GDI for a cell height, not a character height.
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_STROKE_PRECIS;
  lf.lfClipPrecision = CLIP_STROKE_PRECIS;
  lf.lfQuality = DRAFT_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH;
  gdi::SetFaceName(lf, InstalledFace(kControlFace));
  own_ = CreateFontIndirectW(&lf);
  // On failure the scope stays empty and the device context keeps its font.
  if (own_ == nullptr) return;
  dc_ = dc;
  height_ = height;
  previous_ = SelectObject(dc, own_);
}

void CControlFontScope::Release() {
  // Deselects before deleting, then clears the fields so that a second call does nothing.
  if (dc_ != nullptr && previous_ != nullptr) SelectObject(dc_, previous_);
  if (own_ != nullptr) DeleteObject(own_);
  dc_ = nullptr;
  previous_ = nullptr;
  own_ = nullptr;
  height_ = 0;
}
