// The drawing pass: sequence backgrounds, each node sent to the drawing of its kind,
// child sequences and spans; and the helpers the renderer's units share.
#include "editctl/render/Renderer.h"

#include <algorithm>

#include "editctl/base/CssColor.h"
#include "editctl/base/ResourceIcons.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/NodeModel.h"
#include "editctl/render/ControlMarks.h"
#include "editctl/render/FontFaces.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/render/RenderColors.h"
#include "editctl/render/RendererDetail.h"
#include "editctl/render/RendererShapes.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/win/Rect.h"

namespace render_detail {

HFONT CreateFaceFont(std::u16string_view face, int height, int weight) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = FaceCharSet(face);
  gdi::SetFaceName(lf, InstalledFace(face));
  return CreateFontIndirectW(&lf);
}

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

}  // namespace render_detail

using namespace render_detail;

namespace {

constexpr COLORREF kPageTitleFill = RGB(0, 204, 255);
constexpr int kPageTitleStyle = 4;       // the "pagetitle" line style
constexpr int kLineBoxReach = 10;        // a line counts as meeting the area this far below it
constexpr int kSkipCheckFrom = 64;       // held sequences of more nodes leave the characters outside the area
constexpr int kInkReach = 1;             // a character's ink passes its box by at most this much above or below
constexpr int kArrayCorner = 8;          // corner of an equation array's background
constexpr int kStyleHideAnswers = 0x40;  // style bit 6

bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The top sequence above seq (a line, or the sequence a drawing export laid out).
const CCharNodes& RootSequence(const CCharNodes& seq) {
  const CCharNodes* at = &seq;
  while (at->parent != nullptr && at->parent->parent != nullptr) at = at->parent->parent;
  return *at;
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
    const std::u16string_view mark = ControlCharacterMark(node);
    const std::u16string text = mark.empty() ? MapHalfwidthText(NodeText(node), h.halfwidthOffset) : std::u16string(mark);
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

}  // namespace

bool IsSecondLevelScript(const CCharNodes& seq) {
  return seq.linkKind == 17 || seq.linkKind == 33 || seq.linkKind == 129 || seq.linkKind == 146;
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

RECT HeldBox(const CCharNode& node) {
  RECT box = node.rect;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    const CCharNodes* link = node.links.GetItem(k);
    for (int i = 0; link != nullptr && i < link->GetCount(); ++i) {
      const RECT inner = HeldBox(*link->GetItem(i));
      UnionRect(&box, &box, &inner);
    }
  }
  return box;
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
  // Nodes outside the area draw nothing there and are left (pictures are always drawn).
  // A node of a line whose box and the boxes of all it holds, grown by half the box's
  // height either side (a slanted or overhanging glyph) and kInkReach above and below,
  // miss the area is outside: after an edit the area may be one row of the line. A long
  // sequence held below a line (a span's text) leaves a node whose boxes, grown by
  // their height and the line's reach on every side, miss the area.
  const bool line = seq->parent == nullptr;
  const bool skipOutside = line || seq->GetCount() > kSkipCheckFrom;
  for (int i = 0; i < seq->GetCount(); ++i) {
    CCharNode* node = seq->GetItem(i);
    ++handled;
    anyUnderline = anyUnderline || node->IsUnderline();
    anyStrike = anyStrike || node->IsStrike();
    if (skipOutside && !node->IsPicture()) {
      const RECT held = HeldBox(*node);
      RECT box = pass.Scaled(held);
      const int height = box.bottom - box.top;
      if (line) {
        InflateRect(&box, height / 2 + kInkReach, kInkReach);
      } else {
        InflateRect(&box, height + kLineBoxReach, height + kLineBoxReach);
      }
      if (!IsRectEmpty(&held) && !Meets(box, area)) continue;
    }
    drawer.Draw(*node);
  }
  if (seq->parent == nullptr) {
    if (anyUnderline) DrawUnderlineRuns(holder, dc, scale, *seq);
    if (anyStrike) DrawStrikeoutRuns(holder, dc, scale, *seq);
  }
  if (seq->IsNumberedEqnArray()) DrawEquationNumbers(pass, *seq);
  return handled;
}
