// Whole documents in and out of the edit control: loading a document's body into the
// control's lines, writing the lines back into a caller's document, and handing out a
// range of the control as a new document.
//
// What must stay true:
//  - the control never keeps the caller's DOM: loading copies, writing rebuilds;
//  - a failed write leaves the caller's document exactly as it was: the new body is
//    built first and the old one is replaced only when the new one is whole;
//  - the layout lock and the loading flag are released on every path out of a load;
//  - the head's page-setting elements (`title`, `printer`, `port`, `paper`) are the
//    control's page settings: loading resets the settings and reads them from the head
//    (a DOM failure there ends only the head, keeping what was read); writing replaces
//    those four elements and keeps every other child of the head (the markup of head
//    and body is editctl/markup's: DocumentHead.h, DocumentParts.h, LineBodyIO.h).
// DOM failures while loading reach the caller as xml::DomError (the control's lines are
// then empty, never half-read).
#pragma once

#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

#include <functional>
#include <vector>

class CEditCtrl;
struct LoadProblem;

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
// An element of the body that cannot be read whole does not end the load: it is read as
// far as it can be and reported in LastLoadProblems, as are head values that are not
// used (margins beyond the paper) and what the DOM layer left out of the document.
// With freeContent each paragraph, and the text before it, are taken out of the caller's
// DOM and freed once it is read (the body element stays, with what is not a paragraph).
// beforeRead (optional, with freeContent) hears of each child of the body before the
// load or the reading after it changes or frees it (CBodyReading::SetBeforeRead).
int LoadDocument(CEditCtrl& control, const xml::Node& node, int bodyIndex, bool freeContent = false,
                 std::function<void(const xml::Node&)> beforeRead = nullptr);

// What the last load of control read only in part, in this order: head values it did
// not use, elements of the body (each with the index of its line), and what the DOM
// layer left out of the document (no line); empty when that load read everything, or
// before the first load.
// (A body still being read is read to its end first.)
const std::vector<LoadProblem>& LastLoadProblems(CEditCtrl& control);

// Writes the control's lines as the `body` of document (root `OrvaneDocument` and a
// `head` created when missing), replacing its old body. 1 on success; 0, leaving the
// document untouched, when the lines cannot be written. With omitPictureData the
// pictures are written without their data (markup for reading).
int WriteDocument(CEditCtrl& control, xml::Document& document, bool omitPictureData = false);
// The same for lines [first, first + count) (count < 0: to the end).
int WriteDocumentLines(CEditCtrl& control, xml::Document& document, bool omitPictureData, int first, int count);

// A new document holding the range kind (DocumentRange). When moveCaret is set the
// caret moves past the range (kinds 0, 1, 3, 5, 6). 1 with *out set; 0 with *out
// untouched for an unknown kind, or when nothing could be written.
int ExportDocument(CEditCtrl& control, xml::Document* out, int kind, bool moveCaret);
// The same for lines [first, first + count) of the document (kRangeDocument, the
// caret left where it is): the number of lines written, 0 with *out untouched for a first
// line outside the document or when nothing could be written.
int ExportLines(CEditCtrl& control, xml::Document* out, int first, int count);
