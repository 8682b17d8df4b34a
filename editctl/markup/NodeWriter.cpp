/*
 * Turns one model node into one DOM node. GetNodeXml picks the form by a fixed order of tests:
 * span, ruby, picture, TeX, box, array, math unit, then the plain character forms. Span, ruby and
 * box content goes through the paragraph writer with copied options, and these three forms return
 * directly; the others meet in a common tail that adds math links and attributes. Pictures and tab
 * tables use writer functions kept in shared static slots: without one, a picture is not written
 * and a tab table falls back to the other array forms.
 */
#include "editctl/markup/NodeWriter.h"

#include <array>
#include <string>
#include <utility>

#include "editctl/base/OmlTemplates.h"
#include "editctl/base/StyleTags.h"
#include "editctl/markup/MathWriter.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/MarkupTree.h"
#include "editctl/model/NodeModel.h"
#include "platform/text/Encoding.h"

namespace {

// A static inside the function is built at first use, so a writer can be registered even while
// other static objects are still being initialised.
PictureMarkupWriter& PictureWriter() {
  static PictureMarkupWriter writer;
  return writer;
}

TableMarkupWriter& TableWriter() {
  static TableMarkupWriter writer;
  return writer;
}

// A nested call for content: the same options with another caret and reading mode.
WriterOptions Nested(const WriterOptions& o, const CCharNode* caret, int readMode) {
  WriterOptions n = o;
  n.caretNode = caret;
  n.readMode = readMode;
  return n;
}

// Moves every child of from, in order, to the end of to.
void MoveChildren(xml::Node from, xml::Node to) {
  while (xml::Node child = from.firstChild()) to.appendChild(child);
}

// Accepts whichever name the lookup maps to a block, so callers need not know the markup version.
bool IsMathBlockElement(xml::Node node) {
  return node.nodeType() == xml::NodeType::Element && oml::MathElementOf(node.nodeName()) == oml::MathElement::Block;
}

// Searches direct children only. The empty node returned when there is none tests as false.
xml::Node FirstMathBlockChild(xml::Node parent) {
  for (xml::Node c = parent.firstChild(); c; c = c.nextSibling()) {
    if (IsMathBlockElement(c)) return c;
  }
  return {};
}

// When element's only child is an `mblock`, the two trade places: the block's children
// move into element and element becomes the block's only child; returns the block.
// Otherwise returns element.
xml::Node HoistMathBlock(xml::Node element) {
  // Turns span > mblock > units into mblock > span > units. An element that is empty, has several
  // children or holds something other than a block is returned unchanged.
  xml::Node only = element.firstChild();
  if (!only || only.nextSibling() || !IsMathBlockElement(only)) {
    return element;
  }
  element.removeChild(only);
  // The element is detached and the block is not put in its place, so the caller has to go on with
  // the returned node.
  if (xml::Node parent = element.parentNode()) parent.removeChild(element);
  // The block has to be emptied before it receives the element; otherwise the element would be
  // moved into itself.
  MoveChildren(only, element);
  only.appendChild(element);
  return only;
}

// --- span forms ---

int WriteSpan(const CCharNode& node, xml::Node& out, xml::Document doc, const WriterOptions& o) {
  // Reads the span data without a test, so the node must have some; GetNodeXml calls this only in
  // that case.
  const CCharNodes* content = node.links.FindLink(LK_SPAN);
  // A span without content writes nothing and leaves out untouched, but an anchor is kept even
  // when empty.
  if (content == nullptr && !node.IsAnchor()) return 1;
  const std::u16string* type = node.SpanData()->GetValue("type");
  const bool anchor = type != nullptr && *type == oml::kSpanTypeAnchor;
  xml::Node element = doc.createElement(anchor ? oml::kAnchor : oml::kSpan);
  // With a voice in reading mode 1, the span data is copied to the reading units instead of the
  // span element, and the element records how many units it holds.
  if (content != nullptr && o.readMode == 1 && node.SpanData()->HasKey("voice")) {
    WriteParagraphContent(*content, element, doc, 0, -1, Nested(o, o.caretNode, 1));
    int units = 0;
    for (xml::Node read : element.selectNodes(std::string_view("./read"))) {
      node.SpanData()->WriteToElement(read, false);
      ++units;
    }
    element.setAttribute(oml::kAttrSubReadBlock, text::Utf8ToUtf16(std::to_string(units)));
  } else {
    if (content != nullptr) {
      // Modes 0 and 3 pass through, and the others become 2, so the content of a span is not
      // written in mode 1 here.
      const int mode = o.readMode == 0 ? 0 : (o.readMode == 3 ? 3 : 2);
      WriteParagraphContent(*content, element, doc, 0, -1, Nested(o, o.caretNode, mode));
    }
    node.SpanData()->WriteToElement(element, false);
    if (anchor) {
      // The element name already says that this is an anchor, so the type is redundant. Empty id
      // and href values are removed as well, so an attribute that is present has a value.
      element.removeAttribute(oml::kAttrType);
      if (element.getAttribute(oml::kAttrId).empty()) element.removeAttribute(oml::kAttrId);
      if (element.getAttribute(oml::kAttrHref).empty()) element.removeAttribute(oml::kAttrHref);
    }
    if (o.readMode == 3) {
      SetPositionAttribute(element, node);
      element.setAttribute(oml::kAttrOcrParam, oml::kOcrParamDummy);
    }
  }
  // The block moves outside before the decorations are added, so that they wrap the block and not
  // just the span within it.
  xml::Node item = HoistMathBlock(element);
  WrapDecorationElements(node, &item, doc);
  out = item;
  return 0;
}

// --- ruby form ---

int WriteRuby(const CCharNode& node, xml::Node& out, xml::Document doc, const WriterOptions& o) {
  xml::Node ruby = doc.createElement(oml::kRuby);
  xml::Node rt = doc.createElement(oml::kRubyText);
  xml::Node rb = doc.createElement(oml::kRubyBase);
  if (o.ocrMode == 1) {
    SetPositionAttribute(ruby, node);
    ruby.setAttribute(oml::kAttrOcrParam, oml::kOcrParamDummy);
  }
  if (const CCharNodes* base = node.links.FindLink(LK_UNDER)) {
    // The base is written in mode 0 whatever the outer mode is. Its units therefore lack the text
    // style mark, which is added below for reading markup.
    WriterOptions nested = Nested(o, o.caretNode, 0);
    nested.embedPictures = true;
    WriteParagraphContent(*base, rb, doc, 0, -1, nested);
  }
  const CCharNode* owner = node.GetParentNode();
  const bool mathRuby = node.GetEffectiveKind() == NK_MATH;
  // Outside a formula the base may bring its own math block, while the whole ruby gets a new block
  // further down. The inner one is dissolved so that blocks do not nest.
  if (mathRuby && (owner == nullptr || !owner->IsMathKind())) {
    if (xml::Node block = FirstMathBlockChild(rb)) {
      if (o.readMode != 0) {
        for (xml::Node unit : block.selectNodes(std::string_view(".//munit"))) {
          unit.setAttribute(oml::kAttrTextStyle, u"not");
        }
      }
      while (xml::Node child = block.firstChild()) rb.insertBefore(child, block);
      // The children were inserted before the block, so they keep its position among its siblings
      // and the block is now empty.
      rb.removeChild(block);
    }
  }
  ruby.appendChild(rb);
  ruby.appendChild(rt);
  if (node.RubyText()) rt.setText(*node.RubyText());
  if (node.RubyLevel() != 0) {
    // Level 0 means that no class is written, so -1 serves as the way to ask for an explicit level
    // 0. Level 2 gives the prefix followed by 2.
    const int level = node.RubyLevel() == -1 ? 0 : node.RubyLevel();
    ruby.setAttribute(oml::kAttrClass, std::u16string(oml::kRubyLevelPrefix) + text::Utf8ToUtf16(std::to_string(level)));
  }
  xml::Node item = ruby;
  if (mathRuby) {
    item = doc.createElement(oml::MathElementName(oml::MathElement::Block, Qlt_GetCurrentOmlVersion()));
    item.appendChild(ruby);
    if (node.flags & NF_CHEMICAL) item.setAttribute(oml::kAttrType, oml::kChemicalType);
  }
  WrapDecorationElements(node, &item, doc);
  // Decorations of the whole base end outside the ruby, outermost first.
  for (;;) {
    // Each pass moves one decoration from the base to just around the ruby. For a base of bold >
    // italic > text, the first pass gives bold > ruby and the second bold > italic > ruby; then
    // only text is left and the loop ends.
    xml::Node only = rb.firstChild();
    // A decoration that covers part of the base has siblings, so it stays inside.
    if (!only || only.nextSibling() || only.nodeType() != xml::NodeType::Element) break;
    const std::u16string name = only.nodeName();
    if (name != oml::kItalicRun && name != oml::kBoldRun && name != oml::kStrikeRun && name != oml::kUnderlineRun) break;
    xml::Node wrapper = doc.createElement(name);
    MoveChildren(only, rb);
    rb.removeChild(only);
    // With a parent, the wrapper takes the place of the ruby inside the earlier wrappers. Without
    // one, the ruby was the outermost node, so the wrapper becomes the result.
    if (xml::Node parent = ruby.parentNode()) {
      parent.replaceChild(wrapper, ruby);
    } else {
      item = wrapper;
    }
    wrapper.appendChild(ruby);
  }
  out = item;
  return 0;
}

// --- box form ---

// Where a box script goes: one slot per side, height and level, written in this order.
struct BoxScriptSlot {
  int kind;
  std::u16string_view type;
  bool secondLevel;
};
// Both levels of one corner share a type text, and secondLevel adds the mode attribute that tells
// them apart.
constexpr std::array<BoxScriptSlot, 8> kBoxScriptSlots{{
    {LK_LSUP, u"lsup", false},
    {LK_LLSUP, u"lsup", true},
    {LK_LSUB, u"lsub", false},
    {LK_LLSUB, u"lsub", true},
    {LK_RSUP, u"rsup", false},
    {LK_RRSUP, u"rsup", true},
    {LK_RSUB, u"rsub", false},
    {LK_RRSUB, u"rsub", true},
}};

std::u16string BoxStyleText(int style) {
  if (style >= QLBOX_FIRSTWORD) {
    // The distance from QLBOX_FIRSTWORD indexes the defined names first and then the undefined
    // ones. With 10 defined names, distance 3 is defined name 3 and distance 12 is undefined name
    // 2.
    const std::size_t n = static_cast<std::size_t>(style - QLBOX_FIRSTWORD);
    // A negative count is treated as 0, which avoids a huge value in the conversion to size_t.
    const std::size_t defined = wordTagNameNumber > 0 ? static_cast<std::size_t>(wordTagNameNumber) : 0;
    // The count and the list are separate globals, so both limits are checked. An index that no
    // list covers gives an empty style.
    if (n < defined && n < wordTagName.size()) return text::Utf8ToUtf16(wordTagName[n]);
    if (n >= defined && n - defined < undefineWordTagName.size()) return text::Utf8ToUtf16(undefineWordTagName[n - defined]);
    return {};
  }
  // The empty result makes WriteBox leave out the style attribute for this style.
  if (style == QLBOX_CIRCLE) return {};
  return std::u16string(oml::BoxStyleName(style));
}

int WriteBox(const CCharNode& node, xml::Node& out, xml::Document doc, const WriterOptions& o) {
  xml::Node box = doc.createElement(oml::kBox);
  std::u16string style;
  if (node.HasCodeFlag4000()) {
    style = BoxStyleText(node.GetBoxStyle());
  } else {
    // Nodes without this code flag have no style to look up and are written as circles by name.
    style = u"circle";
    if (node.kind == NK_MATH) box.setAttribute(oml::kAttrTextStyle, u"not");
  }
  if (!style.empty()) box.setAttribute(oml::kAttrStyle, style);
  if (o.readMode == 1 && node.IsMathKind()) box.setAttribute(oml::kAttrTextStyle, u"not");

  // Every script is written: a second-level script keeps its own slot next to its
  // first-level partner, so saving never drops one of the two.
  std::array<xml::Node, kBoxScriptSlots.size()> scripts;
  // Mode 1 becomes 2 for the scripts, and other modes stay as they are.
  const int scriptMode = o.readMode == 1 ? 2 : o.readMode;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    const CCharNodes* seq = node.links.GetItem(k);
    for (std::size_t s = 0; s < kBoxScriptSlots.size(); ++s) {
      // Sequences that are not scripts, such as the LK_UNDER content, match no slot and are passed
      // over here.
      if (kBoxScriptSlots[s].kind != seq->linkKind) continue;
      xml::Node link = doc.createElement(oml::kBoxLink);
      link.setAttribute(oml::kAttrType, kBoxScriptSlots[s].type);
      if (kBoxScriptSlots[s].secondLevel) link.setAttribute(oml::kAttrMode, oml::kSecondLevelMode);
      WriteParagraphContent(*seq, link, doc, 0, -1, Nested(o, nullptr, scriptMode));
      // Filing the link by slot makes the output order independent of the order of the node's
      // sequences.
      scripts[s] = link;
    }
  }
  if (const CCharNodes* content = node.links.FindLink(LK_UNDER)) {
    WriterOptions nested = Nested(o, nullptr, NestedReadMode(o.readMode));
    nested.embedPictures = true;
    WriteParagraphContent(*content, box, doc, 0, -1, nested);
  }
  // The box form returns before the common tail of GetNodeXml, so it has to set its own cursor
  // mark.
  if (o.caretNode == &node) box.setAttribute(oml::kAttrCurPos, u"1");
  xml::Node item = box;
  // This must happen before the scripts are appended, because hoisting works only while the block
  // is the sole child. Afterwards item is the outer block and box is the element inside it, to
  // which the scripts still go.
  if (node.kind == NK_MATH) item = HoistMathBlock(box);
  if (o.ocrMode == 1) SetPositionAttribute(item, node);
  bool anyScript = false;
  for (xml::Node link : scripts) {
    if (!link) continue;
    box.appendChild(link);
    anyScript = true;
  }
  // Wrapping item rather than box puts the line around the math block too.
  if (node.flags & NF_UNDERLINE) WrapInElement(item, oml::kUnderlineRun);
  if (node.flags & NF_STRIKE) WrapInElement(item, oml::kStrikeRun);
  if (node.kind == NK_MATH && o.readMode != 0 && anyScript) box.setAttribute(oml::kAttrTextStyle, u"not");
  out = item;
  return 0;
}

