// Handles, selection, deletion, saved states and device capabilities.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include "platform/gdi/GdiHandles.h"

namespace {

// Every test in this fixture draws on one Qt application, which gtest sets up once before the
// first of them.
class GdiObjects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApp(); }
};

// Follows a pen through selection and deletion, then does the same for a stock object and for a
// deleted DC. Each call on a dead handle must report failure through its own return value.
TEST_F(GdiObjects, SelectedObjectsAreNotDeletedAndStaleHandlesAreRefused) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
  // SelectObject returns the object it replaces, so the handle kept for the restore also proves
  // that a new memory DC starts with BLACK_PEN.
  HGDIOBJ old = SelectObject(dc, pen);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));            // selected: refused, still usable
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  // Putting the old pen back releases the new one, and only after that does DeleteObject accept
  // it.
  EXPECT_EQ(SelectObject(dc, old), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));            // stale
  EXPECT_EQ(SelectObject(dc, pen), nullptr);
  EXPECT_EQ(GetObjectW(pen, sizeof(LOGPEN), nullptr), 0);
  EXPECT_EQ(GetObjectType(pen), 0u);

  // Stock objects survive DeleteObject.
  HGDIOBJ black = GetStockObject(BLACK_BRUSH);
  // For a stock object TRUE does not mean that it is gone: the next line still finds a brush
  // behind the handle.
  EXPECT_TRUE(DeleteObject(black));
  EXPECT_EQ(GetObjectType(black), OBJ_BRUSH);
  EXPECT_EQ(GetStockObject(99), nullptr);
  COLORREF color = 0;
  EXPECT_TRUE(GdiBrushColor(static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)), &color));
  EXPECT_EQ(color, RGB(192, 192, 192));
  // NULL_BRUSH paints nothing and so has no colour to report, unlike LTGRAY_BRUSH above.
  EXPECT_FALSE(GdiBrushColor(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), &color));

  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  // Failure looks different from call to call: CLR_INVALID here, FALSE from DeleteDC and
  // Rectangle.
  EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
  EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));
}

TEST_F(GdiObjects, ABitmapIsSelectedIntoOneMemoryDcAtATime) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(4, 4, 1, 32, nullptr);
  // From here until its DC is deleted the bitmap belongs to `a`, and the two selections that
  // follow must fail.
  EXPECT_TRUE(SelectObject(a, bmp));
  EXPECT_EQ(SelectObject(b, bmp), nullptr);
  Canvas canvas(4, 4);
  EXPECT_EQ(SelectObject(canvas.dc(), bmp), nullptr);  // not a memory DC
  // The refused selection left `b` unchanged, so it still holds the default bitmap it was created
  // with.
  HGDIOBJ defaultBitmap = GetCurrentObject(b, OBJ_BITMAP);
  EXPECT_TRUE(DeleteObject(defaultBitmap));  // a stock object: nothing happens
  EXPECT_EQ(GetObjectType(defaultBitmap), OBJ_BITMAP);
  // A compatible bitmap of a memory DC holding its default monochrome bitmap is
  // monochrome, as on Windows; of a colour DC it is colour.
  HBITMAP mono = CreateCompatibleBitmap(b, 4, 4);
  // `a` holds the 32-bit bitmap at this point, which makes the compatible one a colour bitmap.
  HBITMAP colour = CreateCompatibleBitmap(a, 4, 4);
  EXPECT_TRUE(GdiBitmapIsMonochrome(mono));
  EXPECT_FALSE(GdiBitmapIsMonochrome(colour));
  BITMAP info;
  ASSERT_EQ(GetObjectW(mono, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmBitsPixel, 1);
  // Rows are padded to 16 bits: 4 pixels of 1 bit need one byte, which rounds up to 2.
  EXPECT_EQ(info.bmWidthBytes, 2);
  DeleteDC(a);  // releases the bitmap
  EXPECT_TRUE(SelectObject(b, bmp));
  // `b` must go before the bitmap, because DeleteObject refuses one that is still selected.
  DeleteDC(b);
  EXPECT_TRUE(DeleteObject(bmp));
  DeleteObject(mono);
  DeleteObject(colour);
}

// Saves twice with changes in between and goes back to the first level, checking which objects
// stay locked on the way.
TEST_F(GdiObjects, RestoreDcBringsBackStateAndSavedStatesHoldTheirObjects) {
  HDC dc = CreateRecordingDC();
  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  SelectObject(dc, brush);
  SetTextColor(dc, RGB(1, 1, 1));
  // SaveDC returns the depth of the stack counted from 1, and RestoreDC takes that number as its
  // target.
  int level = SaveDC(dc);
  EXPECT_EQ(level, 1);
  // The brush is no longer the current one, so only the state saved at level 1 can still hold it.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  EXPECT_FALSE(DeleteObject(brush));  // the saved state holds it
  SetTextColor(dc, RGB(2, 2, 2));
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportOrgEx(dc, 5, 5, nullptr);
  EXPECT_EQ(SaveDC(dc), 2);
  // Restoring level 1 while two are saved drops level 2 as well. The stack is then empty, which is
  // why the relative restore by -1 fails below.
  EXPECT_TRUE(RestoreDC(dc, 1));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  EXPECT_FALSE(RestoreDC(dc, -1));  // nothing left to restore
  EXPECT_FALSE(RestoreDC(dc, 0));
  // The restore selected the brush again, so another has to take its place before it can be
  // deleted.
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(brush));
  DeleteDC(dc);
}

