// The control painted in the Qt host widget: a document a user would write (Japanese and
// English paragraphs, headings, fractions, radicals, scripts, sums with limits, a
// bracketed matrix, a numbered equation array, a table, ruby, spans and a group box),
// loaded through the control's own message and shown as pages and as the plain display.
// The tests write paint_pages.png and paint_plain.png into the test output folder for a
// person to look at, and probe the pixels a reader of mathematics relies on: the
// fraction bar between numerator and denominator, the radical's bar over its radicand,
// line-end marks inside their boxes, an equation array's rows and numbers apart, and a
// selection drawn inverted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "editctl/model/CharNode.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/LineBlock.h"
#include "editctl/tables/TableMarkup.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "tests/support/ControlScreenshotFixture.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/QtHost.h"
#include "platform/win/Rect.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace {

std::string U(const std::string& ch) { return "<munit>" + ch + "</munit>"; }
std::string E(const std::string& entity) { return "<munit entity=\"1\">" + entity + "</munit>"; }
std::string Units(const std::string& chars) {
  std::string out;
  for (char ch : chars) out += U(std::string(1, ch));
  return out;
}
std::string Link(const std::string& type, const std::string& content) {
  return "<mlink type=\"" + type + "\">" + content + "</mlink>";
}
std::string Frac(const std::string& upper, const std::string& under) {
  return "<munit entity=\"1\">frac" + Link("upper", upper) + Link("under", under) + "</munit>";
}
std::string Sqrt(const std::string& radicand) { return "<munit entity=\"1\">sqrt" + Link("under", radicand) + "</munit>"; }
std::string Math(const std::string& content) { return "<mblock>" + content + "</mblock>"; }
std::string Tab() { return E("Tab"); }

std::string SampleDocument() {
  const std::string quadratic =
      Units("x") + E("equal") +
      Frac(U("-") + U("b") + E("pm") + Sqrt("<munit>b" + Link("rsup", U("2")) + "</munit>" + Units("-4ac")),
           Units("2a"));
  const std::string sum = "<munit entity=\"1\">sum" + Link("upper", U("n")) + Link("under", Units("k=1")) + "</munit>" +
                          U("k") + U("=") + Frac(Units("n(n+1)"), U("2"));
  const std::string limit = "<munit entity=\"1\">lim" + Link("under", U("x") + E("rightarrow") + E("infty")) +
                            "</munit>" + Frac(U("1"), U("x")) + U("=") + U("0");
  const std::string matrix = Units("A=") + "<marray type=\"bracket\"><melem>" + U("1") + Tab() + U("2") +
                             "</melem><melem>" + U("3") + Tab() + U("4") + "</melem></marray>";
  // A numbered equation array numbers its rows itself: "(1)", "(2)" at its right edge.
  const std::string eqnarray = "<marray type=\"eqnarray\"><melem>" + Units("x+y") + Tab() + U("=") + Tab() + U("3") +
                               "</melem><melem>" + Units("x-y") + Tab() + U("=") + Tab() + U("1") + "</melem></marray>";
  const std::string table =
      "<table use_marray_data=\"1\" row_num=\"2\" column_num=\"3\" header_row_num=\"1\">"
      "<cell row=\"1\" col=\"1\"><p>x</p></cell><cell row=\"1\" col=\"2\"><p>f(x)</p></cell>"
      "<cell row=\"1\" col=\"3\"><p>備考</p></cell><cell row=\"2\" col=\"1\"><p>1</p></cell>"
      "<cell row=\"2\" col=\"2\"><p>2</p></cell><cell row=\"2\" col=\"3\"><p>増加</p></cell></table>";
  return "<p style=\"section\">二次方程式 Quadratic equations</p>"
         "<p>二次方程式 " + Math(U("a") + "<munit>x" + Link("rsup", U("2")) + "</munit>" + Units("+bx+c=0")) +
         " の解は次の式で与えられます。The roots are</p>"
         "<p>" + Math(quadratic) + "</p>"
         "<p>Sums and limits: " + Math(sum) + " and " + Math(limit) + "</p>"
         "<p>行列 Matrix " + Math(matrix) + " の行列式は <mblock>" + U("x") + "<munit>y" + Link("rsub", U("i")) +
         "</munit></mblock> で表します。</p>"
         "<p>連立方程式 Simultaneous equations " + Math(eqnarray) + "</p>"
         "<p>" + table + "</p>"
         "<p>ルビ <ruby><rb>漢字</rb><rt>かんじ</rt></ruby> and spans <span voice=\"slow\">ゆっくり読む</span>, "
         "<span style=\"color:#ff0000\">red text</span>.</p>"
         "<p style=\"ExGroupStart\" groupstyle=\"color:#0060C0;width:2;radius:8;\">問1　次の式を計算しなさい。</p>"
         "<p style=\"ExGroupItem\">(1) " + Math(Frac(U("1"), U("2")) + U("+") + Frac(U("1"), U("3"))) + "</p>"
         "<p style=\"ExGroupEnd\">(2) " + Math(Sqrt(Units("16")) + U("+") + Units("3")) + "</p>"
         "<p style=\"subsection\">まとめ Summary</p>"
         "<p>English and 日本語 share the page; the formula stays in its line.</p>";
}

