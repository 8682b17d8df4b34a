// A walk over the elements below a node in document order that holds no list of nodes
// and does not recurse: the way back is found through the parents. A selection such as
// "//p" builds a node set of the whole tree first, which a very large document can
// overflow; this walk visits any size and depth.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>

#include "platform/xml/Node.h"

namespace xml {

// Calls visit(element) for every element below root named one of names (plain names: an
// element of a default namespace counts, one with a prefix does not), in document order,
// going into every element as ForEachElement does. The elements passed over get no
// handles, which makes the walk several times quicker on a large tree. visit must not
// change the tree.
void ForEachElementNamed(const Node& root, std::initializer_list<std::string_view> names,
                         const std::function<void(const Node&)>& visit);

// The first comment below root in document order, as "//comment()" selects it from a
// document; null when there is none. Walked without handles, as above.
Node FirstCommentBelow(const Node& root);

// ForEachElementNamed and FirstCommentBelow in one walk, for a caller that needs both
// of a large tree: visit is called as there, and the first comment is the answer.
Node ForEachElementNamedNotingFirstComment(const Node& root, std::initializer_list<std::string_view> names,
                                           const std::function<void(const Node&)>& visit);

// Calls visit(element, level) for every element below root in document order, level 1
// being root's children; visit returns whether to go into that element's children. visit
// may change an element's attributes and content below it, not the element's place in
// the tree.
template <typename Visit>
void ForEachElementWithLevel(const Node& root, Visit&& visit) {
    if (root.isNull()) return;
    int level = 1;
    Node node = root.firstChild();
    while (!node.isNull()) {
        if (node.nodeType() == NodeType::Element && visit(node, level)) {
            if (Node first = node.firstChild(); !first.isNull()) {
                node = first;
                ++level;
                continue;
            }
        }
        while (!node.isNull() && node != root) {
            if (Node next = node.nextSibling(); !next.isNull()) {
                node = next;
                break;
            }
            node = node.parentNode();
            --level;
        }
        if (node.isNull() || node == root) break;
    }
}

// The same walk without the levels.
template <typename Visit>
void ForEachElement(const Node& root, Visit&& visit) {
    ForEachElementWithLevel(root, [&](const Node& element, int) { return visit(element); });
}

// The deepest nesting of elements that a document file can have and still be loaded,
// counted from the document element (level 1): the parser's bound lets 256 levels nest
// below it. A deeper tree can only be made in memory; walks that recurse per level
// refuse it.
inline constexpr int kMaxElementDepth = 257;

// Whether the elements at and below root (root at level 1) nest deeper than limit levels;
// measured without recursion, and stopping at the first element past the limit.
inline bool NestsDeeperThan(const Node& root, int limit) {
    if (root.isNull()) return false;
    const int rootLevel = root.nodeType() == NodeType::Element ? 1 : 0;
    bool deeper = rootLevel > limit;
    ForEachElementWithLevel(root, [&](const Node&, int level) {
        deeper = deeper || rootLevel + level > limit;
        return !deeper;
    });
    return deeper;
}

}  // namespace xml
