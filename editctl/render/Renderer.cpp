#include "editctl/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "editctl/frame/CssColor.h"
#include "editctl/frame/ResourceIcons.h"
#include "editctl/frame/StyleTags.h"
#include "editctl/model/CharRects.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/NodeModel.h"
#include "editctl/render/ControlMarks.h"
#include "editctl/render/FontFaces.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/render/RenderColors.h"
#include "editctl/render/RendererShapes.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/text/Encoding.h"
#include "platform/win/Rect.h"

namespace {

// --- the values drawing is built from ---

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kUnset = static_cast<COLORREF>(-1);
constexpr COLORREF kPageTitleFill = RGB(0, 204, 255);
constexpr COLORREF kCombineMarkText = RGB(255, 255, 0);
constexpr COLORREF kCombineMarkBack = RGB(248, 83, 2);
constexpr COLORREF kWakaRemarkFill = RGB(255, 200, 200);
constexpr COLORREF kLabelFill = RGB(200, 200, 255);  // equation numbers and word styles
constexpr COLORREF kRubyGuide = RGB(0, 255, 255);
constexpr COLORREF kRubyOtherLevel = RGB(160, 128, 0);
constexpr COLORREF kNullBaseRubyBack = RGB(192, 0, 0);
constexpr int kPageTitleStyle = 4;       // the "pagetitle" line style
constexpr int kLineBoxReach = 10;        // a line counts as meeting the area this far below it
constexpr int kArrayCorner = 8;          // corner of an equation array's background
constexpr int kIconSize = 16;
constexpr int kLabelAbove = 20;          // a line-style label stands this far above its line
constexpr int kMaxLabelHeight = 20;
constexpr int kTeXSpaceMarks = 4;        // space-mark flag of the TeX kinds
constexpr int kStyleNoDecorations = 1;   // style bit 0
constexpr int kStyleHideControls = 2;    // style bit 1
constexpr int kStyleHideAnswers = 0x40;  // style bit 6
constexpr int kBoldBarHeight = 4;
constexpr int kLeaderLength = 8;
constexpr int kNarrowLeaderWidth = 4;    // at most this wide, a tab shows the arrow alone
constexpr int kRepeatSample = 200;       // copies measured to repeat a glyph across a box
constexpr char16_t kReadMark[] = u"|";
constexpr char16_t kNoReadMark[] = u"\u2507";
constexpr char16_t kCombineMark[] = u">";
constexpr char16_t kLeaderDash = u'\u2508';
constexpr char16_t kLeaderHead = u'\u25BA';
constexpr char16_t kNarrowLeader[] = u"\u279D";
constexpr char16_t kEquationLabel[] = u"eqno";
constexpr std::u16string_view kRubySeparators = u",/\u3000 \t";

// The bar of fractions, overlines and vectors in a 300 x 200 box.
constexpr std::array<POINT, 5> kBarShape{{{0, 80}, {300, 80}, {300, 120}, {0, 120}, {0, 80}}};

// --- one drawing pass ---

struct Pass {
  const RenderHolder& holder;
  HDC dc;
  const DrawScale& scale;
  const RECT& area;
  const DrawOptions& options;

  bool Printing() const { return options.printing; }
  const RenderColors& Colors() const { return holder.colors; }
  RECT Scaled(RECT r) const {
    ScaleRect(r, scale.from, scale.to);
    return r;
  }
  int PixelHeight() const { return holder.fonts ? holder.fonts->PixelHeight() : 16; }
  // The colour shapes of mathematics take: the text colour on paper.
  COLORREF MathInk() const { return Printing() ? Colors().text : Colors().math; }
};

bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

HFONT CreateFaceFont(std::u16string_view face, int height, int weight = FW_NORMAL) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = FaceCharSet(face);
  gdi::SetFaceName(lf, InstalledFace(face));
  return CreateFontIndirectW(&lf);
}

