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

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>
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

struct DocCore {
    xmlDocPtr doc = nullptr;
    DocumentState* owner = nullptr;
    long handles = 0;
    std::unordered_set<xmlNodePtr> detached;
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

void retain(xmlNodePtr n);
void release(xmlNodePtr n);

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
