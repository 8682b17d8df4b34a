// The caret line for the plug-in: the caret's line written with line marks, the caret's
// own mark turned into a `cursor` element.
#include <string>

#include "editctl/base/DomHelpers.h"
#include "editctl/base/ExtraPlugin.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/SpanNormaliser.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "platform/xml/Document.h"

namespace {

// The first element below p that marks the caret (curpos above 0); null when the caret
// stands on the line's end node, which the writer marks with `cursor` itself.
xml::Node FirstCaretMark(const xml::Node& p) {
  for (xml::Node n = p.firstChild(); n;) {
    if (n.nodeType() == xml::NodeType::Element && ReadAttributeInt(n, "curpos", 0) > 0) return n;
    if (n.firstChild()) {
      n = n.firstChild();
      continue;
    }
    while (n && n != p && !n.nextSibling()) n = n.parentNode();
    if (!n || n == p) break;
    n = n.nextSibling();
  }
  return {};
}

// An entity character right after the cursor becomes plain text: the plug-in reads the
// name where the caret stands.
void InlineEntityAfter(const xml::Node& cursor) {
  xml::Node next = cursor.nextSibling();
  if (!next || next.nodeType() != xml::NodeType::Element || next.nodeName() != oml::kChar ||
      next.getAttribute(oml::kAttrEntity) != u"1") {
    return;
  }
  const std::u16string name = next.text();
  xml::Node parent = next.parentNode();
  xml::Node after = next.nextSibling();
  if (after && after.nodeType() == xml::NodeType::Text) {
    after.setNodeValue(name + after.nodeValue());
  } else {
    parent.insertBefore(parent.ownerDocument().createTextNode(name), next);
  }
  parent.removeChild(next);
}

}  // namespace

bool CEditCtrl::BuildCaretLineXml() {
  const ExtraPluginMoveCursor moveCursor = ExtraPluginMoveCursorEntry();
  if (moveCursor == nullptr || caretNode == nullptr) return false;
  auto* line = dynamic_cast<CLineBlock*>(caretNode->GetLineBlock());
  if (line == nullptr) return false;
  xml::Document doc;
  doc.setPreserveWhiteSpace(true);
  WriterOptions options;
  options.caretNode = caretNode;
  options.markLines = true;
  options.keepOcrData = true;
  xml::Node p;
  if (WriteParagraphAttributes(*line, p, doc, -1, -1, options) != 0 || !p) {
    throw xml::DomError(xml::DomErrorCode::NullNode, "the caret line could not be written");
  }
  xml::Node cursor;
  if (xml::Node mark = FirstCaretMark(p)) {
    xml::Node parent = mark.parentNode();
    const int value = ReadAttributeInt(mark, "curpos", 0);
    if (value == 1) {
      mark.removeAttribute(std::string_view("curpos"));
      cursor = parent.insertBefore(doc.createElement(oml::kCaretMark), mark);
    } else if (value == 2 && !mark.nextSibling()) {
      cursor = parent.appendChild(doc.createElement(oml::kCaretMark));
    }
  }
  if (cursor) InlineEntityAfter(cursor);
  for (xml::Node child = p.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Element && child.nodeName() == oml::kCaretLine) NormalizeSpanMarkup(child);
  }
  return moveCursor(hwnd, &p, 0) != 0;
}
