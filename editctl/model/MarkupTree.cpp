#include "editctl/model/MarkupTree.h"

#include "editctl/model/CharNode.h"
#include "platform/text/Encoding.h"

namespace {

xml::Node RequireParent(const xml::Node& node) {
  xml::Node parent = node.parentNode();
  if (parent.isNull()) throw xml::DomError(xml::DomErrorCode::NullNode, "element has no parent");
  return parent;
}

// Moves each child of block in front of it, first child first, and removes block.
int UnwrapElement(const xml::Node& block) {
  xml::Node parent = RequireParent(block);
  int moved = 0;
  for (xml::Node child = block.firstChild(); !child.isNull(); child = block.firstChild()) {
    parent.insertBefore(child, block);
    ++moved;
  }
  parent.removeChild(block);
  return moved;
}

void Wrap(xml::Node* element, const xml::Document& document, std::string_view tag) {
  xml::Node wrapper = document.createElement(tag);
  xml::Node parent = element->parentNode();
  if (!parent.isNull()) parent.replaceChild(wrapper, *element);
  wrapper.appendChild(*element);
  *element = wrapper;
}

}  // namespace

int UnwrapMathBlockElements(const xml::Node& root) {
  if (root.isNull()) throw xml::DomError(xml::DomErrorCode::NullNode, "no root element");
  int moved = 0;
  for (const xml::Node& block : root.selectNodes(std::string_view(".//MathBlock|.//mblock"))) {
    moved += UnwrapElement(block);
  }
  return moved;
}

void UnwrapNestedMathBlocks(const xml::Node& root) {
  if (root.isNull()) throw xml::DomError(xml::DomErrorCode::NullNode, "no root element");
  for (const xml::Node& block : root.selectNodes(std::string_view(".//mblock//mblock"))) UnwrapElement(block);
}

void RemoveBlinkCloneLinks(const xml::Node& root) {
  if (root.isNull()) throw xml::DomError(xml::DomErrorCode::NullNode, "no root element");
  for (const xml::Node& link : root.selectNodes(std::string_view(".//mlink[@blink_clone]"))) {
    RequireParent(link).removeChild(link);
  }
}

std::u16string& GetElementText(std::u16string& out, const xml::Node& element) {
  out.clear();
  if (element.isNull()) return out;
  xml::Node text = element.selectSingleNode(std::string_view("text()"));
  if (!text.isNull()) out = text.nodeValue();
  return out;
}

int GetMunitCategoryNumber(const COrvaneCodeDataCategorys& table, const xml::Node& element) {
  if (element.isNull() || element.nodeType() != xml::NodeType::Element) return 0;
  if (element.nodeName() != u"munit" || !element.hasAttribute(std::string_view("category"))) return 0;
  return table.Lookup(text::Utf16ToUtf8(element.getAttribute(std::string_view("category"))));
}

int ProcessElementNode(const COrvaneCodeDataCategorys& table, const xml::Node& node) {
  if (node.isNull() || node.nodeType() != xml::NodeType::Element) return 0;
  return GetMunitCategoryNumber(table, node);
}

void WrapDecorationElements(const CCharNode& node, xml::Node* element, const xml::Document& document) {
  if (element == nullptr || element->isNull()) throw xml::DomError(xml::DomErrorCode::NullNode, "no element to wrap");
  if (node.IsUnderline()) Wrap(element, document, "u");
  if (node.IsStrike()) Wrap(element, document, "s");
}