// Creates a brush, pens and a font, and reads records back through GetObjectW, which returns the
// number of bytes written or 0 on failure.
TEST_F(GdiObjects, ObjectsReportTheirRecords) {
  LOGBRUSH lb{BS_HATCHED, RGB(9, 8, 7), HS_DIAGCROSS};
  HBRUSH hatch = CreateBrushIndirect(&lb);
  LOGBRUSH back;
  ASSERT_EQ(GetObjectW(hatch, sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_EQ(back.lbStyle, BS_HATCHED);
  EXPECT_EQ(back.lbHatch, static_cast<std::uintptr_t>(HS_DIAGCROSS));
  // Hatch styles run from 0 to HS_DIAGCROSS, which is 5, so 6 is the first value out of range.
  EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);

  LOGBRUSH solid{BS_SOLID, RGB(0, 0, 255), 0};
  HPEN ext = ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 4, &solid, 0, nullptr);
  EXPECT_EQ(GetObjectType(ext), OBJ_EXTPEN);
  // A cosmetic pen may only be 1 wide, so a width of 3 is refused.
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &solid, 0, nullptr), nullptr);

  HFONT font = CreateFontW(-13, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                           u"MS UI Gothic");
  LOGFONTW lf;
  ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  // The sign is kept in the record, since a negative height means the em size and a positive one
  // the cell height.
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"MS UI Gothic");
  EXPECT_EQ(GetObjectW(font, 4, &lf), 0);  // too small a buffer

  DeleteObject(hatch);
  DeleteObject(ext);
  DeleteObject(font);
}

TEST_F(GdiObjects, DeviceCapsDescribeA96DpiRasterSurface) {
  Canvas c(300, 200);
  EXPECT_EQ(GetDeviceCaps(c.dc(), LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(c.dc(), LOGPIXELSY), 96);
  // The resolution follows the size of the canvas image, while the 96 dpi above does not depend on
  // it.
  EXPECT_EQ(GetDeviceCaps(c.dc(), HORZRES), 300);
  EXPECT_EQ(GetDeviceCaps(c.dc(), VERTRES), 200);
  EXPECT_EQ(GetDeviceCaps(c.dc(), BITSPIXEL), 32);
  int caps = GetDeviceCaps(c.dc(), RASTERCAPS);
  EXPECT_TRUE(caps & RC_BITBLT);
  EXPECT_TRUE(caps & RC_STRETCHBLT);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
}

TEST_F(GdiObjects, GeometricPenWithFlatCapsEndsAtItsPoints) {
  Canvas c(40, 20);
  LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
  // The line along y = 10 is 4 wide and covers rows 8 to 11, the two rows probed below. A square
  // cap would add 2 pixels at each end and colour x = 8 and x = 31, which must stay white.
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 4, &black, 0, nullptr);
  SelectObject(c.dc(), pen);
  MoveToEx(c.dc(), 10, 10, nullptr);
  LineTo(c.dc(), 30, 10);
  EXPECT_EQ(c.At(20, 8), RGB(0, 0, 0));
  EXPECT_EQ(c.At(20, 11), RGB(0, 0, 0));
  EXPECT_EQ(c.At(8, 10), RGB(255, 255, 255));
  EXPECT_EQ(c.At(31, 10), RGB(255, 255, 255));
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

// The owning handles and guards undo their work at the end of the scope: nothing stays
// selected, nothing leaks, and the owned objects are deleted (a selected one could not be).
TEST_F(GdiObjects, HandlesAndGuardsUndoTheirWorkAtTheEndOfTheScope) {
  // Plain copies of the handles outlive the block, so that the end of the test can ask whether the
  // objects still exist.
  HGDIOBJ pen = nullptr;
  HDC dcHandle = nullptr;
  {
    const gdi::OwnedDc dc(CreateCompatibleDC(nullptr));
    dcHandle = dc.get();
    // Declared after the DC and therefore destroyed before it. The pen can be deleted then only
    // because the guards below have already taken it out of the DC.
    const gdi::OwnedObject owned(CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
    pen = owned.get();
    const HGDIOBJ stock = GetCurrentObject(dc.get(), OBJ_PEN);
    {
      const gdi::ScopedSelect select(dc.get(), pen);
      EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), pen);
      const gdi::ScopedSelect none(dc.get(), nullptr);  // nothing selected, nothing put back
      EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), pen);
    }
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), stock);
    {
      const gdi::SavedDc saved(dc.get());
      // Selected without a guard of its own: the restore by SavedDc alone must bring back the pen
      // and the text colour.
      SelectObject(dc.get(), pen);
      SetTextColor(dc.get(), RGB(9, 9, 9));
    }
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), stock);
    EXPECT_EQ(GetTextColor(dc.get()), RGB(0, 0, 0));
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  }
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_FALSE(DeleteDC(dcHandle));  // already deleted with its handle
}

}  // namespace
