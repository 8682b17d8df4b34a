// Whole document lines whose cells are separated by Tab characters, made into one
// cell-form `table` (CellFormTable.h) in a paragraph, ready for the insertion core to
// put over the lines.
//
// Line i of the range is row i + 1; its first node starts cell 1 and every Tab ends the
// current cell and starts the next, so a line beginning with a Tab has an empty first
// cell and every row has (Tab count + 1) cells. The Tabs themselves become no content;
// every other node keeps its markup, so a table turned back into Tab-separated lines
// gives the same characters.
//
// Two forms: the in-line form (`use_marray_data` "1") is read into a tab table of the
// line; the editor form ("0") becomes a table picture and carries what the table
// editor needs: alignment, fonts, borders, colours and the strip sizes measured from
// the laid-out nodes.
#pragma once

#include <string>

#include "platform/xml/Dom.h"

class CCharNode;
class CLineBlocks;

enum class TabLinesProblem {
  None,
  NotWholeLines,    // not a range of whole lines, or it begins with an empty line
  HoldsTable,       // a node of the lines is a table
  TabCountsDiffer,  // the lines do not all have the same number of Tabs
};

struct TabLinesRange {
  int firstLine = -1;
  int lastLine = -1;
  int tabs = 0;  // Tabs per line: the table has tabs + 1 columns
};

// Checks the selection [start, end] (end is the selection's end node, the node after
// it as the caret stands) as lines to convert. An end at the first node of its line
// stands for the end of the line before; empty lines at the end are left out.
TabLinesProblem CheckTabLines(const CLineBlocks& lines, const CCharNode* start, const CCharNode* end,
                              TabLinesRange* range);

struct TabLinesTableOptions {
  bool editorForm = false;
  std::string fontFace;  // UTF-8; written into the editor form's cells
  int fontPoints = 0;
};

// A `p` in a new document holding the `table` made from the lines of range (as
// CheckTabLines gave it). DOM failures reach the caller as xml::DomError.
xml::Node BuildTabLinesTable(const CLineBlocks& lines, const TabLinesRange& range, const TabLinesTableOptions& options);

// The message of a problem, in the interface language; empty for None.
std::u16string TabLinesProblemText(TabLinesProblem problem);
