/*
 * Serves two kinds of list through one interface: a fixed vector of nodes, or a parent whose
 * children are read again on each call. An iterator carries a current node and an index, and the
 * index moves for snapshots alone. A finished iterator holds a null node and compares equal to
 * end().
 */
#include "platform/xml/NodeList.h"

namespace xml {

NodeList NodeList::snapshot(std::vector<Node> nodes) {
    NodeList l;
    l.nodes_ = std::make_shared<const std::vector<Node>>(std::move(nodes));
    return l;
}

NodeList NodeList::live(Node parent) {
    NodeList l;
    l.parent_ = std::move(parent);
    l.live_ = true;
    return l;
}

std::size_t NodeList::length() const {
    if (!live_) return nodes_ ? nodes_->size() : 0;
    std::size_t n = 0;
    for (Node c = parent_.firstChild(); c; c = c.nextSibling()) ++n;
    return n;
}

Node NodeList::item(std::size_t index) const {
    if (!live_) return nodes_ && index < nodes_->size() ? (*nodes_)[index] : Node();
    Node c = parent_.firstChild();
    for (std::size_t i = 0; c && i < index; ++i) c = c.nextSibling();
    return c;
}

NodeList::iterator& NodeList::iterator::operator++() {
    if (list_->live_) {
        current_ = current_.nextSibling();
    } else {
        ++index_;
        current_ = list_->item(index_);
        // A null entry inside a snapshot also ends the walk here: jumping to length() gives the
        // same index and null node as end().
        if (!current_) index_ = list_->length();
    }
    return *this;
}

NodeList::iterator NodeList::begin() const {
    iterator it;
    it.list_ = this;
    if (live_) {
        it.current_ = parent_.firstChild();
    } else {
        it.current_ = item(0);
        if (!it.current_) it.index_ = length();
    }
    return it;
}

NodeList::iterator NodeList::end() const {
    iterator it;
    it.list_ = this;
    it.index_ = live_ ? 0 : length();
    return it;
}

}  // namespace xml
