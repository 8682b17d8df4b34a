// The mixed content reader: text interleaved with elements, inserted in front of an anchor.
#include <string>

#include "editctl/base/DomHelpers.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/TableReading.h"
#include "editctl/model/KeptMarkup.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"

using markup_read::AttributeVariant;
using markup_read::IsSpaceCode;
using markup_read::NewLineKind;
using markup_read::ParseStrictInt;
using markup_read::PauseKinds;
using markup_read::RubyBase;
using markup_read::TakeRunStyle;
using markup_read::TextKind;

namespace {

// Line breaks are read at the top level of a line and in a phrase span; inside a
// formula, a box or a ruby a line cannot break.
bool BreaksKeptAt(const CCharNode& anchor, const xml::Node& parent) {
  return anchor.GetDisplayLevel() == 0 || markup_read::AttrText(parent, "class") == u"phrase";
}

// Every node below node, node included, takes kind (stopping at nothing).
void ChangeKindDeep(CCharNode& node, int kind) {
  node.ChangeKind(kind, false);
  for (int k = 0; k < node.links.GetCount(); ++k) {
    CCharNodes* seq = node.links.GetItem(k);
    for (int i = 0; i < seq->GetCount(); ++i) ChangeKindDeep(*seq->GetItem(i), kind);
  }
}

}  // namespace

void CMarkupReader::InsertMarkupContent(CCharNode& at, const xml::Node& element, const TextRunStyle* style) {
  InsertContent(at, element, style, nullptr);
}

void CMarkupReader::InsertContent(CCharNode& anchor, const xml::Node& element, const TextRunStyle* style,
                                  CCharNodes** cursorSequence) {
  if (element.isNull() || anchor.parent == nullptr) return;
  ReadDepthGuard guard(*this);
  if (!guard) return;
  const TextRunStyle base = style != nullptr ? *style : TextRunStyle{};
  for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
    try {
      InsertContentChild(anchor, child, base, cursorSequence);
    } catch (const xml::DomError& e) {
      AddProblem(markup_read::ElementName(child), e.what());
    }
  }
}

CCharNode* CMarkupReader::PlaceReadNode(CCharNodes& seq, int index, std::unique_ptr<CCharNode> node) {
  const bool holdsCursor = cursorNode_ != nullptr && node->Contains(cursorNode_);
  CCharNode* placed = seq.InsertAt(index, std::move(node));
  if (placed == nullptr && holdsCursor) cursorNode_ = nullptr;  // freed with the node
  return placed;
}

void CMarkupReader::InsertContentChild(CCharNode& anchor, const xml::Node& child, const TextRunStyle& style,
                                       CCharNodes** cursorSequence) {
  CCharNodes& seq = *anchor.parent;
  const int k = TextKind(style, false);
  switch (child.nodeType()) {
    case xml::NodeType::Text:
    case xml::NodeType::CData: {
      // Text is read character by character, each keeping the run style. A line break
      // below the top level stands where a `br` would, and is dropped as a `br` is there.
      const bool breaksKept = BreaksKeptAt(anchor, child.parentNode());
      for (char32_t ch : markup_read::TextChars(child)) {
        if ((ch == u'\n' || ch == u'\r') && !breaksKept) continue;
        CCharNode* node = seq.InsertNewNode(anchor.index, k, ch);
        if (node == nullptr) continue;
        node->SetItalic(style.italic != 0);
        node->SetBold(style.bold != 0);
        if (style.underline) node->SetUnderline(true);
        if (style.strike) node->SetStrike(true);
        if (style.sup) node->ChangeKind(NK_TEXTSUP, false);
        if (style.sub) node->ChangeKind(NK_TEXTSUB, false);
        if (style.tex) node->ChangeKind(NK_TEXTTEX, false);
      }
      return;
    }
    case xml::NodeType::EntityReference: {
      const std::string name = text::Utf16ToUtf8(child.nodeName());
      const tagCODEDATA* record = FindEntity(name.c_str(), style.italic, style.bold, nullptr, 0);
      if (record == nullptr) record = FindEntity(name.c_str(), style.italic, style.bold, nullptr, 1);
      if (name == "Return") return;
      if (name == "NewLine") {
        if (anchor.GetDisplayLevel() == 0) seq.InsertNewNode(anchor.index, NewLineKind(style, false), u'\n');
        return;
      }
      if (record == nullptr) {
        AddProblem(std::string(), "unknown entity &" + name + ";: dropped");
        return;
      }
      CCharNode* node = seq.InsertNewNode(anchor.index, k, 0);
      if (node == nullptr) return;
      if (!style.tex && IsSpaceCode(record)) node->ChangeKind(NK_TEXTTEX, false);
      node->SetCodeData(record);
      TakeRunStyle(*node, style);
      return;
    }
    case xml::NodeType::Element:
      InsertContentElement(anchor, child, style, cursorSequence);
      return;
    default:
      return;
  }
}