// The stock GUI font at 4/5 of its height: the labels of equation numbers.
HFONT CreateLabelFont() {
  LOGFONTW lf{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  lf.lfHeight = MulDiv(lf.lfHeight, 4, 5);
  return CreateFontIndirectW(&lf);
}

SIZE TextSize(HDC dc, std::u16string_view text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

void PlainText(HDC dc, int x, int y, std::u16string_view text) {
  ExtTextOutW(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

// Text centred in r (both ways) in the font selected.
void CentredText(HDC dc, const RECT& r, std::u16string_view text) {
  const SIZE size = TextSize(dc, text);
  PlainText(dc, r.left + (Width(r) - size.cx) / 2, r.top + (Height(r) - size.cy) / 2, text);
}

void FillBox(HDC dc, const RECT& r, COLORREF color) {
  gdi::OwnedObject brush(CreateSolidBrush(color));
  FillRect(dc, &r, static_cast<HBRUSH>(brush.get()));
}

// A pen and brush for the scope: a null brush unless fill is set.
class ShapeTools {
 public:
  ShapeTools(HDC dc, int penStyle, int width, COLORREF pen, COLORREF fill = kUnset)
      : pen_(CreatePen(penStyle, width, pen)),
        brush_(fill == kUnset ? nullptr : CreateSolidBrush(fill)),
        selectPen_(dc, pen_.get()),
        selectBrush_(dc, brush_ ? brush_.get() : GetStockObject(NULL_BRUSH)) {}

 private:
  gdi::OwnedObject pen_;
  gdi::OwnedObject brush_;
  gdi::ScopedSelect selectPen_;
  gdi::ScopedSelect selectBrush_;
};

// A font for the scope (null: nothing selected).
class ScopedFont {
 public:
  ScopedFont(HDC dc, HFONT font) : font_(font), select_(dc, font) {}

 private:
  gdi::OwnedObject font_;
  gdi::ScopedSelect select_;
};

// The text colour of a node's kind, for frames and space marks.
COLORREF KindColor(const RenderColors& c, int kind) {
  switch (kind) {
    case NK_TEXTTEX: return c.texInText;
    case NK_MATH: return c.math;
    case NK_MATHTEX: return c.texInMath;
    default: return c.text;
  }
}

bool IsSpaceCode(const CCharNode& node) { return node.HasCodeFlag0001(); }

// The node's font entry. The level comes from the line's font-size step, which
// documents may set to anything: it is kept within the font set's levels here too, so
// that no entry outside the table is ever asked for.
FontEntry* NodeFontEntry(const RenderHolder& holder, const CCharNode& node, int variant) {
  if (holder.fonts == nullptr) return nullptr;
  const int level = std::clamp(NodeFontLevel(node), 0, CFontSet::kLevelCount - 1);
  return holder.fonts->GetFontEntry(level, std::clamp(variant, 0, CFontSet::kVariantCount - 1),
                                    node.GetFontIndex());
}

std::u16string NodeText(const CCharNode& node) {
  int length = 0;
  const char16_t* text = node.GetUnicodeText(&length);
  return text != nullptr && length > 0 ? std::u16string(text, static_cast<std::size_t>(length)) : std::u16string();
}

// The top sequence above seq (a line, or the sequence a drawing export laid out).
const CCharNodes& RootSequence(const CCharNodes& seq) {
  const CCharNodes* at = &seq;
  while (at->parent != nullptr && at->parent->parent != nullptr) at = at->parent->parent;
  return *at;
}

// The name of a word style (box style above 14) while labels are shown; empty when the
// style has no name in the tables or its name is one not displayed.
std::u16string WordStyleName(int style) {
  const int n = style - QLBOX_FIRSTWORD;
  const std::string* name = nullptr;
  if (n >= 0 && n < wordTagNameNumber && n < static_cast<int>(wordTagName.size())) {
    name = &wordTagName[static_cast<std::size_t>(n)];
  } else if (n >= wordTagNameNumber && n - wordTagNameNumber < static_cast<int>(undefineWordTagName.size())) {
    name = &undefineWordTagName[static_cast<std::size_t>(n - wordTagNameNumber)];
  }
  if (name == nullptr || std::find(noDisplayWordTagName.begin(), noDisplayWordTagName.end(), *name) !=
                             noDisplayWordTagName.end()) {
    return {};
  }
  return text::Utf8ToUtf16(*name);
}

// --- before the nodes ---

// The mark region's box, where the array meets it, is left out of the background.
void ExcludeMarkedRange(const Pass& pass, const CCharNodes& body, const RECT& box) {
  const RenderHolder& h = pass.holder;
  if (!h.markActive || h.markRegion == nullptr) return;
  const CCharNodes& line = RootSequence(body);
  if (line.index < h.markFirstLine || line.index > h.markLastLine) return;
  RECT marked{};
  if (GetRgnBox(h.markRegion, &marked) == 0) return;
  marked = pass.Scaled(marked);
  const RECT cut{std::max(marked.left, box.left), std::max(marked.top, box.top), std::min(marked.right, box.right),
                 std::min(marked.bottom, box.bottom)};
  if (cut.left < cut.right && cut.top < cut.bottom) ExcludeClipRect(pass.dc, cut.left, cut.top, cut.right, cut.bottom);
}

void DrawSequenceBackground(const Pass& pass, const CCharNodes& seq) {
  const RenderColors& c = pass.Colors();
  const auto* line = dynamic_cast<const CLineBlock*>(&seq);
  if (line != nullptr && line->GetLineStyle() == kPageTitleStyle) {
    RECT box = pass.Scaled(seq.rect);
    box.left = pass.area.left;
    box.right = pass.area.right;
    FillBox(pass.dc, box, pass.Printing() ? kWhite : kPageTitleFill);
  }
  if (seq.IsEqnArray() && !pass.Printing() && (pass.holder.styleFlags & kStyleNoDecorations) == 0 &&
      c.controlChars != kWhite && c.controlChars != 0) {
    const COLORREF tint = seq.IsNumberedEqnArray() ? c.math : kRed;
    const RECT box = pass.Scaled(seq.rect);
    const gdi::SavedDc saved(pass.dc);
    ExcludeMarkedRange(pass, seq, box);
    const ShapeTools tools(pass.dc, PS_SOLID, 1, BlendColors(c.background, tint, 4, 1),
                           BlendColors(c.background, tint, 15, 1));
    RoundRect(pass.dc, box.left, box.top, box.right, box.bottom, kArrayCorner, kArrayCorner);
  }
  if (pass.options.hasBackgroundRecord && pass.options.recordBackground != kUnset) {
    FillBox(pass.dc, pass.Scaled(seq.rect), pass.options.recordBackground);
  }
}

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
  const ScopedFont font(pass.dc, CreateFaceFont(kDocumentFace, third + 1, FW_BOLD));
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

// True when the node was drawn as a marked space.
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

// --- frames and boxes ---

int FramePenWidth(int pixelHeight) { return pixelHeight < 32 ? 1 : std::max(1, MulDiv(pixelHeight, 1, 20)); }

// A structure symbol: a double frame with the symbol's text in its middle.
void DrawStructure(const Pass& pass, const CCharNode& node, const RECT& box, COLORREF color) {
  const int h = pass.PixelHeight();
  const int pen = std::max(1, (h + 10) / 20);
  {
    const ShapeTools tools(pass.dc, PS_SOLID, pen, color);
    Rectangle(pass.dc, box.left, box.top, box.right, box.bottom - 1);
    Rectangle(pass.dc, box.left + 2 * pen, box.top + 2 * pen, box.right - 2 * pen, box.bottom - 1 - 2 * pen);
  }
  FontEntry* entry = NodeFontEntry(pass.holder, node, node.GetLimitPlacement());
  const gdi::ScopedSelect font(pass.dc, entry ? entry->GetFont() : nullptr);
  SetTextColor(pass.dc, color);
  const std::u16string text = NodeText(node);
  PlainText(pass.dc, box.left + (Width(box) - TextSize(pass.dc, text).cx) / 2, (box.top + box.bottom) / 2 - h / 2,
            text);
}

// A label in red, centred in r, in the font selected.
void DrawLabelIn(HDC dc, const RECT& r, std::u16string_view label) {
  SetTextColor(dc, kRed);
  CentredText(dc, r, label);
}

void DrawEquationNumberBox(const Pass& pass, const RECT& box) {
  if (pass.Printing()) return;
  {
    const ShapeTools tools(pass.dc, PS_NULL, 1, kBlack, kLabelFill);
    const int mix = SetROP2(pass.dc, R2_MASKPEN);
    Rectangle(pass.dc, box.left, box.top, box.right + 1, box.bottom + 1);
    SetROP2(pass.dc, mix);
  }
  const std::u16string label =
      pszEquationNumStyleName ? text::Utf8ToUtf16(*pszEquationNumStyleName) : std::u16string(kEquationLabel);
  const ScopedFont font(pass.dc, CreateLabelFont());
  // Layout reserved the label's width at the box's left.
  DrawLabelIn(pass.dc, RECT{box.left, box.top, box.left + TextSize(pass.dc, label).cx, box.bottom}, label);
}

// Framed structures by box style; the box's own text is not drawn.
void DrawFramedBox(const Pass& pass, const CCharNode& node, const RECT& frame) {
  const RenderColors& c = pass.Colors();
  const int style = node.GetBoxStyle();
  const int h = pass.PixelHeight();
  const int width = FramePenWidth(h);
  const COLORREF color = pass.Printing() ? c.text : KindColor(c, node.kind);
  RECT box = frame;
  auto rectangle = [&](const RECT& r, int pen) {
    const ShapeTools tools(pass.dc, PS_SOLID, pen, color);
    Rectangle(pass.dc, r.left, r.top, r.right, r.bottom);
  };
  switch (style) {
    case QLBOX_DOUBLE:
      rectangle(box, width);
      rectangle(RECT{box.left + 2 * width, box.top + 2 * width, box.right - 2 * width, box.bottom - 2 * width}, width);
      return;
    case QLBOX_ROUND:
    case QLBOX_BROUND: {
      const ShapeTools tools(pass.dc, PS_SOLID, style == QLBOX_BROUND ? 2 * width : width, color);
      RoundRect(pass.dc, box.left, box.top, box.right, box.bottom, h / 2, h / 2);
      return;
    }
    case QLBOX_SHADOW:
      rectangle(box, width);
      rectangle(RECT{box.left, box.top, box.right - width, box.bottom - width}, width);
      return;
    case QLBOX_HIDE:
      FillBox(pass.dc, box, BlendColor(c.background, c.controlChars, 1, 4));
      rectangle(box, width);
      return;
    case QLBOX_YOKO:
    case QLBOX_YOKOBOX:
      // The icon of these boxes goes on top once their content is drawn.
      FillBox(pass.dc, box, BlendColor(c.background, c.texInText, 1, 8));
      if (style == QLBOX_YOKOBOX) rectangle(box, width);
      return;
    case QLBOX_WAKA_REMARK:
      FillBox(pass.dc, box, kWakaRemarkFill);
      return;
    case QLBOX_EQNO:
    case QLBOX_LEQNO:
      DrawEquationNumberBox(pass, box);
      return;
    case QLBOX_TEMPORARY: {
      const ShapeTools tools(pass.dc, PS_DOT, 1, node.IsMathKind() ? c.math : c.text);
      Rectangle(pass.dc, box.left, box.top + 1, box.right, box.bottom - 2);
      return;
    }
    default:
      break;
  }
  if (style > QLBOX_ADDITIONALSTART) {
    if (!bShowLineStyleLabels) {
      if (!pass.Printing()) rectangle(box, 1);
      return;
    }
    const std::u16string name = WordStyleName(style);
    if (name.empty()) return;  // a style without a shown name: no label, nothing else changes
    FillBox(pass.dc, box, kLabelFill);
    const int points = pass.holder.fonts ? pass.holder.fonts->PointSize() : 12;
    const int height = -MulDiv(points - 2, GetDeviceCaps(pass.dc, LOGPIXELSY), 72);
    const ScopedFont font(pass.dc, CreateFaceFont(kDocumentFace, height));
    DrawLabelIn(pass.dc, box, name);
    return;
  }
  if (style <= 0 || style >= QLBOX_EQNO) return;
  if (node.kind == NK_MATH) {
    if (h >= 32) box.top += 1;
    box.bottom -= 1;
    if (node.parent != nullptr && node.parent->linkKind == LK_LIMIT_UNDER) box.top += 2;
  }
  rectangle(box, width);
}

void DrawFramedCircle(const Pass& pass, const CCharNode& node, const RECT& box) {
  const int h = pass.PixelHeight();
  const ShapeTools tools(pass.dc, PS_SOLID, std::max(1, MulDiv(h, 1, 20)),
                         node.IsMathKind() && !pass.Printing() ? pass.Colors().math : pass.Colors().text);
  RoundRect(pass.dc, box.left, box.top, box.right, box.bottom, Height(box), Height(box));
}

// --- ruby ---

std::vector<std::u16string> SplitRuby(std::u16string_view ruby) {
  std::vector<std::u16string> parts(1);
  for (const char16_t ch : ruby) {
    if (kRubySeparators.find(ch) != std::u16string_view::npos) {
      parts.emplace_back();
    } else {
      parts.back() += ch;
    }
  }
  return parts;
}

void DrawRuby(const Pass& pass, CCharNode& node, const RECT& box) {
  const auto& ruby = node.RubyText();
  const CCharNodes* base = node.links.FindLink(LK_UNDER);
  if (!ruby || ruby->empty() || base == nullptr) return;
  const RenderColors& c = pass.Colors();
  LayoutHolder layout;
  layout.fonts = pass.holder.fonts;
  const ScopedFont font(pass.dc, CreateReducedNodeFont(layout, &node, &pass.scale.from, &pass.scale.to));
  COLORREF color = node.IsMathKind() ? c.math : c.ruby;
  if (node.rubyLevel == -1) color = kRed;  // level byte 255
  else if (node.rubyLevel != 0) color = kRubyOtherLevel;
  if (pass.Printing()) color = c.text;
  UINT options = 0;
  const CCharNode* first = base->GetFirst();
  if (first != nullptr && first->IsNull()) {
    color = kWhite;
    SetBkColor(pass.dc, kNullBaseRubyBack);
    SetBkMode(pass.dc, OPAQUE);
    options = ETO_OPAQUE;
  }
  SetTextColor(pass.dc, color);
  auto write = [&](int x, std::u16string_view text) {
    ExtTextOutW(pass.dc, x, box.top, options, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
  };
  const std::vector<std::u16string> parts = SplitRuby(*ruby);
  if (parts.size() > 1 && static_cast<int>(parts.size()) == base->GetCount() - 1) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const RECT over = pass.Scaled(base->GetItem(static_cast<int>(i))->rect);
      write(over.left + (Width(over) - TextSize(pass.dc, parts[i]).cx) / 2, parts[i]);
    }
    return;
  }
  std::u16string joined;
  for (const std::u16string& part : parts) joined += part;
  const int width = TextSize(pass.dc, joined).cx;
  write(width < Width(box) ? box.left + (Width(box) - width) / 2 : box.left, joined);
}

void DrawRubyGuide(const Pass& pass, const RECT& box) {
  if (pass.Printing() || (pass.holder.styleFlags & kStyleNoDecorations) != 0) return;
  const ShapeTools tools(pass.dc, PS_SOLID, 1, kRubyGuide);
  MoveToEx(pass.dc, box.left, box.bottom - 1, nullptr);
  LineTo(pass.dc, box.right, box.bottom - 1);
}

// --- bars over and under ---

POINT MapPoint(const POINT& p, const RECT& box, int designHeight) {
  return POINT{box.left + MulDiv(p.x, Width(box), 300), box.top + MulDiv(p.y, Height(box), designHeight)};
}

void DrawOverUnderBar(const Pass& pass, const CCharNode& node) {
  const CCharNodes* upper = node.links.FindLink(LK_UPPER);
  if (upper == nullptr) upper = node.links.FindLink(LK_LIMIT_UPPER);
  const CCharNodes* under = node.links.FindLink(LK_UNDER);
  if (under == nullptr) under = node.links.FindLink(LK_LIMIT_UNDER);
  RECT span = node.rect;
  if (upper != nullptr && under != nullptr) {
    span.left = std::min(upper->rect.left, under->rect.left);
    span.right = std::max(upper->rect.right, under->rect.right);
  } else if (upper != nullptr || under != nullptr) {
    ExtendRect(span, (upper ? upper : under)->rect);
  }
  RECT bar = pass.Scaled(RECT{span.left, node.rect.top, span.right, node.rect.bottom});
  if (pass.holder.fonts && pass.holder.fonts->IsBold()) {
    const int middle = (bar.top + bar.bottom) / 2;
    bar.top = middle - kBoldBarHeight / 2;
    bar.bottom = middle + kBoldBarHeight / 2;
  }
  std::array<POINT, kBarShape.size()> points{};
  for (std::size_t i = 0; i < points.size(); ++i) points[i] = MapPoint(kBarShape[i], bar, 200);
  if (points[2].y <= points[1].y) points[2].y = points[3].y = points[1].y + 1;
  if (pass.holder.fonts && pass.holder.fonts->IsBold()) {
    points[0].y = points[1].y = points[4].y = bar.top;
    points[2].y = points[3].y = bar.bottom;
  }
  const RenderColors& c = pass.Colors();
  const COLORREF color = pass.Printing() ? c.text : ((node.flags & NF_CHEMICAL) != 0 ? c.chemical : c.math);
  const bool outline = pass.holder.caretWidth >= 2;
  const ShapeTools tools(pass.dc, outline ? PS_SOLID : PS_NULL, 1, color, color);
  Polygon(pass.dc, points.data(), static_cast<int>(points.size()));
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
    const ScopedFont font(pass.dc, CreateFaceFont(kDocumentFace, Height(box)));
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

// The plain path of a node once its font is selected and its colour set.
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
  if (pass.options.hasBackgroundRecord && pass.options.recordText != kUnset) SetTextColor(pass.dc, pass.options.recordText);
  if (node.HasCodeFlag0002() && !pass.Printing()) SetTextColor(pass.dc, kRed);
  WriteText(pass, box, text);
}

// --- one node ---

class NodeDrawer {
 public:
  explicit NodeDrawer(const Pass& pass) : pass_(pass) {}

  void Draw(CCharNode& node);

 private:
  void DrawShape(CCharNode& node, const RECT& box, COLORREF color);
  void DrawAfterShape(CCharNode& node, const RECT& box);
  void DrawChildren(CCharNode& node);
  void DrawSilentSpace(const CCharNode& node);
  bool DrawSpan(CCharNode& node);

  const Pass& pass_;
};

// The drawing pass as span drawing sees it: a span draws its content through it.
class SpanPass final : public ISpanDrawPass, public ISpanControl {
 public:
  explicit SpanPass(const Pass& pass) : pass_(pass) {}
  HDC Dc() const override { return pass_.dc; }
  ISpanControl* Control() const override { return const_cast<SpanPass*>(this); }
  void DrawSequence(CCharNodes& seq, const SpanColors* colors) override {
    DrawOptions options = pass_.options;
    options.alternateColors = false;
    if (colors != nullptr) {
      options.hasBackgroundRecord = true;
      options.recordText = colors->text;
      options.recordBackground = colors->background;
    }
    DrawCharNodes(pass_.holder, pass_.dc, pass_.scale, &seq, pass_.area, options);
  }
  HFONT CreateReducedNodeFont(const CCharNode& node) override {
    LayoutHolder layout;
    layout.fonts = pass_.holder.fonts;
    return ::CreateReducedNodeFont(layout, &node, nullptr, nullptr);
  }
  int CaretWidth() const override { return pass_.holder.caretWidth; }
  HIMAGELIST LinkIcons() const override { return nullptr; }

 private:
  const Pass& pass_;
};

void NodeDrawer::Draw(CCharNode& node) {
  const RenderHolder& h = pass_.holder;
  const RECT box = pass_.Scaled(node.rect);
  // A sequence that was never given a box (drawn without its line) counts by the node's.
  const RECT* root = node.parent ? &RootSequence(*node.parent).rect : nullptr;
  RECT lineBox = root != nullptr && !IsRectEmpty(root) ? pass_.Scaled(*root) : box;
  lineBox.bottom += kLineBoxReach;
  if (node.IsCode3976Node()) DrawTabTableBackground(h, pass_.dc, node, pass_.scale, pass_.Printing());
  if (!Meets(lineBox, pass_.area) || ((h.styleFlags & kStyleHideAnswers) != 0 && (node.flags & NF_ANSWERBOX) != 0)) {
    DrawChildren(node);
    return;
  }
  const gdi::SavedDc saved(pass_.dc);
  if (node.IsPicture()) {
    if (h.drawPicture && node.Picture() != nullptr) {
      h.drawPicture(*node.Picture(), pass_.dc, box, pass_.Printing(), pass_.Colors().background);
    }
    if (!pass_.Printing()) node.DrawVerticalReadIcon(pass_.dc);
  } else {
    COLORREF color = NodeColor(h, node, pass_.Printing());
    if (pass_.options.alternateColors && !pass_.Printing()) color = pass_.Colors().controlChars;
    SetTextColor(pass_.dc, color);
    if (!DrawSpaceMarks(pass_, node, box)) DrawShape(node, box, color);
  }
  DrawAfterShape(node, box);
}

void NodeDrawer::DrawShape(CCharNode& node, const RECT& box, COLORREF color) {
  const RenderHolder& h = pass_.holder;
  // Written calculations are codes of the structure category too, but they draw their
  // brackets and bars with the font shapes below, not the placeholder frame.
  if (node.IsStructur() && !node.IsCode3976Node() && (node.flags & NF_BASELINE) == 0) {
    DrawStructure(pass_, node, box, color);
    return;
  }
  const ShapeContext context{h, pass_.dc, pass_.scale, pass_.options, color};
  if (DrawAccentShape(context, node, box)) return;
  if (node.HasCodeFlag4000()) {
    DrawFramedBox(pass_, node, box);
  } else if (node.HasCodeFlag8000()) {
    DrawFramedCircle(pass_, node, box);
  } else if (node.IsRubyBox() && node.links.FindLink(LK_UNDER) != nullptr) {
    DrawRuby(pass_, node, box);
  } else if (node.IsRubyBox()) {
    DrawRubyGuide(pass_, box);
  } else if (node.IsOverUnderStructure()) {
    DrawOverUnderBar(pass_, node);
  } else if (!(pass_.Printing() && node.IsControl())) {
    FontEntry* entry = NodeFontEntry(h, node, node.GetLimitPlacement());
    const gdi::ScopedSelect font(pass_.dc, entry ? entry->GetFont() : nullptr);
    SetTextColor(pass_.dc, color);
    const std::u16string text = MapHalfwidthText(NodeText(node), h.halfwidthOffset);
    if (DrawFontShape(context, node, box)) return;
    DrawCharacter(pass_, node, box, color, text);
  }
}

void NodeDrawer::DrawSilentSpace(const CCharNode& node) {
  const CCharNodes* first = node.links.GetItem(0);
  const RECT r = pass_.Scaled(first->rect);
  int length = 0;
  const char16_t* mark = GetWakachigakiMarkText(GetWakachigakiMarkType(), node.GetSilentSpaceLevel() == 1, &length);
  if (mark != nullptr && length > 0) {
    DrawControlMark(pass_.dc, MarkSet::WordDivision, mark[0], r.left, r.top, std::max(1, Height(r)),
                    GetWakachigakiColor());
  }
}

bool NodeDrawer::DrawSpan(CCharNode& node) {
  const CSpanData* span = node.SpanData();
  if (span == nullptr || pass_.Printing()) return false;
  if ((pass_.holder.styleFlags & kStyleNoDecorations) != 0 && !node.IsAnchor() && !span->HasKey("style")) {
    return false;
  }
  SpanPass spanPass(pass_);
  const SpanColors inherited{pass_.options.recordText, pass_.options.recordBackground};
  span->Draw(spanPass, pass_.options.hasBackgroundRecord ? &inherited : nullptr);
  return true;
}

void NodeDrawer::DrawAfterShape(CCharNode& node, const RECT& box) {
  if (node.IsSilentFullWidthSpace()) {
    DrawSilentSpace(node);
    return;
  }
  if (node.IsSpanNode() && DrawSpan(node)) return;
  DrawChildren(node);
  const CSpanData* span = node.SpanData();
  if (span != nullptr && span->HasValue("type", u"anchor")) {
    const bool id = span->HasKey("id");
    const bool href = span->HasKey("href");
    DrawAnchorImage(pass_.dc, id && href ? 2 : href ? 1 : 0, box.left, box.top);
  }
  const int style = node.HasCodeFlag4000() ? node.GetBoxStyle() : 0;
  if (!pass_.Printing() && (style == QLBOX_YOKO || style == QLBOX_YOKOBOX)) {
    DrawResourceIcon(pass_.dc, kIconHiddenBox, box.left, box.top, kIconSize);
  }
  if (node.IsCode3976Node()) DrawTabTableGrid(pass_.holder, pass_.dc, node, pass_.scale, pass_.Printing());
}

void NodeDrawer::DrawChildren(CCharNode& node) {
  // A hidden answer box prints empty unless its content is asked for.
  if (pass_.Printing() && !pass_.options.childFlag && node.HasCodeFlag4000() && node.GetBoxStyle() == QLBOX_HIDE) {
    return;
  }
  DrawOptions options = pass_.options;
  options.alternateColors = false;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    DrawCharNodes(pass_.holder, pass_.dc, pass_.scale, node.links.GetItem(k), pass_.area, options);
  }
}

// --- after the nodes ---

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

void DrawEquationNumbers(const Pass& pass, const CCharNodes& body) {
  const RECT array = pass.Scaled(body.rect);
  SetTextColor(pass.dc, pass.Colors().text);
  int number = 0;
  for (int i = 0; i < body.GetCount(); ++i) {
    const CCharNode& separator = *body.GetItem(i);
    if (!separator.HasCodeFlag0010()) continue;
    FontEntry* entry = NodeFontEntry(pass.holder, separator, separator.GetLimitPlacement());
    const int height = entry ? entry->LogFont().lfHeight : -pass.PixelHeight();
    const ScopedFont font(pass.dc, CreateFaceFont(kSerifFace, height));
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "(%d)", ++number);
    const std::u16string text = text::Utf8ToUtf16(buffer);
    const RECT at = pass.Scaled(separator.rect);
    const int x = std::max(at.left, array.right - TextSize(pass.dc, text).cx);
    PlainText(pass.dc, x, at.top, text);
  }
}

}  // namespace

