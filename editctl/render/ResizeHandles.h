// CResizeHandles: the selection frame around a selected picture with its eight square
// handles, the cursor that belongs to a point, and the mouse drag that resizes the frame.
//
// All rectangles are in client coordinates of the control window. Entries of m_rcHandle:
// 0 top-left, 1 top-middle, 2 top-right, 3 middle-left, 4 the frame itself,
// 5 middle-right, 6 bottom-left, 7 bottom-middle, 8 bottom-right. Every handle is
// kHandleSize square and lies inside the frame.
//
// What must stay true:
//  - hidden means every rectangle is empty; a visible frame is never empty;
//  - Draw leaves the device context as it found it;
//  - TrackDrag gives the mouse capture, the cursor and the window DC back on every way
//    out, and changes the frame only when the left button ended the drag.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win/types.h"

class CResizeHandles {
 public:
  static constexpr int kHandleSize = 8;
  static constexpr int kFrameEntry = 4;
  static constexpr int kEntries = 9;

  CResizeHandles();
  ~CResizeHandles();
  CResizeHandles(const CResizeHandles&) = delete;
  CResizeHandles& operator=(const CResizeHandles&) = delete;

  // Destroys the handle images and the pattern brush (the control's WM_DESTROY). Drawing
  // afterwards draws the outline only.
  void FreeGdiObjects();

  // Stores the frame normalised and computes the handles. An empty frame leaves the
  // handles hidden (true). With a dc the frame is drawn at once (Draw's result).
  bool SetFrame(const RECT& frame, bool frameOnly, HDC dc = nullptr);
  // The frame's outline, its area darkened along diagonal lines, and (unless frame-only)
  // the handle images. False when hidden.
  bool Draw(HDC dc) const;
  // The cursor for a client point: a sizing cursor over a handle, the arrow inside the
  // frame, null elsewhere or when hidden.
  HCURSOR HitTest(int x, int y) const;
  // Moves every rectangle (the view scrolled); false when hidden.
  bool Offset(int dx, int dy);
  // Clears and hides; with a window, the former frame is invalidated (erased).
  void Hide(HWND window);
  // The modal resize drag from the handle under start (client coordinates; null: the
  // pointer position). True, with the dragged rectangle as the new frame, when the left
  // button was released; false when no handle was hit, the right button cancelled or the
  // capture was lost. The handles are not recomputed: the caller sets the frame again.
  bool TrackDrag(HWND window, const POINT* start = nullptr);

  bool IsVisible() const { return m_bVisible; }
  bool IsFrameOnly() const { return m_bFrameOnly; }
  const RECT& GetFrame() const { return m_rcHandle[kFrameEntry]; }
  const RECT& GetHandle(int entry) const { return m_rcHandle[entry]; }

  // The rectangle a drag of handle `entry` reaches with the pointer at (x, y): the edge
  // handles move their edge, the corners keep the frame's height-to-width ratio about the
  // opposite corner. cursorId, when given, receives the diagonal cursor id the corner
  // shows (IDC_SIZENWSE or IDC_SIZENESW; left alone for edge handles).
  static RECT DraggedRect(const RECT& frame, int entry, POINT point, int* cursorId = nullptr);

 private:
  void Clear();

  RECT m_rcHandle[kEntries]{};
  bool m_bFrameOnly = false;
  HIMAGELIST m_hImageList = nullptr;
  HBRUSH m_hPatternBrush = nullptr;
  bool m_bVisible = false;
};
