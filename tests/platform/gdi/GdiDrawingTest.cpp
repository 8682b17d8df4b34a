// Shapes, mixes, blits, regions and mapping on a real image, checked by pixel probes.
#include <gtest/gtest.h>

#include <map>

#include "GdiTestSupport.h"
#include "platform/gdi/RasterOps.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class GdiDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApp(); }
};

// A background with some variety, so that an XOR that restores it restores real data.
void PaintStripes(Canvas& c) {
  for (int x = 0; x < c.image().width(); ++x) {
    HBRUSH b = CreateSolidBrush(RGB(x * 7 % 256, x * 13 % 256, 200));
    RECT r{x, 0, x + 1, c.image().height()};
    FillRect(c.dc(), &r, b);
    DeleteObject(b);
  }
}

TEST_F(GdiDrawing, RectangleExcludesRightAndBottomEdgesAndLineExcludesItsEnd) {
  Canvas c(40, 40);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
  HBRUSH brush = CreateSolidBrush(kRed);
  HGDIOBJ oldPen = SelectObject(c.dc(), pen);
  HGDIOBJ oldBrush = SelectObject(c.dc(), brush);
  ASSERT_TRUE(Rectangle(c.dc(), 5, 5, 15, 12));
  EXPECT_EQ(c.At(5, 5), kBlack);
  EXPECT_EQ(c.At(14, 11), kBlack);  // last column and row are the outline
  EXPECT_EQ(c.At(15, 8), kWhite);   // right edge excluded
  EXPECT_EQ(c.At(8, 12), kWhite);   // bottom edge excluded
  EXPECT_EQ(c.At(6, 6), kRed);      // interior in the brush
  EXPECT_EQ(c.At(13, 10), kRed);

  MoveToEx(c.dc(), 20, 30, nullptr);
  LineTo(c.dc(), 30, 30);
  EXPECT_EQ(c.At(20, 30), kBlack);
  EXPECT_EQ(c.At(29, 30), kBlack);
  EXPECT_EQ(c.At(30, 30), kWhite);
  POINT pos;
  GetCurrentPositionEx(c.dc(), &pos);
  EXPECT_EQ(pos, (POINT{30, 30}));

  SelectObject(c.dc(), oldPen);
  SelectObject(c.dc(), oldBrush);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiDrawing, PolygonFillsInsideWithTheBrushAndOutlinesWithThePen) {
  Canvas c(60, 60);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
  HBRUSH brush = CreateSolidBrush(kRed);
  SelectObject(c.dc(), pen);
  SelectObject(c.dc(), brush);
  POINT triangle[] = {{10, 50}, {30, 10}, {50, 50}};
  ASSERT_TRUE(Polygon(c.dc(), triangle, 3));
  EXPECT_EQ(c.At(30, 40), kRed);
  EXPECT_EQ(c.At(30, 10), kBlue);  // apex on the outline
  EXPECT_EQ(c.At(30, 50), kBlue);  // base on the outline
  EXPECT_EQ(c.At(12, 15), kWhite);
  EXPECT_EQ(c.At(55, 55), kWhite);
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST_F(GdiDrawing, XorRectangleDrawnTwiceRestoresThePixels) {
  Canvas c(80, 60);
  PaintStripes(c);
  QImage before = c.image().copy();
  HPEN pen = CreatePen(PS_DOT, 1, kWhite);
  HBRUSH brush = CreateSolidBrush(kRed);
  SelectObject(c.dc(), pen);
  SelectObject(c.dc(), brush);
  EXPECT_EQ(SetROP2(c.dc(), R2_XORPEN), R2_COPYPEN);

  Rectangle(c.dc(), 10, 10, 60, 45);
  EXPECT_EQ(c.At(10, 10), ToColor(before.pixel(10, 10)) ^ kWhite);  // a dot of the frame
  EXPECT_EQ(c.At(30, 30), ToColor(before.pixel(30, 30)) ^ kRed);    // the interior
  EXPECT_EQ(c.At(61, 30), ToColor(before.pixel(61, 30)));           // outside
  Rectangle(c.dc(), 10, 10, 60, 45);
  EXPECT_EQ(c.image(), before);

  SetROP2(c.dc(), R2_COPYPEN);
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST_F(GdiDrawing, XorFilledShapeTouchesEachPixelOnce) {
  // Pen and brush of one shape overlap on the outline; under XOR they must not cancel.
  Canvas c(40, 40, kBlack);
  HPEN pen = CreatePen(PS_SOLID, 1, kWhite);
  HBRUSH brush = CreateSolidBrush(kWhite);
  SelectObject(c.dc(), pen);
  SelectObject(c.dc(), brush);
  SetROP2(c.dc(), R2_XORPEN);
  Ellipse(c.dc(), 5, 5, 35, 35);
  EXPECT_EQ(c.At(5, 20), kWhite);   // outline
  EXPECT_EQ(c.At(20, 20), kWhite);  // interior
  Ellipse(c.dc(), 5, 5, 35, 35);
  EXPECT_EQ(c.CountNot({0, 0, 40, 40}, kBlack), 0);
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST_F(GdiDrawing, MonochromeBitmapBlittedWithSrcAnd) {
  // Rows of 16 bits, most significant bit first; 1 = white. Left half white, right black.
  const unsigned char bits[8 * 2] = {0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0};
  HBITMAP mask = CreateBitmap(8, 8, 1, 1, bits);
  ASSERT_TRUE(mask);
  EXPECT_TRUE(GdiBitmapIsMonochrome(mask));
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, mask);
  ASSERT_TRUE(old);

  Canvas c(20, 20, kRed);
  ASSERT_TRUE(BitBlt(c.dc(), 4, 4, 8, 8, mem, 0, 0, SRCAND));
  EXPECT_EQ(c.At(4, 4), kRed);  // white bit keeps the destination
  EXPECT_EQ(c.At(7, 11), kRed);
  EXPECT_EQ(c.At(8, 4), kBlack);  // black bit clears it
  EXPECT_EQ(c.At(11, 11), kBlack);
  EXPECT_EQ(c.At(12, 4), kRed);  // outside the blit

  // Monochrome to colour takes the destination's text colour for black bits and its
  // background colour for white ones.
  Canvas d(8, 8);
  SetTextColor(d.dc(), kBlue);
  SetBkColor(d.dc(), kRed);
  BitBlt(d.dc(), 0, 0, 8, 8, mem, 0, 0, SRCCOPY);
  EXPECT_EQ(d.At(0, 0), kRed);
  EXPECT_EQ(d.At(7, 0), kBlue);

  EXPECT_FALSE(DeleteObject(mask));  // still selected
  SelectObject(mem, old);
  EXPECT_TRUE(DeleteObject(mask));
  DeleteDC(mem);
}

TEST_F(GdiDrawing, DrawingIntoAMonochromeBitmapGivesBlackAndWhiteOnly) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(16, 8, 1, 1, nullptr);
  SelectObject(mem, bmp);
  EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 1);
  HBRUSH light = CreateSolidBrush(RGB(200, 200, 200));
  RECT r{0, 0, 8, 8};
  FillRect(mem, &r, light);
  EXPECT_EQ(GetPixel(mem, 3, 3), kWhite);
  EXPECT_EQ(GetPixel(mem, 12, 3), kBlack);
  // Colour to monochrome: the source's background colour becomes white.
  Canvas c(16, 8, kBlue);
  SetBkColor(c.dc(), kBlue);
  RECT left{0, 0, 4, 8};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(c.dc(), &left, red);
  BitBlt(mem, 0, 0, 16, 8, c.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mem, 1, 1), kBlack);
  EXPECT_EQ(GetPixel(mem, 10, 1), kWhite);
  DeleteDC(mem);
  DeleteObject(bmp);
  DeleteObject(light);
  DeleteObject(red);
}

