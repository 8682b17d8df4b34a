// What the library's start and the document's drawing need of the table view, without
// the table model's names (which would meet the picture layer's alignment names): the
// window class, the cell content renderer the view draws with, and the speech gate.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/gdi/GdiTypes.h"
#include "platform/win/Window.h"
#include "platform/win/types.h"
#include "platform/xml/Document.h"

inline constexpr char16_t kTableViewClassName[] = u"OrvaneTableViewControl";

// The colours a content picture is drawn in: the background fills the picture's box
// unless it is none or white; text and mathematics colour its characters.
struct CellPictureColors {
  std::optional<COLORREF> background;
  COLORREF text = 0;
  COLORREF math = 0;
};

// The laid-out content of one cell.
class CellContentPicture {
 public:
  virtual ~CellContentPicture() = default;
  virtual SIZE Size() const = 0;
  // Draws with the top-left of the picture's box at the logical origin of dc.
  virtual void Draw(HDC dc, const CellPictureColors& colors) = 0;
};

// Lays out a cell's content (a prepared copy, PrepareCellContent) at the font size, with
// control characters not shown; null when nothing can be drawn.
using CellContentRenderer = std::function<std::unique_ptr<CellContentPicture>(const xml::Document&, int fontSize)>;

// Registers the window class and refreshes the process-wide values. The class's atom; 0
// when the class existed already.
ATOM RegisterTableViewClass(HINSTANCE instance);
void UnregisterTableViewClass(HINSTANCE instance);

// How the view draws a cell's content (the document renderer lives above this layer;
// the library installs it at start). Without one, cells show no content.
void SetTableCellRenderer(CellContentRenderer renderer);
const CellContentRenderer& TableCellRenderer();

// Whether the host has started speech (the library installs the edit control's answer at
// start; unset, the view is silent, as the edit control is before speech starts).
void SetTableViewSpeechGate(std::function<bool()> gate);
