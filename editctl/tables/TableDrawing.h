// Drawing a cell-form table in the table view, through the drawing layer, at the logical
// pixels of the view's strips (TableStrips.h).
//
// Order of painting, which decides what covers what:
//   1. the grey guides of every cell (when asked), under everything;
//   2. each cell in model order: its colour (a selected cell's is the highlight colour),
//      its four border lines in the table's line colour, the header fill (not under a
//      selection), its content clipped to the cell (a selected cell's in the highlight's
//      text colour), then the current cell's frame in that colour;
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

// The colours of selected cells: the desktop's highlight and the text on it.
struct SelectionColors {
  COLORREF fill = 0;
  COLORREF text = 0;
};
// The window system's highlight colours.
SelectionColors SystemSelectionColors();

class CTableDrawing {
 public:
  explicit CTableDrawing(CellContentRenderer renderer) : renderer_(std::move(renderer)) {}

  // The holder that knows the desktop's colours gives them here (the window system's
  // until then).
  void SetSelectionColors(SelectionColors colors) { selection_ = colors; }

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
  SelectionColors selection_ = SystemSelectionColors();
  std::vector<KeptPicture> pictures_;  // by cell index
};