// What the window's client area shows, and where a document point lands in it.
class Screen {
 public:
  Screen(HWND hwnd, CEditCtrl& control) : image_(*WindowBackingImage(hwnd)), origin_(control.ViewOrigin()) {}
  RECT ToClient(RECT r) const {
    OffsetRect(&r, -origin_.x, -origin_.y);
    return r;
  }
  bool Ink(int x, int y, QRgb paper) const {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return false;
    return (image_.pixel(x, y) & 0xFFFFFF) != (paper & 0xFFFFFF);
  }
  QRgb Pixel(int x, int y) const { return image_.pixel(x, y) & 0xFFFFFF; }
  // The first row in [top, bottom) where column x shows ink; nullopt when none.
  std::optional<int> FirstInkRow(int x, int top, int bottom, QRgb paper) const {
    for (int y = top; y < bottom; ++y) {
      if (Ink(x, y, paper)) return y;
    }
    return std::nullopt;
  }

 private:
  QImage image_;
  POINT origin_;
};

// A fraction's numerator and denominator; a radical's radicand.
const CCharNodes* Numerator(const CCharNode& node) { return node.links.FindLink(LK_LIMIT_UPPER); }
const CCharNodes* Denominator(const CCharNode& node) {
  const CCharNodes* under = node.links.FindLink(LK_UNDER);
  return under != nullptr ? under : node.links.FindLink(LK_LIMIT_UNDER);
}
const CCharNodes* Radicand(const CCharNode& node) { return node.links.FindLink(LK_UNDER2); }
bool IsFraction(const CCharNode& node) {
  return HasCodeAttribute(node.GetCodeDataForDisplay(false), CODEATTR_FRACTION) && Numerator(node) != nullptr &&
         Denominator(node) != nullptr;
}
bool IsRadical(const CCharNode& node) {
  return HasCodeAttribute(node.GetCodeDataForDisplay(false), CODEATTR_RADICAL) && Radicand(node) != nullptr;
}

class PaintScreenshotTest : public ControlScreenshotFixture {
 protected:
  void SetUp() override {
    win::ResetWindowSystem();
    InstallTableMarkupHooks();
    ASSERT_TRUE(RegisterEditControlClass());
  }

