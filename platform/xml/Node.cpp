/*
 * Implements the DOM handle on top of libxml2 trees. A handle adds a reference to its node through
 * retain and gives it back through release, so nodes outside a tree live as long as someone holds
 * them. Inserting, replacing and removing children test the request first and change links
 * afterwards: the node is unlinked, adopted if it comes from another core, taken off the detached
 * list, then spliced in by hand. Nodes taken out go onto that list with addDetached. The UTF-16
 * overloads that take values, attribute names or patterns convert to UTF-8 and call their UTF-8
 * twins, which do the work.
 */
#include "platform/xml/Node.h"

#include <libxml/entities.h>
#include <libxml/tree.h>
#include <libxml/dict.h>

#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "platform/xml/NodeValueUtf8.h"
#include "platform/xml/NodeView.h"
#include "platform/xml/detail/Core.h"
#include "platform/xml/detail/DocumentCopy.h"
#include "platform/xml/detail/Selection.h"
#include "platform/xml/detail/Serializer.h"
#include "platform/xml/detail/TextValue.h"
#include "platform/xml/detail/Utf.h"

namespace xml {

using namespace detail;

namespace {

// The longest text newTextNode interns.
constexpr std::size_t kInternedTextBytes = 64;

// A new text node of doc holding utf8. A short text (the white space between
// paragraphs, the runs between marks, a formula's character) is interned, as the parser
// does: one allocation less per text node. libxml2 and this layer never change or free
// a value the dictionary owns in place. Null when out of memory.
xmlNodePtr newTextNode(xmlDocPtr doc, std::string_view utf8) {
    // The bound is inclusive: 64 bytes are interned, 65 bytes get a copy of their own. A document
    // without a dictionary copies every text.
    if (doc->dict && utf8.size() <= kInternedTextBytes) {
        const xmlChar* value =
            xmlDictLookup(doc->dict, reinterpret_cast<const xmlChar*>(utf8.data()), static_cast<int>(utf8.size()));
        if (value) {
            // The node is made without content and then pointed at the dictionary's string.
            // Passing the text here would make the copy that interning avoids. If the lookup or
            // this allocation fails, the copying call below is still tried.
            if (xmlNodePtr t = xmlNewDocText(doc, nullptr)) {
                t->content = const_cast<xmlChar*>(value);
                return t;
            }
        }
    }
    return xmlNewDocTextLen(doc, reinterpret_cast<const xmlChar*>(utf8.data()), static_cast<int>(utf8.size()));
}

[[noreturn]] void throwNull() { throw DomError(DomErrorCode::NullNode, "operation on a null node"); }

// In libxml2 attributes and entity references have child pointers too, an attribute's leading to
// its value and a reference's to the entity declaration. Leaving these kinds out keeps such inner
// nodes from being walked or changed as ordinary children.
bool exposesChildren(xmlNodePtr n) {
    return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE || n->type == XML_DOCUMENT_FRAG_NODE;
}

std::string u8(std::u16string_view s) { return toU8(s); }

// Whether the stored C string `stored` is `name`, compared without measuring it first
// (attribute look-ups run for every element read). A name holding a NUL is none.
bool storedNameIs(const xmlChar* stored, std::string_view name) {
    const char* s = reinterpret_cast<const char*>(stored);
    // The NUL test comes first so that a stored name shorter than name is never read past its end.
    // Stored "id" against "idx" stops at index 2; against "i" the loop passes, and the final test
    // fails because 'd' follows instead of the end.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (s[i] == '\0' || s[i] != name[i]) return false;
    }
    return s[name.size()] == '\0';
}

// Matches by the name as written, prefix included, and not by namespace URI. Gives null when
// nothing matches.
xmlAttrPtr findAttr(xmlNodePtr n, std::string_view name) {
    // In other node kinds the properties field is no attribute list; in a text node libxml2 may
    // even keep short text there, so it must not be followed.
    if (n->type != XML_ELEMENT_NODE) return nullptr;
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
        if (a->ns && a->ns->prefix) {
            std::string_view local(reinterpret_cast<const char*>(a->name));
            std::string_view prefix(reinterpret_cast<const char*>(a->ns->prefix));
            // The length is compared first, which keeps the index of the colon in range. For
            // "xml:space" the prefix has 3 bytes and the local name 5, and 3 + 1 + 5 gives the 9
            // bytes of the name.
            if (name.size() == prefix.size() + 1 + local.size() && name.substr(0, prefix.size()) == prefix &&
                name[prefix.size()] == ':' && name.substr(prefix.size() + 1) == local)
                return a;
        } else if (storedNameIs(a->name, name)) {
            return a;
        }
    }
    return nullptr;
}

