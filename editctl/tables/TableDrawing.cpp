/*
 * Paints a cell-form table into a device context, layer by layer. Draw asks the two strips for a
 * rectangle per cell, hands the cells that meet the paint rectangle to DrawCell, and then lays the
 * outline and the selection frame over them. Cell contents come from PictureOf, which has the
 * renderer make a picture from a copy without reading marks and keeps it under the cell's index.
 * MeasureCell uses the same pictures, so the sizes given to the strips are those of what is
 * painted later. As the pictures go by index, Draw first cuts or grows their list to the model's
 * cell count.
 */
#include "editctl/tables/TableDrawing.h"

#include <algorithm>
#include <string>

#include "editctl/render/RenderColors.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/text/Encoding.h"
#include "platform/win/Rect.h"
#include "platform/win/SystemMetrics.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The standard desktop's button shadow: the guides between slots.
constexpr COLORREF kGuideColor = RGB(160, 160, 160);
constexpr int kSelectionFrameWidth = 3;
// The mark of the current cell: a frame of the highlight's text colour along the inner
// edge of its lines (this far in), this wide.
constexpr int kCurrentFrameInset = 0;
constexpr int kCurrentFrameWidth = 2;

// Characters that only steer reading aloud.
bool IsReadingMark(const xml::Node& node) {
  if (!node.isElementNamed(u"char")) return false;
  const std::u16string text = node.text();
  return text == u"HalfSpace" || text == u"HighlightSplit";
}

// Works depth first, so that emptiness travels upwards: an element whose only child disappears is
// itself removed by the level above. A `p` stays even when emptied, and so does an element that
// had no children to begin with.
void RemoveReadingMarks(xml::Node parent) {
  xml::Node child = parent.firstChild();
  while (!child.isNull()) {
    // Taken before the child may be detached, because a removed node no longer leads to its
    // sibling.
    const xml::Node next = child.nextSibling();
    if (IsReadingMark(child)) {
      parent.removeChild(child);
    } else if (child.hasChildNodes()) {
      RemoveReadingMarks(child);
      // An element holding nothing but marks has nothing left to draw.
      if (!child.hasChildNodes() && !child.isElementNamed(u"p")) parent.removeChild(child);
    }
    child = next;
  }
}

// The rectangle one pixel wider at the left and top, where a cell's left and top lines
// lie.
RECT Widened(const RECT& r) { return RECT{r.left - 1, r.top - 1, r.right, r.bottom}; }

// FillRect leaves out the right and bottom edge, so r covers the pixels up to right - 1 and bottom
// - 1. The brush is freed when the function returns.
void Fill(HDC dc, const RECT& r, COLORREF color) {
  const gdi::OwnedObject brush(CreateSolidBrush(color));
  FillRect(dc, &r, static_cast<HBRUSH>(brush.get()));
}

// Draws nothing for a kind without a pen. LineTo stops before its end point, so the pixel at `to`
// stays unpainted and callers that need it must aim one pixel further.
void Line(HDC dc, int kind, COLORREF color, POINT from, POINT to) {
  const gdi::ScopedObject pen(dc, CreateLinePen(kind, color, 1));
  if (!pen.get()) return;
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
}

