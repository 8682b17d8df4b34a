// xml::Document: the DOM document object ("MSXML2.DOMDocument") over libxml2.
//
// A Document is a shared handle like Node: copies refer to the same document object,
// which lives while any Document or Node handle into it lives. `Document()` makes a new
// empty document. load/loadXML give the object a new tree; handles to nodes of the old
// tree stay valid (their ownerDocument is still this object).
//
// Behaviours kept from the specified DOM:
//  - preserveWhiteSpace (off by default): when off, load drops every text node made
//    only of white space (except under xml:space="preserve") and text() trims; when
//    on, every text node is kept and a document saves back byte for byte.
//  - load/loadXML return success and fill parseError; the document remembers the path
//    it was loaded from (url).
//  - Encodings read: UTF-8 with or without byte order mark, UTF-16 with byte order
//    mark, Shift_JIS read as CP932, other declared encodings through iconv. save writes
//    the declared encoding (CP932 for Shift_JIS; UTF-16 with byte order mark), the
//    same declaration and DOCTYPE as read, and the line ends of the source (CR LF when
//    it had them); characters the encoding lacks become character references.
//  - Selections default to the XSL-pattern dialect (see XslPattern.h); XPath 1.0 on
//    request.
//  - Safety: no external entity or DTD is ever loaded, no network access, nesting depth
//    and entity expansion are bounded; internal entities stay entity references. The
//    text that entity references add is bounded per text value and per document (a
//    small multiple of the parsed text); what is cut is named in warnings().
//  - save writes a temporary file beside the target (a short name, so any name the
//    folder allows can be saved), syncs it and renames it over the target, keeping the
//    target's permission bits (and owner, where allowed); a new file gets 0666 less
//    the umask.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Node.h"
#include "platform/xml/NodeList.h"
#include "platform/xml/ParseError.h"
#include "platform/xml/SelectionLanguage.h"

namespace xml {

namespace detail {
struct DocumentState;
}

class Document {
public:
    Document(); // a new, empty document
    Document(const Document& other);
    Document(Document&& other) noexcept;
    Document& operator=(const Document& other);
    Document& operator=(Document&& other) noexcept;
    ~Document();

    // The document that `node` is (null when it is not a document node).
    static Document fromNode(const Node& node);
    static Document null() { return Document(nullptr); }
    bool isNull() const { return state_ == nullptr; }
    explicit operator bool() const { return state_ != nullptr; }
    friend bool operator==(const Document& a, const Document& b) { return a.state_ == b.state_; }

    bool load(const std::string& path);
    bool loadXML(std::u16string_view text);
    bool loadXML(std::string_view utf8);
    // An HTML page (UTF-8), read as the browsers' HTML parser of libxml2 reads it: void
    // elements (<meta>, <br>) need no end, element names are lower case, and unknown
    // elements (MathML's) are kept with their content. Never touches the network. False
    // only when nothing could be read.
    bool loadHTML(std::string_view utf8);
    // Writes through a temporary file beside the target and a rename; throws DomError
    // (the target untouched) when it cannot.
    void save(const std::string& path) const;
    const ParseError& parseError() const;
    // What the layer left out of this document without failing, one sentence each: a
    // UTF-16 file's last byte that is half a character (noted by load), entity text past
    // the document's bounds (noted when a text value is read). Emptied by load/loadXML.
    const std::vector<std::u16string>& warnings() const;
    std::u16string url() const;
    // Whether the last load read Unicode (UTF-8, UTF-16), or was given text; false after a
    // file in a code page such as Shift_JIS. A new document counts as Unicode.
    bool readFromUnicode() const;
    // The address the document answers for from now on: a document built from a template
    // that holds a file's contents is that file's document (its relative references lie
    // beside that file).
    void setUrl(std::u16string_view url);

    bool preserveWhiteSpace() const;
    void setPreserveWhiteSpace(bool on);
    SelectionLanguage selectionLanguage() const;
    void setSelectionLanguage(SelectionLanguage language);

    Node documentElement() const;
    Node asNode() const; // the document node, for tree operations
    Node doctype() const;

    Node createElement(std::u16string_view tagName) const;
    Node createElement(std::string_view tagName) const;
    Node createAttribute(std::u16string_view name) const;
    Node createAttribute(std::string_view name) const;
    Node createTextNode(std::u16string_view data) const;
    Node createTextNode(std::string_view data) const;
    Node createComment(std::u16string_view data) const;
    Node createComment(std::string_view data) const;
    Node createCDATASection(std::u16string_view data) const;
    Node createCDATASection(std::string_view data) const;
    Node createProcessingInstruction(std::u16string_view target, std::u16string_view data) const;
    Node createProcessingInstruction(std::string_view target, std::string_view data) const;
    // Any valid name; refers to the internal subset's entity when one is declared.
    Node createEntityReference(std::u16string_view name) const;
    Node createEntityReference(std::string_view name) const;

    // Forwarded to the document node.
    std::u16string xml() const { return asNode().xml(); }
    std::u16string text() const { return asNode().text(); }
    NodeList childNodes() const { return asNode().childNodes(); }
    Node firstChild() const { return asNode().firstChild(); }
    Node lastChild() const { return asNode().lastChild(); }
    Node appendChild(const Node& n) { return asNode().appendChild(n); }
    Node insertBefore(const Node& n, const Node& ref) { return asNode().insertBefore(n, ref); }
    Node removeChild(const Node& n) { return asNode().removeChild(n); }
    Node replaceChild(const Node& n, const Node& old) { return asNode().replaceChild(n, old); }
    NodeList selectNodes(std::u16string_view p) const { return asNode().selectNodes(p); }
    NodeList selectNodes(std::string_view p) const { return asNode().selectNodes(p); }
    Node selectSingleNode(std::u16string_view p) const { return asNode().selectSingleNode(p); }
    Node selectSingleNode(std::string_view p) const { return asNode().selectSingleNode(p); }

    detail::DocumentState* state() const { return state_; }

private:
    explicit Document(std::nullptr_t) {}
    explicit Document(detail::DocumentState* state); // adds a reference
    // The bytes parsed are all of the text unless restFd names a file descriptor: then they
    // are the head of a file of fileBytes bytes, and the parse reads on from the
    // descriptor. Only a file in UTF-8 whose prolog lies whole in the head is parsed so,
    // and only when it parses: otherwise the answer is empty and nothing has changed.
    std::optional<bool> parse(std::string_view bytes, bool fromText, const std::u16string& url, int restFd = -1,
                              std::size_t fileBytes = 0);
    // A large regular file parsed as it is read (see parse); empty when it was not.
    std::optional<bool> parseLargeFile(const std::string& path, const std::u16string& url);
    void requireState() const;

    detail::DocumentState* state_ = nullptr;
};

}  // namespace xml