  // A control of the given style in a host widget of the given size, holding the
  // sample document.
  void Show(DWORD style, int width, int height) {
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML("<OrvaneDocument version=\"2.6\"><head><title>数学ノート Math notes</title>"
                            "<paper pagenumber=\"1\"/></head><body fontsize=\"12pt\">" + SampleDocument() +
                            "</body></OrvaneDocument>"));
    ShowDocument(style, width, height, doc);
  }

  // The first node of the document that matches, with its line.
  template <typename Match>
  CCharNode* Find(Match match) {
    for (int i = 0; i < c_->lines.GetCount(); ++i) {
      CLineBlock* line = c_->lines.GetItem(i);
      for (int k = 0; k < line->GetFlatCount(); ++k) {
        if (match(*line->GetFlatNode(k))) return line->GetFlatNode(k);
      }
    }
    return nullptr;
  }

  // The fraction bar lies between its numerator and its denominator, across the
  // numerator's width; the radical's bar lies over its radicand, across it.
  void ExpectFractionBarAndRadical() {
    const Screen screen(control_, *c_);
    CCharNode* fraction = Find(IsFraction);
    ASSERT_NE(fraction, nullptr);
    const RECT upper = screen.ToClient(Numerator(*fraction)->rect);
    const RECT under = screen.ToClient(Denominator(*fraction)->rect);
    ASSERT_LE(upper.bottom, under.top + 1);
    const int middle = (upper.left + upper.right) / 2;
    // Between the two parts (a glyph may reach a pixel out of its box).
    const std::optional<int> bar = screen.FirstInkRow(middle, upper.bottom - 1, under.top + 2, Paper());
    ASSERT_TRUE(bar.has_value()) << "no fraction bar under the numerator";
    EXPECT_TRUE(screen.Ink(upper.left + 1, *bar, Paper()) || screen.Ink(upper.left + 1, *bar + 1, Paper()));
    EXPECT_TRUE(screen.Ink(upper.right - 2, *bar, Paper()) || screen.Ink(upper.right - 2, *bar + 1, Paper()));

    CCharNode* radical = Find(IsRadical);
    ASSERT_NE(radical, nullptr);
    const RECT sign = screen.ToClient(radical->rect);
    const RECT radicand = screen.ToClient(Radicand(*radical)->rect);
    const int across = (radicand.left + radicand.right) / 2;
    const std::optional<int> over = screen.FirstInkRow(across, sign.top, radicand.top + 1, Paper());
    ASSERT_TRUE(over.has_value()) << "no radical bar over the radicand";
    EXPECT_TRUE(screen.Ink(radicand.right - 2, *over, Paper()) || screen.Ink(radicand.right - 2, *over + 1, Paper()));
    // The sign itself stands left of the radicand.
    bool signInk = false;
    for (int y = sign.top; y < sign.bottom && !signInk; ++y) {
      for (int x = sign.left; x < radicand.left && !signInk; ++x) signInk = screen.Ink(x, y, Paper());
    }
    EXPECT_TRUE(signInk);
  }

  // Every line end shows its mark inside the box layout gave it: ink there, and none in
  // the room after it (a name drawn instead, or a mark wider than its box, would spill
  // over the text before it and into that room).
  void ExpectLineEndMarksInTheirBoxes() {
    const Screen screen(control_, *c_);
    int checked = 0;
    for (int i = 0; i < c_->lines.GetCount(); ++i) {
      const CLineBlock* line = c_->lines.GetItem(i);
      const CCharNode* end = line->GetCount() > 0 ? line->GetItem(line->GetCount() - 1) : nullptr;
      // Group lines carry their frame on from the line's end; lines below the window
      // are not shown.
      if (end == nullptr || end->GetCharCode() != U'\r' || line->GetLineStyle() > 3) continue;
      const RECT box = screen.ToClient(end->rect);
      if (box.bottom > host_->height()) continue;
      bool inked = false;
      int spilled = 0;
      for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right && !inked; ++x) inked = screen.Ink(x, y, Paper());
        for (int x = box.right + 2; x < box.right + 30; ++x) spilled += screen.Ink(x, y, Paper()) ? 1 : 0;
      }
      EXPECT_TRUE(inked) << "line " << i << " shows no end mark";
      EXPECT_EQ(spilled, 0) << "line " << i << " has ink after its end mark";
      ++checked;
    }
    EXPECT_GE(checked, 8);
  }

  // The numbered equation array reads "x + y = 3 (1)": the rows' characters stand apart,
  // nothing is drawn in the labels' red, and each row's number stands clear, right of
  // its row.
  void ExpectEquationArrayRowsApart() {
    const Screen screen(control_, *c_);
    const CCharNode* array = Find([](const CCharNode& node) { return node.IsNumberedEqnArray(); });
    ASSERT_NE(array, nullptr);
    const CCharNodes& body = *array->links.GetItem(0);
    const RECT shown = screen.ToClient(body.rect);
    for (int y = shown.top; y < shown.bottom; ++y) {
      for (int x = shown.left; x < shown.right; ++x) ASSERT_NE(screen.Pixel(x, y), qRgb(255, 0, 0) & 0xFFFFFF);
    }
    int rows = 0;
    RECT row{};
    bool open = false;
    for (int i = 0; i < body.GetCount(); ++i) {
      const CCharNode& node = *body.GetItem(i);
      if (!node.HasCodeFlag0010()) {
        if (node.IsControl()) continue;
        const RECT r = screen.ToClient(node.rect);
        if (open) {
          EXPECT_LE(row.right, r.left) << "row " << rows << " node " << i << " overlaps the one before";
        }
        row = open ? RECT{row.left, std::min(row.top, r.top), r.right, std::max(row.bottom, r.bottom)} : r;
        open = true;
        continue;
      }
      ASSERT_TRUE(open);
      // The number: the ink run that ends at the array's right edge, within the row.
      const RECT separator = screen.ToClient(node.rect);
      const QRgb fill = screen.Pixel((separator.left + separator.right) / 2, (row.top + row.bottom) / 2);
      // Inside the row, clear of the array's frame.
      auto columnInked = [&](int x) {
        for (int y = std::max(row.top, shown.top + 2); y < std::min(row.bottom, shown.bottom - 2); ++y) {
          if (screen.Ink(x, y, fill)) return true;
        }
        return false;
      };
      int x = shown.right - 3;
      while (x > row.right && !columnInked(x)) --x;
      int numberLeft = x;
      for (int gap = 0; x > row.right && gap <= 2; --x) {
        if (columnInked(x)) {
          numberLeft = x;
          gap = 0;
        } else {
          ++gap;
        }
      }
      EXPECT_GT(numberLeft, row.right + Height(row)) << "row " << rows << " number runs into the row " << row.left << " " << row.right << " shown " << shown.left << " " << shown.right << " sep " << separator.left << " " << separator.right;
      open = false;
      ++rows;
    }
    EXPECT_EQ(rows, 2);
  }

};

