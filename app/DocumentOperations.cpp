#include "app/DocumentOperations.h"

#include <string_view>
#include <vector>

#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/VersionConversion.h"
#include "platform/xml/TreeWalk.h"

namespace app {
namespace {

bool IsBlankMathUnit(const xml::Node& node) {
  if (node.isNull() || node.nodeType() != xml::NodeType::Element) return false;
  if (!node.isElementNamed(u"munit") && !node.isElementNamed(u"MathUnit")) return false;
  const std::u16string text = node.text();
  return text == u" " || text == u"Space";
}

bool IsText(const xml::Node& node) { return !node.isNull() && node.nodeType() == xml::NodeType::Text; }

// Moves the blank units at one edge of block out of it, to the same side of the block.
void MoveEdgeOut(const xml::Document& document, xml::Node& block, bool leading) {
  xml::Node parent = block.parentNode();
  for (xml::Node unit = leading ? block.firstChild() : block.lastChild(); IsBlankMathUnit(unit);
       unit = leading ? block.firstChild() : block.lastChild()) {
    block.removeChild(unit);
    if (leading) {
      if (xml::Node before = block.previousSibling(); IsText(before)) {
        before.setNodeValue(before.nodeValue() + u" ");
      } else {
        parent.insertBefore(document.createTextNode(" "), block);
      }
    } else {
      if (xml::Node after = block.nextSibling(); IsText(after)) {
        after.setNodeValue(u" " + after.nodeValue());
      } else {
        parent.insertBefore(document.createTextNode(" "), block.nextSibling());
      }
    }
  }
}

}  // namespace

int MoveSpaceUnitsOutOfMathBlocks(const xml::Document& document) {
  if (document.isNull()) return 0;
  for (xml::Node block : document.selectNodes("/OrvaneDocument/body/p/mblock|/OrvaneDocument/body/p/MathBlock")) {
    MoveEdgeOut(document, block, true);
    MoveEdgeOut(document, block, false);
  }
  return 0;
}

xml::Document CloneDocument(const xml::Document& source) {
  if (source.isNull()) return xml::Document::null();
  xml::Document copy;
  copy.setPreserveWhiteSpace(source.preserveWhiteSpace());
  for (xml::Node n = source.firstChild(); !n.isNull(); n = n.nextSibling()) copy.appendChild(n.cloneNode(true));
  copy.setUrl(source.url());
  return copy;
}

xml::Document CreateExportDocument(const xml::Document& source) {
  xml::Document copy = CloneDocument(source);
  if (copy.isNull()) return copy;
  Qlt_OmlConvert(copy, 260);
  // A block inside a formula block gives its children to its parent: each outermost block
  // keeps the formula, with no block nested in it. The walk visits each node once (a
  // selection of the whole body would build a node set the size of the document); the
  // blocks inside one are flattened in document order, outer before inner.
  std::vector<xml::Node> outermost;
  xml::ForEachElement(copy.documentElement(), [&outermost](const xml::Node& element) {
    if (element.isElementNamed(u"head")) return false;
    if (!element.isElementNamed(u"mblock")) return true;
    outermost.push_back(element);
    return false;
  });
  std::vector<xml::Node> inner;
  for (const xml::Node& outer : outermost) {
    inner.clear();
    xml::ForEachElement(outer, [&inner](const xml::Node& element) {
      if (element.isElementNamed(u"mblock")) inner.push_back(element);
      return true;
    });
    for (xml::Node block : inner) {
      xml::Node parent = block.parentNode();
      if (parent.isNull()) continue;
      while (xml::Node child = block.firstChild()) {
        block.removeChild(child);
        parent.insertBefore(child, block);
      }
      parent.removeChild(block);
    }
  }
  return copy;
}

void MergeAdjacentTextNodes(const xml::Node& node) {
  if (node.isNull()) return;
  xml::Node child = node.firstChild();
  while (!child.isNull()) {
    if (child.nodeType() == xml::NodeType::Element) {
      MergeAdjacentTextNodes(child);
      child = child.nextSibling();
      continue;
    }
    xml::Node next = child.nextSibling();
    if (IsText(child) && IsText(next)) {
      child.setNodeValue(child.nodeValue() + next.nodeValue());
      xml::Node(node).removeChild(next);
      continue;  // the same text again: a third may follow
    }
    child = next;
  }
}

int SimplifyCharElements(const xml::Document& document) {
  if (document.isNull()) return 0;
  const xml::Node body = document.selectSingleNode("/OrvaneDocument/body");
  if (body.isNull()) return 0;
  // Collected by a walk (a selection would hold a node set of the whole body), then replaced.
  std::vector<xml::Node> chars;
  xml::ForEachElementWithLevel(body, [&chars](const xml::Node& element, int level) {
    if (level == 1) return element.isElementNamed(u"p");
    if (element.isElementNamed(u"char") && !element.hasAttribute(std::string_view("style"))) chars.push_back(element);
    return true;
  });
  int replaced = 0;
  for (xml::Node ch : chars) {
    const xml::Node first = ch.firstChild();
    xml::Node parent = ch.parentNode();
    if (!IsText(first) || parent.isNull()) continue;
    const std::u16string text = first.nodeValue();
    const bool styled = !ch.getAttribute(u"style").empty();
    std::u16string plain;
    if (text.size() == 1 && !styled) {
      plain = text;
    } else if (text == u"Space") {
      plain = u" ";
    } else {
      continue;
    }
    parent.replaceChild(document.createTextNode(plain), ch);
    ++replaced;
  }
  if (replaced > 0) MergeAdjacentTextNodes(body);
  return replaced;
}

bool DomInsertAfter(const xml::Node& reference, const xml::Node& newNode) {
  xml::Node parent = reference.isNull() ? xml::Node() : reference.parentNode();
  if (parent.isNull() || newNode.isNull()) return false;
  parent.insertBefore(newNode, reference.nextSibling());
  return true;
}

bool DomInsertBefore(const xml::Node& reference, const xml::Node& newNode) {
  xml::Node parent = reference.isNull() ? xml::Node() : reference.parentNode();
  if (parent.isNull() || newNode.isNull()) return false;
  parent.insertBefore(newNode, reference);
  return true;
}

bool ReplaceSpacesInFileName(std::u16string& path) {
  bool replaced = false;
  for (std::size_t i = path.size(); i > 2; --i) {
    char16_t& ch = path[i - 1];
    if (ch == u'\\' || ch == u'/') break;
    if (ch == u' ') {
      ch = u'_';
      replaced = true;
    }
  }
  return replaced;
}

}  // namespace app