void requireElement(xmlNodePtr n) {
    if (n->type != XML_ELEMENT_NODE) throw DomError(DomErrorCode::WrongType, "not an element");
}

// Replaces an attribute's value by one raw text node (libxml2's setters would parse
// "&...;" in the value). Attribute children are never handed out, so freeing is safe.
void setAttrValue(xmlAttrPtr a, const std::string& value) {
    // The pointers are cleared right after the old value is freed, so if the allocation below
    // fails the attribute is left with no value instead of links to freed nodes.
    if (a->children) xmlFreeNodeList(a->children);
    a->children = a->last = nullptr;
    xmlNodePtr t = xmlNewDocText(a->doc, xc(value));
    if (!t) throw DomError(DomErrorCode::NullNode, "out of memory");
    // The text node is linked both ways, since libxml2 reaches the value through children and
    // last. A value such as R&D stays three characters in this one node.
    t->parent = reinterpret_cast<xmlNodePtr>(a);
    a->children = a->last = t;
}

// Inserts `child` into `parent` before `ref` (null: at the end), splicing by hand so
// that no text node is merged away or freed under a handle.
void splice(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
    // The child must already be out of any sibling list, and ref, if given, must be a child of
    // parent. With children A and C, putting B before C sets B's prev to A, A's next to B and C's
    // prev to B. In an empty parent both children and last become the new node.
    child->parent = parent;
    child->next = ref;
    child->prev = ref ? ref->prev : parent->last;
    if (child->prev) child->prev->next = child;
    else parent->children = child;
    if (ref) ref->prev = child;
    else parent->last = child;
}

// Throws before a link is touched, so a refused insertion leaves both trees as they were.
// replacing is the child about to leave its place, or null for a plain insertion.
void checkInsert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref, xmlNodePtr replacing) {
    if (!exposesChildren(parent)) throw DomError(DomErrorCode::HierarchyRequest, "this node cannot have children");
    switch (child->type) {
    case XML_ELEMENT_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE: break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
        if (parent->type == XML_DOCUMENT_NODE)
            throw DomError(DomErrorCode::HierarchyRequest, "text cannot stand at the top of a document");
        break;
    // Fragments, attributes, documents and document types end up here, so a fragment is refused as
    // a child instead of being unpacked into its children.
    default: throw DomError(DomErrorCode::HierarchyRequest, "this kind of node cannot be inserted as a child");
    }
    if (ref && ref->parent != parent) throw DomError(DomErrorCode::NotFound, "the reference node is not a child of this node");
    // Two elements are left out of the count: the one being replaced, and the child itself, so the
    // document element can be moved among the comments and instructions around it.
    if (parent->type == XML_DOCUMENT_NODE && child->type == XML_ELEMENT_NODE) {
        for (xmlNodePtr c = parent->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && c != replacing && c != child)
                throw DomError(DomErrorCode::HierarchyRequest, "a document has only one document element");
    }
    // The walk starts at parent itself, so putting a node into itself is refused as well as
    // putting it into a descendant. A node of another document cannot be an ancestor of parent,
    // which makes the walk needless there.
    if (child->doc == parent->doc)
        for (xmlNodePtr a = parent; a; a = a->parent)
            if (a == child) throw DomError(DomErrorCode::HierarchyRequest, "a node cannot go inside itself");
}

