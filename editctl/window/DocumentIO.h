// Whole documents in and out of the edit control: loading a document's body into the
// control's lines, writing the lines back into a caller's document, and handing out a
// range of the control as a new document.
//
// What must stay true:
//  - the control never keeps the caller's DOM: loading copies, writing rebuilds;
//  - a failed write leaves the caller's document exactly as it was: the new body is
//    built first and the old one is replaced only when the new one is whole;
//  - the layout lock and the loading flag are released on every path out of a load;
//  - the head's page-setting elements (`title`, `printer`, `port`, `paper`) are carried
//    through as the caller's head holds them; the control does not rewrite them here.
// DOM failures while loading reach the caller as xml::DomError (the control's lines are
// then empty, never half-read).
#pragma once

#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

class CEditCtrl;

// Range kinds of ExportDocument.
enum DocumentRange : int {
  kRangeDocument = 0,        // the whole document
  kRangeLine = 1,            // the caret's line as one `p`
  kRangeRow = 2,             // the wrapped row holding the caret
  kRangeLineFromCaret = 3,   // as kRangeLine, caret marked, starting at the caret's item
  kRangeRowFromCaret = 4,    // as kRangeRow, caret marked, starting at the caret's item
  kRangeSelection = 5,       // the selection
  kRangeDocumentForReading = 6,
  kRangeRowForReading = 7,
};

// Loads the body at bodyIndex of a document (node is the document node), or node
// itself when it is a `body` element. Reading rubies in the body become reading spans
// (the caller's DOM is changed). 1 when a body was loaded; 0 when none was found (the
// control is then left empty).
int LoadDocument(CEditCtrl& control, const xml::Node& node, int bodyIndex);

// Rewrites every reading ruby (`ruby` of type "yomi" or "yomy") under body into a
// `span` carrying the reading in `yomi`. A ruby lacking its `rb` or `rt` is left as it
// stands and the others are still converted. The number converted.
int ConvertYomiRubyToSpans(xml::Node body);

// Writes the control's lines as the `body` of document (root `OrvaneDocument` and a
// `head` created when missing), replacing its old body. 1 on success; 0, leaving the
// document untouched, when the lines cannot be written.
int WriteDocument(CEditCtrl& control, xml::Document& document);

// A new document holding the range kind (DocumentRange). When moveCaret is set the
// caret moves past the range (kinds 0, 1, 3, 5, 6). 1 with *out set; 0 with *out
// untouched for an unknown or unbuilt kind, or when nothing could be written.
int ExportDocument(CEditCtrl& control, xml::Document* out, int kind, bool moveCaret);