// --- TeX form ---

xml::Node WriteTex(const CCharNode& node, const std::u16string& displayName, xml::Document doc,
                   const WriterOptions& o) {
  const tagCODEDATA* code = node.CodeData();
  const bool halfSpace = code != nullptr && IsCode(code, CODE_HALFSPACE);
  // In reading markup a half space becomes a pause, short for NK_TEXTTEX and long otherwise. It
  // returns at once, so a pause gets no underline or strike element.
  if (o.readMode != 0 && !node.IsPicture() && !node.IsTextNode() && halfSpace) {
    xml::Node pause = doc.createElement(oml::kPause);
    pause.setAttribute(oml::kAttrType, node.kind == NK_TEXTTEX ? oml::kPauseShort : oml::kPauseLong);
    return pause;
  }
  xml::Node item = doc.createElement(oml::kTex);
  const char16_t u = code != nullptr ? code->unicode : 0;
  // Outside ocrMode, printable ASCII goes out as the node's own character and needs no entity.
  if (o.ocrMode == 0 && code != nullptr && (u == u'\\' || (u >= 0x20 && u <= 0x7E))) {
    item.setText(nodechar::Text(node.ch));
  } else if (o.ocrMode == 0 && code != nullptr && u == 0x2212) {
    // U+2212, the minus sign, is written as the ASCII hyphen-minus.
    item.setText(u"-");
  } else if (code == nullptr) {
    item.setText(displayName);
  } else if (oml::UsesLongNames(Qlt_GetCurrentOmlVersion())) {
    try {
      item.appendChild(doc.createEntityReference(displayName));
    } catch (const xml::DomError&) {
      // an unknown entity leaves the `tex` empty
    }
  } else {
    // Short-name versions put the display name in a child element, which leaves room for the
    // position and pause attributes.
    xml::Node ch = AppendNewElement(item, oml::kChar);
    ch.setText(displayName);
    if (o.ocrMode == 1) SetPositionAttribute(ch, node);
    if (halfSpace) ch.setAttribute(oml::kAttrPause, node.kind == NK_TEXTTEX ? oml::kPauseShort : oml::kPauseLong);
  }
  if (node.flags & NF_UNDERLINE) WrapInElement(item, oml::kUnderlineRun);
  if (node.flags & NF_STRIKE) WrapInElement(item, oml::kStrikeRun);
  return item;
}

