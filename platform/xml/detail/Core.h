// Ownership of libxml2 trees behind the DOM handles (internal to platform/xml).
//
// Two records stand behind every document:
//
//   DocumentState  the DOM object that Document handles share: its settings
//                  (preserveWhiteSpace, selection language), url, parseError and
//                  the libxml2 tree it currently holds. load/loadXML give it a new tree.
//   DocCore        one libxml2 tree (xmlDoc), in xmlDoc::_private. It counts every
//                  handle to the tree or to any node of it (attached or detached), and
//                  owns the detached roots: nodes created but never attached, or taken
//                  out of the tree. A tree is freed, with its detached roots, when its
//                  count reaches zero.
//
// Per-node handle counts live in the node's _private (an intptr_t); the xmlDoc node
// itself is counted only in DocCore::handles. A detached subtree is freed as soon as
// no node in it has a handle. A node never dies while a handle refers to it, because
// nothing in this layer frees a node with a non-zero count or lets libxml2 free one
// (no xmlAddChild and friends: children are spliced by hand). Entity references keep
// in xmlNode::extra whether their text was charged to the tree's entity allowance or
// cut (TextValue.cpp).
//
// Invariants:
//  - DocCore::handles == sum of node counts in its tree and detached roots
//    + handles to the xmlDoc node + DocumentState::documentHandles when current.
//  - DocumentState lives while any DocCore points to it (DocumentState::cores).
//  - Every xmlNode reachable from a handle has a type with the common node header
//    (_private, type, name, children, last, parent, next, prev, doc): namespace
//    nodes are never handed out.
#pragma once

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/ParseError.h"
#include "platform/xml/SelectionLanguage.h"

namespace xml::detail {

// Where the bytes of a loaded document came from, so that save writes them back alike.
struct SourceFormat {
    enum class Encoding { Utf8, Utf16LE, Utf16BE, Iconv };
    Encoding encoding = Encoding::Utf8;
    std::string iconvName;      // for Encoding::Iconv ("CP932" for Shift_JIS)
    bool byteOrderMark = false; // UTF-8 file that began with EF BB BF
    bool hasDeclaration = false;
    std::string version = "1.0";
    std::string declaredEncoding; // as written in the declaration, kept verbatim
    int standalone = -1;          // -1 absent, 0 "no", 1 "yes"
    bool crlf = false;            // the source broke lines with CR LF
    std::string rawDoctype;       // the DOCTYPE declaration as written (UTF-8)
    const xmlDtd* rawDoctypeFor = nullptr;
    // The loaded bytes were Unicode (UTF-8, UTF-16 or another UTF), or the load was given
    // text; false for a code page such as Shift_JIS.
    bool unicodeBytes = true;
};

struct DocumentState;

// What entity references may add to the text values of one tree, in all (TextValue.cpp):
// a small multiple of the parsed text, never less than the floor.
inline constexpr std::size_t kEntityAllowanceFloor = std::size_t{1} << 20;
inline constexpr std::size_t kEntityAllowancePerInputByte = 8;
std::size_t entityAllowanceFor(std::size_t inputBytes);
// Why entity text was left out, for the document's warnings.
std::string entityLimitText();

// The detached roots of a tree. Nodes are made detached and attached at once all the
// time while a document is built, so the set is an open table of pointers: no allocation
// per insertion; a removal leaves a mark, and the table is rebuilt for what is live
// before the marks fill it.
class NodeSet {
public:
    bool empty() const { return live_ == 0; }
    std::size_t size() const { return live_; }
    std::size_t count(xmlNodePtr n) const {
        if (live_ == 0) return 0;
        for (std::size_t i = home(n);; i = (i + 1) & mask()) {
            if (slots_[i] == n) return 1;
            if (slots_[i] == nullptr) return 0;
        }
    }
    void insert(xmlNodePtr n) {
        if ((used_ + 1) * 2 > slots_.size()) rebuild();
        std::size_t i = home(n);
        xmlNodePtr* reuse = nullptr;
        for (;; i = (i + 1) & mask()) {
            if (slots_[i] == n) return;
            if (slots_[i] == gone() && !reuse) reuse = &slots_[i];
            if (slots_[i] == nullptr) break;
        }
        if (reuse) {
            *reuse = n;
        } else {
            slots_[i] = n;
            ++used_;
        }
        ++live_;
    }
    void erase(xmlNodePtr n) {
        if (live_ == 0) return;
        for (std::size_t i = home(n);; i = (i + 1) & mask()) {
            if (slots_[i] == n) {
                slots_[i] = gone();
                --live_;
                return;
            }
            if (slots_[i] == nullptr) return;
        }
    }
    void clear() {
        slots_.clear();
        live_ = used_ = 0;
    }
    // The members, in no particular order.
    std::vector<xmlNodePtr> items() const {
        std::vector<xmlNodePtr> out;
        out.reserve(live_);
        for (xmlNodePtr n : slots_)
            if (n && n != gone()) out.push_back(n);
        return out;
    }

private:
    static xmlNodePtr gone() { return reinterpret_cast<xmlNodePtr>(std::uintptr_t{1}); }
    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t home(xmlNodePtr n) const {
        const auto h = reinterpret_cast<std::uintptr_t>(n) >> 4;
        return (h ^ (h >> 11) ^ (h >> 23)) & mask();
    }
    void rebuild() {
        std::vector<xmlNodePtr> old = items();
        std::size_t size = 16;
        while ((old.size() + 1) * 4 > size) size *= 2;
        slots_.assign(size, nullptr);
        live_ = used_ = 0;
        for (xmlNodePtr n : old) insert(n);
    }

