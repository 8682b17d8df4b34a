// Rectangle arithmetic of the Windows API on RECT.
//
// Stands in for IsRectEmpty, OffsetRect, InflateRect and UnionRect, with their rules: a
// rectangle is empty when it has no width or no height (right <= left or bottom <= top);
// an empty rectangle adds nothing to a union, and the union of two empty ones is the
// all-zero rectangle. As on Windows, a null pointer makes a function fail (FALSE) and
// counts as empty. Width and Height are the plain differences (negative for an inverted
// rectangle). Only pure helpers live here; nothing in this header needs a library.
#pragma once

#include <algorithm>

#include "platform/win/types.h"

constexpr LONG Width(const RECT& r) { return r.right - r.left; }
constexpr LONG Height(const RECT& r) { return r.bottom - r.top; }

constexpr BOOL IsRectEmpty(const RECT* r) { return r == nullptr || r->right <= r->left || r->bottom <= r->top; }

constexpr BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (r == nullptr) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}

// Grows the rectangle by dx on the left and the right and by dy at the top and the
// bottom (negative values shrink it).
constexpr BOOL InflateRect(RECT* r, int dx, int dy) {
  if (r == nullptr) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}

// The smallest rectangle holding both edges of each, empty ones counted too: the bounds
// of zero-width marks (separators, caret marks), which UnionRect would pass over.
constexpr RECT BoundingRect(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// The smallest rectangle holding both; an empty one is passed over. FALSE, with an
// all-zero result, when both are empty. dst may be a or b.
constexpr BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
  const bool aEmpty = IsRectEmpty(a);
  const bool bEmpty = IsRectEmpty(b);
  if (aEmpty && bEmpty) {
    *dst = RECT{};
    return FALSE;
  }
  if (aEmpty) {
    *dst = *b;
  } else if (bEmpty) {
    *dst = *a;
  } else {
    *dst = BoundingRect(*a, *b);
  }
  return TRUE;
}

// The rectangle moved by (dx, dy), for use in expressions; OffsetRect moves one in place.
constexpr RECT ShiftedRect(RECT r, int dx, int dy) {
  OffsetRect(&r, dx, dy);
  return r;
}
