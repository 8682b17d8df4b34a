// The node writer: one node of the model, with everything below it, as one OML markup
// item (an element, or a text node for a plain character) in a caller's DOM.
//
// It writes document markup (readMode 0) and the reading markup of the speech library
// (readMode 1 to 3) from the same walk, and calls the paragraph writer back for the
// content of spans, ruby bases, boxes and box scripts. Element names follow the
// current markup version (Qlt_GetCurrentOmlVersion): 240 writes the long math names,
// upper-case link types and entity references; 250 and 260 the short forms.
//
// What must stay true:
//   - writing never changes the model: nodes are only read (the writers take const);
//   - only the caret node's item carries curpos="1" (the item before the caret's end
//     placeholder in a math link carries "2");
//   - a text node never carries attributes: a caret on a plain character is written as
//     a `char` element instead, so the caret is never lost.
// DOM failures throw xml::DomError to the caller; what was appended so far stays.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "editctl/model/CharNode.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

struct tagCODEDATA;
class CCharNode;
class CCharNodes;

// The six options that travel unchanged between the paragraph and node writers.
struct WriterOptions {
  const CCharNode* caretNode = nullptr;  // the node written with curpos="1"
  int ocrMode = 0;           // 1: recognition markup (`position`, `ocrparam`)
  bool markLines = false;    // `line` elements and the `cursor` mark of a main sequence
  int readMode = 0;          // 0 document, 1 reading with a unit, 2 inside a unit, 3 no units
  bool keepOcrData = false;  // take `ocrparam` and `cost` from the node's kept item
  bool embedPictures = false;
};

// Writes a picture node's `img` or `layer` element. The picture belongs to the drawing
// code, so the host installs the writer; without one a picture writes nothing.
using PictureMarkupWriter =
    std::function<xml::Node(const CCharNode& node, xml::Document doc, int readMode, bool embed)>;
void SetPictureMarkupWriter(PictureMarkupWriter writer);

// Writes a tab table (a table node with its cells in an array body) as the cell-form
// `table` element created in doc, with the writer options passed through; null when it
// cannot. The conversion belongs to the tables, above the writers, so the library
// installs it at start (InstallTableMarkupHooks). Without one a tab table is written as
// an array of its rows: its text is kept, but no longer as a table.
using TableMarkupWriter =
    std::function<xml::Node(const CCharNode& tableNode, const xml::Document& doc, const WriterOptions& options)>;
// Installs writer (empty: none); returns the previous one.
TableMarkupWriter SetTableMarkupWriter(TableMarkupWriter writer);

// Library-wide: markup is being written for reading, so pictures are written without
// their data whatever the writer options say. Set through COmitPictureData.
extern bool bOmitPictureData;

class COmitPictureData {
 public:
  explicit COmitPictureData(bool omit = true) : previous_(bOmitPictureData) { bOmitPictureData = omit; }
  ~COmitPictureData() { bOmitPictureData = previous_; }
  COmitPictureData(const COmitPictureData&) = delete;
  COmitPictureData& operator=(const COmitPictureData&) = delete;

 private:
  bool previous_;
};

// Writes node into doc (a new document with white space kept when doc is null).
// Result 0: the item is in `out` (not attached); 1: the node writes nothing.
int GetNodeXml(const CCharNode& node, xml::Node& out, xml::Document doc, bool skipNull,
               const WriterOptions& options);

// The reading mode of nested content: 0 stays 0, any other becomes 2.
inline int NestedReadMode(int readMode) { return readMode == 0 ? 0 : 2; }

// "line,flat" of the node; empty when the node lies in no line.
std::u16string NodePositionText(const CCharNode& node);
// Sets `position` on element when the node lies in a line.
void SetPositionAttribute(xml::Node element, const CCharNode& node);
// A new element named name, appended to parent; returned.
xml::Node AppendNewElement(xml::Node parent, std::u16string_view name);
// Wraps item in a new element of that name (which takes item's place if it had a
// parent); item becomes the wrapper.
void WrapInElement(xml::Node& item, std::u16string_view name);
// The document to create items in: doc itself, or a new one keeping white space.
xml::Document WriterDocument(xml::Document doc);
// The record a node is drawn with: that of a control code, of a mathematics node or of
// U+2194; none for other nodes, pictures and text nodes.
const tagCODEDATA* DrawingRecord(const CCharNode& node);
// The record a node's text is written from: its own record; none for pictures and text
// nodes.
inline const tagCODEDATA* TextRecord(const CCharNode& node) {
  return node.IsPicture() || node.IsTextNode() ? nullptr : node.CodeData();
}
// A text node whose own text holds more than one character, in document markup: it is
// written as `char` with `grapheme_cluster`="1", the one form that reads back as one
// node holding the whole cluster (a plain text reads back one node per character).
bool IsClusterText(const CCharNode& node, const WriterOptions& o);
// The entity name of a record, as UTF-16.
std::u16string EntityText(const char* entityName);
