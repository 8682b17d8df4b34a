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
//    those four elements and keeps every other child of the head.
// DOM failures while loading reach the caller as xml::DomError (the control's lines are
// then empty, never half-read).
#pragma once

#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

#include <vector>

class CEditCtrl;
struct LoadProblem;
class CPageSettings;
class CPrinterList;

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
// far as it can be and reported in LastLoadProblems.
int LoadDocument(CEditCtrl& control, const xml::Node& node, int bodyIndex);

// The elements that the last load of control read only in part, each with the index of
// its line; empty when that load read everything, or before the first load.
const std::vector<LoadProblem>& LastLoadProblems(const CEditCtrl& control);

// Reads the page settings named in a document's head into settings; what the head does
// not name keeps its value. Title size: `fontsize` + 2 (kept when not a number); flags on for
// "1"; paper by name and `oriantation` ("horz" landscape); `split` "1"/"on" two columns,
// "reverse" right to left, else none; `pagenumber` off only for "0"; `margin` only when
// four numbers of at least 0 parse; the printer found by name and port together. A DOM
// failure ends the reading; what was read stays.
void ReadDocumentHead(CPageSettings& settings, const xml::Node& head, const CPrinterList& printers);

// Replaces the `title`, `printer`, `port` and `paper` children of head with the
// settings, appended after the children that remain: `title` only with a title,
// `printer` and `port` only with a printer, `paper` always. Nothing for a null head.
void WriteDocumentHead(const CPageSettings& settings, xml::Node head);

// Rewrites every reading ruby (`ruby` of type "yomi" or "yomy") under body into a
// `span` carrying the reading in `yomi`. A ruby lacking its `rb` or `rt` is left as it
// stands and the others are still converted. The number converted.
int ConvertYomiRubyToSpans(xml::Node body);

// Writes the control's lines as the `body` of document (root `OrvaneDocument` and a
// `head` created when missing), replacing its old body. 1 on success; 0, leaving the
// document untouched, when the lines cannot be written. With omitPictureData the
// pictures are written without their data (markup for reading).
int WriteDocument(CEditCtrl& control, xml::Document& document, bool omitPictureData = false);

// A new document holding the range kind (DocumentRange). When moveCaret is set the
// caret moves past the range (kinds 0, 1, 3, 5, 6). 1 with *out set; 0 with *out
// untouched for an unknown kind, or when nothing could be written.
int ExportDocument(CEditCtrl& control, xml::Document* out, int kind, bool moveCaret);