// Selections sort by numbers kept in each element (see detail/Selection.cpp); numbered
// elements keep their relative order under insertions elsewhere, so only a subtree that
// moves loses its numbers, and libxml2 then orders it by its place in the tree. This keeps
// an insertion O(size of what moved) instead of renumbering the whole document.
void forgetDocumentOrder(xmlNodePtr root) {
    // Walks the subtree in document order through the links instead of by recursion, so deep
    // nesting costs no stack.
    xmlNodePtr n = root;
    while (n) {
        if (n->type == XML_ELEMENT_NODE) {
            // For elements, libxml2's ordering keeps the number in the content field, which holds
            // no text there; null means unnumbered. Text nodes are skipped because their content
            // is their data.
            n->content = nullptr;
            if (n->children) {
                n = n->children;
                continue;
            }
        }
        while (n != root && !n->next) n = n->parent;
        // Back at the root the walk ends, before root's own next sibling could be followed into
        // the part that did not move.
        if (n == root) break;
        n = n->next;
    }
}

// Takes `child` from wherever it is, brings it into the parent's tree, and splices it.
void insertChecked(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
    // Only a tree that a selection has numbered has numbers to forget (copies and parses
    // start without any), so building a tree that is never selected walks nothing.
    const bool numbered = coreOf(child)->orderValid;
    // A node bound for another core is put on its old core's detached list once unlinked, so adopt
    // meets it in the same state as one that had no parent. Within one core a node with a parent
    // goes straight to its new place, and one without a parent just leaves the list.
    if (child->parent) {
        xmlUnlinkNode(child);
        if (coreOf(child) != coreOf(parent)) addDetached(child);
    } else {
        if (coreOf(child) == coreOf(parent)) removeDetached(child);
    }
    if (coreOf(child) != coreOf(parent)) {
        adopt(child, coreOf(parent));
        removeDetached(child);
    }
    // Splicing must follow the unlinking, because it reads ref's prev link. When A moves to just
    // before its neighbour B, the unlinking has already changed what B's prev points to.
    splice(parent, child, ref);
    if (numbered) forgetDocumentOrder(child);
}

// Gives the DOM's fixed names for kinds without a name of their own, and prefix, colon and local
// name for elements and attributes in a prefixed namespace.
std::u16string nameOf(xmlNodePtr n) {
    switch (n->type) {
    case XML_TEXT_NODE: return u"#text";
    case XML_CDATA_SECTION_NODE: return u"#cdata-section";
    case XML_COMMENT_NODE: return u"#comment";
    case XML_DOCUMENT_NODE: return u"#document";
    case XML_DOCUMENT_FRAG_NODE: return u"#document-fragment";
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        if (n->ns && n->ns->prefix) return toU16(n->ns->prefix) + u":" + toU16(n->name);
        return toU16(n->name);
    default: return toU16(n->name);
    }
}

}  // namespace