xml::Node WriteHighlight(const CCharNode& node, xml::Document doc) {
  xml::Node item = doc.createElement(oml::kChar);
  // A node with no split bit set got here through its combine flag, so the second text is right
  // for it.
  const bool split = (node.flags & NF_SPLIT_MASK) != 0;
  item.setText(split ? oml::kCharHighlightSplit : oml::kCharHighlightCombine);
  // Tests the single bit just above NF_SPLIT_SHIFT, independently of the choice of text.
  if (node.flags & (1u << (NF_SPLIT_SHIFT + 1))) item.setAttribute(oml::kAttrNoPause, u"true");
  if (node.IsUnderline()) WrapInElement(item, oml::kUnderlineRun);
  if (node.IsStrike()) WrapInElement(item, oml::kStrikeRun);
  return item;
}

// The entity attribute marks the text as a name rather than characters to show. Underline and
// strike are attributes here, not wrapping elements as in the TeX form.
xml::Node WriteCharElement(const CCharNode& node, const std::u16string& displayName, xml::Document doc) {
  xml::Node item = doc.createElement(oml::kChar);
  item.setAttribute(oml::kAttrEntity, u"1");
  if (node.IsBold()) item.setAttribute(oml::kAttrBold, u"1");
  if (node.IsUnderline()) item.setAttribute(oml::kAttrUnderline, u"1");
  if (node.IsStrike()) item.setAttribute(oml::kAttrStrike, u"1");
  item.setText(displayName);
  return item;
}

}  // namespace