// The four lines of a cell on the pixels x = left, x = right - 1, y = top, y = bottom - 1
// of its outer rectangle.
void DrawBorders(HDC dc, const CellFormCell& cell, const RECT& outer, COLORREF color) {
  // An outer rectangle of 9, 9, 50, 30 gives the lines x = 9 and x = 49, y = 9 and y = 29.
  const int l = outer.left;
  const int t = outer.top;
  const int r = outer.right - 1;
  const int b = outer.bottom - 1;
  const auto& k = cell.borders;
  // Four equal sides are drawn as one closed path, so a dash pattern runs on round the corners
  // instead of starting again on each side. If their kind draws no line, the cell gets no border
  // at all.
  if (k[SIDE_LEFT] == k[SIDE_TOP] && k[SIDE_TOP] == k[SIDE_RIGHT] && k[SIDE_RIGHT] == k[SIDE_BOTTOM]) {
    const gdi::ScopedObject pen(dc, CreateLinePen(k[SIDE_LEFT], color, 1));
    if (!pen.get()) return;
    const POINT path[] = {{l, t}, {l, b}, {r, b}, {r, t}, {l, t}};
    Polyline(dc, path, 5);
    return;
  }
  Line(dc, k[SIDE_LEFT], color, {l, t}, {l, b});
  Line(dc, k[SIDE_TOP], color, {l, t}, {r, t});
  // The right and bottom lines reach one pixel past their corner, closing it.
  Line(dc, k[SIDE_RIGHT], color, {r, t}, {r, b + 1});
  Line(dc, k[SIDE_BOTTOM], color, {l, b}, {r + 1, b});
}

// A merged cell is judged by its first slot: with headerRows 1, a cell at row 0 that spans three
// rows is a header cell as a whole.
bool IsHeaderCell(const CellFormTable& table, const CellFormCell& cell) {
  return cell.column < table.headerColumns || cell.row < table.headerRows;
}

// The header fill over the background now set; none when the table's colour text is
// unreadable. An empty text fills white.
std::optional<COLORREF> HeaderFill(const CellFormTable& table, COLORREF background) {
  if (table.headerColor.empty()) return kWhite;
  COLORREF fill = 0;
  if (!HeaderFillColor(text::Utf16ToUtf8(table.headerColor), background, &fill)) return std::nullopt;
  return fill;
}

}  // namespace

SelectionColors SystemSelectionColors() { return {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)}; }

// The marks are taken out of the copy, because the cell's own document still needs them for
// reading aloud. A failed copy comes back null.
xml::Document PrepareCellContent(const xml::Document& content) {
  xml::Document copy = CopyCellContent(content);
  if (!copy.isNull()) RemoveReadingMarks(copy.documentElement());
  return copy;
}

POINT ContentOrigin(const RECT& box, SIZE content, int align) {
  int x = box.left;
  switch (align & kAlignHorzMask) {
    case kAlignCenter:
      // A box from 0 to 100 and content 60 wide give x = 0 + (100 - 60 - 0) / 2 = 20.
      x = box.left + (box.right - content.cx - box.left) / 2;
      break;
    case kAlignRight:
      x = box.right - content.cx;
      break;
    default:
      break;
  }
  // The vertical middle is the starting value, and it stays when the alignment bits name neither
  // top nor bottom.
  int y = box.top + (box.bottom - content.cy - box.top) / 2;
  switch (align & kAlignVertMask) {
    case kAlignTop:
      y = box.top;
      break;
    case kAlignBottom:
      y = box.bottom - content.cy;
      break;
    default:
      break;
  }
  // Content that does not fit is read from its start: the top, and the left edge unless
  // it is aligned otherwise.
  if (x < box.left || x > box.right || y < box.top || y > box.bottom) y = box.top;
  // A horizontal overflow corrects y but leaves x alone: content 120 wide, centred in a box from 0
  // to 100, keeps x = -10, and the clipping in DrawCell cuts it on both sides.
  return POINT{x, y};
}

// The caller owns the pen and must delete it. Callers have to expect null, which stands for a side
// without a line as well as for a failed creation.
HPEN CreateLinePen(int kind, COLORREF color, int width) {
  DWORD style = 0;
  switch (kind) {
    case TLK_SOLID:
      style = PS_SOLID;
      break;
    case TLK_DASH:
      style = PS_DASH;
      break;
    case TLK_DOT:
      style = PS_DOT;
      break;
    case TLK_DASHDOT:
      style = PS_DASHDOT;
      break;
    case TLK_DASHDOTDOT:
      style = PS_DASHDOTDOT;
      break;
    default:
      return nullptr;
  }
  // A geometric pen takes its colour from a brush, unlike one made by CreatePen.
  const LOGBRUSH brush{BS_SOLID, color, 0};
  return ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | style, static_cast<DWORD>(std::max(width, 1)), &brush, 0,
                      nullptr);
}

