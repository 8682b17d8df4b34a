// The table editor's drawing of a 200-row, 50-column table whose cells hold text,
// Japanese text and now and then a formula:
//   LayoutAndDraw   the table loaded into a model, every cell's content laid out to size
//                   the strips, and every cell drawn (the painter clips to one screen);
//   ScreenRepaint   one screen of the laid-out table painted again (pictures kept);
//   CellEditRedraw  one cell's content replaced and only that cell painted again;
//   CellRepaint     that cell painted again with nothing changed.
#include <benchmark/benchmark.h>

#include <QImage>

#include <string>

#include "bench/support/MixedDocument.h"
#include "editctl/tables/TableDrawing.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/xml/Document.h"
#include "editctl/window/DrawingExports.h"

namespace {

constexpr int kRows = 200;
constexpr int kColumns = 50;
constexpr RECT kEverywhere{-100000, -100000, 100000, 100000};

std::string CellContent(int row, int column) {
  const int kind = (row * kColumns + column) % 7;
  if (kind == 0) return std::string("<p>") + kQuadraticFormula + "</p>";
  if (kind % 3 == 1) return "<p>行 " + std::to_string(row + 1) + " の値</p>";
  return "<p>cell " + std::to_string(row + 1) + "," + std::to_string(column + 1) + "</p>";
}

std::string TableMarkup() {
  std::string markup = "<table row_num='" + std::to_string(kRows) + "' column_num='" + std::to_string(kColumns) +
                       "' header_row_num='1' header_column_num='1' "
                       "header_color='rgba(120,170,255,0.5)'>";
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      markup += "<cell row='" + std::to_string(r + 1) + "' col='" + std::to_string(c + 1) +
                "' row_num='1' column_num='1' border_left='1' border_top='1' "
                "border_right='1' border_bottom='1'>" +
                CellContent(r, c) + "</cell>";
    }
  }
  return markup + "</table>";
}

const xml::Document &TableDocument() {
  static const xml::Document doc = [] {
    xml::Document d;
    d.loadXML(std::string_view(TableMarkup()));
    return d;
  }();
  return doc;
}

// A screen with the table laid out on it.
struct View {
  View() : image(1000, 700, QImage::Format_RGB32), drawing(TableCellContentRenderer()) {
    image.fill(Qt::white);
    dc = CreateDCForImage(&image);
    const xml::Node table = TableDocument().documentElement();
    ok = model.LoadTable(table).ok && LoadTableStrips(model, table, drawing.Measure(model), columns, rows);
  }
  ~View() { DeleteDC(dc); }
  View(const View &) = delete;
  View &operator=(const View &) = delete;

  QImage image;
  HDC dc = nullptr;
  CTableModel model;
  CTableStrip columns;
  CTableStrip rows;
  CTableDrawing drawing;
  bool ok = false;
};

void BM_TableLayoutAndDraw(benchmark::State &state) {
  for (auto _ : state) {
    View view;
    if (!view.ok) {
      state.SkipWithError("the table did not load");
      return;
    }
    view.drawing.Draw(view.dc, view.model, view.columns, view.rows, kEverywhere, true);
    benchmark::DoNotOptimize(view.image.constBits());
  }
  state.counters["cells"] = kRows * kColumns;
}
BENCHMARK(BM_TableLayoutAndDraw)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TableScreenRepaint(benchmark::State &state) {
  View view;
  if (!view.ok) {
    state.SkipWithError("the table did not load");
    return;
  }
  const RECT screen{0, 0, 1000, 700};
  view.drawing.Draw(view.dc, view.model, view.columns, view.rows, screen, true);
  for (auto _ : state) {
    view.drawing.Draw(view.dc, view.model, view.columns, view.rows, screen, true);
    benchmark::DoNotOptimize(view.image.constBits());
  }
}
BENCHMARK(BM_TableScreenRepaint)->Unit(benchmark::kMillisecond);

void BM_TableCellEditRedraw(benchmark::State &state) {
  View view;
  if (!view.ok) {
    state.SkipWithError("the table did not load");
    return;
  }
  view.drawing.Draw(view.dc, view.model, view.columns, view.rows, kEverywhere, true);
  xml::Document contents[2];
  contents[0].loadXML(std::string_view("<OrvaneDocument><body><p>変更した値 42</p></body></OrvaneDocument>"));
  contents[1].loadXML(
      std::string_view(std::string("<OrvaneDocument><body><p>") + kQuadraticFormula + "</p></body></OrvaneDocument>"));
  int turn = 0;
  for (auto _ : state) {
    view.model.SetCellContent(3, 4, contents[turn]);
    turn = 1 - turn;
    const auto cell = CellRectAt(view.model, 3, 4, view.columns, view.rows);
    view.drawing.Draw(view.dc, view.model, view.columns, view.rows, cell.value_or(RECT{}), true);
    benchmark::DoNotOptimize(view.image.constBits());
  }
}
BENCHMARK(BM_TableCellEditRedraw)->Unit(benchmark::kMicrosecond);

// The same repaint of one cell with nothing changed: what the walk over the cells costs
// beside laying the changed content out again.
void BM_TableCellRepaint(benchmark::State& state) {
  View view;
  if (!view.ok) {
    state.SkipWithError("the table did not load");
    return;
  }
  view.drawing.Draw(view.dc, view.model, view.columns, view.rows, kEverywhere, true);
  const RECT cell = CellRectAt(view.model, 3, 4, view.columns, view.rows).value_or(RECT{});
  for (auto _ : state) {
    view.drawing.Draw(view.dc, view.model, view.columns, view.rows, cell, true);
    benchmark::DoNotOptimize(view.image.constBits());
  }
}
BENCHMARK(BM_TableCellRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
