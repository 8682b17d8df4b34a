// CCharRects: the screen rectangles a span node (or a ruby box) covers, one per display
// row, for span decoration, line layout and the caret shape.
//
// Rows are found by walking the node's child sequences in link order: a node whose
// left edge lies left of the previous counted node's starts a new row (the content
// wrapped); Null placeholders do not count. An anchor span's first row also holds the
// node's own rectangle, the room of its link icon. A node without child sequences that
// has span data covers its own rectangle. Rectangles are copied: later layout does not
// change them.
#pragma once

#include <vector>

#include "editctl/model/SpanDrawing.h"
#include "platform/gdi/GdiTypes.h"

class CCharNode;

class CCharRects {
 public:
  // control may be null (the caret width is then 1 and the ruby text is not marked).
  CCharRects(ISpanControl* control, const CCharNode* node);

  int GetCount() const { return static_cast<int>(rects_.size()); }
  const RECT& operator[](int i) const { return rects_[static_cast<std::size_t>(i)]; }
  const std::vector<RECT>& Rects() const { return rects_; }
  bool IsRuby() const { return ruby_; }

  // The node's rectangle joined with every rectangle below it (its child sequences,
  // their nodes and theirs), widened by a quarter of the node's height up and down for
  // a node marked NF_BASELINE. A pure query: no stored rectangle changes.
  static RECT NodeFullRect(const CCharNode& node);

  // The union of all rows; empty when there is none.
  RECT GetBoundingRect() const;

  // The caret shape, a monochrome bitmap whose white pixels invert the screen: white
  // brackets and a ruby-text line for a ruby box, else a white strip of caret width
  // along the bottom of every row, plus the link-icon room of an anchor. Its top-left
  // screen point goes to *topLeft (when given). Null without rows or with an empty
  // frame: the caller keeps an ordinary caret. The caller deletes the bitmap.
  HBITMAP CreateMarkerBitmap(POINT* topLeft) const;

 private:
  void AddRowRects();
  HBITMAP DrawMarker(HDC dc, const RECT& frame, int caretWidth) const;

  std::vector<RECT> rects_;
  ISpanControl* control_;
  const CCharNode* node_;
  bool ruby_ = false;
};
