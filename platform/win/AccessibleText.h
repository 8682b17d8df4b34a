// The text of a window as assistive technology (screen readers, braille displays) reads
// it: what a window hands its host when asked, and the events it raises so that the
// host tells the assistive technology about changes and caret moves.
//
// Stands in for the part of Active Accessibility a text window serves: WM_GETOBJECT and
// NotifyWinEvent. Kept: the message and event numbers, an object id of the window's own
// (a positive one, as Windows leaves those to servers), and the window procedure
// answering with its object. Unlike Windows, the answer is a plain pointer to an
// AccessibleTextProvider that the window owns and keeps until it is destroyed; the host
// asks again for every use rather than keeping it.
//
// The host (QtHost.h) turns the provider into Qt's accessible text interface, which
// Qt's AT-SPI bridge serves to Orca and to braille drivers.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace win {

// lParam of WM_GETOBJECT asking for the window's AccessibleTextProvider; a window that
// has none answers 0 (DefWindowProc does).
inline constexpr LONG kObjIdTextProvider = 0x54585450;
inline constexpr LONG CHILDID_SELF = 0;

// Events of NotifyWinEvent a text window raises for its provider's object.
inline constexpr DWORD EVENT_OBJECT_VALUECHANGE = 0x800E;           // the text changed
inline constexpr DWORD EVENT_OBJECT_TEXTSELECTIONCHANGED = 0x8014;  // caret or selection moved

// One changed range of a text: at position, removed was replaced by inserted (either
// may be empty).
struct AccessibleTextChange {
  int position = 0;
  std::u16string removed;
  std::u16string inserted;
};

// A window's text as one string of UTF-16 units: its lines joined by '\n' (no line
// break after the last). Offsets count UTF-16 units of that string; out-of-range
// arguments are clamped. Everything runs on the user-interface thread.
class AccessibleTextProvider {
 public:
  virtual ~AccessibleTextProvider() = default;

  virtual int CharacterCount() = 0;
  // The text of [start, end).
  virtual std::u16string Text(int start, int end) = 0;
  virtual int LineCount() = 0;
  // The offset of a line's first character (LineCount() gives CharacterCount() + 1).
  virtual int LineStart(int line) = 0;
  // The line holding offset; the '\n' after a line belongs to it.
  virtual int LineAt(int offset) = 0;

  // Where the caret stands (the moving end of a selection); 0 without a caret.
  virtual int CaretOffset() = 0;
  // The selection as start < end; false when nothing is selected.
  virtual bool Selection(int* start, int* end) = 0;
  // Moves the caret to start (start == end) or selects from start to end, the caret
  // at end; false when refused.
  virtual bool SetSelection(int start, int end) = 0;

  // The box of the character at offset, in the window's client coordinates; false when
  // it has none.
  virtual bool CharacterRect(int offset, RECT* rect) = 0;
  // The offset of the character under a client point; -1 when none.
  virtual int OffsetAtPoint(POINT client) = 0;
  virtual bool IsReadOnly() = 0;

  // What changed since the last call, as one range: true with it in *change; false when
  // the text is as it was. The first call takes the text as it stands as the base.
  virtual bool TakeTextChange(AccessibleTextChange* change) = 0;
};

// The provider of hwnd (WM_GETOBJECT with kObjIdTextProvider); null when it has none.
AccessibleTextProvider* GetAccessibleTextProvider(HWND hwnd);

// lParam of WM_GETOBJECT asking for the window's AccessibleTableProvider.
inline constexpr LONG kObjIdTableProvider = 0x54424C50;

// A grid window's cells as assistive technology reads them: a table of rows and columns
// whose cells have a text. Slots are 0-based; a merged cell covers several slots and is
// answered for each of them by its top-left slot. Everything runs on the user-interface
// thread; the host asks again for every use.
class AccessibleTableProvider {
 public:
  virtual ~AccessibleTableProvider() = default;

  virtual int RowCount() = 0;
  virtual int ColumnCount() = 0;
  // The cell covering the slot: its top-left slot and its spans; false when none does.
  virtual bool CellAt(int row, int column, int* firstRow, int* firstColumn, int* rowSpan, int* columnSpan) = 0;
  // The text of the cell covering the slot, formulas as their words; empty when none.
  virtual std::u16string CellText(int row, int column) = 0;
  virtual bool IsCellSelected(int row, int column) = 0;
  // Whether the cell is the keyboard's current one.
  virtual bool IsCellCurrent(int row, int column) = 0;
  // The cell's box in the window's client coordinates; false when it has none.
  virtual bool CellRect(int row, int column, RECT* rect) = 0;
};

// The table provider of hwnd (WM_GETOBJECT with kObjIdTableProvider); null when none.
AccessibleTableProvider* GetAccessibleTableProvider(HWND hwnd);

// Tells the hosts that an object of hwnd changed (the events above). Hosts showing
// other windows ignore it.
void NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild);

}  // namespace win
