// Frames by box style, structure symbols, ruby text, the bars over and under, word-style
// and line-style labels and the numbers of equation arrays.
#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "editctl/base/StyleTags.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/NodeModel.h"
#include "editctl/render/FontFaces.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/render/RenderColors.h"
#include "editctl/render/Renderer.h"
#include "editctl/render/RendererDetail.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/text/Encoding.h"
#include "platform/win/Rect.h"

namespace render_detail {
namespace {

// Paints what surrounds or stands in for a node's characters, with GDI calls in device pixels.
// NodeDrawer::DrawShape picks a function by the node's code and passes a box already scaled; the
// node's child sequences are drawn afterwards, so fills lie beneath their content. Rectangles read
// from other nodes are in model units and go through pass.Scaled first. Equation numbers follow
// once the nodes of their array are drawn. The line-style label is a separate entry point that
// scales its own box and saves the device context itself.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWakaRemarkFill = RGB(255, 200, 200);
constexpr COLORREF kLabelFill = RGB(200, 200, 255);  // equation numbers and word styles
constexpr COLORREF kRubyGuide = RGB(0, 255, 255);
constexpr COLORREF kRubyOtherLevel = RGB(160, 128, 0);
constexpr COLORREF kNullBaseRubyBack = RGB(192, 0, 0);
constexpr int kLabelAbove = 20;          // a line-style label stands this far above its line
constexpr int kMaxLabelHeight = 20;
constexpr int kBoldBarHeight = 4;
constexpr char16_t kEquationLabel[] = u"eqno";
constexpr std::u16string_view kRubySeparators = u",/\u3000 \t";

// The bar of fractions, overlines and vectors in a 300 x 200 box.
constexpr std::array<POINT, 5> kBarShape{{{0, 80}, {300, 80}, {300, 120}, {0, 120}, {0, 80}}};

// The stock GUI font at 4/5 of its height: the labels of equation numbers.
HFONT CreateLabelFont() {
  LOGFONTW lf{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  // MulDiv rounds to the nearest whole number and keeps the sign, so a height of -11 becomes -9.
  // The caller owns the font returned.
  lf.lfHeight = MulDiv(lf.lfHeight, 4, 5);
  return CreateFontIndirectW(&lf);
}

// The text colour of a node's kind, for frames and space marks.
COLORREF KindColor(const RenderColors& c, int kind) {
  switch (kind) {
    case NK_TEXTTEX: return c.texInText;
    case NK_MATH: return c.math;
    case NK_MATHTEX: return c.texInMath;
    default: return c.text;
  }
}

// The name of a word style (box style above 14) while labels are shown; empty when the
// style has no name in the tables or its name is one not displayed.
std::u16string WordStyleName(int style) {
  // One number range runs over two tables: the first wordTagNameNumber values index wordTagName,
  // the rest undefineWordTagName from its start. With wordTagNameNumber at 5, n = 7 reads entry 2
  // of the second table. A number past its table leaves name null.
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

// One pixel below 32, then a twentieth of the height rounded to nearest: 32 gives 2 and 50 gives
// 3.
int FramePenWidth(int pixelHeight) { return pixelHeight < 32 ? 1 : std::max(1, MulDiv(pixelHeight, 1, 20)); }

// A label in red, centred in r, in the font selected.
void DrawLabelIn(HDC dc, const RECT& r, std::u16string_view label) {
  SetTextColor(dc, kRed);
  CentredText(dc, r, label);
}

void DrawEquationNumberBox(const Pass& pass, const RECT& box) {
  if (pass.Printing()) return;
  {
    const ShapeTools tools(pass.dc, PS_NULL, 1, kBlack, kLabelFill);
    // R2_MASKPEN ands the fill with the pixels already there, so white ground takes the label
    // colour and black marks stay black. Rectangle under a null pen comes out one pixel short each
    // way, hence the + 1 on right and bottom.
    const int mix = SetROP2(pass.dc, R2_MASKPEN);
    Rectangle(pass.dc, box.left, box.top, box.right + 1, box.bottom + 1);
    SetROP2(pass.dc, mix);
  }
  const std::u16string label =
      pszEquationNumStyleName ? text::Utf8ToUtf16(*pszEquationNumStyleName) : std::u16string(kEquationLabel);
  // The font has to be selected before the label is measured below, since TextSize works with the
  // font in the device context.
  const gdi::ScopedObject font(pass.dc, CreateLabelFont());
  // Layout reserved the label's width at the box's left.
  DrawLabelIn(pass.dc, RECT{box.left, box.top, box.left + TextSize(pass.dc, label).cx, box.bottom}, label);
}

// Maps a point of a design 300 wide and designHeight high into box, each axis scaled on its own.
POINT MapPoint(const POINT& p, const RECT& box, int designHeight) {
  return POINT{box.left + MulDiv(p.x, Width(box), 300), box.top + MulDiv(p.y, Height(box), designHeight)};
}

// Gives one part more than there are separators, and neighbouring separators are not merged:
// "a,,b" yields "a", an empty part and "b". DrawRuby compares this count with the base's nodes, so
// dropping empty parts would shift the later readings.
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

}  // namespace

// --- frames and boxes ---

void DrawStructure(const Pass& pass, const CCharNode& node, const RECT& box, COLORREF color) {
  const int h = pass.PixelHeight();
  // A twentieth of the height, rounded: 16 pixels give a pen of 1, 30 give 2. The inner frame is
  // inset by two pens, which leaves a gap about one pen wide between the lines.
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

// Styles with a look of their own return from inside the switch. What is left is either a word
// style, above QLBOX_ADDITIONALSTART, or a style from 1 up to below QLBOX_EQNO, which gets the
// plain frame; other values draw nothing.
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
      // RoundRect takes the full width and height of the corner ellipse, so h / 2 gives a corner
      // radius of a quarter of the height: 8 pixels at h = 32.
      const ShapeTools tools(pass.dc, PS_SOLID, style == QLBOX_BROUND ? 2 * width : width, color);
      RoundRect(pass.dc, box.left, box.top, box.right, box.bottom, h / 2, h / 2);
      return;
    }
    case QLBOX_SHADOW:
      rectangle(box, width);
      // The second frame shares the left and top edges but ends one pen width earlier, so the
      // right and bottom edges come out twice as thick.
      rectangle(RECT{box.left, box.top, box.right - width, box.bottom - width}, width);
      return;
    case QLBOX_HIDE:
      // Only the ground and frame are made here. NodeDrawer::DrawChildren decides whether the
      // content follows, and leaves it out in print unless childFlag is set.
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
      // A simple GDI pen keeps its dots only at width 1, so this one does not grow with the pixel
      // height.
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
    // Two points below the document size, at the resolution of the device drawn on: 12 points at
    // 96 dpi give 10 * 96 / 72, rounded to 13. The minus sign asks GDI for character height
    // instead of cell height.
    const int height = -MulDiv(points - 2, GetDeviceCaps(pass.dc, LOGPIXELSY), 72);
    const gdi::ScopedObject font(pass.dc, CreateFaceFont(kDocumentFace, height));
    DrawLabelIn(pass.dc, box, name);
    return;
  }
  if (style <= 0 || style >= QLBOX_EQNO) return;
  // These trims are device pixels taken after scaling, so they do not grow with the resolution. A
  // math box in a lower limit at h = 40 loses 3 pixels at the top and 1 at the bottom.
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
  // With a corner ellipse as high as the box, a square box becomes a circle and a wider one gets
  // half-round ends.
  RoundRect(pass.dc, box.left, box.top, box.right, box.bottom, Height(box), Height(box));
}

// --- ruby ---

void DrawRuby(const Pass& pass, CCharNode& node, const RECT& box) {
  const auto& ruby = node.RubyText();
  const CCharNodes* base = node.links.FindLink(LK_UNDER);
  if (!ruby || ruby->empty() || base == nullptr) return;
  const RenderColors& c = pass.Colors();
  LayoutHolder layout;
  layout.fonts = pass.holder.fonts;
  // The holder's fonts are made for the device drawn on (a printer has its own set): only
  // the boxes are scaled, never a font again.
  const gdi::ScopedObject font(pass.dc, CreateReducedNodeFont(layout, &node, nullptr, nullptr));
  // Later tests override earlier ones: the level beats the math colour, and printing beats both.
  COLORREF color = node.IsMathKind() ? c.math : c.ruby;
  if (node.RubyLevel() == -1) color = kRed;  // level byte 255
  else if (node.RubyLevel() != 0) color = kRubyOtherLevel;
  if (pass.Printing()) color = c.text;
  UINT options = 0;
  const CCharNode* first = base->GetFirst();
  // Transparent mode is set for the whole sequence, so the coloured ground behind the white
  // letters needs OPAQUE here. The context saved in NodeDrawer::Draw brings the old mode and
  // colours back before the next node.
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
  // Readings are placed one by one only when there is one for each base node except the last:
  // "a,b" over three nodes puts a on the first and b on the second. For other counts the parts are
  // joined without separators and written as one text.
  if (parts.size() > 1 && static_cast<int>(parts.size()) == base->GetCount() - 1) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const RECT over = pass.Scaled(base->GetItem(static_cast<int>(i))->rect);
      // A reading wider than its node overhangs both sides equally: 30 pixels over a node 20 wide
      // at 100 start at 95.
      write(over.left + (Width(over) - TextSize(pass.dc, parts[i]).cx) / 2, parts[i]);
    }
    return;
  }
  std::u16string joined;
  for (const std::u16string& part : parts) joined += part;
  const int width = TextSize(pass.dc, joined).cx;
  // Unlike the single readings above, a joined text wider than the box starts at its left edge and
  // runs out to the right.
  write(width < Width(box) ? box.left + (Width(box) - width) / 2 : box.left, joined);
}