    std::vector<xmlNodePtr> slots_; // a power of two in size; null: free, gone(): removed
    std::size_t live_ = 0;
    std::size_t used_ = 0; // live and removed
};

// The names of elements made through the layer, as the tree's dictionary holds them: the
// few names a writer uses over and over are found again without converting, checking or
// hashing them. A small table of ASCII names; a name is compared in full before use.
class ElementNames {
public:
    // The interned name, or null when it is not in the table.
    const xmlChar* find(std::u16string_view name) const {
        if (name.empty() || name.size() > kLongest) return nullptr;
        const xmlChar* known = entries_[slot(name)];
        if (!known) return nullptr;
        std::size_t i = 0;
        for (; i < name.size(); ++i)
            if (known[i] != name[i]) return nullptr;  // a differing or ending byte
        return known[i] == 0 ? known : nullptr;
    }
    void remember(std::u16string_view name, const xmlChar* interned) {
        if (name.empty() || name.size() > kLongest) return;
        for (char16_t c : name)
            if (c >= 0x80) return;
        entries_[slot(name)] = interned;
    }

private:
    static constexpr std::size_t kLongest = 32;
    static std::size_t slot(std::u16string_view name) {
        return (name.size() * 31 + name[0] * 7 + name[name.size() / 2] * 3 + name.back()) % kSlots;
    }
    static constexpr std::size_t kSlots = 64;
    std::array<const xmlChar*, kSlots> entries_{};
};

struct DocCore {
    xmlDocPtr doc = nullptr;
    ElementNames elementNames; // names owned by doc's dictionary
    DocumentState* owner = nullptr;
    long handles = 0;
    NodeSet detached;
    SourceFormat format;
    xmlXPathContextPtr xpath = nullptr; // made on first selection
    // Elements carry their document-order index in their unused content field, so that
    // XPath sorts results fast (libxml2 compares such indices directly). The first
    // selection numbers the tree; an insertion clears the numbers of what it inserted
    // (elements made later have none), and libxml2 orders unnumbered elements by their
    // place in the tree.
    bool orderValid = false;
    // Entity text the tree's references may add to text values in all, and what is
    // left of it; each reference is charged once, the first time its text is read
    // whole (marks in xmlNode::extra). A copy of the tree starts with the whole.
    std::size_t entityAllowanceTotal = kEntityAllowanceFloor;
    std::size_t entityAllowance = kEntityAllowanceFloor;
};

struct DocumentState {
    DocCore* current = nullptr;
    long documentHandles = 0;
    long cores = 0;
    bool preserveWhiteSpace = false;
    SelectionLanguage language = SelectionLanguage::XslPattern;
    std::u16string url;
    ParseError parseError;
    // What load or a later text value left out without failing (Document::warnings);
    // emptied by the next load. cutEntities: names already reported as cut.
    std::vector<std::u16string> warnings;
    std::set<std::string> cutEntities;
};

inline DocCore* coreOf(xmlNodePtr n) { return static_cast<DocCore*>(n->doc->_private); }

inline bool isDocNode(xmlNodePtr n) { return n->type == XML_DOCUMENT_NODE; }

inline intptr_t countOf(xmlNodePtr n) { return reinterpret_cast<intptr_t>(n->_private); }
inline void setCount(xmlNodePtr n, intptr_t c) { n->_private = reinterpret_cast<void*>(c); }

// A new document: state and empty tree, with no Document handle yet.
DocumentState* newDocumentState();
// A core for a parsed or copied tree, owned by `owner` but not yet its current one.
DocCore* attachCore(DocumentState* owner, xmlDocPtr doc);
// Makes `core` the state's current tree, moving the Document handles over to it.
void makeCurrent(DocumentState* state, DocCore* core);

void retainDocument(DocumentState* state);
void releaseDocument(DocumentState* state);

// The handle counts change on every copy of a handle: the common cases are inline, the
// rare ones (the tree's last handle, the last handle into a detached subtree) are not.
void releaseLastOfCore(DocCore* core);
void releaseLastOfNode(DocCore* core, xmlNodePtr n);

inline void retain(xmlNodePtr n) {
    if (!isDocNode(n)) setCount(n, countOf(n) + 1);
    ++coreOf(n)->handles;
}

inline void release(xmlNodePtr n) {
    DocCore* core = coreOf(n);
    if (--core->handles == 0) {
        releaseLastOfCore(core);
        return;
    }
    if (isDocNode(n)) return;
    const intptr_t left = countOf(n) - 1;
    setCount(n, left);
    if (left != 0 || core->detached.empty()) return;  // nothing detached: nothing to free
    releaseLastOfNode(core, n);
}

// Throws DomError unless name is an XML name.
void requireName(const std::string& name);
// An element name as core's dictionary holds it; throws DomError unless it is an XML name.
const xmlChar* internedElementName(DocCore* core, std::u16string_view name);

// Node bookkeeping around tree changes.
bool isAttached(xmlNodePtr n);           // reaches the xmlDoc through parents
xmlNodePtr topOf(xmlNodePtr n);
bool subtreeHasHandles(xmlNodePtr n);
void addDetached(xmlNodePtr n);          // n is a root without a parent
void removeDetached(xmlNodePtr n);
// Unlinks n from its parent and keeps it as a detached root, or frees it at once when
// no handle refers into it.
void discard(xmlNodePtr n);
// Moves a detached root into another tree's document (libxml2 adoption), moving its
// handle counts along. The source tree may be freed by this.
void adopt(xmlNodePtr n, DocCore* to);
// Clears _private over a freshly copied subtree (copies must start with no handles).
void clearCounts(xmlNodePtr n);
// Frees a core whose count is zero (for tests of the invariants, and internal use).
void maybeFreeCore(DocCore* core);

}  // namespace xml::detail