bool IsSecondLevelScript(const CCharNodes& seq) {
  return seq.linkKind == 17 || seq.linkKind == 33 || seq.linkKind == 129 || seq.linkKind == 146;
}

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

void DrawLineStyleLabel(const RenderHolder&, HDC dc, const DrawScale& scale, const CCharNodes& line,
                        int pointSize, int labelWidth) {
  const auto* block = dynamic_cast<const CLineBlock*>(&line);
  if (dc == nullptr || block == nullptr || !bShowLineStyleLabels) return;
  const int style = block->GetLineStyle();
  const int mark = block->GetGroupMark();
  if (style < kFirstLineTagStyleNumber || (mark != 0 && mark != 1)) return;
  // Defined styles first, then the names met in documents; a number past both names
  // nothing and gets no label.
  const int n = style - kFirstLineTagStyleNumber;
  const std::string* name = nullptr;
  if (n < lineTagNameNumber && n < static_cast<int>(lineTagName.size())) {
    name = &lineTagName[static_cast<std::size_t>(n)];
  } else if (n >= lineTagNameNumber && n - lineTagNameNumber < static_cast<int>(undefineLineTagName.size())) {
    name = &undefineLineTagName[static_cast<std::size_t>(n - lineTagNameNumber)];
  }
  if (name == nullptr) return;
  COLORREF color = kRed;
  const std::size_t defined = static_cast<std::size_t>(std::max(0, lineTagNameNumber));
  LineStyleLabelColor(style, std::span(lineTagColors).first(std::min(defined, lineTagColors.size())), &color);
  const std::u16string label = u"Area Style=\"" + text::Utf8ToUtf16(*name) + u"\"";
  RECT box = line.rect;
  ScaleRect(box, scale.from, scale.to);
  const int pixels = std::min(MulDiv(std::max(1, pointSize), GetDeviceCaps(dc, LOGPIXELSY), 72), kMaxLabelHeight);
  const gdi::SavedDc saved(dc);
  const ScopedFont font(dc, CreateFaceFont(kDocumentFace, -pixels));
  SetTextColor(dc, kBlack);
  SetBkColor(dc, LightenColor(color));
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(dc, &tm)) tm.tmHeight = pixels;
  const RECT r{box.left, box.top - kLabelAbove, box.left + labelWidth, box.top - kLabelAbove + tm.tmHeight};
  ExtTextOutW(dc, r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, label.data(), static_cast<UINT>(label.size()), nullptr);
}