// The picture stays owned by pictures_. The pointer is good until this index is forgotten, its
// picture is remade, or the list is cut shorter.
CellContentPicture* CTableDrawing::PictureOf(const CellFormCell& cell, int index) {
  if (index < 0 || cell.content.isNull() || !renderer_) return nullptr;
  // Measuring may come before the first Draw, so the list grows here on demand.
  if (pictures_.size() <= static_cast<std::size_t>(index)) pictures_.resize(static_cast<std::size_t>(index) + 1);
  KeptPicture& kept = pictures_[static_cast<std::size_t>(index)];
  // A slot whose renderer returned no picture fails the first test, so the renderer is asked again
  // at the next call.
  if (!kept.picture || !(kept.content == cell.content) || kept.fontSize != cell.fontSize) {
    kept.picture = renderer_(PrepareCellContent(cell.content), cell.fontSize);
    kept.content = cell.content;
    kept.fontSize = cell.fontSize;
  }
  return kept.picture.get();
}

// The slot is reset and not erased, since erasing would move the later pictures to the wrong
// cells. An index past the list has nothing kept.
void CTableDrawing::Forget(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < pictures_.size()) {
    pictures_[static_cast<std::size_t>(index)] = KeptPicture{};
  }
}

CellContentSize CTableDrawing::MeasureCell(const CTableModel& model, int index) {
  if (index < 0 || index >= model.CellCount()) return {};
  const CellFormCell& cell = model.Cell(index);
  if (cell.empty) return {};
  CellContentPicture* picture = PictureOf(cell, index);
  if (picture == nullptr) return {};
  const SIZE size = picture->Size();
  return CellContentSize{size.cx, size.cy};
}

CellContentMeasure CTableDrawing::Measure(const CTableModel& model) {
  return [this, &model](const CellFormCell& cell) {
    const auto& cells = model.Table().cells;
    // The index is worked out from the cell's address, so the cell must be an element of the
    // model's own list. A copy of a cell lies outside that range and measures 0 x 0.
    if (cells.empty() || &cell < cells.data() || &cell >= cells.data() + cells.size()) return CellContentSize{};
    return MeasureCell(model, static_cast<int>(&cell - cells.data()));
  };
}