TEST_F(GdiDrawing, StretchBltScalesAndMirrors) {
  Canvas src(4, 2, kWhite);
  SetPixel(src.dc(), 0, 0, kRed);
  Canvas dst(8, 4, kBlack);
  ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 8, 4, src.dc(), 0, 0, 4, 2, SRCCOPY));
  EXPECT_EQ(dst.At(1, 1), kRed);
  EXPECT_EQ(dst.At(2, 0), kWhite);
  ASSERT_TRUE(StretchBlt(dst.dc(), 7, 0, -8, 4, src.dc(), 0, 0, 4, 2, SRCCOPY));
  EXPECT_EQ(dst.At(7, 0), kRed);
  EXPECT_EQ(dst.At(0, 0), kWhite);
}

TEST_F(GdiDrawing, FramesPiesAndPatternBlits) {
  Canvas c(60, 60);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT frame{5, 5, 25, 25};
  ASSERT_TRUE(FrameRect(c.dc(), &frame, red));
  EXPECT_EQ(c.At(5, 15), kRed);
  EXPECT_EQ(c.At(24, 24), kRed);
  EXPECT_EQ(c.At(6, 15), kWhite);
  EXPECT_EQ(c.At(25, 15), kWhite);

  // A pie from the right radial to the top one (counter-clockwise) is the top-right quarter.
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  SelectObject(c.dc(), red);
  ASSERT_TRUE(Pie(c.dc(), 30, 30, 60, 60, 60, 45, 45, 30));
  EXPECT_EQ(c.At(50, 38), kRed);
  EXPECT_EQ(c.At(38, 50), kWhite);
  EXPECT_EQ(c.At(38, 38), kWhite);

  // PATINVERT with the selected brush, twice, restores; PatBlt refuses source operations.
  QImage before = c.image().copy();
  ASSERT_TRUE(PatBlt(c.dc(), 0, 0, 30, 30, PATINVERT));
  EXPECT_EQ(c.At(10, 10), kWhite ^ kRed);
  PatBlt(c.dc(), 0, 0, 30, 30, PATINVERT);
  EXPECT_EQ(c.image(), before);
  EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 30, 30, SRCCOPY));
  InvertRect(c.dc(), &frame);
  EXPECT_EQ(c.At(6, 6), kBlack);
  SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(red);
}