std::u16string MapHalfwidthText(std::u16string_view text, std::uint16_t offset) {
  std::u16string mapped(text);
  if (offset == 0) return mapped;
  for (char16_t& ch : mapped) {
    if (ch >= 160 && ch <= 223) ch = static_cast<char16_t>(ch + offset);
  }
  return mapped;
}

COLORREF NodeColor(const RenderHolder& holder, const CCharNode& node, bool printing) {
  const RenderColors& c = holder.colors;
  if (printing) return c.text;
  if (node.IsControl() && !node.IsKind1Or5()) return c.controlChars;
  if ((node.flags & NF_ERROR) != 0) return kRed;
  if (node.IsHtmlSpan()) return RGB(0, 64, 128);
  const int kind = node.GetEffectiveKind();
  COLORREF color = kRed;
  switch (kind) {
    case NK_TEXTTEX: color = c.texInText; break;
    case NK_MATH: color = (node.flags & NF_CHEMICAL) != 0 ? c.chemical : c.math; break;
    case NK_MATHTEX: color = c.texInMath; break;
    case NK_TEXT:
    case NK_TEXTSUP:
    case NK_TEXTSUB: color = c.text; break;
    default: break;
  }
  if (node.parent != nullptr && IsSecondLevelScript(*node.parent)) color = RGB(160, 0, 160);
  if (node.level >= holder.highlightLevel && (kind <= NK_MATH && kind != NK_TEXTTEX)) color = kRed;
  return color;
}

