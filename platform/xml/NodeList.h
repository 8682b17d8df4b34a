// xml::NodeList: the result of a selection, or a node's child list.
//
// A selection's list is a snapshot that holds a reference to each of its nodes: its
// length never changes, and its nodes stay valid even when they are removed from the
// tree while the list is walked. childNodes() is live: it reads the parent's current
// children on every call (item(i) walks from the first child, so iterate with
// begin()/end() or nextSibling when the list is long).
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/xml/Node.h"

namespace xml {

class NodeList {
public:
    NodeList() = default;
    static NodeList snapshot(std::vector<Node> nodes);
    static NodeList live(Node parent);

    std::size_t length() const;
    Node item(std::size_t index) const; // null when out of range

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Node;
        using difference_type = std::ptrdiff_t;
        using pointer = const Node*;
        using reference = const Node&;
        const Node& operator*() const { return current_; }
        const Node* operator->() const { return &current_; }
        iterator& operator++();
        bool operator==(const iterator& o) const { return current_ == o.current_ && index_ == o.index_; }

    private:
        friend class NodeList;
        const NodeList* list_ = nullptr;
        std::size_t index_ = 0;
        Node current_;
    };
    iterator begin() const;
    iterator end() const;

private:
    std::shared_ptr<const std::vector<Node>> nodes_;
    Node parent_;
    bool live_ = false;
};

}  // namespace xml