void CTableDrawing::DrawCell(HDC dc, const CTableModel& model, int index, const RECT& outer) {
  const CellFormCell& cell = model.Cell(index);
  const CellFormTable& table = model.Table();
  // Leaves out the left and top lines, but the right and bottom lines still lie inside, on right -
  // 1 and bottom - 1. That is why the colour is filled before the borders are drawn.
  const RECT inner{outer.left + 1, outer.top + 1, outer.right, outer.bottom};

  // A selected cell is drawn in the highlight colours whatever its own, so that a
  // low-vision user sees the selection as clearly as selected text.
  const COLORREF background = cell.selected ? selection_.fill : cell.cellColor.value;
  Fill(dc, inner, background);
  SetBkColor(dc, background);
  DrawBorders(dc, cell, outer, table.lineColor.value);
  SetBkColor(dc, background);

  std::optional<COLORREF> fill = cell.selected ? background : kWhite;
  if (IsHeaderCell(table, cell) && !cell.selected) {
    fill = HeaderFill(table, background);
    // One pixel less at the right and bottom, because the border lines there are already drawn and
    // would be covered.
    if (fill) Fill(dc, RECT{inner.left, inner.top, inner.right - 1, inner.bottom - 1}, *fill);
  }
  CellContentPicture* picture = cell.empty ? nullptr : PictureOf(cell, index);
  if (picture != nullptr) {
    const POINT at = ContentOrigin(inner, picture->Size(), cell.align);
    // Undoes the clipping, the shifted origin and the background mode at the end of this block, so
    // the frame below is drawn in the view's coordinates again.
    const gdi::SavedDc saved(dc);
    // Clipping has to come before the origin moves, as inner is given in the unshifted
    // coordinates.
    IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    OffsetViewportOrgEx(dc, at.x, at.y, nullptr);
    SetBkMode(dc, TRANSPARENT);
    const CellPictureColors colors = cell.selected ? CellPictureColors{fill, selection_.text, selection_.text}
                                                   : CellPictureColors{fill, cell.textColor.value, cell.mathColor.value};
    picture->Draw(dc, colors);
  }
  // Over the content, which may fill its whole box.
  if (cell.current && cell.selected) {
    const gdi::ScopedObject pen(dc, CreatePen(PS_SOLID, 1, selection_.text));
    const gdi::ScopedSelect hollow(dc, GetStockObject(NULL_BRUSH));
    for (int i = kCurrentFrameInset; i < kCurrentFrameInset + kCurrentFrameWidth; ++i) {
      // Rectangle leaves out its right and bottom edge, so the first pass ends on inner.right - 2,
      // just inside the border line. The two passes, i = 0 and i = 1, make a frame two pixels
      // wide.
      Rectangle(dc, inner.left + i, inner.top + i, inner.right - 1 - i, inner.bottom - 1 - i);
    }
  }
}

void CTableDrawing::Draw(HDC dc, const CTableModel& model, const CTableStrip& columns, const CTableStrip& rows,
                         const RECT& paint, bool guides) {
  if (dc == nullptr) return;
  const gdi::SavedDc saved(dc);
  pictures_.resize(static_cast<std::size_t>(model.CellCount()));

  if (guides) {
    const gdi::ScopedObject pen(dc, CreatePen(PS_SOLID, 1, kGuideColor));
    // Rectangle also fills the inside with this brush, which would wipe out cells already drawn,
    // so the guides need a loop of their own before them.
    const gdi::ScopedObject brush(dc, CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
    for (int i = 0; i < model.CellCount(); ++i) {
      const auto r = CellRect(model.Cell(i), columns, rows);
      if (r && RectsMeet(Widened(*r), paint)) Rectangle(dc, r->left - 1, r->top - 1, r->right, r->bottom);
    }
  }

  RECT all{};
  for (int i = 0; i < model.CellCount(); ++i) {
    const auto r = CellRect(model.Cell(i), columns, rows);
    if (!r) continue;
    const RECT outer = Widened(*r);
    // Cells outside the paint rectangle count too, otherwise the outline would close round the
    // repainted part and not round the table.
    UnionRect(&all, &all, &outer);
    if (RectsMeet(outer, paint)) DrawCell(dc, model, i, outer);
  }

  // Without the hollow brush the two Rectangle calls below would paint over the cells.
  const gdi::ScopedSelect noFill(dc, GetStockObject(NULL_BRUSH));
  if (!IsRectEmpty(&all)) {
    const gdi::ScopedObject pen(dc, CreatePen(PS_SOLID, 1, kBlack));
    Rectangle(dc, all.left, all.top, all.right, all.bottom);
  }
  if (model.Selecting()) {
    const RECT frame = SelectionFrame(model, columns, rows);
    if (!IsRectEmpty(&frame) && RectsMeet(Widened(frame), paint)) {
      const gdi::ScopedObject pen(dc, CreatePen(PS_SOLID, kSelectionFrameWidth, kBlack));
      // R2_NOT inverts the pixels under the pen and ignores its colour, so the frame shows on
      // white and on black cells alike.
      const int oldMix = SetROP2(dc, R2_NOT);
      Rectangle(dc, frame.left - 1, frame.top - 1, frame.right, frame.bottom);
      SetROP2(dc, oldMix);
    }
  }
}
