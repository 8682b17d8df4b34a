/*
 * Walks a tree over libxml2's raw links and makes handles just for the nodes it passes to visit or
 * returns. WalkBelow does the stepping, and the public functions differ in what they do at each
 * node and when they stop. The tree must keep its shape during a walk, since the current position
 * is a bare pointer.
 */
#include "platform/xml/TreeWalk.h"

#include <libxml/tree.h>

namespace xml {

namespace {

// Visits the nodes below top in document order, going into elements only, until visit
// returns false; no handles are made on the way.
template <typename Visit>
void WalkBelow(xmlNodePtr top, Visit&& visit) {
    xmlNodePtr n = top->children;
    // After a leaf the walk climbs until a node has a next sibling or is a child of top. For top
    // holding a(b) and c it visits a, b, climbs to a, then visits c; the last child of top has no
    // next, which ends the loop.
    while (n != nullptr) {
        if (!visit(n)) return;
        if (n->type == XML_ELEMENT_NODE && n->children != nullptr) {
            n = n->children;
            continue;
        }
        while (n->next == nullptr && n->parent != top) n = n->parent;
        n = n->next;
    }
}

// The walk of ForEachElementNamed; the first comment passed goes to firstComment when
// one is given.
void WalkNamed(const Node& root, std::initializer_list<std::string_view> names,
               const std::function<void(const Node&)>& visit, xmlNodePtr* firstComment) {
    const xmlNodePtr top = root.raw();
    if (top == nullptr || (top->type != XML_ELEMENT_NODE && top->type != XML_DOCUMENT_NODE &&
                           top->type != XML_DOCUMENT_FRAG_NODE)) {
        return;
    }
    const auto named = [&names](xmlNodePtr n) {
        if (n->ns != nullptr && n->ns->prefix != nullptr) return false;
        const std::string_view name(reinterpret_cast<const char*>(n->name));
        for (const std::string_view wanted : names) {
            if (name == wanted) return true;
        }
        return false;
    };
    WalkBelow(top, [&](xmlNodePtr n) {
        // The links of n are read after visit returns, so a visit that removed n would lead the
        // walk astray.
        if (n->type == XML_ELEMENT_NODE && named(n)) visit(Node(n));
        if (n->type == XML_COMMENT_NODE && firstComment != nullptr && *firstComment == nullptr) *firstComment = n;
        return true;
    });
}

}  // namespace

void ForEachElementNamed(const Node& root, std::initializer_list<std::string_view> names,
                         const std::function<void(const Node&)>& visit) {
    WalkNamed(root, names, visit, nullptr);
}

Node ForEachElementNamedNotingFirstComment(const Node& root, std::initializer_list<std::string_view> names,
                                           const std::function<void(const Node&)>& visit) {
    // Stays a raw pointer until the walk is over, so it relies on visit leaving the comment in
    // place.
    xmlNodePtr comment = nullptr;
    WalkNamed(root, names, visit, &comment);
    return comment != nullptr ? Node(comment) : Node();
}

Node FirstCommentBelow(const Node& root) {
    const xmlNodePtr top = root.raw();
    if (top == nullptr) return {};
    xmlNodePtr found = nullptr;
    WalkBelow(top, [&found](xmlNodePtr n) {
        if (n->type == XML_COMMENT_NODE) found = n;
        return found == nullptr;
    });
    return found != nullptr ? Node(found) : Node();
}

}  // namespace xml
