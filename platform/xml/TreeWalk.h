// A walk over the elements below a node in document order that holds no list of nodes
// and does not recurse: the way back is found through the parents. A selection such as
// "//p" builds a node set of the whole tree first, which a very large document can
// overflow; this walk visits any size and depth.
#pragma once

#include "platform/xml/Node.h"

namespace xml {

// Calls visit(element) for every element below root in document order; visit returns
// whether to go into that element's children. visit may change an element's attributes
// and content below it, not the element's place in the tree.
template <typename Visit>
void ForEachElement(const Node& root, Visit&& visit) {
    if (root.isNull()) return;
    Node node = root.firstChild();
    while (!node.isNull()) {
        if (node.nodeType() == NodeType::Element && visit(node)) {
            if (Node first = node.firstChild(); !first.isNull()) {
                node = first;
                continue;
            }
        }
        while (!node.isNull() && node != root) {
            if (Node next = node.nextSibling(); !next.isNull()) {
                node = next;
                break;
            }
            node = node.parentNode();
        }
        if (node.isNull() || node == root) break;
    }
}

}  // namespace xml