Node::Node(_xmlNode* node) : node_(node) {
    if (node_) retain(node_);
}
Node::Node(const Node& other) : node_(other.node_) {
    if (node_) retain(node_);
}
// The reference passes over with the pointer and no count changes. The source is left null so that
// its destructor releases nothing.
Node::Node(Node&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
Node& Node::operator=(const Node& other) {
    // Retaining comes before releasing: when both handles refer to the same node, or a handle is
    // assigned to itself, releasing first could drop the last reference and free the node.
    if (other.node_) retain(other.node_);
    if (node_) release(node_);
    node_ = other.node_;
    return *this;
}
Node& Node::operator=(Node&& other) noexcept {
    // Without this test a self-move would release the node and then set the handle to null.
    if (this != &other) {
        if (node_) release(node_);
        node_ = other.node_;
        other.node_ = nullptr;
    }
    return *this;
}
Node::~Node() {
    if (node_) release(node_);
}

NodeType Node::nodeType() const {
    if (!node_) return NodeType::Null;
    // The enum has the same numbers as libxml2's node types, so a cast is enough. The exception is
    // the DTD node, 14 in libxml2, which is reported as DocumentType, 10.
    switch (node_->type) {
    case XML_DTD_NODE: return NodeType::DocumentType;
    default: return static_cast<NodeType>(node_->type);
    }
}

std::u16string Node::nodeName() const { return node_ ? nameOf(node_) : std::u16string(); }

namespace {

// Whether the UTF-8 `part` is the start of `name` (both ASCII where it is compared
// here); moves `name` past it. False, with `ascii` cleared, at a character beyond ASCII.
bool consumeAscii(const xmlChar* part, std::u16string_view& name, bool& ascii) {
    std::size_t i = 0;
    for (; part[i] != 0; ++i) {
        // Beyond ASCII one UTF-16 unit no longer matches one UTF-8 byte, so the comparison gives
        // up and the caller has to convert. A mismatch found before that point is a firm no, and
        // ascii stays true.
        if (part[i] >= 0x80 || (i < name.size() && name[i] >= 0x80)) {
            ascii = false;
            return false;
        }
        if (i >= name.size() || name[i] != part[i]) return false;
    }
    name.remove_prefix(i);
    return true;
}

}  // namespace

// Consumes the name piece by piece. For "a:row" the prefix takes "a", the colon is dropped, the
// local name takes "row", and the match holds because nothing is left. The full name is built only
// if a character beyond ASCII was met.
bool Node::isElementNamed(std::u16string_view name) const {
    if (!node_ || node_->type != XML_ELEMENT_NODE) return false;
    bool ascii = true;
    std::u16string_view rest = name;
    bool same = true;
    if (node_->ns && node_->ns->prefix) {
        same = consumeAscii(node_->ns->prefix, rest, ascii) && !rest.empty() && rest[0] == u':';
        if (same) rest.remove_prefix(1);
    }
    same = same && consumeAscii(node_->name, rest, ascii) && rest.empty();
    return ascii ? same : nameOf(node_) == name;
}

std::u16string Node::namespaceURI() const {
    // Kinds other than elements and attributes are turned away before ns is read.
    if (!node_ || (node_->type != XML_ELEMENT_NODE && node_->type != XML_ATTRIBUTE_NODE) || !node_->ns) return {};
    return toU16(node_->ns->href);
}

std::u16string Node::nodeValue() const {
    if (!node_) return {};
    switch (node_->type) {
    case XML_ATTRIBUTE_NODE: return toU16(attributeValue(reinterpret_cast<xmlAttrPtr>(node_)));
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return toU16(node_->content);
    default: return {};
    }
}

std::string_view nodeValueUtf8(const Node& node) { return NodeView(node).value(); }

std::string_view elementNameUtf8(const Node& node) { return NodeView(node).elementName(); }

// The converted string is a temporary that lives until the call returns, so the view passed on
// stays valid for the whole call. The other UTF-16 overloads lean on the same rule.
void Node::setNodeValue(std::u16string_view value) { setNodeValue(std::string_view(u8(value))); }

void Node::setNodeValue(std::string_view value) {
    if (!node_) throwNull();
    switch (node_->type) {
    case XML_ATTRIBUTE_NODE: setAttrValue(reinterpret_cast<xmlAttrPtr>(node_), std::string(value)); return;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    // For these kinds libxml2 stores the content as it is given, without parsing entity
    // references. It also sees to the old content, whether that was allocated, interned or kept
    // inside the node.
    case XML_PI_NODE: xmlNodeSetContent(node_, xc(std::string(value))); return;
    default: throw DomError(DomErrorCode::WrongType, "this kind of node has no value to set");
    }
}

std::u16string Node::text() const {
    if (!node_) return {};
    std::string s = textValue(node_);
    // Trimming touches the two ends alone, so white space between words stays. An attribute's
    // value is returned as it stands.
    if (node_->type != XML_ATTRIBUTE_NODE && !whiteSpacePreserved(node_)) trimWhiteSpace(s);
    return toU16(s);
}

void Node::setText(std::u16string_view value) { setText(std::string_view(u8(value))); }

void Node::setText(std::string_view value) {
    if (!node_) throwNull();
    // Other kinds are left to setNodeValue, which sets their data or throws. A document is refused
    // there with WrongType while its children are still in place.
    if (node_->type != XML_ELEMENT_NODE && node_->type != XML_DOCUMENT_FRAG_NODE) {
        setNodeValue(value);
        return;
    }
    while (xmlNodePtr c = node_->children) discard(c);
    // An empty value adds no text node, so the element ends up with no children at all.
    if (!value.empty()) {
        // The value ends at a NUL, as a C string would end it.
        xmlNodePtr t = newTextNode(node_->doc, value.substr(0, value.find('\0')));
        if (!t) throw DomError(DomErrorCode::NullNode, "out of memory");
        splice(node_, t, nullptr);
    }
}

std::u16string Node::xml() const {
    if (!node_) return {};
    // A document is serialised from its core, the other kinds from the node itself.
    if (node_->type == XML_DOCUMENT_NODE) return toU16(serializeDocument(*coreOf(node_), false));
    return toU16(serializeNode(node_));
}

Node Node::parentNode() const {
    // In libxml2 an attribute's parent link leads to its element and its sibling links to the
    // other attributes. The DOM shows neither, so this accessor and the two sibling ones answer
    // null for attributes.
    if (!node_ || node_->type == XML_ATTRIBUTE_NODE) return Node();
    return Node(node_->parent);
}
Node Node::firstChild() const { return node_ && exposesChildren(node_) ? Node(node_->children) : Node(); }
Node Node::lastChild() const { return node_ && exposesChildren(node_) ? Node(node_->last) : Node(); }
Node Node::previousSibling() const {
    return node_ && node_->type != XML_ATTRIBUTE_NODE ? Node(node_->prev) : Node();
}
Node Node::nextSibling() const {
    return node_ && node_->type != XML_ATTRIBUTE_NODE ? Node(node_->next) : Node();
}
bool Node::hasChildNodes() const { return node_ && exposesChildren(node_) && node_->children; }
NodeList Node::childNodes() const { return NodeList::live(*this); }

Document Node::ownerDocument() const {
    // A document has no owner, so it gets the null document, as a null handle does.
    if (!node_ || node_->type == XML_DOCUMENT_NODE) return Document::null();
    return Document::fromNode(Node(reinterpret_cast<xmlNodePtr>(node_->doc)));
}

Node Node::appendChild(const Node& newChild) { return insertBefore(newChild, Node()); }

Node Node::insertBefore(const Node& newChild, const Node& refChild) {
    if (!node_ || !newChild.node_) throwNull();
    // Inserting a node before itself changes nothing. This must be caught here, since unlinking
    // the node would take the reference position away with it.
    if (newChild.node_ == refChild.node_) return newChild;
    checkInsert(node_, newChild.node_, refChild.node_, nullptr);
    Node keep = newChild; // the move may free the source tree; the node stays
    insertChecked(node_, newChild.node_, refChild.node_);
    return keep;
}

namespace {

// The checks of checkInsert that a node made for this parent can fail.
void checkNewChild(xmlNodePtr parent, xmlElementType type) {
    if (!exposesChildren(parent)) throw DomError(DomErrorCode::HierarchyRequest, "this node cannot have children");
    // Below the top of a document no further test is needed: a node just made has no descendants,
    // so it cannot contain the parent.
    if (parent->type != XML_DOCUMENT_NODE) return;
    if (type == XML_TEXT_NODE)
        throw DomError(DomErrorCode::HierarchyRequest, "text cannot stand at the top of a document");
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            throw DomError(DomErrorCode::HierarchyRequest, "a document has only one document element");
}

}  // namespace

Node Node::appendNewElement(std::u16string_view name) {
    if (!node_) throwNull();
    const xmlChar* interned = internedElementName(coreOf(node_), name);
    checkNewChild(node_, XML_ELEMENT_NODE);
    // This call stores the name pointer it is given instead of copying it, so the interned string
    // must not be freed or changed here.
    xmlNodePtr child = xmlNewDocNodeEatName(node_->doc, nullptr, const_cast<xmlChar*>(interned), nullptr);
    if (!child) throw DomError(DomErrorCode::NullNode, "out of memory while creating a node");
    splice(node_, child, nullptr);
    return Node(child);
}
Node Node::appendNewElement(std::string_view name) {
    if (!node_) throwNull();
    // The string gives the name the closing NUL that libxml2 expects; a string_view does not
    // promise one.
    std::string n(name);
    requireName(n);
    checkNewChild(node_, XML_ELEMENT_NODE);
    xmlNodePtr child = xmlNewDocNode(node_->doc, nullptr, xc(n), nullptr);
    if (!child) throw DomError(DomErrorCode::NullNode, "out of memory while creating a node");
    splice(node_, child, nullptr);
    return Node(child);
}

Node Node::appendNewText(std::u16string_view data) { return appendNewText(std::string_view(u8(data))); }
// Makes a separate node even when the last child is already text. joinTextRuns can merge such
// neighbours later.
Node Node::appendNewText(std::string_view utf8) {
    if (!node_) throwNull();
    checkNewChild(node_, XML_TEXT_NODE);
    xmlNodePtr child = newTextNode(node_->doc, utf8);
    if (!child) throw DomError(DomErrorCode::NullNode, "out of memory while creating a node");
    splice(node_, child, nullptr);
    return Node(child);
}

// With children "a", "b", an element and "c", the result is "ab", the element and "c". CDATA
// sections and entity references end a run, and a node that cannot expose children is left alone
// without an error.
void Node::joinTextRuns() {
    if (!node_) throwNull();
    if (!exposesChildren(node_)) return;
    xmlDocPtr doc = node_->doc;
    std::string joined;
    for (xmlNodePtr first = node_->children; first;) {
        xmlNodePtr next = first->next;
        // A text node with no text right after it is passed over, keeping its content and its
        // storage.
        if (first->type != XML_TEXT_NODE || !next || next->type != XML_TEXT_NODE) {
            first = next;
            continue;
        }
        joined.assign(first->content ? reinterpret_cast<const char*>(first->content) : "");
        while (next && next->type == XML_TEXT_NODE) {
            if (next->content) joined += reinterpret_cast<const char*>(next->content);
            // The following sibling is read first, because discard takes the node out of the list
            // and may free it.
            xmlNodePtr after = next->next;
            discard(next);
            next = after;
        }
        // The joined text replaces the first node's own, which is freed unless shared.
        xmlChar* value = nullptr;
        // The length of the joined text decides, not that of its parts: 40 and 20 bytes make 60
        // and are interned, while 40 and 30 make 70 and get an allocated copy.
        if (doc->dict && joined.size() <= kInternedTextBytes) {
            value = const_cast<xmlChar*>(xmlDictLookup(doc->dict, xc(joined), static_cast<int>(joined.size())));
        }
        if (!value) value = xmlStrndup(xc(joined), static_cast<int>(joined.size()));
        if (!value) throw DomError(DomErrorCode::NullNode, "out of memory");
        // libxml2's parser can keep a short text inside the node itself, starting at the
        // properties field. Neither that nor a string owned by the dictionary was allocated on its
        // own, so freeing it would corrupt memory.
        if (first->content && first->content != reinterpret_cast<xmlChar*>(&first->properties) &&
            !(doc->dict && xmlDictOwns(doc->dict, first->content))) {
            xmlFree(first->content);
        }
        first->content = value;
        // Text kept inside the node may have covered these two fields. They are cleared so that
        // leftover characters are not taken for pointers.
        first->properties = nullptr;
        first->nsDef = nullptr;
        first = next;
    }
}

Node Node::removeChild(const Node& oldChild) {
    if (!node_ || !oldChild.node_) throwNull();
    xmlNodePtr c = oldChild.node_;
    // An attribute's parent is its element, so the parent test alone would let one through;
    // removeAttributeNode is the way to take those out.
    if (c->parent != node_ || c->type == XML_ATTRIBUTE_NODE)
        throw DomError(DomErrorCode::NotFound, "the node is not a child of this node");
    xmlUnlinkNode(c);
    addDetached(c);
    return oldChild;
}

Node Node::replaceChild(const Node& newChild, const Node& oldChild) {
    if (!node_ || !newChild.node_ || !oldChild.node_) throwNull();
    xmlNodePtr old = oldChild.node_;
    if (old->parent != node_ || old->type == XML_ATTRIBUTE_NODE)
        throw DomError(DomErrorCode::NotFound, "the node to replace is not a child of this node");
    if (newChild.node_ == old) return oldChild;
    // old is passed twice: as the place to insert at and as the element not to count, so a
    // document's only element can be replaced.
    checkInsert(node_, newChild.node_, old, old);
    Node keep = oldChild;
    // The new node goes in front of the old one before the old one is unlinked, so the old node
    // marks the position throughout, even when it is the last child.
    insertChecked(node_, newChild.node_, old);
    xmlUnlinkNode(old);
    addDetached(old);
    return keep;
}

Node Node::cloneNode(bool deep) const {
    if (!node_) throwNull();
    if (node_->type == XML_DOCUMENT_NODE) return cloneDocument(coreOf(node_), deep);
    xmlNodePtr copy = nullptr;
    if (node_->type == XML_ATTRIBUTE_NODE) {
        auto* a = reinterpret_cast<xmlAttrPtr>(node_);
        std::string name = u8(nameOf(node_));
        // An attribute is rebuilt from its full name and value, the value going in as raw text. If
        // the allocation fails, copy stays null and the shared test below throws.
        xmlAttrPtr c = xmlNewDocProp(node_->doc, xc(name), nullptr);
        if (c) setAttrValue(c, attributeValue(a));
        copy = reinterpret_cast<xmlNodePtr>(c);
    } else if (node_->type == XML_DTD_NODE) {
        throw DomError(DomErrorCode::WrongType, "a document type cannot be copied alone");
    } else {
        // libxml2 takes 1 for a full copy and 2 for a copy with attributes and namespaces but no
        // children. A shallow copy of an element therefore still has its attributes.
        copy = xmlDocCopyNode(node_, node_->doc, deep ? 1 : 2);
    }
    if (!copy) throw DomError(DomErrorCode::NullNode, "out of memory while copying");
    // The counts are cleared before the first handle to the copy is made, so that handle's
    // reference is not wiped out.
    clearCounts(copy);
    addDetached(copy);
    return Node(copy);
}

std::u16string Node::getAttribute(std::u16string_view name) const { return getAttribute(std::string_view(u8(name))); }
std::u16string Node::getAttribute(std::string_view name) const {
    if (!node_) return {};
    xmlAttrPtr a = findAttr(node_, name);
    // An absent attribute and one with an empty value give the same answer; hasAttribute tells
    // them apart.
    return a ? toU16(attributeValue(a)) : std::u16string();
}
bool Node::hasAttribute(std::u16string_view name) const { return hasAttribute(std::string_view(u8(name))); }
bool Node::hasAttribute(std::string_view name) const { return node_ && findAttr(node_, name); }

void Node::setAttribute(std::u16string_view name, std::u16string_view value) {
    setAttribute(std::string_view(u8(name)), std::string_view(u8(value)));
}
void Node::setAttribute(std::string_view name, std::string_view value) {
    if (!node_) throwNull();
    requireElement(node_);
    std::string n(name);
    requireName(n);
    // The attribute node itself is kept and just its value is replaced, so its position stays and
    // handles to it see the new value.
    if (xmlAttrPtr a = findAttr(node_, name)) {
        setAttrValue(a, std::string(value));
        return;
    }
    xmlDocPtr doc = node_->doc;
    // A plain name in a document without declarations names no namespace and no ID: the
    // attribute is made directly, its value interned as a short text is.
    if (n.find(':') == std::string::npos && doc && !doc->intSubset && !doc->extSubset &&
        doc->type == XML_DOCUMENT_NODE) {
        // The attribute is created without a value and already linked to the element. Its text
        // node is then attached by hand, as in setAttrValue.
        xmlAttrPtr a = xmlNewProp(node_, xc(n), nullptr);
        if (!a) throw DomError(DomErrorCode::InvalidName, "cannot set attribute " + n);
        // The value ends at a NUL, as a C string would end it.
        xmlNodePtr t = newTextNode(doc, value.substr(0, value.find('\0')));
        if (!t) throw DomError(DomErrorCode::NullNode, "out of memory");
        t->parent = reinterpret_cast<xmlNodePtr>(a);
        a->children = a->last = t;
        return;
    }
    // Names with a colon and documents with declarations go through libxml2, which looks up the
    // prefix and registers ID attributes.
    if (!xmlSetProp(node_, xc(n), xc(std::string(value))))
        throw DomError(DomErrorCode::InvalidName, "cannot set attribute " + n);
}

void Node::removeAttribute(std::u16string_view name) { removeAttribute(std::string_view(u8(name))); }
void Node::removeAttribute(std::string_view name) {
    if (!node_) throwNull();
    // Removing an attribute that is not there is no error.
    if (xmlAttrPtr a = findAttr(node_, name)) discard(reinterpret_cast<xmlNodePtr>(a));
}

Node Node::getAttributeNode(std::u16string_view name) const { return getAttributeNode(std::string_view(u8(name))); }
Node Node::getAttributeNode(std::string_view name) const {
    if (!node_) return Node();
    return Node(reinterpret_cast<xmlNodePtr>(findAttr(node_, name)));
}

Node Node::setAttributeNode(const Node& attribute) {
    if (!node_ || !attribute.node_) throwNull();
    requireElement(node_);
    xmlNodePtr a = attribute.node_;
    if (a->type != XML_ATTRIBUTE_NODE) throw DomError(DomErrorCode::WrongType, "not an attribute");
    // The attribute is already on this element, so nothing is replaced and null is returned.
    if (a->parent == node_) return Node();
    if (a->parent) throw DomError(DomErrorCode::HierarchyRequest, "the attribute belongs to another element");
    Node keep = attribute;
    if (coreOf(a) != coreOf(node_)) adopt(a, coreOf(node_));
    removeDetached(a);
    // The lookup must run before the new attribute is linked in, or it could find that one instead
    // of the one to replace.
    xmlAttrPtr old = findAttr(node_, u8(nameOf(a)));
    // Take the old one's place, so attribute order stays.
    auto* attr = reinterpret_cast<xmlAttrPtr>(a);
    attr->parent = node_;
    if (old) {
        attr->prev = old->prev;
        attr->next = old->next;
        if (old->prev) old->prev->next = attr;
        else node_->properties = attr;
        if (old->next) old->next->prev = attr;
        // The old attribute's links are cleared so that it no longer leads into the element's
        // list, where the new one now stands.
        old->prev = old->next = nullptr;
        old->parent = nullptr;
        // The handle is made before the old attribute goes on the detached list, so it is already
        // held when it gets there, and the caller receives that same handle.
        Node oldHandle(reinterpret_cast<xmlNodePtr>(old));
        addDetached(reinterpret_cast<xmlNodePtr>(old));
        return oldHandle;
    }
    // With no attribute of that name, the new one goes to the end of the list, so the order of the
    // others does not change.
    xmlAttrPtr last = node_->properties;
    while (last && last->next) last = last->next;
    attr->prev = last;
    attr->next = nullptr;
    if (last) last->next = attr;
    else node_->properties = attr;
    return Node();
}

Node Node::removeAttributeNode(const Node& attribute) {
    if (!node_ || !attribute.node_) throwNull();
    if (attribute.node_->type != XML_ATTRIBUTE_NODE || attribute.node_->parent != node_)
        throw DomError(DomErrorCode::NotFound, "the attribute is not on this element");
    xmlUnlinkNode(attribute.node_);
    addDetached(attribute.node_);
    return attribute;
}

NodeList Node::attributes() const {
    std::vector<Node> nodes;
    // Each entry is a handle with its own reference, so an attribute removed later stays valid in
    // the list. Kinds other than elements give an empty list.
    if (node_ && node_->type == XML_ELEMENT_NODE)
        for (xmlAttrPtr a = node_->properties; a; a = a->next) nodes.emplace_back(reinterpret_cast<xmlNodePtr>(a));
    return NodeList::snapshot(std::move(nodes));
}

NodeList Node::selectNodes(std::u16string_view pattern) const { return selectNodes(std::string_view(u8(pattern))); }
NodeList Node::selectNodes(std::string_view pattern) const {
    if (!node_) throwNull();
    // The language is read at each call from the document that owns the node, so a changed setting
    // applies from the next selection on.
    SelectionLanguage language = coreOf(node_)->owner->language;
    std::vector<xmlNodePtr> found = select(node_, pattern, language, false);
    std::vector<Node> nodes;
    nodes.reserve(found.size());
    for (xmlNodePtr n : found) nodes.emplace_back(n);
    return NodeList::snapshot(std::move(nodes));
}

Node Node::selectSingleNode(std::u16string_view pattern) const { return selectSingleNode(std::string_view(u8(pattern))); }
Node Node::selectSingleNode(std::string_view pattern) const {
    if (!node_) throwNull();
    SelectionLanguage language = coreOf(node_)->owner->language;
    std::vector<xmlNodePtr> found = select(node_, pattern, language, true);
    // No match gives a null handle, not an error.
    return found.empty() ? Node() : Node(found.front());
}

}  // namespace xml