TEST_F(GdiDrawing, RasterOperationTablesFollowTheirTruthTables) {
  const std::uint32_t p = 0xF0F0F0, d = 0xCCCCCC, s = 0xAAAAAA;
  struct Mix {
    int mix;
    std::uint32_t expected;
  };
  const Mix mixes[] = {
      {R2_BLACK, 0},
      {R2_NOTMERGEPEN, ~(p | d)},
      {R2_MASKNOTPEN, ~p & d},
      {R2_NOTCOPYPEN, ~p},
      {R2_MASKPENNOT, p & ~d},
      {R2_NOT, ~d},
      {R2_XORPEN, p ^ d},
      {R2_NOTMASKPEN, ~(p & d)},
      {R2_MASKPEN, p & d},
      {R2_NOTXORPEN, ~(p ^ d)},
      {R2_NOP, d},
      {R2_MERGENOTPEN, ~p | d},
      {R2_COPYPEN, p},
      {R2_MERGEPENNOT, p | ~d},
      {R2_MERGEPEN, p | d},
      {R2_WHITE, 0xFFFFFF},
  };
  for (const Mix& m : mixes)
    EXPECT_EQ(gdi::ApplyRop2(m.mix, p, d) & 0xFFFFFF, m.expected & 0xFFFFFF) << "mix " << m.mix;
  struct Rop {
    DWORD rop;
    std::uint32_t expected;
  };
  const Rop rops[] = {
      {SRCCOPY, s},           {SRCPAINT, s | d},       {SRCAND, s & d},    {SRCINVERT, s ^ d},   {SRCERASE, s & ~d},
      {NOTSRCCOPY, ~s},       {NOTSRCERASE, ~(s | d)}, {MERGECOPY, p & s}, {MERGEPAINT, ~s | d}, {PATCOPY, p},
      {PATPAINT, p | ~s | d}, {PATINVERT, p ^ d},      {DSTINVERT, ~d},    {BLACKNESS, 0},       {WHITENESS, 0xFFFFFF},
  };
  for (const Rop& r : rops)
    EXPECT_EQ(gdi::ApplyRop3(r.rop, p, s, d) & 0xFFFFFF, r.expected & 0xFFFFFF) << std::hex << r.rop;
}

