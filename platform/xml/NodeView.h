// xml::NodeView: a node looked at without a handle, for read-only walks in hot loops
// (a check over every node of a paragraph), where each handle made and dropped on the way
// would count a reference up and down.
//
// A view holds no reference: it is valid only while a handle keeps its node alive and
// the tree does not change. It answers the few questions such a walk asks; node() gives a
// handle for anything else. A default-constructed view is null and answers null or empty.
#pragma once

#include <string_view>

#include "platform/xml/Node.h"

namespace xml {

class NodeView {
public:
    NodeView() = default;
    explicit NodeView(const Node& node) : node_(node.raw()) {}

    explicit operator bool() const { return node_ != nullptr; }
    friend bool operator==(NodeView a, NodeView b) { return a.node_ == b.node_; }

    NodeType nodeType() const;
    // As Node's: children of elements, documents and fragments only; no siblings of an
    // attribute.
    NodeView firstChild() const;
    NodeView nextSibling() const;
    NodeView parentNode() const;
    // As elementNameUtf8 and nodeValueUtf8 (NodeValueUtf8.h).
    std::string_view elementName() const;
    std::string_view value() const;
    Node node() const { return Node(node_); }

private:
    explicit NodeView(_xmlNode* node) : node_(node) {}

    _xmlNode* node_ = nullptr;
};

}  // namespace xml
