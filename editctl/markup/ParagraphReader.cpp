// The paragraph element reader: a `p` into a line, and paragraph content into a sequence.
#include <string>

#include "editctl/base/DomHelpers.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/TableReading.h"
#include "editctl/model/KeptMarkup.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Fragment.h"

using markup_read::AttributeVariant;
using markup_read::IsSpaceCode;
using markup_read::ParseStrictInt;
using markup_read::PauseKinds;
using markup_read::RubyBase;
using markup_read::TakeRunStyle;
using markup_read::NewLineKind;
using markup_read::TextKind;

namespace {

void ForceMathBelowIfAny(CCharNode& node, bool underMath);

// Below a mathematics node every text node becomes mathematics.
void ForceMathBelow(CCharNode& node, bool underMath) {
  if (underMath && node.kind == NK_TEXT) node.kind = NK_MATH;
  const bool math = underMath || (node.links.GetCount() > 0 && node.GetEffectiveKind() == NK_MATH);
  for (int k = 0; k < node.links.GetCount(); ++k) {
    CCharNodes* seq = node.links.GetItem(k);
    for (int i = 0; i < seq->GetCount(); ++i) ForceMathBelowIfAny(*seq->GetItem(i), math);
  }
}

// ForceMathBelow where it can change something: a node outside mathematics without
// links (most characters of a line) is left as it is.
void ForceMathBelowIfAny(CCharNode& node, bool underMath) {
  if (underMath || node.links.GetCount() > 0) ForceMathBelow(node, underMath);
}

}  // namespace

bool CMarkupReader::ReadParagraph(CLineBlock& line, const xml::Node& node) {
  const int styleBefore = line.GetLineStyle();
  line.Reset();
  if (node.isNull() || node.nodeType() != xml::NodeType::Element) return false;
  const markup_read::NodeName name(node);
  if (name != oml::kParagraph) {
    line.AppendNewNode(NK_TEXT, u'\r');
    if (name == oml::kPage) line.SetPageMark(kPageBreakAfter);
    line.RebuildFlatNodes();
    return true;
  }
  try {
    std::unique_ptr<std::u16string> style = AttributeVariant(node, "style");
    std::unique_ptr<std::u16string> fontSize = AttributeVariant(node, "fontsize");
    std::unique_ptr<std::u16string> align = AttributeVariant(node, "align");
    if (style) {
      if (*style == u"PageNumber") *style = oml::kPageNumberStyleNames[0];
      if (*style == u"Title" || *style == u"DocTitle") *style = oml::kTitleStyleNames[0];
    }
    if (fontSize && *fontSize != u"0") {
      long long step = 0;
      if (!ParseStrictInt(*fontSize, step)) {
        AddProblem("p", "`fontsize` is not a number, ignored: " + text::Utf16ToUtf8(*fontSize));
      } else if ((styleBefore == 0 || styleBefore > 10) && step >= -2 && step <= 2) {
        line.SetFontSizeStep(static_cast<int>(step), false);
      }
    }
    if (align && (styleBefore == 0 || styleBefore >= 4)) {
      if (*align == oml::kAlignCenter) line.SetAlign(1, false);
      if (*align == oml::kAlignRight) line.SetAlign(2, false);
    }
    if (style) line.SetLineStyleByName(text::Utf16ToUtf8(*style));
    xml::NodeList attributes = node.attributes();
    for (std::size_t i = 0; i < attributes.length(); ++i) {
      const xml::Node attribute = attributes.item(i);
      const std::u16string attributeName = attribute.nodeName();
      if (attributeName == u"style" || attributeName == u"fontsize" || attributeName == u"align") continue;
      line.SetParagraphAttribute(text::Utf16ToUtf8(attributeName), attribute.nodeValue());
    }
  } catch (const xml::DomError& e) {
    AddProblem("p", std::string("attributes: ") + e.what());
  }
  BuildNodes(line, node, TextRunStyle{}, false);
  if (freeReadContent_) {
    xml::freeChildren(node);
    // The white space between paragraphs goes too: only the elements are read again.
    const xml::Node before = node.previousSibling();
    if (!before.isNull() && before.nodeType() == xml::NodeType::Text) node.parentNode().removeChild(before);
  }
  line.AppendNewNode(NK_TEXT, u'\r');
  // The one collection of this line's flat list in a load: nothing after this changes
  // the line's nodes, and the body reader keeps lists it finds collected.
  line.RebuildFlatNodes();
  for (int i = 0; i < line.GetCount(); ++i) ForceMathBelowIfAny(*line.GetItem(i), false);
  return true;
}