TEST_F(GdiDrawing, HatchBrushHonoursTheBackgroundMode) {
  Canvas c(16, 16, kBlue);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, kRed);
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  SelectObject(c.dc(), hatch);
  SetBkColor(c.dc(), kWhite);
  SetBkMode(c.dc(), TRANSPARENT);
  Rectangle(c.dc(), 0, 0, 17, 17);
  EXPECT_EQ(c.At(4, 2), kRed);   // the vertical line of the cross
  EXPECT_EQ(c.At(1, 7), kRed);   // the horizontal line
  EXPECT_EQ(c.At(1, 1), kBlue);  // a gap shows what was there
  SetBkMode(c.dc(), OPAQUE);
  Rectangle(c.dc(), 0, 0, 17, 17);
  EXPECT_EQ(c.At(1, 1), kWhite);  // gaps in the background colour
  SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(hatch);
}

TEST_F(GdiDrawing, RegionsCombineFillInvertAndClip) {
  HRGN a = CreateRectRgn(0, 0, 20, 20);
  HRGN b = CreateRectRgn(10, 10, 30, 30);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode;
    int complexity;
    POINT in, outside;
  };
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {15, 15}, {5, 5}},    {RGN_OR, COMPLEXREGION, {5, 5}, {25, 5}},
      {RGN_XOR, COMPLEXREGION, {25, 25}, {15, 15}}, {RGN_DIFF, COMPLEXREGION, {5, 15}, {15, 15}},
      {RGN_COPY, SIMPLEREGION, {19, 19}, {20, 20}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CombineRgn(out, a, b, k.mode), k.complexity) << k.mode;
    EXPECT_TRUE(PtInRegion(out, k.in.x, k.in.y)) << k.mode;
    EXPECT_FALSE(PtInRegion(out, k.outside.x, k.outside.y)) << k.mode;
  }
  EXPECT_EQ(OffsetRgn(out, 5, 5), SIMPLEREGION);
  RECT box;
  GetRgnBox(out, &box);
  EXPECT_EQ(box, (RECT{5, 5, 25, 25}));

  Canvas c(40, 40);
  PaintStripes(c);
  QImage before = c.image().copy();
  CombineRgn(out, a, b, RGN_XOR);
  InvertRgn(c.dc(), out);
  EXPECT_NE(c.At(25, 25), ToColor(before.pixel(25, 25)));
  EXPECT_EQ(c.At(15, 15), ToColor(before.pixel(15, 15)));
  InvertRgn(c.dc(), out);
  EXPECT_EQ(c.image(), before);

  // A clip region limits drawing; it is copied, so changing the handle later does not.
  Canvas d(40, 40);
  SelectClipRgn(d.dc(), a);
  SetRectRgn(a, 0, 0, 40, 40);
  RECT all{0, 0, 40, 40};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(d.dc(), &all, red);
  EXPECT_EQ(d.At(19, 19), kRed);
  EXPECT_EQ(d.At(20, 20), kWhite);
  ExcludeClipRect(d.dc(), 0, 0, 5, 5);
  RECT clipBox;
  EXPECT_EQ(GetClipBox(d.dc(), &clipBox), COMPLEXREGION);
  EXPECT_EQ(clipBox, (RECT{0, 0, 20, 20}));
  SelectClipRgn(d.dc(), nullptr);
  FillRect(d.dc(), &all, red);
  EXPECT_EQ(d.At(30, 30), kRed);

  DeleteObject(red);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(out);
}