// Reached for a ruby box that has no LK_UNDER sequence. LineTo leaves out its end point, so the
// line stays within the box.
void DrawRubyGuide(const Pass& pass, const RECT& box) {
  if (pass.Printing() || (pass.holder.styleFlags & kStyleNoDecorations) != 0) return;
  const ShapeTools tools(pass.dc, PS_SOLID, 1, kRubyGuide);
  MoveToEx(pass.dc, box.left, box.bottom - 1, nullptr);
  LineTo(pass.dc, box.right, box.bottom - 1);
}

// --- bars over and under ---

void DrawOverUnderBar(const Pass& pass, const CCharNode& node) {
  const CCharNodes* upper = node.links.FindLink(LK_UPPER);
  if (upper == nullptr) upper = node.links.FindLink(LK_LIMIT_UPPER);
  const CCharNodes* under = node.links.FindLink(LK_UNDER);
  if (under == nullptr) under = node.links.FindLink(LK_LIMIT_UNDER);
  // Only the horizontal extent comes from the linked sequences; top and bottom stay the node's
  // own. With both links present, their union replaces the node's width altogether.
  RECT span = node.rect;
  if (upper != nullptr && under != nullptr) {
    span.left = std::min(upper->rect.left, under->rect.left);
    span.right = std::max(upper->rect.right, under->rect.right);
  } else if (upper != nullptr || under != nullptr) {
    ExtendRect(span, (upper ? upper : under)->rect);
  }
  RECT bar = pass.Scaled(RECT{span.left, node.rect.top, span.right, node.rect.bottom});
  // Bold fonts get a fixed bar of 4 device pixels around the middle: a box from 100 to 111 gives
  // 103 to 107.
  if (pass.holder.fonts && pass.holder.fonts->IsBold()) {
    const int middle = (bar.top + bar.bottom) / 2;
    bar.top = middle - kBoldBarHeight / 2;
    bar.bottom = middle + kBoldBarHeight / 2;
  }
  std::array<POINT, kBarShape.size()> points{};
  for (std::size_t i = 0; i < points.size(); ++i) points[i] = MapPoint(kBarShape[i], bar, 200);
  // The bar takes the middle fifth of the box, 8 to 12 in a height of 20. In a height of 2 both
  // edges round to 1, so the lower one moves to 2; a flat polygon under the null pen would leave
  // no mark.
  if (points[2].y <= points[1].y) points[2].y = points[3].y = points[1].y + 1;
  // Mapping would have cut the bold bar to a fifth of its 4 pixels, so its edges are set back to
  // the full height.
  if (pass.holder.fonts && pass.holder.fonts->IsBold()) {
    points[0].y = points[1].y = points[4].y = bar.top;
    points[2].y = points[3].y = bar.bottom;
  }
  const RenderColors& c = pass.Colors();
  const COLORREF color = pass.Printing() ? c.text : ((node.flags & NF_CHEMICAL) != 0 ? c.chemical : c.math);
  // The outline in the fill colour thickens the bar, which without it is filled under a null pen.
  const bool outline = pass.holder.caretWidth >= 2;
  const ShapeTools tools(pass.dc, outline ? PS_SOLID : PS_NULL, 1, color, color);
  Polygon(pass.dc, points.data(), static_cast<int>(points.size()));
}