void CMarkupReader::BuildNodes(CCharNodes& seq, const xml::Node& element, const TextRunStyle& style, bool inMath) {
  if (element.isNull()) return;
  ReadDepthGuard guard(*this);
  if (!guard) return;
  for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
    try {
      BuildNodesChild(seq, child, style, inMath);
    } catch (const xml::DomError& e) {
      AddProblem(markup_read::ElementName(child), e.what());
    }
  }
}

void CMarkupReader::BuildNodesChild(CCharNodes& seq, const xml::Node& child, const TextRunStyle& style,
                                    bool inMath) {
  const int k = TextKind(style, inMath);
  switch (child.nodeType()) {
    case xml::NodeType::EntityReference: {
      std::string name = text::Utf16ToUtf8(child.nodeName());
      if (name == "nbsp") name = "Space";
      const tagCODEDATA* record = FindEntity(name.c_str(), style.italic, style.bold, nullptr, 0);
      if (record == nullptr) record = FindEntity(name.c_str(), style.italic, style.bold, nullptr, 1);
      if (name == "Return") return;
      if (name == "NewLine") {
        if (seq.parent == nullptr) seq.AppendNewNode(NewLineKind(style, inMath), u'\n');
        return;
      }
      if (record == nullptr) {
        AddProblem(std::string(), "unknown entity &" + name + ";: dropped");
        return;
      }
      // The node takes the kind of its run (TeX, superscript, subscript) as it is made, as
      // a text character does: a symbol's record would refuse the change afterwards.
      CCharNode* node = seq.AppendNewNode(k, 0);
      if (node == nullptr) return;
      // A space code takes its TeX kind before its record, which would refuse the change:
      // a pause in a TeX run (`<tex>&HalfSpace;</tex>`) stays a pause.
      if (IsSpaceCode(record)) node->ChangeKind(inMath ? NK_MATHTEX : NK_TEXTTEX, false);
      node->AssignCodeData(record);
      TakeRunStyle(*node, style);
      if (style.tex) node->ChangeKind(inMath ? NK_MATHTEX : NK_TEXTTEX, false);
      return;
    }
    case xml::NodeType::Text:
    case xml::NodeType::CData: {
      // Loose text between the elements of a formula is not part of it; the text of a
      // TeX run inside a formula is (kind 5), or it would be lost on every load.
      if (inMath && !style.tex) return;
      // A backslash is a backslash: the backslashes of a document whose bytes were not
      // Unicode, which its code page showed as yen signs, became yen signs on opening
      // (MarkBackslashesAsYen).
      for (char32_t ch : markup_read::TextChars(child)) {
        if (CCharNode* node = seq.AppendNewNode(k, ch)) node->ApplyTextStyle(style, inMath);
      }
      return;
    }
    case xml::NodeType::Element:
      BuildNodesElement(seq, child, style, inMath);
      return;
    default:
      return;
  }
}