TEST_F(GdiDrawing, AnisotropicMappingScalesAndMovesDrawing) {
  Canvas c(100, 100);
  SetMapMode(c.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(c.dc(), 10, 10, nullptr);
  SetViewportExtEx(c.dc(), 40, 20, nullptr);
  SetViewportOrgEx(c.dc(), 10, 10, nullptr);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT r{0, 0, 5, 5};  // device (10,10)-(30,20)
  FillRect(c.dc(), &r, red);
  EXPECT_EQ(c.At(10, 10), kRed);
  EXPECT_EQ(c.At(29, 19), kRed);
  EXPECT_EQ(c.At(30, 19), kWhite);
  EXPECT_EQ(c.At(29, 20), kWhite);
  POINT p{5, 5};
  LPtoDP(c.dc(), &p, 1);
  EXPECT_EQ(p, (POINT{30, 20}));
  DPtoLP(c.dc(), &p, 1);
  EXPECT_EQ(p, (POINT{5, 5}));
  // Extents are ignored outside the scalable modes.
  SetMapMode(c.dc(), MM_TEXT);
  EXPECT_TRUE(SetWindowExtEx(c.dc(), 3, 3, nullptr));
  SIZE ext;
  GetWindowExtEx(c.dc(), &ext);
  EXPECT_EQ(ext, (SIZE{1, 1}));
  DeleteObject(red);
}

TEST_F(GdiDrawing, DeviceOriginAndSystemClipPlaceAChildWindowsDrawing) {
  // A child window painting into its parent's backing image at (10, 10), with only the
  // part (0, 0)-(5, 5) of its client area to be repainted.
  QImage backing(30, 30, QImage::Format_RGB32);
  backing.fill(Qt::white);
  HDC dc = CreateDCForImage(&backing, QPoint(10, 10));
  GdiSetSystemClip(dc, QRegion(0, 0, 5, 5));
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all{0, 0, 20, 20};
  FillRect(dc, &all, red);
  EXPECT_EQ(ToColor(backing.pixel(10, 10)), kRed);
  EXPECT_EQ(ToColor(backing.pixel(14, 14)), kRed);
  EXPECT_EQ(ToColor(backing.pixel(15, 15)), kWhite);
  EXPECT_EQ(ToColor(backing.pixel(9, 9)), kWhite);
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  EXPECT_EQ(GetPixel(dc, 6, 6), CLR_INVALID);  // outside the clip
  RECT box;
  GetClipBox(dc, &box);
  EXPECT_EQ(box, (RECT{0, 0, 5, 5}));
  DeleteDC(dc);
  DeleteObject(red);
}

TEST_F(GdiDrawing, MetafileRecordsAndPlaysScaled) {
  HDC meta = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(meta);
  EXPECT_EQ(GetDeviceCaps(meta, TECHNOLOGY), DT_METAFILE);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT r{0, 0, 10, 10};
  FillRect(meta, &r, red);
  HENHMETAFILE emf = CloseEnhMetaFile(meta);
  ASSERT_TRUE(emf);
  EXPECT_EQ(GetObjectType(meta), 0u);  // the recorder is gone

  Canvas c(50, 50);
  RECT target{10, 10, 30, 30};
  ASSERT_TRUE(PlayEnhMetaFile(c.dc(), emf, &target));
  EXPECT_EQ(c.At(10, 10), kRed);
  EXPECT_EQ(c.At(29, 29), kRed);
  EXPECT_EQ(c.At(31, 31), kWhite);
  EXPECT_EQ(c.At(9, 9), kWhite);

  HENHMETAFILE copy = CopyEnhMetaFileW(emf, nullptr);
  EXPECT_TRUE(DeleteEnhMetaFile(emf));
  EXPECT_FALSE(PlayEnhMetaFile(c.dc(), emf, &target));  // stale handle refused
  ENHMETAHEADER header;
  ASSERT_EQ(GetEnhMetaFileHeader(copy, sizeof header, &header), sizeof header);
  EXPECT_EQ(header.rclFrame.right, MulDiv(10, 2540, 96));
  EXPECT_EQ(CreateEnhMetaFileW(nullptr, u"out.emf", nullptr, nullptr), nullptr);
  DeleteEnhMetaFile(copy);
  DeleteObject(red);
}

TEST_F(GdiDrawing, ImageListDrawsTransparentlyAndIconsKeepTheirMask) {
  // A strip of two 4x4 images: the first red with a magenta hole, the second blue.
  QImage strip(8, 4, QImage::Format_RGB32);
  strip.fill(QColor(255, 0, 0));
  for (int x = 4; x < 8; ++x)
    for (int y = 0; y < 4; ++y) strip.setPixel(x, y, qRgb(0, 0, 255));
  strip.setPixel(1, 1, qRgb(255, 0, 255));
  HBITMAP bmp = GdiCreateBitmapFromImage(strip);
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 0);
  ASSERT_EQ(ImageList_AddMasked(list, bmp, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);

  Canvas c(20, 10);
  ASSERT_TRUE(ImageList_Draw(list, 0, c.dc(), 2, 2, ILD_TRANSPARENT));
  ASSERT_TRUE(ImageList_Draw(list, 1, c.dc(), 10, 2, ILD_NORMAL));
  EXPECT_EQ(c.At(2, 2), kRed);
  EXPECT_EQ(c.At(3, 3), kWhite);  // the masked pixel
  EXPECT_EQ(c.At(12, 3), kBlue);
  EXPECT_FALSE(ImageList_Draw(list, 2, c.dc(), 0, 0, ILD_NORMAL));

  HICON icon = ImageList_GetIcon(list, 0, 0);
  ASSERT_TRUE(icon);
  Canvas d(10, 10);
  ASSERT_TRUE(DrawIconEx(d.dc(), 0, 0, icon, 8, 8, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(d.At(0, 0), kRed);
  EXPECT_EQ(d.At(2, 2), kWhite);  // the hole, scaled by two
  EXPECT_TRUE(
      DrawStateW(d.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 0, 0, 0, 0, DST_ICON | DSS_DISABLED));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIcon(d.dc(), 0, 0, icon));
  ImageList_Destroy(list);
  DeleteObject(bmp);
}

}  // namespace

namespace {

// The pixels a plain copy leaves, the same whichever way the copy is made: straight
// across between two colour surfaces, or through the general raster operation (the
// copy's truth table under another operation code). Cases: window origins on both
// sides, a clip of two pieces on the destination, a source reaching out of its bitmap,
// a mirrored and a stretched copy, and a copy within one surface that overlaps itself.
TEST(GdiCopy, PlainCopyLeavesWhatTheGeneralOperationLeaves) {
  EnsureGuiApp();
  constexpr DWORD kCopyTable = 0x00CC0000;  // SRCCOPY's table, not its code
  struct Case {
    const char* name;
    POINT destOrigin;
    POINT sourceOrigin;
    RECT dest;  // x, y, width, height
    POINT from;
    SIZE fromSize;  // StretchBlt's source size
    bool clip;
    bool sameSurface;
  };
  const Case cases[] = {
      {"plain", {0, 0}, {0, 0}, {5, 6, 30, 20}, {3, 2}, {30, 20}, false, false},
      {"window origins", {10, -4}, {-7, 3}, {12, 9, 25, 18}, {8, 1}, {25, 18}, false, false},
      {"clipped in two pieces", {0, 0}, {0, 0}, {0, 0, 36, 28}, {0, 0}, {36, 28}, true, false},
      {"source out of its bitmap", {0, 0}, {0, 0}, {2, 2, 40, 30}, {20, 20}, {40, 30}, false, false},
      {"mirrored", {0, 0}, {0, 0}, {40, 2, -30, 20}, {0, 0}, {30, 20}, false, false},
      {"stretched", {0, 0}, {0, 0}, {2, 2, 40, 30}, {0, 0}, {20, 15}, false, false},
      {"one surface overlapping", {0, 0}, {0, 0}, {6, 4, 30, 25}, {0, 0}, {30, 25}, false, true},
  };
  for (const Case& c : cases) {
    QImage results[2];
    for (int way = 0; way < 2; ++way) {
      Canvas dest(48, 40, RGB(250, 240, 230));
      HDC source = CreateCompatibleDC(dest.dc());
      HBITMAP bitmap = CreateCompatibleBitmap(dest.dc(), 36, 28);
      HGDIOBJ previous = SelectObject(source, bitmap);
      // Distinct pixels everywhere in both surfaces.
      for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 48; ++x) {
          SetPixel(source, x, y, RGB(x * 5, y * 6, (x * y) & 0xFF));
          dest.image().setPixel(x, y, qRgb(255 - x * 3, (x + y) * 2, y * 4));
        }
      }
      HDC from = c.sameSurface ? dest.dc() : source;
      SetWindowOrgEx(dest.dc(), c.destOrigin.x, c.destOrigin.y, nullptr);
      SetWindowOrgEx(from, c.sourceOrigin.x, c.sourceOrigin.y, nullptr);
      if (c.clip) {
        HRGN pieces = CreateRectRgn(3, 3, 20, 15);
        HRGN second = CreateRectRgn(25, 18, 44, 37);
        CombineRgn(pieces, pieces, second, RGN_OR);
        SelectClipRgn(dest.dc(), pieces);
        DeleteObject(pieces);
        DeleteObject(second);
      }
      const DWORD rop = way == 0 ? SRCCOPY : kCopyTable;
      const int sx = c.from.x + c.sourceOrigin.x;
      const int sy = c.from.y + c.sourceOrigin.y;
      const int dx = c.dest.left + c.destOrigin.x;
      const int dy = c.dest.top + c.destOrigin.y;
      ASSERT_TRUE(
          StretchBlt(dest.dc(), dx, dy, c.dest.right, c.dest.bottom, from, sx, sy, c.fromSize.cx, c.fromSize.cy, rop))
          << c.name;
      results[way] = dest.image().copy();
      SelectObject(source, previous);
      DeleteObject(bitmap);
      DeleteDC(source);
    }
    EXPECT_TRUE(results[0] == results[1]) << c.name;
  }
}

