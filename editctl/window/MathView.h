// The read-only math view: the window class OrvaneMathViewControl, which shows one
// paragraph of OML markup (typically one formula) centred in its client area, without
// caret, selection or editing. A host creates the window and hands it markup with
// MVM_SETMARKUP; the window's COrvaneView lays the paragraph out once per content and
// paints it on every WM_PAINT. Resizing only moves the laid-out line.
//
// Window long 0 holds the view (0 when making it failed). The view's colours are the
// library's defaults with control characters in the background colour, so that they
// do not show.
#pragma once

#include "editctl/window/EditBase.h"
#include "platform/win/Window.h"

inline constexpr char16_t kMathViewClassName[] = u"OrvaneMathViewControl";

// wParam not used; lParam: const xml::Node* (a document, or an element: a `p`, anything
// holding one, a math block, or a lone formula unit or array). Answers 0.
inline constexpr UINT MVM_SETMARKUP = WM_USER + 1;

class COrvaneView : public CEditBase {
 public:
  static constexpr int kPointSize = 12;

  explicit COrvaneView(HWND window);

  // Replaces the shown paragraph by the one markup names (see MVM_SETMARKUP), lays it
  // out and centres it; the view is emptied when markup names none.
  void SetMarkup(const xml::Node& markup);
  // Moves the line so that its box is centred in the client area.
  void Centre();
  void Paint(HDC dc, const RECT& area);
  // The shown line; null while nothing is shown.
  CLineBlock* Line() const;

  HWND hwnd = nullptr;
};

LRESULT OrvaneMathViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Registers the class (redrawn whole on resize, no double clicks, one pointer of extra
// window bytes, the window colour as background). True when it is registered
// afterwards, also when it already was.
bool RegisterMathViewClass();
void UnregisterMathViewClass();
// The view of a math-view window; null for another window or none.
COrvaneView* GetMathView(HWND hwnd);
