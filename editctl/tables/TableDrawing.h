// Drawing a cell-form table in the table view, through the drawing layer, at the logical
// pixels of the view's strips (TableStrips.h).
//
// Order of painting, which decides what covers what:
//   1. the grey guides of every cell (when asked), under everything;
//   2. each cell in model order: its colour, the selection tint (selected cells but the
//      current one), its four border lines in the table's line colour, the header fill,
//      then its content clipped to the cell;
//   3. a black outline round all cells, so a table without lines still shows its edge;
//   4. the frame of the selection, inverting what lies under it.
// Header cells are filled whether the table was loaded with them or an edit made them.
//
// The content of a cell is drawn by the document renderer, which this layer does not
// know: the view hands in a CellContentRenderer that makes a picture of a cell's
// content. A picture is made once per cell and kept until the cell's content document
// or font size changes (or the view forgets it), so a repaint lays nothing out again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editctl/tables/TableModel.h"
#include "editctl/tables/TableStrips.h"
#include "editctl/tables/TableViewClass.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/xml/Document.h"

// A deep copy of content without the marks that only steer reading aloud (HalfSpace and
// HighlightSplit characters), an element left empty by their removal going with them.
xml::Document PrepareCellContent(const xml::Document& content);

// Where content of size (width, height) stands in the cell box by the alignment bits.
// Content too wide for the box starts at the box's top; a box too low for it, too.
POINT ContentOrigin(const RECT& box, SIZE content, int align);

// A border side's pen: geometric, flat ends, of the line kind's dash pattern; null for
// a kind that draws no line.
HPEN CreateLinePen(int kind, COLORREF color, int width);

class CTableDrawing {
 public:
  explicit CTableDrawing(CellContentRenderer renderer) : renderer_(std::move(renderer)) {}

  // Paints the cells meeting the paint rectangle; guides draws the grey slot outlines.
  void Draw(HDC dc, const CTableModel& model, const CTableStrip& columns, const CTableStrip& rows, const RECT& paint,
            bool guides);
  // The content size of the cell at the index (0, 0 when empty or no cell); feeds the
  // strips' content widths and heights.
  CellContentSize MeasureCell(const CTableModel& model, int index);
  // A measure for CTableModel::StripSizes and LoadTableStrips that keeps its pictures;
  // usable while this drawing and the model live.
  CellContentMeasure Measure(const CTableModel& model);
  // Drops the kept picture of a cell (all cells): after an edit that changed its content
  // in place.
  void Forget(int index);
  void ForgetAll() { pictures_.clear(); }

 private:
  struct KeptPicture {
    xml::Document content = xml::Document::null();
    int fontSize = 0;
    std::unique_ptr<CellContentPicture> picture;
  };
  CellContentPicture* PictureOf(const CellFormCell& cell, int index);
  void DrawCell(HDC dc, const CTableModel& model, int index, const RECT& outer);

  CellContentRenderer renderer_;
  std::vector<KeptPicture> pictures_;  // by cell index
};