// Drawing calls of one device context share one painter (a new painter detaches the
// image, which changes its cache key), and what the DC's state says still holds for
// each call: pen, font, clip region, mix and the bitmap selected.
TEST_F(GdiDrawing, OnePainterServesTheCallsOfADcAndTheStateBetweenCallsStillCounts) {
  QImage image(90, 50, QImage::Format_RGB32);
  image.fill(Qt::white);
  HDC dc = CreateDCForImage(&image);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT box{0, 0, 10, 10};
  FillRect(dc, &box, red);
  ASSERT_TRUE(image.paintingActive());
  const qint64 key = image.cacheKey();

  HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
  HGDIOBJ oldPen = SelectObject(dc, blue);
  MoveToEx(dc, 0, 12, nullptr);
  LineTo(dc, 20, 12);
  EXPECT_EQ(ToColor(image.pixel(5, 12)), kBlue);

  // The same letter in a small and a large font: the large one inks more pixels.
  LOGFONTW lf{};
  lf.lfHeight = -10;
  HFONT small = CreateFontIndirectW(&lf);
  lf.lfHeight = -24;
  HFONT large = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, small);
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 30, 0, u"W", 1);
  SelectObject(dc, large);
  TextOutW(dc, 60, 0, u"W", 1);
  auto ink = [&](int left) {
    int n = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = left; x < left + 30; ++x) n += ToColor(image.pixel(x, y)) != kWhite;
    return n;
  };
  EXPECT_GT(ink(30), 0);
  EXPECT_GT(ink(60), 2 * ink(30));
  EXPECT_EQ(image.cacheKey(), key) << "the calls drew with the painter of the first";

  // A clip region set between calls keeps the next fill inside it; removing it frees it.
  HRGN clip = CreateRectRgn(5, 0, 90, 40);
  SelectClipRgn(dc, clip);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  RECT strip{0, 30, 90, 35};
  FillRect(dc, &strip, green);
  EXPECT_EQ(ToColor(image.pixel(2, 32)), kWhite);
  EXPECT_EQ(ToColor(image.pixel(7, 32)), RGB(0, 255, 0));
  SelectClipRgn(dc, nullptr);
  FillRect(dc, &strip, red);
  EXPECT_EQ(ToColor(image.pixel(2, 32)), kRed);

  // An XOR drawn twice between copying calls restores the pixels, and copying goes on.
  const QImage before = image.copy();
  SetROP2(dc, R2_XORPEN);
  Rectangle(dc, 2, 2, 40, 38);
  EXPECT_NE(image, before);
  Rectangle(dc, 2, 2, 40, 38);
  EXPECT_EQ(image, before);
  SetROP2(dc, R2_COPYPEN);
  FillRect(dc, &box, green);
  EXPECT_EQ(ToColor(image.pixel(5, 5)), RGB(0, 255, 0));

  // The gaps of a dashed line take the background colour and mode of the moment, also
  // after a text, which draws with a transparent background.
  HPEN dashed = CreatePen(PS_DASH, 1, kBlack);
  SelectObject(dc, dashed);
  auto line = [&](int y) {
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, 90, y);
    std::map<COLORREF, int> colors;
    for (int x = 0; x < 90; ++x) ++colors[ToColor(image.pixel(x, y))];
    return colors;
  };
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, kRed);
  EXPECT_GT(line(42)[kRed], 0);
  SetBkColor(dc, kBlue);
  TextOutW(dc, 60, 0, u"W", 1);
  std::map<COLORREF, int> second = line(44);
  EXPECT_GT(second[kBlue], 0);
  EXPECT_EQ(second[kRed] + second[kWhite], 0);
  SetBkMode(dc, TRANSPARENT);
  EXPECT_EQ(line(46)[kBlue], 0);

  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  DeleteDC(dc);
  EXPECT_FALSE(image.paintingActive()) << "the painter ends with the DC";
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{red, blue, dashed, small, large, clip, green}) DeleteObject(o);
}

