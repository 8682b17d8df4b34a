// Drawing of the cell-form table, checked on pixels: lines where a cell has them and of
// the kind it has, header fills, the selection's highlight and frame, content placed by its
// alignment and drawn once per change; and a picture of a whole table written as
// table_drawing.png into the test output folder for a person to look at.
#include "editctl/tables/TableDrawing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <string>
#include <vector>

#include "bench/support/MixedDocument.h"
#include "platform/gdi/Gdi.h"
#include "editctl/window/DrawingExports.h"
#include "tests/editctl/tables/TableModelFixture.h"
#include "tests/support/WhiteCanvas.h"

namespace {


using table_model_test::ParseElement;
using test_support::WhiteCanvas;

constexpr RECT kEverywhere{-10000, -10000, 10000, 10000};

QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

// A cell element; sides are file line codes (1 solid .. 5 dash-dot-dot, 0 none).
std::string Cell(int row, int column, const std::string& sides = "0000", const std::string& extra = "",
                 const std::string& content = "<p/>") {
  return "<cell row='" + std::to_string(row) + "' col='" + std::to_string(column) +
         "' row_num='1' column_num='1' border_left='" + sides.substr(0, 1) + "' border_top='" + sides.substr(1, 1) +
         "' border_right='" + sides.substr(2, 1) + "' border_bottom='" + sides.substr(3, 1) + "' " + extra + ">" +
         content + "</cell>";
}

CTableModel Load(const std::string& markup) {
  CTableModel model;
  const CellFormLoadResult result = model.LoadTable(ParseElement(markup));
  EXPECT_TRUE(result.ok) << result.message;
  return model;
}

// Strips of equal columns 100 wide from x 50 and rows 30 high from y 30.
struct Strips {
  Strips(int columnCount, int rowCount) {
    columns.Init(kColumnStrip, kViewColumnStrip, columnCount);
    rows.Init(kRowStrip, kViewRowStrip, rowCount);
  }
  CTableStrip columns;
  CTableStrip rows;
};

// Content is not needed where only lines and fills are looked at.
CellContentRenderer NoContent() {
  return [](const xml::Document&, int) { return std::unique_ptr<CellContentPicture>(); };
}

// A desktop's highlight: navy with yellow text.
constexpr SelectionColors kHighlight{RGB(0, 0, 128), RGB(255, 255, 0)};

void DrawTable(const WhiteCanvas& canvas, const CTableModel& model, const Strips& strips,
               CellContentRenderer renderer = NoContent()) {
  CTableDrawing drawing(std::move(renderer));
  drawing.SetSelectionColors(kHighlight);
  drawing.Draw(canvas.dc(), model, strips.columns, strips.rows, kEverywhere, true);
}

TEST(TableDrawing, LinesFillsTintAndFrameLandOnTheirPixels) {
  // Row 0 is a header row; cell (0,1) has only a solid left line; cell (1,1) has its own
  // colour. The bottom row is selected with (1,1) current.
  CTableModel model =
      Load("<table row_num='2' column_num='2' header_row_num='1' header_color='rgba(255,0,0,0.5)'>" + Cell(1, 1) +
           Cell(1, 2, "1000") + Cell(2, 1) + Cell(2, 2, "0000", "cell_color='c0ffc0'") + "</table>");
  model.SelectRange(SlotRange{1, 0, 1, 1}, true);
  ASSERT_TRUE(model.SetCurrentCell(1, 1));
  model.SetSelectionMode(true, 1, 0);
  const Strips strips(2, 2);  // cells x 50..150..250, y 30..60..90
  WhiteCanvas canvas(300, 120);
  DrawTable(canvas, model, strips);
  const QImage& image = canvas.image();

  EXPECT_EQ(image.pixel(100, 45), Rgb(255, 127, 127)) << "half-transparent red header over white";
  EXPECT_EQ(image.pixel(149, 45), Rgb(0, 0, 0)) << "the solid left line of (0,1)";
  EXPECT_EQ(image.pixel(100, 56), Rgb(255, 127, 127)) << "the fill reaches down to the cell's bottom line";
  // Selected cells take the desktop's highlight whatever their own colour; the current
  // one is framed in the highlight's text colour inside its lines.
  EXPECT_EQ(image.pixel(100, 75), Rgb(0, 0, 128)) << "selected cell in the highlight colour";
  EXPECT_EQ(image.pixel(149, 75), Rgb(0, 0, 128)) << "no line between (1,0) and (1,1)";
  EXPECT_EQ(image.pixel(200, 75), Rgb(0, 0, 128)) << "the current cell is highlighted too";
  EXPECT_EQ(image.pixel(150, 75), Rgb(255, 255, 0)) << "the current cell's frame, left";
  EXPECT_EQ(image.pixel(151, 75), Rgb(255, 255, 0)) << "two pixels wide";
  EXPECT_EQ(image.pixel(152, 75), Rgb(0, 0, 128)) << "then the highlight";
  EXPECT_EQ(image.pixel(200, 61), Rgb(255, 255, 0)) << "the current cell's frame, top";
  EXPECT_EQ(image.pixel(49, 40), Rgb(0, 0, 0)) << "outline, left";
  EXPECT_EQ(image.pixel(200, 29), Rgb(0, 0, 0)) << "outline, top";
  // The selection frame inverts: white outside the table turns black, the tint inside
  // turns to its opposite.
  EXPECT_EQ(image.pixel(200, 90), Rgb(0, 0, 0)) << "frame below the selection";
  EXPECT_EQ(image.pixel(200, 91), Rgb(255, 255, 255)) << "three pixels wide";
  EXPECT_EQ(image.pixel(200, 60), Rgb(0, 0, 255)) << "the selection frame inverts the current cell's frame";
  EXPECT_EQ(image.pixel(20, 75), Rgb(255, 255, 255)) << "nothing left of the table";
}

TEST(TableDrawing, HeaderColourTexts) {
  struct Case {
    const char* text;
    QRgb fill;
  };
  // Header cells of colour e0e0e0 (light grey), which a blend mixes in.
  const Case cases[] = {
      {"rgba(255,0,0,0.5)", Rgb(239, 112, 112)}, {"#00ff00", Rgb(0, 255, 0)},
      {"rgb(0, 0, 255)", Rgb(0, 0, 255)},        {"", Rgb(255, 255, 255)},
      {"nonsense", Rgb(224, 224, 224)},  // unreadable: no fill, the cell colour shows
  };
  for (const Case& c : cases) {
    const CTableModel model =
        Load(std::string("<table row_num='2' column_num='2' header_column_num='1' header_color='") + c.text + "'>" +
             Cell(1, 1, "0000", "cell_color='e0e0e0'") + Cell(1, 2, "0000", "cell_color='e0e0e0'") +
             Cell(2, 1, "0000", "cell_color='e0e0e0'") + Cell(2, 2, "0000", "cell_color='e0e0e0'") + "</table>");
    const Strips strips(2, 2);
    WhiteCanvas canvas(300, 120);
    DrawTable(canvas, model, strips);
    EXPECT_EQ(canvas.image().pixel(100, 45), c.fill) << c.text;
    EXPECT_EQ(canvas.image().pixel(100, 75), c.fill) << c.text << " (second row of the header column)";
    EXPECT_EQ(canvas.image().pixel(200, 45), Rgb(224, 224, 224)) << c.text << " (not a header cell)";
  }
}

TEST(TableDrawing, EachLineKindDrawsItsPattern) {
  // Row 0: one cell per kind, each with only its bottom line; its line lies on y 59.
  struct Case {
    const char* code;
    const char* kind;
    bool some;
    bool all;
  };
  const Case cases[] = {{"1", "solid", true, true},         {"2", "dashed", true, false},
                        {"3", "dotted", true, false},       {"4", "dash-dot", true, false},
                        {"5", "dash-dot-dot", true, false}, {"0", "none", false, false}};
  std::string markup = "<table row_num='2' column_num='6' line_color='ff0000'>";
  for (int i = 0; i < 6; ++i) {
    markup += Cell(1, i + 1, std::string("000") + cases[i].code) + Cell(2, i + 1);
  }
  const CTableModel model = Load(markup + "</table>");
  const Strips strips(6, 2);
  WhiteCanvas canvas(700, 120);
  DrawTable(canvas, model, strips);
  for (int i = 0; i < 6; ++i) {
    int blue = 0;
    int width = 0;
    // Inside the cell, clear of the table's outline and the neighbours' corners.
    for (int x = 50 + 100 * i + 2; x < 50 + 100 * (i + 1) - 3; ++x, ++width) {
      if (canvas.image().pixel(x, 59) == Rgb(0, 0, 255)) ++blue;
    }
    EXPECT_EQ(blue > 0, cases[i].some) << cases[i].kind << ": " << blue << " of " << width;
    EXPECT_EQ(blue == width, cases[i].all) << cases[i].kind << ": " << blue << " of " << width;
  }
}

TEST(TableDrawing, ContentStandsWhereItsAlignmentPutsIt) {
  const RECT box{100, 50, 200, 80};  // 100 wide, 30 high
  struct Case {
    const char* name;
    int align;
    SIZE content;
    POINT at;
  };
  const Case cases[] = {
      {"left middle", kAlignLeft | kAlignMiddle, {40, 10}, {100, 60}},
      {"centre top", kAlignCenter | kAlignTop, {40, 10}, {130, 50}},
      {"right bottom", kAlignRight | kAlignBottom, {40, 10}, {160, 70}},
      {"no bits: left and middle", 0, {41, 11}, {100, 59}},
      {"too wide, centred: left of the box, at the top", kAlignCenter | kAlignBottom, {140, 10}, {80, 50}},
      {"too wide, right", kAlignRight | kAlignMiddle, {140, 10}, {60, 50}},
      {"too high, bottom", kAlignLeft | kAlignBottom, {40, 50}, {100, 50}},
  };
  for (const Case& c : cases) {
    const POINT at = ContentOrigin(box, c.content, c.align);
    EXPECT_EQ(at.x, c.at.x) << c.name;
    EXPECT_EQ(at.y, c.at.y) << c.name;
  }
}

TEST(TableDrawing, ReadingMarksAreNotDrawn) {
  xml::Document content;
  ASSERT_TRUE(content.loadXML(
      std::string_view("<OrvaneDocument><body><p>a<char>HalfSpace</char><span><char>HighlightSplit</char></span>"
                       "<char>alpha</char></p><p/></body></OrvaneDocument>")));
  const xml::Document prepared = PrepareCellContent(content);
  EXPECT_EQ(text::Utf16ToUtf8(prepared.documentElement().xml()),
            "<OrvaneDocument><body><p>a<char>alpha</char></p><p/></body></OrvaneDocument>");
  EXPECT_NE(text::Utf16ToUtf8(content.documentElement().xml()).find("HalfSpace"), std::string::npos)
      << "the cell keeps its own content";
  EXPECT_TRUE(PrepareCellContent(xml::Document::null()).isNull());
}

// Counts the pictures made, to see what a repaint lays out again.
struct CountingRenderer {
  int made = 0;
  CellContentRenderer Renderer() {
    return [this](const xml::Document& content, int size) {
      ++made;
      return TableCellContentRenderer()(content, size);
    };
  }
};

TEST(TableDrawing, APictureIsMadeOncePerContent) {
  CTableModel model = Load("<table row_num='1' column_num='3'>" + Cell(1, 1, "1111", "", "<p>a</p>") +
                           Cell(1, 2, "1111", "", "<p>b</p>") + Cell(1, 3) + "</table>");
  const Strips strips(3, 1);
  WhiteCanvas canvas(400, 80);
  CountingRenderer counter;
  CTableDrawing drawing(counter.Renderer());
  drawing.Draw(canvas.dc(), model, strips.columns, strips.rows, kEverywhere, false);
  EXPECT_EQ(counter.made, 2) << "the empty cell needs none";
  drawing.Draw(canvas.dc(), model, strips.columns, strips.rows, kEverywhere, false);
  EXPECT_EQ(counter.made, 2);

  xml::Document replaced;
  ASSERT_TRUE(replaced.loadXML(std::string_view("<OrvaneDocument><body><p>c</p></body></OrvaneDocument>")));
  ASSERT_TRUE(model.SetCellContent(0, 1, replaced));
  drawing.Draw(canvas.dc(), model, strips.columns, strips.rows, kEverywhere, false);
  EXPECT_EQ(counter.made, 3) << "only the changed cell again";
  // A cell outside the paint rectangle is neither laid out nor drawn.
  drawing.Forget(0);
  drawing.Draw(canvas.dc(), model, strips.columns, strips.rows, RECT{200, 30, 300, 60}, false);
  EXPECT_EQ(counter.made, 3);
  EXPECT_GT(drawing.MeasureCell(model, 0).width, 0);
  EXPECT_EQ(counter.made, 4);
  EXPECT_EQ(drawing.MeasureCell(model, 2).width, 0);
  EXPECT_EQ(drawing.MeasureCell(model, 3).width, 0);
  EXPECT_EQ(drawing.MeasureCell(model, -1).width, 0);
}

TEST(TableDrawing, HeaderBoxesShowTheHighlight) {
  CTableStrip columns;
  columns.Init(kColumnStrip, kViewColumnStrip, 5);
  WhiteCanvas canvas(600, 40);
  columns.SetHighlight(1, 2, false);
  columns.Draw(canvas.dc(), kEverywhere);
  EXPECT_EQ(canvas.image().pixel(55, 5), Rgb(240, 240, 240)) << "an ordinary box";
  EXPECT_EQ(canvas.image().pixel(155, 5), Rgb(255, 180, 100)) << "the highlight while not active";
  EXPECT_EQ(canvas.image().pixel(149, 5), Rgb(160, 160, 160)) << "the outline between boxes";
  int inked = 0;
  for (int x = 460; x < 540; ++x) {
    for (int y = 5; y < 25; ++y) inked += canvas.image().pixel(x, y) == Rgb(0, 0, 0) ? 1 : 0;
  }
  EXPECT_GT(inked, 5) << "the number 5 in the last box";
  columns.SetHighlight(1, 1, true);
  columns.Draw(canvas.dc(), kEverywhere);
  EXPECT_EQ(canvas.image().pixel(155, 5), Rgb(0, 120, 215)) << "the highlight while active";
}

TEST(TableDrawing, WritesAPictureOfAWholeTable) {
  // A header row and column, a cell spanning two columns, one spanning two rows, lines of
  // every kind, coloured cells and text, a formula and Japanese text.
  const std::string markup =
      std::string(
          "<table row_num='4' column_num='4' header_row_num='1' header_column_num='1' "
          "header_color='rgba(120,170,255,0.5)' line_color='0'>") +
      Cell(1, 1, "1111", "", "<p>表</p>") + Cell(1, 2, "1111", "horz_align='center'", "<p>解の公式</p>") +
      Cell(1, 3, "1111", "horz_align='center'", "<p>English</p>") + Cell(1, 4, "1111", "", "<p>数</p>") +
      Cell(2, 1, "1111", "", "<p>行 1</p>") +
      "<cell row='2' col='2' row_num='1' column_num='2' border_left='1' border_top='1' border_right='1' "
      "border_bottom='2' cell_color='e0f0ff' horz_align='center'><p>" +
      kQuadraticFormula + "</p></cell>" + Cell(2, 4, "3333", "text_color='ff'", "<p>赤い字</p>") +
      Cell(3, 1, "1111", "", "<p>行 2</p>") +
      "<cell row='3' col='2' row_num='2' column_num='1' border_left='4' border_top='1' border_right='5' "
      "border_bottom='1' vert_align='bottom'><p>二行にまたがる</p></cell>" +
      Cell(3, 3, "1111", "cell_color='c0ffc0'", "<p>緑のセル</p>") + Cell(3, 4, "1000", "", "<p>左だけ</p>") +
      Cell(4, 1, "1111", "", "<p>行 3</p>") + Cell(4, 3, "1111", "", "<p>a + b</p>") + Cell(4, 4) + "</table>";
  CTableModel model = Load(markup);
  model.SelectRange(SlotRange{3, 2, 3, 3}, true);
  model.SetSelectionMode(true, 3, 2);
  CTableStrip columns;
  columns.InitSizes(kColumnStrip, kViewColumnStrip, {70, 150, 130, 110});
  CTableStrip rows;
  rows.InitSizes(kRowStrip, kViewRowStrip, {34, 70, 40, 40});
  WhiteCanvas canvas(530, 230);
  CTableDrawing drawing(TableCellContentRenderer());
  drawing.Draw(canvas.dc(), model, columns, rows, kEverywhere, true);
  columns.Draw(canvas.dc(), kEverywhere);
  rows.Draw(canvas.dc(), kEverywhere);

  const QImage& image = canvas.image();
  const auto count = [&image](RECT r, const auto& test) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += test(QColor(image.pixel(x, y))) ? 1 : 0;
    }
    return n;
  };
  const auto dark = [](const QColor& c) { return c.value() < 100; };
  const auto blue = [](const QColor& c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; };
  const auto red = [](const QColor& c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
  EXPECT_GT(count(RECT{125, 31, 265, 63}, dark), 20) << "Japanese text in the header";
  EXPECT_GT(count(RECT{125, 65, 400, 133}, blue), 20) << "the formula in mathematics blue";
  EXPECT_GT(count(RECT{405, 65, 505, 133}, red), 20) << "red text";
  EXPECT_EQ(QColor(image.pixel(52, 32)), QColor(187, 212, 255)) << "header fill, half-transparent blue on white";

  QDir().mkpath(SAYVANE_TEST_OUTPUT_DIR);
  const std::string path = std::string(SAYVANE_TEST_OUTPUT_DIR) + "/table_drawing.png";
  EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
}

}  // namespace