int DrawCharNodes(const RenderHolder& holder, HDC dc, const DrawScale& scale, CCharNodes* seq, const RECT& area,
                  const DrawOptions& options) {
  if (seq == nullptr || dc == nullptr) return 0;
  const Pass pass{holder, dc, scale, area, options};
  if (seq->parent == nullptr) {
    // Whole lines outside the area are left before anything is measured.
    RECT lineBox = pass.Scaled(seq->rect);
    lineBox.bottom += kLineBoxReach;
    if (!IsRectEmpty(&seq->rect) && !Meets(lineBox, area)) return 0;
  }
  const gdi::SavedDc saved(dc);
  SetBkMode(dc, TRANSPARENT);
  DrawSequenceBackground(pass, *seq);
  NodeDrawer drawer(pass);
  bool anyUnderline = false;
  bool anyStrike = false;
  int handled = 0;
  for (int i = 0; i < seq->GetCount(); ++i) {
    CCharNode* node = seq->GetItem(i);
    ++handled;
    anyUnderline = anyUnderline || node->IsUnderline();
    anyStrike = anyStrike || node->IsStrike();
    drawer.Draw(*node);
  }
  if (seq->parent == nullptr) {
    if (anyUnderline) DrawUnderlineRuns(holder, dc, scale, *seq);
    if (anyStrike) DrawStrikeoutRuns(holder, dc, scale, *seq);
  }
  if (seq->IsNumberedEqnArray()) DrawEquationNumbers(pass, *seq);
  return handled;
}