// Overrides embedPictures for pictures at any depth while it is true.
bool bOmitPictureData = false;

void SetPictureMarkupWriter(PictureMarkupWriter writer) { PictureWriter() = std::move(writer); }

// Hands back the earlier writer, so a caller can install one for a while and restore the old one
// afterwards.
TableMarkupWriter SetTableMarkupWriter(TableMarkupWriter writer) {
  TableMarkupWriter previous = std::move(TableWriter());
  TableWriter() = std::move(writer);
  return previous;
}

// Gives the line index and the flat index, such as "3,17". A node outside a line gives empty text,
// and callers then leave the attribute out.
std::u16string NodePositionText(const CCharNode& node) {
  const CCharNodes* line = node.GetLineBlock();
  if (line == nullptr) return {};
  return text::Utf8ToUtf16(std::to_string(line->index) + "," + std::to_string(node.flatIndex));
}

void SetPositionAttribute(xml::Node element, const CCharNode& node) {
  const std::u16string position = NodePositionText(node);
  if (!position.empty()) element.setAttribute(oml::kAttrPosition, position);
}

xml::Node AppendNewElement(xml::Node parent, std::u16string_view name) { return parent.appendNewElement(name); }

void WrapInElement(xml::Node& item, std::u16string_view name) {
  xml::Node wrapper = item.ownerDocument().createElement(name);
  // The wrapper has to take the item's place first; once the item is appended to it, the item's
  // old parent can no longer be found.
  if (xml::Node parent = item.parentNode()) parent.replaceChild(wrapper, item);
  wrapper.appendChild(item);
  // The caller's handle now names the wrapper, so repeated calls nest outward: underline followed
  // by strike gives strike > underline > item.
  item = wrapper;
}

