// A small scene drawn through the layer and written as gdi_scene.png into the test
// output folder, so that a person can look at it: Japanese text, mathematics in the
// STIX faces, shapes, hatches, an XOR frame, a blitted monochrome bitmap, a metafile.
#include "GdiTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <string>

namespace {

HFONT Font(int height, const char16_t* face, int weight = FW_NORMAL, bool italic = false) {
  return CreateFontW(height, 0, 0, 0, weight, italic, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

void Text(HDC dc, int x, int y, HFONT font, COLORREF color, const std::u16string& s) {
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, color);
  TextOutW(dc, x, y, s.c_str(), static_cast<int>(s.size()));
  SelectObject(dc, old);
}

TEST(GdiScene, RendersAndWritesThePng) {
  EnsureGuiApp();
  Canvas c(480, 300);
  HDC dc = c.dc();
  SetBkMode(dc, TRANSPARENT);

  HFONT gothic = Font(-20, u"MS UI Gothic");
  HFONT mincho = Font(-18, u"ＭＳ 明朝");
  HFONT times = Font(-22, u"Times New Roman", FW_NORMAL, true);
  HFONT small = Font(-14, u"Times New Roman");
  Text(dc, 10, 8, gothic, RGB(0, 0, 0), u"数式を読む編集器 — Sayvane");
  Text(dc, 10, 36, mincho, RGB(0, 0, 160), u"二次方程式の解の公式");
  Text(dc, 10, 64, times, RGB(128, 0, 128), u"x = (−b ± √(b² − 4ac)) / 2a");
  Text(dc, 10, 94, small, RGB(0, 100, 0), u"∫₀¹ x² dx = 1/3    ∑ₙ 1/n² = π²/6    α β γ ∞ ≤ ≠");

  // A fraction drawn as the renderer does: numerator, filled bar, denominator.
  HFONT frac = Font(-18, u"Times New Roman");
  Text(dc, 330, 60, frac, RGB(0, 0, 0), u"a + b");
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  RECT bar{325, 84, 380, 86};
  FillRect(dc, &bar, black);
  Text(dc, 342, 88, frac, RGB(0, 0, 0), u"2c");

  // Shapes.
  HPEN blue = CreatePen(PS_SOLID, 2, RGB(0, 0, 200));
  HBRUSH red = CreateSolidBrush(RGB(230, 60, 60));
  HGDIOBJ oldPen = SelectObject(dc, blue);
  HGDIOBJ oldBrush = SelectObject(dc, red);
  POINT star[] = {{60, 130}, {72, 165}, {108, 165}, {79, 186}, {90, 222},
                  {60, 200}, {30, 222}, {41, 186}, {12, 165}, {48, 165}};
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 10);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
  SelectObject(dc, hatch);
  RoundRect(dc, 125, 135, 215, 215, 20, 20);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, 230, 135, 310, 215);
  HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  SelectObject(dc, dotted);
  Arc(dc, 240, 145, 300, 205, 300, 175, 240, 175);
  POINT curve[] = {{330, 210}, {350, 120}, {420, 230}, {460, 140}};
  SelectObject(dc, blue);
  PolyBezier(dc, curve, 4);

  // An XOR frame drawn three times (so one remains) over the hatch.
  SelectObject(dc, GetStockObject(WHITE_PEN));
  SetROP2(dc, R2_XORPEN);
  for (int i = 0; i < 3; ++i) Rectangle(dc, 120, 130, 220, 220);
  SetROP2(dc, R2_COPYPEN);

  // A monochrome bitmap (a caret-like marker) blitted with SRCAND onto yellow.
  HBRUSH yellow = CreateSolidBrush(RGB(255, 240, 120));
  RECT pad{10, 240, 110, 290};
  FillRect(dc, &pad, yellow);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP marker = CreateBitmap(80, 30, 1, 1, nullptr);
  HGDIOBJ oldBitmap = SelectObject(mem, marker);
  RECT all{0, 0, 80, 30};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SelectObject(mem, GetStockObject(BLACK_BRUSH));
  SelectObject(mem, GetStockObject(NULL_PEN));
  Ellipse(mem, 5, 3, 75, 28);
  BitBlt(dc, 20, 250, 80, 30, mem, 0, 0, SRCAND);
  SelectObject(mem, oldBitmap);
  DeleteDC(mem);

  // A metafile of a small framed label, played twice as large.
  HDC meta = CreateEnhMetaFileW(dc, nullptr, nullptr, nullptr);
  SelectObject(meta, GetStockObject(BLACK_PEN));
  SelectObject(meta, GetStockObject(WHITE_BRUSH));
  Rectangle(meta, 0, 0, 60, 20);
  HGDIOBJ oldMetaFont = SelectObject(meta, small);
  SetBkMode(meta, TRANSPARENT);
  TextOutW(meta, 6, 2, u"eqno (1)", 8);
  SelectObject(meta, oldMetaFont);
  HENHMETAFILE emf = CloseEnhMetaFile(meta);
  RECT target{140, 240, 260, 280};
  PlayEnhMetaFile(dc, emf, &target);
  DeleteEnhMetaFile(emf);

  RECT label{280, 240, 470, 295};
  HFONT ui = Font(-12, u"MS UI Gothic");
  SelectObject(dc, ui);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextW(dc, u"DrawText は長い行を単語と全角文字の間で折り返します。", -1, &label, DT_WORDBREAK);

  // Probes: the scene is where it should be.
  EXPECT_EQ(c.At(60, 180), RGB(230, 60, 60));  // inside the star
  EXPECT_EQ(c.At(25, 252), RGB(255, 240, 120));  // the marker's white corner keeps yellow
  EXPECT_EQ(c.At(60, 265), RGB(0, 0, 0));        // its black ellipse
  EXPECT_GT(c.CountNot({10, 8, 300, 30}, RGB(255, 255, 255)), 100);  // Japanese line
  EXPECT_GT(c.CountNot({10, 94, 470, 115}, RGB(255, 255, 255)), 100);  // mathematics

  QDir().mkpath(SAYVANE_TEST_OUTPUT_DIR);
  std::string path = std::string(SAYVANE_TEST_OUTPUT_DIR) + "/gdi_scene.png";
  EXPECT_TRUE(c.image().save(QString::fromStdString(path), "PNG")) << path;

  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{gothic, mincho, times, small, frac, ui, black, blue,
                                                  red, hatch, dotted, yellow, marker})
    EXPECT_TRUE(DeleteObject(o));
}

}  // namespace