void CMarkupReader::InsertContentElement(CCharNode& anchor, const xml::Node& child, const TextRunStyle& style,
                                         CCharNodes** cursorSequence) {
  CCharNodes& seq = *anchor.parent;
  const int k = TextKind(style, false);
  const std::u16string name = child.nodeName();
  const std::optional<oml::MathElement> math = oml::MathElementOf(name);

  if (math == oml::MathElement::Block) {
    TextRunStyle fresh;
    fresh.chemical = markup_read::AttrText(child, "type") == oml::kChemicalType ? 1 : 0;
    std::unique_ptr<CCharNodes> temp;
    try {
      temp = ReadSequence(child, nullptr, false, cursorSequence, -1, &fresh);
    } catch (const xml::DomError& e) {
      AddProblem(text::Utf16ToUtf8(name), e.what());
      return;
    }
    // The line's flat list, emptied by the insertions, is collected again when next
    // asked for: rebuilding it for every formula would make a paragraph quadratic.
    for (std::unique_ptr<CCharNode>& node : temp->TakeAll()) {
      if (style.underline) node->flags |= NF_UNDERLINE;
      if (style.strike) node->flags |= NF_STRIKE;
      PlaceReadNode(seq, anchor.index, std::move(node));
    }
    return;
  }
  if (math == oml::MathElement::Unit || math == oml::MathElement::Array) {
    std::unique_ptr<CCharNode> read = ReadMathElement(child, nullptr, nullptr, &style);
    // The caret mark follows the node itself; a mark inside it is dropped, as a fragment
    // has always placed the caret only at a unit or array read at its top.
    if (cursorNode_ != nullptr && cursorNode_ != read.get() && read->Contains(cursorNode_)) cursorNode_ = nullptr;
    PlaceReadNode(seq, anchor.index, std::move(read));
    return;
  }
  if (TextRunStyle marked = style; name == oml::kChar && markup_read::AddCharMarks(marked, child)) {
    return InsertContentElement(anchor, child, marked, cursorSequence);
  }
  if (name == oml::kChar) {
    // A cluster is read as the paragraph reader reads it: a fragment or an undone edit
    // that holds one must not lose all but its first character.
    if (markup_read::IsGraphemeClusterChar(child)) {
      if (CCharNode* node = seq.InsertNewTextNode(anchor.index, NK_TEXT, child.text())) {
        node->ApplyTextStyle(style, false);
      }
      return;
    }
    const std::u16string text = markup_read::CharElementText(child);
    const std::string narrow = text::Utf16ToUtf8(text);
    xml::Node ocr = child.getAttributeNode(std::string_view("ocrparam"));
    const std::string styleName = text::Utf16ToUtf8(markup_read::AttrText(child, "style"));
    const tagCODEDATA* record =
        FindEntity(narrow.c_str(), style.italic, style.bold, styleName.empty() ? nullptr : styleName.c_str(), 0);
    if (record == nullptr) record = FindEntity(narrow.c_str(), style.italic, style.bold, nullptr, 1);
    if (text == oml::kCharReturn) return;
    if (text == oml::kCharNewLine) {
      if (anchor.GetDisplayLevel() == 0) seq.InsertNewNode(anchor.index, NewLineKind(style, false), u'\n');
      return;
    }
    const CCharNode* owner = anchor.GetParentNode();
    if (text == oml::kCharHighlightSplit) {
      if (anchor.GetDisplayLevel() < 1 ||
          (owner != nullptr && owner->SpanData() && (owner->SpanData()->HasKey("voice") || owner->SpanData()->HasKey("style")))) {
        CCharNode* node = seq.InsertNewNode(anchor.index, NK_TEXT, u' ');
        if (node == nullptr) return;
        if (style.underline) node->SetUnderline(true);
        if (style.strike) node->SetStrike(true);
        const std::uint32_t split = markup_read::AttrText(child, "nopause") == u"true" ? 2u : 1u;
        node->flags = (node->flags & ~NF_SPLIT_MASK) | (split << NF_SPLIT_SHIFT);
      }
      return;
    }
    if (text == oml::kCharHighlightCombine) {
      const int level = anchor.GetDisplayLevel();
      if (level < 1 || (level < 2 && owner != nullptr && owner->IsSpanNode() && owner->SpanData() &&
                        owner->SpanData()->HasKey("voice"))) {
        CCharNode* node = seq.InsertNewNode(anchor.index, NK_TEXT, u' ');
        if (node == nullptr) return;
        if (style.underline) node->SetUnderline(true);
        if (style.strike) node->SetStrike(true);
        node->flags |= NF_COMBINE;
      }
      return;
    }
    CCharNode* node = seq.InsertNewNode(anchor.index, k, 0);
    if (node == nullptr) return;
    if (record != nullptr) {
      if (!style.tex && IsSpaceCode(record)) node->ChangeKind(NK_TEXTTEX, false);
      node->SetCodeData(record);
      TakeRunStyle(*node, style);
      markup_read::ApplyPauseLength(*node, child);
    } else {
      CheckUnknownCharName(text);
      node->SetChar(nodechar::First(text));
      if (style.bold) node->flags |= NF_BOLD;
      if (style.italic) node->flags |= NF_ITALIC;
      if (style.underline) node->flags |= NF_UNDERLINE;
      if (style.strike) node->flags |= NF_STRIKE;
    }
    if (!ocr.isNull()) node->SetElement(ocr.cloneNode(true));
    if (child.hasAttribute(std::string_view("cost"))) {
      long long value = 0;
      const std::u16string costText = markup_read::AttrText(child, "cost");
      if (ParseStrictInt(costText, value)) {
        node->SetCost(static_cast<std::uint8_t>(value & 0xFF));
      } else {
        AddProblem("char", "`cost` is not a number, ignored: " + text::Utf16ToUtf8(costText));
      }
    }
    return;
  }
  if (name == oml::kTex) {
    if (!child.hasChildNodes()) {
      AddProblem("tex", "empty TeX run: nothing read");
      return;
    }
    TextRunStyle inner = style;
    inner.tex = 1;
    InsertContent(anchor, child, &inner, cursorSequence);
    return;
  }
  if (name == oml::kItalicRun || name == oml::kBoldRun || name == oml::kUnderlineRun || name == oml::kStrikeRun ||
      name == oml::kSup || name == oml::kSub) {
    TextRunStyle inner = style;
    inner.tex = 0;
    if (name == oml::kItalicRun) inner.italic = 1;
    if (name == oml::kBoldRun) inner.bold = 1;
    if (name == oml::kUnderlineRun) inner.underline = 1;
    if (name == oml::kStrikeRun) inner.strike = 1;
    if (name == oml::kSup) inner.sup = 1;
    if (name == oml::kSub) inner.sub = 1;
    InsertContent(anchor, child, &inner, cursorSequence);
    return;
  }
  if (name == oml::kBox) {
    std::unique_ptr<std::u16string> boxStyle = AttributeVariant(child, "style");
    const tagCODEDATA* fbox = FindEntityRecord("fbox");
    CCharNode* box = seq.InsertNewNode(anchor.index, k, fbox != nullptr ? static_cast<char16_t>(fbox->unicode) : 0);
    if (box == nullptr) return;
    CCharNode* inner = box->links.AddNodeToLink(LK_UNDER, 0);
    ApplyBoxStyle(*box, boxStyle.get());
    if (inner == nullptr) return;
    // A `u` inside the box underlines the whole box; it is dissolved in a copy, so the
    // caller's document keeps it.
    xml::Node content = child;
    xml::Node underline = child.selectSingleNode(std::string_view(".//u"));
    if (!underline.isNull()) {
      content = child.cloneNode(true);
      xml::Node u = content.selectSingleNode(std::string_view(".//u"));
      xml::Node holder = u.parentNode();
      while (!u.firstChild().isNull()) holder.insertBefore(u.firstChild(), u);
      holder.removeChild(u);
      box->SetUnderline(true);
    }
    TextRunStyle innerStyle = style;
    innerStyle.tex = 0;
    InsertContent(*inner, content, &innerStyle, cursorSequence);
    bool allMath = true;
    if (CCharNodes* under = box->links.FindLink(LK_UNDER)) {
      for (int i = 0; i + 1 < under->GetCount(); ++i) allMath = allMath && under->GetItem(i)->IsMathKind();
    }
    box->ChangeKind(allMath ? NK_MATH : NK_TEXT, false);
    return;
  }
  if (name == oml::kImg) {
    if (anchor.GetDisplayLevel() != 0 && seq.linkKind != LK_SPAN) return;
    const TableReadingHooks& hooks = GetTableReadingHooks();
    std::string problem;
    std::unique_ptr<IPictureData> picture = hooks.readPicture ? hooks.readPicture(child, &problem) : nullptr;
    if (!problem.empty()) AddProblem(markup_read::ElementName(child), problem);
    if (!picture) return ReportUnreadPicture(child, hooks.readPicture != nullptr);
    CCharNode* node = anchor.InsertPictureBefore(k, std::move(picture));
    if (node != nullptr) {
      if (style.underline) node->SetUnderline(true);
      if (style.strike) node->SetStrike(true);
    }
    return;
  }
  if (name == oml::kBr) {
    if (BreaksKeptAt(anchor, child.parentNode())) seq.InsertNewNode(anchor.index, NK_TEXT, u'\n');
    return;
  }
  if (name == oml::kRuby) {
    if (IsBrokenReadingRuby(child)) {  // its base text, read as the content it is
      const xml::Node base = markup_read::FirstChildNamed(child, oml::kRubyBase);
      InsertContent(anchor, base.isNull() ? child : base, &style, cursorSequence);
      return;
    }
    std::unique_ptr<std::u16string> rubyClass = AttributeVariant(child, "class");
    TextRunStyle rubyStyle = style;
    rubyStyle.tex = 0;
    std::unique_ptr<CCharNode> ruby = CCharNode::FromRuby(
        RubyBase(child), markup_read::FirstChildNamed(child, u"rt"), rubyClass.get(), NK_TEXT, rubyStyle, *this,
        &seq);
    const CCharNode* owner = anchor.GetParentNode();
    while (owner != nullptr && owner->IsSpanNode()) owner = owner->GetParentNode();
    if (owner != nullptr && owner->GetEffectiveKind() != NK_TEXT) ChangeKindDeep(*ruby, owner->GetEffectiveKind());
    PlaceReadNode(seq, anchor.index, std::move(ruby));
    return;
  }
  if (name == oml::kTable) {
    if (anchor.GetDisplayLevel() != 0) return;
    long long useMarray = 0;
    const bool asTabTable =
        oldTableConversion_ ||
        (child.hasAttribute(std::string_view("use_marray_data")) &&
         ParseStrictInt(markup_read::AttrText(child, "use_marray_data"), useMarray) && useMarray == 1);
    if (asTabTable && !GetTableReadingHooks().buildTabTableFromCells) {
      AddProblem("table", "the cell-form conversion is not available; read as a picture");
    } else if (asTabTable) {
      std::unique_ptr<CCharNode> temp = ReadMathElement(child, nullptr, nullptr, nullptr);
      CCharNode* node = seq.InsertNewNode(anchor.index, NK_TEXT, 0);
      if (node == nullptr) return;
      CCharNode::MoveFrom(*node, *temp);
      return;
    }
    CCharNode* node = seq.InsertNewNode(anchor.index, k, 0);
    if (node == nullptr) return;
    node->SetTableData(std::make_unique<TableNodeData>());
    node->TableData()->element = KeepMarkupCopy(child);
    if (markup_read::AttrText(child, "read_direction") == u"vertical") {
      node->flags |= NF_VERTICALREAD;
    } else {
      node->flags &= ~NF_VERTICALREAD;
    }
    const TableReadingHooks& hooks = GetTableReadingHooks();
    if (hooks.drawTable) {
      if (std::unique_ptr<IPictureData> picture = hooks.drawTable(PrepareTablePictureCopy(child, screenDpi_))) {
        node->SetPicture(std::move(picture));
      }
    }
    return;
  }
  if (name == oml::kBoxLink) {
    if (CCharNode* owner = anchor.GetParentNode()) owner->links.ReadLinkElement(child, -1, nullptr, *this);
    return;
  }
  if (math == oml::MathElement::Link) return ReportMisplacedLink(child);
  if (name == oml::kSpan || name == oml::kAnchor) {
    if (child.firstChild().isNull() && name != oml::kAnchor) return;
    PlaceReadNode(seq, anchor.index, ReadMathElement(child, &seq, nullptr, &style));
    CCharNode* owner = anchor.GetParentNode();
    if (owner != nullptr && owner->GetEffectiveKind() == NK_MATH) CCharNode::SetKindRecursive(owner, NK_MATH);
    return;
  }
  if (name == oml::kPause) {
    const tagCODEDATA* halfSpace = FindEntityRecord("HalfSpace");
    if (!child.hasAttribute(std::string_view("type"))) {
      std::unique_ptr<CCharNode> pause = CCharNode::FromCode(halfSpace, NK_TEXTTEX, &seq);
      anchor.InsertCopyBefore(*pause);
      return;
    }
    for (int pk : PauseKinds(child)) {
      std::unique_ptr<CCharNode> pause = CCharNode::FromCode(halfSpace, pk, &seq);
      if (CCharNode* node = seq.InsertNodeCopy(anchor.index, *pause)) node->ChangeKind(pk, false);
    }
    return;
  }
}
