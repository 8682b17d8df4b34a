// The header cells and grid of a table written in tab form inside a line, drawn from
// the geometry its layout left on the table's markup element.
#include <vector>

#include "editctl/base/DomHelpers.h"
#include "editctl/base/StringLists.h"
#include "editctl/model/NodeModel.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/render/RenderColors.h"
#include "editctl/render/Renderer.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"

namespace {

std::vector<int> IntList(const xml::Node& element, std::string_view name) {
  std::vector<int> values;
  ParseCommaIntList(values, text::Utf16ToUtf8(ReadAttributeText(element, name)));
  return values;
}

struct TableGeometry {
  RECT box{};  // the node's left and top, the table's size
  std::vector<int> rows;
  std::vector<int> columns;
  xml::Node element;
};

// False when anything the drawing needs is missing.
bool ReadGeometry(const CCharNode& node, TableGeometry& out) {
  if (!node.IsCode3976Node()) return false;
  const CCharNodes* body = nullptr;
  for (int k = 0; k < node.links.GetCount() && body == nullptr; ++k) {
    if (node.links.GetItem(k)->element) body = node.links.GetItem(k);
  }
  if (body == nullptr) return false;
  try {
    out.element = body->element;
    const std::vector<int> size = IntList(out.element, "table_size");
    if (size.size() < 2) return false;
    out.rows = IntList(out.element, "row_positions");
    out.columns = IntList(out.element, "col_positions");
    if (out.rows.empty() || out.columns.empty()) return false;
    out.rows.back() -= 1;
    out.box = RECT{node.rect.left, node.rect.top, node.rect.left + size[0], node.rect.top + size[1] - 1};
    return true;
  } catch (...) {
    return false;
  }
}

void Fill(HDC dc, RECT r, const DrawScale& scale, HBRUSH brush) {
  ScaleRect(r, scale.from, scale.to);
  FillRect(dc, &r, brush);
}

// On screen the table's vertical-read icon goes over whatever was drawn of the table,
// on every way out.
class VerticalReadIconAfter {
 public:
  VerticalReadIconAfter(HDC dc, const CCharNode& node, bool printing) : dc_(dc), node_(node), printing_(printing) {}
  ~VerticalReadIconAfter() {
    if (!printing_) node_.DrawVerticalReadIcon(dc_);
  }
  VerticalReadIconAfter(const VerticalReadIconAfter&) = delete;
  VerticalReadIconAfter& operator=(const VerticalReadIconAfter&) = delete;

 private:
  HDC dc_;
  const CCharNode& node_;
  bool printing_;
};

}  // namespace

void DrawTabTableBackground(const RenderHolder& holder, HDC dc, const CCharNode& node, const DrawScale& scale,
                            bool printing) {
  if (!node.IsCode3976Node()) return;
  const VerticalReadIconAfter icon(dc, node, printing);
  TableGeometry g;
  if (!ReadGeometry(node, g)) return;
  const int headerColumns = ReadAttributeInt(g.element, "header_column_num", 0);
  const int headerRows = ReadAttributeInt(g.element, "header_row_num", 0);
  if (headerColumns <= 0 && headerRows <= 0) return;
  COLORREF fill = 0;
  const std::string colorText = text::Utf16ToUtf8(ReadAttributeText(g.element, "header_color"));
  if (!HeaderFillColor(colorText, holder.colors.background, &fill)) return;
  HBRUSH brush = CreateSolidBrush(fill);
  const int left = g.box.left;
  const int top = g.box.top;
  for (std::size_t i = 0; i + 1 < g.rows.size(); ++i) {
    for (std::size_t j = 0; j + 1 < g.columns.size(); ++j) {
      if (static_cast<int>(j) >= headerColumns && static_cast<int>(i) >= headerRows) continue;
      Fill(dc, RECT{left + g.columns[j], top + g.rows[i], left + g.columns[j + 1], top + g.rows[i + 1]}, scale,
           brush);
    }
  }
  DeleteObject(brush);
}

void DrawTabTableGrid(const RenderHolder& holder, HDC dc, const CCharNode& node, const DrawScale& scale,
                      bool printing) {
  if (!node.IsCode3976Node()) return;
  const VerticalReadIconAfter icon(dc, node, printing);
  TableGeometry g;
  if (!ReadGeometry(node, g)) return;
  RECT unit{0, 0, 1, 1};
  ScaleRect(unit, scale.from, scale.to);
  HPEN pen = CreatePen(PS_SOLID, std::max(1, static_cast<int>(unit.right - unit.left)), holder.colors.text);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  auto line = [&](RECT r) {
    ScaleRect(r, scale.from, scale.to);
    MoveToEx(dc, r.left, r.top, nullptr);
    LineTo(dc, r.right, r.bottom);
  };
  for (const int y : g.rows) line(RECT{g.box.left, g.box.top + y, g.box.right, g.box.top + y});
  for (const int x : g.columns) line(RECT{g.box.left + x, g.box.top, g.box.left + x, g.box.bottom});
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}
