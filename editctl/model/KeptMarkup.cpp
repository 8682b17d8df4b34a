#include "editctl/model/KeptMarkup.h"

xml::Document KeptMarkupDocument() {
  // Never destroyed: a node freed during static destruction may still hold its markup.
  static xml::Document* document = [] {
    auto* made = new xml::Document();
    made->setPreserveWhiteSpace(true);
    return made;
  }();
  return *document;
}

xml::Node KeepMarkupCopy(const xml::Node& node) {
  if (node.isNull()) return {};
  const xml::Document own = KeptMarkupDocument();
  if (node.ownerDocument() == own) return node;
  // The copy is made where node lives, then moved over through a holder of the model's
  // document (moving adopts it), so that it is exactly what a copy in place would be.
  xml::Node holder = own.createElement(std::string_view("kept"));
  xml::Node copy = node.cloneNode(true);
  if (copy.nodeType() == xml::NodeType::Attribute) {
    holder.setAttributeNode(copy);
    holder.removeAttributeNode(copy);
  } else {
    holder.appendChild(copy);
    holder.removeChild(copy);
  }
  return copy;
}

xml::Node NewKeptElement(std::string_view name) { return KeptMarkupDocument().createElement(name); }