// --- equation numbers and line-style labels ---

void DrawEquationNumbers(const Pass& pass, const CCharNodes& body) {
  const RECT array = pass.Scaled(body.rect);
  SetTextColor(pass.dc, pass.Colors().text);
  int number = 0;
  for (int i = 0; i < body.GetCount(); ++i) {
    const CCharNode& separator = *body.GetItem(i);
    // Only nodes with this flag advance the number, and counting starts at 1 on each call, so each
    // array is numbered on its own.
    if (!separator.HasCodeFlag0010()) continue;
    FontEntry* entry = NodeFontEntry(pass.holder, separator, separator.GetLimitPlacement());
    const int height = entry ? entry->LogFont().lfHeight : -pass.PixelHeight();
    const gdi::ScopedObject font(pass.dc, CreateFaceFont(kSerifFace, height));
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "(%d)", ++number);
    const std::u16string text = text::Utf8ToUtf16(buffer);
    const RECT at = pass.Scaled(separator.rect);
    // Right-aligned to the array, but never left of the separator: with the edge at 500 and a text
    // 30 wide, x is 470, or 480 if the separator starts there.
    const int x = std::max(at.left, array.right - TextSize(pass.dc, text).cx);
    PlainText(pass.dc, x, at.top, text);
  }
}


}  // namespace render_detail

