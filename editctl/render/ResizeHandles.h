// CResizeHandles: the selection frame around a selected picture with its eight square
// handles, the cursor that belongs to a point, and the mouse drag that resizes the frame.
#pragma once

#include "platform/win/types.h"

class CResizeHandles {
 public:
  CResizeHandles();
  ~CResizeHandles();
  CResizeHandles(const CResizeHandles&) = delete;
  CResizeHandles& operator=(const CResizeHandles&) = delete;
};