TEST_F(PaintScreenshotTest, PagesShowTheSampleDocument) {
  Show(0, 900, 760);
  Save("paint_pages.png");
  EXPECT_EQ(c_->pageCount, 1);
  ExpectFractionBarAndRadical();
  ExpectLineEndMarksInTheirBoxes();
  ExpectEquationArrayRowsApart();
  // The desk lies around the page, the page is paper-white inside.
  const Screen screen(control_, *c_);
  const RECT paper = screen.ToClient(c_->pageSettings.paperRect);
  EXPECT_GT(paper.left, 0);
  const COLORREF desk = GetSysColor(COLOR_APPWORKSPACE);
  EXPECT_EQ(screen.Pixel(paper.left / 2, paper.top + 40), qRgb(GetRValue(desk), GetGValue(desk), GetBValue(desk)) & 0xFFFFFF);
  EXPECT_EQ(screen.Pixel(paper.left + 5, paper.top + 5), Paper() & 0xFFFFFF);
}

TEST_F(PaintScreenshotTest, PlainDisplayShowsTheSampleDocumentAndInvertsTheSelection) {
  Show(QLS_NOPAGEFRAME, 720, 760);
  Save("paint_plain.png");
  ExpectFractionBarAndRadical();
  ExpectLineEndMarksInTheirBoxes();
  ExpectEquationArrayRowsApart();

  // The group's frame runs down the left of its middle line, in the colour its
  // `groupstyle` gives, inside the text rectangle.
  {
    const Screen screen(control_, *c_);
    const CLineBlock* item = nullptr;
    for (int i = 0; i < c_->lines.GetCount() && item == nullptr; ++i) {
      if (c_->lines.GetItem(i)->GetLineStyle() == 6) item = c_->lines.GetItem(i);
    }
    ASSERT_NE(item, nullptr);
    const RECT shown = screen.ToClient(item->rect);
    const int frameX = c_->GetPageFrame().text.left + 4 - c_->ViewOrigin().x;
    const QRgb frame = qRgb(0x00, 0x60, 0xC0) & 0xFFFFFF;
    const int y = (shown.top + shown.bottom) / 2;
    EXPECT_TRUE(screen.Pixel(frameX, y) == frame || screen.Pixel(frameX + 1, y) == frame ||
                screen.Pixel(frameX - 1, y) == frame);
  }

  // Select the second line's first three characters: their pixels come back inverted.
  CLineBlock* line = c_->lines.GetItem(1);
  ASSERT_NE(line, nullptr);
  const RECT range = line->GetFlatRangeRect(0, 3);
  const Screen before(control_, *c_);
  const RECT shown = before.ToClient(range);
  ASSERT_FALSE(IsRectEmpty(&shown));
  c_->SetSelection(line->GetFlatNode(3), line->GetFlatNode(0), 0, 0);
  Repaint();
  Save("paint_plain_selection.png");
  const Screen after(control_, *c_);
  int checked = 0;
  for (int y = shown.top + 1; y < shown.bottom - 1; y += 3) {
    for (int x = shown.left + 1; x < shown.right - 1; x += 3) {
      EXPECT_EQ(after.Pixel(x, y), ~before.Pixel(x, y) & 0xFFFFFF) << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
  // Outside the selection nothing changed.
  EXPECT_EQ(after.Pixel(shown.right + 40, (shown.top + shown.bottom) / 2),
            before.Pixel(shown.right + 40, (shown.top + shown.bottom) / 2));
}

}  // namespace