xml::Document WriterDocument(xml::Document doc) {
  if (doc) return doc;
  xml::Document created;
  // Set before content is added, so that text made of spaces is kept.
  created.setPreserveWhiteSpace(true);
  return created;
}

const tagCODEDATA* DrawingRecord(const CCharNode& node) {
  const tagCODEDATA* code = node.CodeData();
  if (node.IsPicture() || node.IsTextNode() || code == nullptr) return nullptr;
  // Control codes other than the space, math nodes and U+2194 have a drawing record. A math space
  // qualifies through its kind.
  if ((code->IsControl() && code->code != CODE_SPACE) || node.kind == NK_MATH || code->unicode == 0x2194) return code;
  return nullptr;
}

bool IsClusterText(const CCharNode& node, const WriterOptions& o) {
  return o.readMode == 0 && node.IsTextNode() && nodechar::Count(node.Text()) > 1;
}

std::u16string EntityText(const char* entityName) {
  return entityName != nullptr ? text::Utf8ToUtf16(entityName) : std::u16string();
}

// Returns 0 with out set, or 1 with out left as it was, so callers must check the result before
// using the node. The order of the tests decides the form of a node that fits several.
int GetNodeXml(const CCharNode& node, xml::Node& out, xml::Document docIn, bool skipNull, const WriterOptions& o) {
  // Nodes that open or close an array are written even when null, since their flags carry meaning
  // without a character.
  if (skipNull && !node.IsRubyBox() && !node.IsSpanNode() && node.IsNull() &&
      (node.flags & (NF_ARRAYOPEN | NF_ARRAYCLOSE)) == 0) {
    return 1;
  }
  const xml::Document doc = WriterDocument(std::move(docIn));
  // Only the TeX form and the plain forms below write the display name.
  auto displayName = [&node, name = std::u16string(), known = false]() mutable -> const std::u16string& {
    // The name is fetched at most once and kept inside the lambda, so the returned reference stays
    // valid for the rest of this function.
    if (!known) node.GetDisplayName(name);
    known = true;
    return name;
  };

  if (node.SpanData()) return WriteSpan(node, out, doc, o);
  if (node.IsRubyBox()) return WriteRuby(node, out, doc, o);

  xml::Node item;
  const CCharNodes* arrayBody = node.links.FindLink(LK_ARRAY);
  if (node.IsPicture()) {
    if (const PictureMarkupWriter& writer = PictureWriter()) item = writer(node, doc, o.readMode, o.embedPictures && !bOmitPictureData);
    // Covers both a missing writer and a writer that gave no element.
    if (!item) return 1;
    if (o.ocrMode == 1) SetPositionAttribute(item, node);
    if (node.flags & NF_UNDERLINE) WrapInElement(item, oml::kUnderlineRun);
    if (node.flags & NF_STRIKE) WrapInElement(item, oml::kStrikeRun);
  } else if (node.IsKind1Or5()) {
    item = WriteTex(node, displayName(), doc, o);
  } else if (node.HasCodeFlag4000() || node.HasCodeFlag8000()) {
    return WriteBox(node, out, doc, o);
  } else if (arrayBody != nullptr) {
    // A tab table goes out in the cell form it was read from; the array form is only
    // the fallback of a library without the table conversion.
    if (node.IsCode3976Node() && TableWriter()) item = TableWriter()(node, doc, o);
    // In reading markup with units an equation array is read as a table, row by row.
    else if (o.readMode == 1 && node.IsEqnArray()) item = WriteEqnArrayReadingTable(node, *arrayBody, doc, o);
    // Also catches a table writer that returned nothing.
    if (!item) item = WriteMathArray(node, *arrayBody, doc, o);
  } else if (node.kind == NK_MATH) {
    item = WriteMathUnit(node, doc, o);
  } else if ((node.flags & (NF_SPLIT_MASK | NF_COMBINE)) != 0) {
    // Split and combine marks are tested before the character forms, so the node's character is
    // not written.
    item = WriteHighlight(node, doc);
  } else if (node.HasCodeFlag0008()) {
    item = doc.createElement(oml::kParagraph);
  } else if (node.HasCodeFlag0010()) {
    item = doc.createElement(oml::kBr);
  } else if (IsClusterText(node, o)) {
    item = doc.createElement(oml::kChar);
    item.setAttribute(oml::kAttrGraphemeCluster, u"1");
    item.setText(displayName());
  } else if (nodechar::Count(displayName()) < 2 && o.caretNode != &node) {
    // One character without the caret needs no element, so it becomes plain text and takes no part
    // in the attributes below.
    item = doc.createTextNode(displayName());
  } else if (nodechar::Count(displayName()) < 2) {
    // A text node cannot carry the caret mark: the caret's character becomes a `char`.
    item = doc.createElement(oml::kChar);
    item.setText(displayName());
  } else {
    item = WriteCharElement(node, displayName(), doc);
  }

  // Common tail.
  if (node.kind == NK_MATH) AppendMathLinks(node, item, doc, o);
  // Text nodes cannot hold attributes, so they skip this part.
  if (item.nodeType() == xml::NodeType::Element) {
    if (o.readMode == 0 && node.HasElement()) {
      // An attribute stored with the node is put back under its own name and value in mode 0.
      item.setAttribute(node.GetElement().nodeName(), node.GetElement().nodeValue());
    } else if (o.ocrMode == 1 && !node.HasElement()) {
      item.setAttribute(oml::kAttrOcrParam, oml::kOcrParamDummy);
    }
    if (o.caretNode == &node) item.setAttribute(oml::kAttrCurPos, u"1");
    // Runs after AppendMathLinks because the mark depends on what the links contain.
    if (node.kind == NK_MATH && o.readMode != 0) SetMathTextStyle(node, item);
  }
  out = item;
  return 0;
}