using namespace render_detail;

void DrawLineStyleLabel(const RenderHolder&, HDC dc, const DrawScale& scale, const CCharNodes& line,
                        int pointSize, int labelWidth) {
  const auto* block = dynamic_cast<const CLineBlock*>(&line);
  if (dc == nullptr || block == nullptr || !bShowLineStyleLabels) return;
  const int style = block->GetLineStyle();
  const int mark = block->GetGroupMark();
  // This also guarantees that n below is not negative, so the table lookups need no lower check.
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
  // The count is held between zero and the size of the colour table, because taking more elements
  // than a span has is undefined.
  const std::size_t defined = static_cast<std::size_t>(std::max(0, lineTagNameNumber));
  LineStyleLabelColor(style, std::span(lineTagColors).first(std::min(defined, lineTagColors.size())), &color);
  const std::u16string label = u"Area Style=\"" + text::Utf8ToUtf16(*name) + u"\"";
  RECT box = line.rect;
  ScaleRect(box, scale.from, scale.to);
  // 12 points at 96 dpi give 16 pixels, while 18 points would give 24 and are held to 20. The
  // lower bound of one point avoids height 0, which GDI reads as a request for its default size.
  const int pixels = std::min(MulDiv(std::max(1, pointSize), GetDeviceCaps(dc, LOGPIXELSY), 72), kMaxLabelHeight);
  const gdi::SavedDc saved(dc);
  const gdi::ScopedObject font(dc, CreateFaceFont(kDocumentFace, -pixels));
  SetTextColor(dc, kBlack);
  SetBkColor(dc, LightenColor(color));
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(dc, &tm)) tm.tmHeight = pixels;
  const RECT r{box.left, box.top - kLabelAbove, box.left + labelWidth, box.top - kLabelAbove + tm.tmHeight};
  // ETO_OPAQUE fills the whole rectangle even behind a short name, and ETO_CLIPPED cuts a long one
  // at labelWidth.
  ExtTextOutW(dc, r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, label.data(), static_cast<UINT>(label.size()), nullptr);
}

