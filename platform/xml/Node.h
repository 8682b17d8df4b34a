// xml::Node: a handle to one node of a DOM tree, of any kind.
//
// Stands in for the reference-counted COM node interfaces. A handle is a small value
// with shared ownership: copying it adds a reference, and a handle keeps its node and
// the node's document alive. A node created and never attached, or removed from its
// tree, stays valid while any handle refers to it (or to a node inside it) and is freed
// with the last one. Handles to the same node compare equal. A default-constructed
// handle is null: accessors on it answer null or empty, operations throw DomError.
//
// Text: values come out as UTF-16 (std::u16string). Names, values and patterns go in
// as UTF-16 or as UTF-8 (std::string_view), whichever the caller holds.
//
// Node kinds keep the DOM's node type numbers. Attributes are first-class nodes
// (selectSingleNode("@name") returns one). An entity reference shows the replacement
// text of its declared entity as its text and serialises as "&name;"; its children are
// not exposed. Children are spliced in without merging neighbouring text nodes, so a
// handle to a text node never loses its node.
//
// Errors: every failing operation throws xml::DomError.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/xml/DomError.h"

struct _xmlNode;

namespace xml {

class Document;
class NodeList;

enum class NodeType {
    Null = 0,
    Element = 1,
    Attribute = 2,
    Text = 3,
    CData = 4,
    EntityReference = 5,
    Entity = 6,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    DocumentFragment = 11,
    Notation = 12,
};

class Node {
public:
    Node() = default;
    Node(const Node& other);
    Node(Node&& other) noexcept;
    Node& operator=(const Node& other);
    Node& operator=(Node&& other) noexcept;
    ~Node();

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    friend bool operator==(const Node& a, const Node& b) { return a.node_ == b.node_; }

    NodeType nodeType() const;
    // "#text", "#comment", "#cdata-section", "#document", the tag, attribute or
    // entity name, or a processing instruction's target.
    std::u16string nodeName() const;
    // Whether this is an element whose nodeName() is `name`, asked without making the name.
    bool isElementNamed(std::u16string_view name) const;
    // The namespace of an element or attribute; empty when it has none (a plain name in
    // a selection matches only elements without one).
    std::u16string namespaceURI() const;
    // Attribute value, character data of text/CDATA/comment, or a processing
    // instruction's data; empty for other kinds.
    std::u16string nodeValue() const;
    void setNodeValue(std::u16string_view value);
    void setNodeValue(std::string_view value);

    // The concatenated text of the node and its descendants (entity references give
    // their replacement text). Unless white space is preserved (the document's
    // preserveWhiteSpace, or xml:space="preserve" on the node or an ancestor), white
    // space (space, tab, CR, LF) is trimmed from both ends of the result. An
    // attribute's text is its value, untrimmed.
    std::u16string text() const;
    // Replaces the content by one text node (none when empty); sets an attribute's
    // value, or the data of a character-data node.
    void setText(std::u16string_view value);
    void setText(std::string_view value);

    // The node serialised as markup; a document with its declaration (without an
    // encoding, since the result is UTF-16 text). Deterministic: attributes in order,
    // empty elements as "<name/>", only "<", "&" (and ">" after "]]") escaped in text.
    std::u16string xml() const;

    Node parentNode() const;
    Node firstChild() const;
    Node lastChild() const;
    Node previousSibling() const;
    Node nextSibling() const;
    bool hasChildNodes() const;
    NodeList childNodes() const; // live
    Document ownerDocument() const;

    // Tree changes. A node of another document is moved (adopted) into this one; a
    // node that has a parent is first taken from it. All return the node inserted or
    // removed.
    Node appendChild(const Node& newChild);
    Node insertBefore(const Node& newChild, const Node& refChild); // null ref: append
    Node removeChild(const Node& oldChild);
    Node replaceChild(const Node& newChild, const Node& oldChild);
    // A new element or text node of this node's document, appended as the last child:
    // the same as creating it and appending it, without the bookkeeping of a node that
    // is ever detached.
    Node appendNewElement(std::u16string_view name);
    Node appendNewElement(std::string_view name);
    Node appendNewText(std::u16string_view data);
    Node appendNewText(std::string_view utf8);
    // Each run of adjacent text nodes among the children becomes its first node, holding
    // the run's text; the others are taken out (a handle to one keeps it, detached, with
    // its own text). The markup stays the same; the tree holds fewer nodes.
    void joinTextRuns();
    // A copy in the same document, not attached; a document's copy is a new document.
    Node cloneNode(bool deep) const;

    // Element attributes. getAttribute answers empty when the attribute is absent.
    std::u16string getAttribute(std::u16string_view name) const;
    std::u16string getAttribute(std::string_view name) const;
    bool hasAttribute(std::u16string_view name) const;
    bool hasAttribute(std::string_view name) const;
    void setAttribute(std::u16string_view name, std::u16string_view value);
    void setAttribute(std::string_view name, std::string_view value);
    void removeAttribute(std::u16string_view name);
    void removeAttribute(std::string_view name);
    Node getAttributeNode(std::u16string_view name) const;
    Node getAttributeNode(std::string_view name) const;
    // Attaches an attribute node (moved from another element or document if need be);
    // returns the attribute of the same name it replaced, or null.
    Node setAttributeNode(const Node& attribute);
    Node removeAttributeNode(const Node& attribute);
    NodeList attributes() const; // snapshot, in document order

    // Selections: a snapshot of the matching nodes in document order. The pattern is in
    // the document's selection language (see Document::setSelectionLanguage).
    NodeList selectNodes(std::u16string_view pattern) const;
    NodeList selectNodes(std::string_view pattern) const;
    Node selectSingleNode(std::u16string_view pattern) const;
    Node selectSingleNode(std::string_view pattern) const;

    // For the layer's own use.
    explicit Node(_xmlNode* node); // adds a reference
    _xmlNode* raw() const { return node_; }

private:
    _xmlNode* node_ = nullptr;
};

// Hashes a handle by the node it refers to (consistent with operator==).
struct NodeHash {
    std::size_t operator()(const Node& node) const noexcept { return std::hash<const void*>()(node.raw()); }
};

}  // namespace xml