TEST_F(GdiDrawing, TheKeptPainterEndsWhenItsBitmapGoesOrAnotherDcDraws) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP first = CreateBitmap(20, 20, 1, 32, nullptr);
  HBITMAP second = CreateBitmap(20, 20, 1, 32, nullptr);
  const QImage* firstImage = GdiBitmapImage(first);
  HGDIOBJ old = SelectObject(mem, first);
  HBRUSH red = CreateSolidBrush(kRed);
  HBRUSH blue = CreateSolidBrush(kBlue);
  RECT all{0, 0, 20, 20};
  FillRect(mem, &all, red);
  EXPECT_TRUE(firstImage->paintingActive());
  SelectObject(mem, second);
  EXPECT_FALSE(firstImage->paintingActive()) << "selected out, the bitmap is free";
  FillRect(mem, &all, blue);
  EXPECT_EQ(ToColor(firstImage->pixel(5, 5)), kRed);
  EXPECT_EQ(GetPixel(mem, 5, 5), kBlue);
  SelectObject(mem, old);
  EXPECT_TRUE(DeleteObject(first));

  // Two DCs on one image, taking turns: each call lands.
  Canvas c(20, 20);
  HDC other = CreateDCForImage(&c.image());
  RECT left{0, 0, 10, 20}, right{10, 0, 20, 20};
  FillRect(c.dc(), &left, red);
  FillRect(other, &right, blue);
  FillRect(c.dc(), &right, red);
  FillRect(other, &left, blue);
  EXPECT_EQ(c.At(15, 5), kRed);
  EXPECT_EQ(c.At(5, 5), kBlue);

  // A blit from the memory DC while both draw: the source's last call is in it.
  SelectObject(mem, second);
  FillRect(mem, &left, red);
  BitBlt(other, 0, 0, 20, 20, mem, 0, 0, SRCCOPY);
  EXPECT_EQ(c.At(5, 5), kRed);
  EXPECT_EQ(c.At(15, 5), kBlue);
  SelectObject(mem, old);
  DeleteDC(other);
  DeleteDC(mem);
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{second, red, blue}) DeleteObject(o);
}

}  // namespace
