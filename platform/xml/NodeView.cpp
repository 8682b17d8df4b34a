/*
 * Answers the questions of a read-only walk straight from libxml2's node structure. Each method
 * tests for a null node first and then answers null or empty, so calls can be chained past the
 * edge of the tree. Returned text points into the node's own storage.
 */
#include "platform/xml/NodeView.h"

#include <libxml/tree.h>

#include "platform/xml/NodeValueUtf8.h"

namespace xml {

namespace {

// In libxml2 an attribute keeps its value text under children, and an entity reference points
// there to its declaration; neither may show up as child nodes.
bool exposesChildren(xmlNodePtr n) {
    return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE || n->type == XML_DOCUMENT_FRAG_NODE;
}

}  // namespace

NodeType NodeView::nodeType() const {
    if (!node_) return NodeType::Null;
    return node_->type == XML_DTD_NODE ? NodeType::DocumentType : static_cast<NodeType>(node_->type);
}

NodeView NodeView::firstChild() const { return NodeView(node_ && exposesChildren(node_) ? node_->children : nullptr); }

NodeView NodeView::nextSibling() const {
    return NodeView(node_ && node_->type != XML_ATTRIBUTE_NODE ? node_->next : nullptr);
}

NodeView NodeView::parentNode() const {
    return NodeView(node_ && node_->type != XML_ATTRIBUTE_NODE ? node_->parent : nullptr);
}

std::string_view NodeView::elementName() const {
    if (!node_ || node_->type != XML_ELEMENT_NODE || (node_->ns && node_->ns->prefix) || !node_->name) return {};
    return std::string_view(reinterpret_cast<const char*>(node_->name));
}

std::string_view NodeView::value() const {
    if (!node_ || !node_->content) return {};
    switch (node_->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return std::string_view(reinterpret_cast<const char*>(node_->content));
    default: return {};
    }
}

}  // namespace xml
