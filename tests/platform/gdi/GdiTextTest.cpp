// Fonts, text measurement, text output and DrawText; the recording DC's log.
#include "GdiTestSupport.h"

#include "platform/gdi/TextLayout.h"

#include <QFontInfo>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);

class GdiText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApp(); }

  // Builds a font from height, weight and face alone. The copy stops one short of LF_FACESIZE, so
  // a longer name is cut and the last element is left for the terminator.
  static HFONT MakeFont(int height, const char16_t* face, int weight = FW_NORMAL) {
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
  }
};

// Collects the texts of the records made by one call, in the order they were logged. The DC must
// be a recording one, because the result of GdiRecordsOf is dereferenced unchecked.
std::vector<std::u16string> Lines(HDC dc, const char* call) {
  std::vector<std::u16string> out;
  for (const GdiRecord& r : *GdiRecordsOf(dc))
    if (r.call == call) out.push_back(r.text);
  return out;
}

// The expected families are real fonts, so the test needs them installed. A face that is neither
// known nor installed falls back to the Japanese sans font.
TEST_F(GdiText, FacesResolveToInstalledFonts) {
  struct Case {
    const char16_t* face;
    const char* family;
  };
  const Case cases[] = {
      {u"MS UI Gothic", "Noto Sans CJK JP"},
      {u"ＭＳ Ｐ明朝", "Noto Serif CJK JP"},
      {u"Times New Roman", "STIXGeneral"},
      {u"DejaVu Sans", "DejaVu Sans"},  // installed: used as it is
      {u"No Such Face", "Noto Sans CJK JP"},
  };
  for (const Case& c : cases) {
    LOGFONTW lf;
    lf.lfHeight = -16;
    for (int i = 0; c.face[i]; ++i) lf.lfFaceName[i] = c.face[i];
    QFont f = GdiResolveFont(lf);
    // QFontInfo names the family that Qt really uses, whereas QFont::family would only repeat the
    // request.
    EXPECT_EQ(QFontInfo(f).family().toStdString(), c.family);
    EXPECT_EQ(f.pixelSize(), 16);
  }
}

TEST_F(GdiText, MetricsFollowTheLogFontHeight) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT em = MakeFont(-16, u"MS UI Gothic");
  HGDIOBJ old = SelectObject(dc, em);
  TEXTMETRICW tm;
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  // A height of -16 asks for an em of 16 pixels, and whatever the cell has beyond that is internal
  // leading.
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 16);
  EXPECT_GT(tm.tmAveCharWidth, 0);

  HFONT cell = MakeFont(20, u"Times New Roman");
  // This also takes the first font out of the DC, and restoring `old` at the end does the same for
  // the second, so both can be deleted.
  SelectObject(dc, cell);
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_NEAR(tm.tmHeight, 20, 1);  // a positive height is the cell height
  char16_t face[LF_FACESIZE];
  // The count includes the terminator: 15 characters and 1 make 16. The name is the one asked for,
  // not the STIXGeneral it resolves to.
  EXPECT_EQ(GetTextFaceW(dc, LF_FACESIZE, face), 16);
  EXPECT_EQ(std::u16string(face), u"Times New Roman");

  SelectObject(dc, old);
  DeleteObject(em);
  DeleteObject(cell);
  DeleteDC(dc);
}

TEST_F(GdiText, ExtentsAreDeterministicAndAdditiveInMonospace) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = MakeFont(-16, u"MS UI Gothic");
  SelectObject(dc, font);
  SIZE a, b, narrow, wide;
  // A length of -1 means that the text runs up to its terminator.
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"数式を読む x+1", -1, &a));
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"数式を読む x+1", -1, &b));
  EXPECT_EQ(a, b);
  // The bound is 79: five characters of 16 make 80, less one pixel for rounding, and the Latin
  // part comes on top.
  EXPECT_GT(a.cx, 5 * 16 - 1);  // five full-width characters of em 16, and more
  GetTextExtentPoint32W(dc, u"iiii", 4, &narrow);
  GetTextExtentPoint32W(dc, u"WWWW", 4, &wide);
  // Both strings have four characters, so the different widths show that Latin letters are
  // proportional in this face.
  EXPECT_LT(narrow.cx, wide.cx);
  SIZE empty;
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"", 0, &empty));
  EXPECT_EQ(empty.cx, 0);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  DeleteDC(dc);
}