void CMarkupReader::BuildNodesElement(CCharNodes& seq, const xml::Node& child, const TextRunStyle& style,
                                      bool inMath) {
  const int k = TextKind(style, inMath);
  const markup_read::NodeName name(child);
  const std::optional<oml::MathElement> math = oml::MathElementOf(name);
  if (name == oml::kPause) {
    const tagCODEDATA* halfSpace = FindEntityRecord("HalfSpace");
    if (!child.hasAttribute(std::string_view("type"))) {
      seq.AppendNode(CCharNode::FromCode(halfSpace, NK_TEXTTEX, &seq));
      return;
    }
    AppendPauses(seq, child, true, &style);
    return;
  }
  if (name == oml::kSpan || name == oml::kYomi || name == oml::kAnchor) {
    // An anchor stays an anchor without attributes: the writer leaves out an empty
    // `href` and `id`, so `<a>x</a>` is how an anchor with an empty target is written.
    if (child.attributes().length() == 0 && name != oml::kAnchor) {
      BuildNodes(seq, child, style, inMath);
      return;
    }
    if (!child.hasChildNodes() && markup_read::AttrInt(child, "silent", 0) == 1) return;
    seq.AppendNode(ReadMathElement(child, &seq, nullptr, &style));
    return;
  }
  if (name == oml::kRuby) {
    // A reading ruby lacking a part is its base text; in a formula, where loose text is
    // not read, it stays a ruby that holds the base.
    if (IsBrokenReadingRuby(child) && !inMath) {
      const xml::Node base = markup_read::FirstChildNamed(child, oml::kRubyBase);
      BuildNodes(seq, base.isNull() ? child : base, style, inMath);
      return;
    }
    const int rubyKind = inMath ? NK_MATH : k;
    std::unique_ptr<std::u16string> rubyClass = AttributeVariant(child, "class");
    TextRunStyle rubyStyle = style;
    rubyStyle.tex = 0;
    seq.AppendNode(CCharNode::FromRuby(RubyBase(child), markup_read::FirstChildNamed(child, u"rt"),
                                       rubyClass.get(), rubyKind, rubyStyle, *this, &seq));
    return;
  }
  if (math == oml::MathElement::Block) {
    TextRunStyle inner = style;
    inner.chemical = markup_read::AttrText(child, "type") == oml::kChemicalType ? 1 : 0;
    BuildNodes(seq, child, inner, true);
    return;
  }
  if (math == oml::MathElement::Unit || math == oml::MathElement::Array) {
    std::unique_ptr<CCharNode> node = ReadMathElement(child, &seq, nullptr, &style);
    if (style.underline) node->flags |= NF_UNDERLINE;
    if (style.strike) node->flags |= NF_STRIKE;
    CCharNode* placed = seq.AppendNode(std::move(node));
    if (placed != nullptr && style.chemical) placed->flags |= NF_CHEMICAL;
    return;
  }
  if (TextRunStyle marked = style; name == oml::kChar && markup_read::AddCharMarks(marked, child)) {
    return BuildNodesElement(seq, child, marked, inMath);
  }
  if (name == oml::kChar) {
    if (markup_read::IsGraphemeClusterChar(child)) {
      // The cluster keeps the run style like any other text.
      if (CCharNode* node = seq.AppendNode(CCharNode::FromText(child.text(), NK_TEXT, &seq))) {
        node->ApplyTextStyle(style, false);
      }
      return;
    }
    xml::Node ocr = child.getAttributeNode(std::string_view("ocrparam"));
    const std::string styleName = text::Utf16ToUtf8(markup_read::AttrText(child, "style"));
    const std::u16string text = markup_read::CharElementText(child);
    const std::string narrow = text::Utf16ToUtf8(text);
    const tagCODEDATA* record =
        FindEntity(narrow.c_str(), style.italic, style.bold, styleName.empty() ? nullptr : styleName.c_str(), 0);
    if (record == nullptr) record = FindEntity(narrow.c_str(), style.italic, style.bold, nullptr, 1);
    if (text == oml::kCharReturn) return;
    if (text == oml::kCharNewLine) {
      if (seq.parent == nullptr) seq.AppendNewNode(NewLineKind(style, inMath), u'\n');
      return;
    }
    if (text == oml::kCharHighlightSplit || text == oml::kCharHighlightCombine) {
      CCharNode* node = seq.AppendNewNode(NK_TEXT, u' ');
      if (node == nullptr) return;
      if (style.underline) node->SetUnderline(true);
      if (style.strike) node->SetStrike(true);
      if (text == oml::kCharHighlightSplit) {
        const std::uint32_t split = markup_read::AttrText(child, "nopause") == u"true" ? 2u : 1u;
        node->flags = (node->flags & ~NF_SPLIT_MASK) | (split << NF_SPLIT_SHIFT);
      } else {
        node->flags |= NF_COMBINE;
      }
      return;
    }
    CCharNode* node = seq.AppendNewNode(k, 0);  // the run's kind, as for an entity above
    if (node == nullptr) return;
    if (record != nullptr) {
      TakeRunStyle(*node, style);
      if (IsSpaceCode(record)) node->ChangeKind(inMath ? NK_MATHTEX : NK_TEXTTEX, false);
      node->AssignCodeData(record);
      node->ApplyTextStyle(style, inMath);
      markup_read::ApplyPauseLength(*node, child);
    } else {
      CheckUnknownCharName(text);
      node->SetChar(nodechar::First(text));
      node->ApplyTextStyle(style, false);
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
  if (name == oml::kTex && !child.hasChildNodes()) {
    AddProblem("tex", "empty TeX run: nothing read");
    return;
  }
  if (name == oml::kItalicRun || name == oml::kBoldRun || name == oml::kUnderlineRun || name == oml::kStrikeRun ||
      name == oml::kSup || name == oml::kSub || name == oml::kTex) {
    TextRunStyle inner = style;
    if (name == oml::kItalicRun) inner.italic = 1;
    if (name == oml::kBoldRun) inner.bold = 1;
    if (name == oml::kUnderlineRun) inner.underline = 1;
    if (name == oml::kStrikeRun) inner.strike = 1;
    if (name == oml::kSup) inner.sup = 1;
    if (name == oml::kSub) inner.sub = 1;
    if (name == oml::kTex) inner.tex = 1;
    // A TeX run typed in mathematics stays mathematics outside a formula block too.
    const bool math = inMath || (name == oml::kTex && markup_read::AttrText(child, "mode") == oml::kTexModeMath);
    BuildNodes(seq, child, inner, math);
    return;
  }
  if (name == oml::kBox) {
    // A `blink` right after the box is its script: it is read with the box from a copy,
    // so the caller's document keeps its shape.
    xml::Node box = child;
    xml::Node next = child.nextSibling();
    if (next.isElementNamed(oml::kBoxLink)) {
      box = child.cloneNode(true);
      box.appendChild(next.cloneNode(true));
    }
    const int boxKind = inMath ? NK_MATH : k;
    std::unique_ptr<std::u16string> boxStyle = AttributeVariant(child, "style");
    CCharNode* y = seq.AppendNode(CCharNode::FromEntity("fbox", boxKind, &seq));
    if (y == nullptr) return;
    CCharNode* inner = y->links.AddNodeToLink(LK_UNDER, 0);
    ApplyBoxStyle(*y, boxStyle.get());
    y->ChangeKind(boxKind, false);
    if (inner != nullptr) inner->ChangeKind(boxKind, false);
    if (style.underline) y->SetUnderline(true);
    if (inner == nullptr) return;
    TextRunStyle innerStyle = style;
    innerStyle.underline = 0;
    innerStyle.tex = 0;
    InsertContent(*inner, box, &innerStyle, nullptr);
    return;
  }
  if (name == oml::kBoxLink) return;  // read with its box
  if (math == oml::MathElement::Link) return ReportMisplacedLink(child);
  if (name == oml::kBr) {
    seq.AppendNewNode(NK_TEXT, u'\n');
    return;
  }
  if (name == oml::kImg) {
    const TableReadingHooks& hooks = GetTableReadingHooks();
    std::string problem;
    std::unique_ptr<IPictureData> picture = hooks.readPicture ? hooks.readPicture(child, &problem) : nullptr;
    if (!problem.empty()) AddProblem(markup_read::ElementName(child), problem);
    if (!picture) return ReportUnreadPicture(child, hooks.readPicture != nullptr);
    auto node = std::make_unique<CCharNode>();
    node->SetPicture(std::move(picture));
    xml::Node ocr = child.getAttributeNode(std::string_view("ocrparam"));
    if (!ocr.isNull()) node->SetElement(ocr.cloneNode(true));
    if (style.underline) node->SetUnderline(true);
    if (style.strike) node->SetStrike(true);
    seq.AppendNode(std::move(node));
    return;
  }
  if (name == oml::kTable) {
    long long useMarray = 0;
    const bool asTabTable =
        oldTableConversion_ || (child.hasAttribute(std::string_view("use_marray_data")) &&
                                ParseStrictInt(markup_read::AttrText(child, "use_marray_data"), useMarray) && useMarray != 0);
    if (asTabTable && !GetTableReadingHooks().buildTabTableFromCells) {
      // Without the conversion the table is kept as a picture table: nothing is lost.
      AddProblem("table", "the cell-form conversion is not available; read as a picture");
      BuildTablePicture(seq, child);
    } else if (asTabTable) {
      seq.AppendNode(ReadMathElement(child, &seq, nullptr, nullptr));
    } else {
      BuildTablePicture(seq, child);
    }
    return;
  }
}

void CMarkupReader::BuildTablePicture(CCharNodes& seq, const xml::Node& table) {
  std::unique_ptr<CCharNode> y = CCharNode::FromEntity("Table", NK_TEXT, &seq);
  xml::Node copy = PrepareTablePictureCopy(table, screenDpi_);
  y->SetTableData(std::make_unique<TableNodeData>());
  y->TableData()->element = KeepMarkupCopy(copy);
  if (markup_read::AttrText(table, "read_direction", u"horizontal") == u"vertical") y->flags |= NF_VERTICALREAD;
  const TableReadingHooks& hooks = GetTableReadingHooks();
  if (hooks.drawTable) {
    // Drawing may switch the labels; they are restored however the drawing ends.
    struct LabelsGuard {
      bool saved = bShowLineStyleLabels;
      ~LabelsGuard() { bShowLineStyleLabels = saved; }
    } labelsGuard;
    std::unique_ptr<IPictureData> picture = hooks.drawTable(copy);
    // The display size and alignment of the picture belong to the drawing hook, which
    // reads them from the prepared copy.
    if (picture) y->SetPicture(std::move(picture));
  }
  seq.AppendNode(std::move(y));
}