TEST_F(GdiText, TextLineDrawsInsideItsCellOnly) {
  Canvas c(200, 40);
  HFONT font = MakeFont(-16, u"MS UI Gothic");
  SelectObject(c.dc(), font);
  SetBkMode(c.dc(), TRANSPARENT);
  const char16_t* text = u"Sayvane 数式 ∑";
  ASSERT_TRUE(TextOutW(c.dc(), 5, 5, text, 12));
  SIZE size;
  GetTextExtentPoint32W(c.dc(), text, 12, &size);
  // The measured extent, moved to the drawing position, is the cell. The probes around it must
  // find only white, with one column of slack on the right.
  RECT cell{5, 5, 5 + size.cx, 5 + size.cy};
  EXPECT_GT(c.CountNot(cell, kWhite), 40);
  EXPECT_EQ(c.CountNot({0, 0, 200, 5}, kWhite), 0);
  EXPECT_EQ(c.CountNot({cell.right + 1, 0, 200, 40}, kWhite), 0);
  EXPECT_EQ(c.CountNot({0, cell.bottom, 200, 40}, kWhite), 0);

  // Opaque mode fills the cell with the background colour; ETO_CLIPPED keeps the text
  // and its background inside the rectangle.
  Canvas d(200, 40);
  // One font may be selected into two DCs at once, unlike a bitmap. Both must let go of it before
  // the DeleteObject at the end.
  SelectObject(d.dc(), font);
  SetBkColor(d.dc(), kYellow);
  RECT clip{0, 0, 20, 40};
  ExtTextOutW(d.dc(), 5, 5, ETO_CLIPPED, &clip, text, 12, nullptr);
  // The background mode of this DC was left at its opaque default, so the pixel just inside the
  // cell is yellow without any glyph there.
  EXPECT_EQ(d.At(6, 6), kYellow);
  EXPECT_EQ(d.CountNot({20, 0, 200, 40}, kWhite), 0);
  RECT opaque{0, 0, 200, 40};
  // With no characters to draw, the fill can only come from ETO_OPAQUE, and it reaches the far
  // corner of the rectangle.
  ExtTextOutW(d.dc(), 5, 5, ETO_OPAQUE, &opaque, u"", 0, nullptr);
  EXPECT_EQ(d.At(199, 39), kYellow);

  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
  SelectObject(d.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST_F(GdiText, AlignmentMovesTheReferencePoint) {
  Canvas c(200, 60);
  // With these flags the point (100, 40) is the right end of the baseline, so the ink lies to the
  // left of x = 100 and above y = 40.
  SetTextAlign(c.dc(), TA_RIGHT | TA_BASELINE);
  SetBkMode(c.dc(), TRANSPARENT);
  TextOutW(c.dc(), 100, 40, u"WWW", 3);
  EXPECT_EQ(c.CountNot({100, 0, 200, 60}, kWhite), 0);  // all left of x
  EXPECT_GT(c.CountNot({0, 0, 100, 40}, kWhite), 0);    // above the baseline
  EXPECT_EQ(c.CountNot({0, 41, 200, 60}, kWhite), 0);   // "W" has no descent

  // The new value replaces both earlier flags, so the text is left and top aligned again. The
  // position now comes from MoveToEx, the 0, 0 given to TextOutW is ignored, and the output moves
  // the position on by the width of the text.
  SetTextAlign(c.dc(), TA_UPDATECP);
  MoveToEx(c.dc(), 10, 5, nullptr);
  TextOutW(c.dc(), 0, 0, u"ab", 2);
  SIZE ab;
  GetTextExtentPoint32W(c.dc(), u"ab", 2, &ab);
  POINT pos;
  GetCurrentPositionEx(c.dc(), &pos);
  EXPECT_EQ(pos, (POINT{10 + ab.cx, 5}));
}

TEST_F(GdiText, BreakLinesWrapsWordsAndJapanese) {
  // Each character is 10 wide.
  auto measure = [](std::u16string_view s) { return static_cast<int>(s.size()) * 10; };
  struct Case {
    const char16_t* text;
    UINT format;
    int width;
    std::vector<std::u16string> lines;
  };
  // A line that fits exactly is not broken: "alpha beta" is 10 * 10 = 100 wide, while adding
  // "gamma" would make 160. At width 40 the nine Japanese characters split into 4, 4 and 1.
  // DT_EDITCONTROL breaks inside a word, so 15 letters at width 50 give three lines of 5. A line
  // end after the last line adds no empty line.
  const Case cases[] = {
      {u"alpha beta gamma", DT_WORDBREAK, 100, {u"alpha beta", u"gamma"}},
      {u"alpha beta gamma", 0, 100, {u"alpha beta gamma"}},
      {u"one\r\ntwo\nthree\r", 0, 100, {u"one", u"two", u"three"}},
      {u"数式を読む練習です", DT_WORDBREAK, 40, {u"数式を読", u"む練習で", u"す"}},
      {u"extraordinarily", DT_WORDBREAK, 50, {u"extraordinarily"}},  // overflows whole
      {u"extraordinarily", DT_WORDBREAK | DT_EDITCONTROL, 50, {u"extra", u"ordin", u"arily"}},
      {u"a\nb", DT_SINGLELINE, 100, {u"a\nb"}},
      {u"&File && Edit", 0, 200, {u"File & Edit"}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> got;
    for (const gdi::TextLine& l : gdi::BreakLines(c.text, c.format, c.width, measure)) got.push_back(l.text);
    EXPECT_EQ(got, c.lines) << std::string(QString::fromStdU16String(c.text).toUtf8());
  }
  std::vector<gdi::TextLine> prefixed = gdi::BreakLines(u"&File", 0, 100, measure);
  // The index counts in the text without its "&", so 0 is the "F".
  EXPECT_EQ(prefixed[0].prefix, 0);
  EXPECT_EQ(gdi::BreakLines(u"&File", DT_NOPREFIX, 100, measure)[0].text, u"&File");
}

TEST_F(GdiText, DrawTextCalcRectMeasuresWithoutDrawing) {
  HDC dc = CreateRecordingDC();
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  SIZE one;
  GetTextExtentPoint32W(dc, u"alpha beta", 10, &one);

  // The rectangle is exactly as wide as "alpha beta", which forces "gamma" onto a second line
  // whatever the font measures.
  RECT r{10, 20, 10 + one.cx, 1000};
  int h = DrawTextW(dc, u"alpha beta gamma", -1, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(h, 2 * tm.tmHeight);
  EXPECT_EQ(r.bottom, 20 + 2 * tm.tmHeight);
  EXPECT_EQ(r.right, 10 + one.cx);
  // DT_CALCRECT changes the rectangle but must leave nothing in the log.
  EXPECT_TRUE(GdiRecordsOf(dc)->empty());

  // The measuring call has overwritten the bottom edge, so the rectangle is set up afresh before
  // the drawing one.
  r = RECT{10, 20, 10 + one.cx, 1000};
  DrawTextW(dc, u"alpha beta gamma", -1, &r, DT_WORDBREAK | DT_CENTER);
  const std::vector<GdiRecord>& log = *GdiRecordsOf(dc);
  // The log gets one record for each line of the wrapped text, not one for the whole call.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, u"alpha beta");
  EXPECT_EQ(log[1].text, u"gamma");
  EXPECT_EQ(log[1].points[0].y, 20 + tm.tmHeight);
  SIZE gamma;
  GetTextExtentPoint32W(dc, u"gamma", 5, &gamma);
  EXPECT_EQ(log[1].points[0].x, 10 + (one.cx - gamma.cx) / 2);

  // Without this the two earlier records would still be in the log, and index 0 would not be the
  // new one.
  GdiClearRecords(dc);
  RECT box{0, 0, 100, 100};
  DrawTextW(dc, u"mid", -1, &box, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  SIZE mid;
  GetTextExtentPoint32W(dc, u"mid", 3, &mid);
  ASSERT_EQ(Lines(dc, "DrawTextW").size(), 1u);
  EXPECT_EQ(GdiRecordsOf(dc)->at(0).points[0], (POINT{100 - mid.cx, (100 - tm.tmHeight) / 2}));
  DeleteDC(dc);
}

// The drawing of the Show scene, made once on an image and once on the recording DC:
// the log holds the same calls with their parameters and state.
void DrawShowScene(HDC dc, HBITMAP mask) {
  TextOutW(dc, 4, 4, u"x² + 1", 6);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  POINT triangle[] = {{10, 60}, {30, 30}, {50, 60}};
  Polygon(dc, triangle, 3);
  SetROP2(dc, R2_XORPEN);
  // The XOR applies to the red fill too: white turns into (0, 255, 255), and the second, equal
  // call turns it back into white.
  Rectangle(dc, 60, 30, 90, 60);
  Rectangle(dc, 60, 30, 90, 60);
  SetROP2(dc, R2_COPYPEN);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ oldBitmap = SelectObject(mem, mask);
  BitBlt(dc, 100, 30, 8, 8, mem, 0, 0, SRCAND);
  // The mask belongs to the caller and is used for both runs, so it has to leave this DC again.
  SelectObject(mem, oldBitmap);
  DeleteDC(mem);
  // The red brush must be out of the DC before DeleteObject, which refuses a selected object.
  SelectObject(dc, oldBrush);
  DeleteObject(red);
}

TEST_F(GdiText, RecordingDcLogsTheSameCallsAsTheImageDc) {
  // Eight rows of 2 bytes: a monochrome row is padded to 16 bits, so the second byte of each pair
  // lies outside the 8 pixels.
  const unsigned char bits[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP mask = CreateBitmap(8, 8, 1, 1, bits);
  Canvas c(120, 70);
  DrawShowScene(c.dc(), mask);
  EXPECT_EQ(c.At(30, 50), RGB(255, 0, 0));  // it drew
  EXPECT_EQ(c.At(75, 45), RGB(255, 255, 255));  // the XOR pair left nothing

  HDC rec = CreateRecordingDC(120, 70);
  DrawShowScene(rec, mask);
  const std::vector<GdiRecord>& log = *GdiRecordsOf(rec);
  std::vector<std::string> calls;
  for (const GdiRecord& r : log) calls.push_back(r.call);
  // Only drawing calls are logged. Selections and SetROP2 appear as state inside the records, and
  // the memory DC adds none of its own.
  EXPECT_EQ(calls, (std::vector<std::string>{"TextOutW", "Polygon", "Rectangle", "Rectangle", "BitBlt"}));
  EXPECT_EQ(log[0].text, u"x² + 1");
  EXPECT_EQ(log[0].points[0], (POINT{4, 4}));
  EXPECT_EQ(log[1].points.size(), 3u);
  EXPECT_EQ(log[1].brush.lbColor, RGB(255, 0, 0));
  // Each record keeps the state at the time of its call: the polygon came before the switch to
  // R2_XORPEN, the rectangles after it.
  EXPECT_EQ(log[1].rop2, R2_COPYPEN);
  EXPECT_EQ(log[2].rop2, R2_XORPEN);
  EXPECT_EQ(log[2].points, (std::vector<POINT>{{60, 30}, {90, 60}}));
  EXPECT_EQ(log[4].values.back(), static_cast<long long>(SRCAND));

  SIZE onImage, onLog;
  GetTextExtentPoint32W(c.dc(), u"x² + 1", 6, &onImage);
  GetTextExtentPoint32W(rec, u"x² + 1", 6, &onLog);
  // Text measures the same on both kinds of DC, so positions taken from a log also hold for the
  // image.
  EXPECT_EQ(onImage, onLog);
  // Deleted last, because `log` refers to records reached through this DC.
  DeleteDC(rec);
  DeleteObject(mask);
}

}  // namespace
