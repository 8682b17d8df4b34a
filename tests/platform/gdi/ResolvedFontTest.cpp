// The measured advances kept per resolved font: every width is the one measuring gives
// without the cache, a font of other inputs never sees another's widths, and the
// measuring shortcut of DrawText gives what wrapping would.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <string>
#include <vector>

#include "GdiTestSupport.h"

namespace {

class ResolvedFontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApp(); }
  void SetUp() override { dc_ = CreateCompatibleDC(nullptr); }
  void TearDown() override {
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    for (HFONT f : fonts_) DeleteObject(f);
    DeleteDC(dc_);
  }

  static LOGFONTW Log(const char16_t* face, int height, int weight = FW_NORMAL, bool italic = false) {
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    gdi::SetFaceName(lf, face);
    return lf;
  }
  HFONT Select(const LOGFONTW& lf) {
    HFONT f = CreateFontIndirectW(&lf);
    fonts_.push_back(f);
    SelectObject(dc_, f);
    return f;
  }
  SIZE Measure(const std::u16string& text) {
    SIZE size{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size));
    return size;
  }
  // What measuring gives without any cache: Qt's advance with the resolved font.
  static int Uncached(const LOGFONTW& lf, const std::u16string& text) {
    return QFontMetrics(GdiResolveFont(lf)).horizontalAdvance(QString::fromStdU16String(text));
  }

  HDC dc_ = nullptr;
  std::vector<HFONT> fonts_;
};

TEST_F(ResolvedFontTest, EveryWidthIsTheUncachedWidth) {
  const std::vector<LOGFONTW> fonts = {
      Log(u"MS UI Gothic", -16), Log(u"MS UI Gothic", -16, FW_BOLD),
      Log(u"MS Mincho", 20),     Log(u"Times New Roman", -13, FW_NORMAL, true),
      Log(u"Cambria Math", -33),
  };
  const std::vector<std::u16string> texts = {
      u"a",
      u"W",
      u"\u3042",
      u"\u6570",
      u"\U0001D465",
      u"\U0001D400",
      u"\U0001F44D\U0001F3FD",
      u"e\u0301",
      u"fi",
      u"ffi",
      u"AV",
      u"\u05D0",
      u"sin",
      u"\t",
      u"\r",
      u"Return",
      u"The quadratic formula gives both roots",
      std::u16string(1, u'\xD835'),  // a lone surrogate is measured as it stands
  };
  for (const LOGFONTW& lf : fonts) {
    Select(lf);
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    for (const std::u16string& text : texts) {
      const int expected = Uncached(lf, text);
      for (int round = 0; round < 2; ++round) {  // measured, then found again
        const SIZE size = Measure(text);
        EXPECT_EQ(size.cx, expected) << gdi::FaceName(lf).size() << " height " << lf.lfHeight << " text length "
                                     << text.size() << " round " << round;
        EXPECT_EQ(size.cy, tm.tmHeight);
      }
    }
  }
}

TEST_F(ResolvedFontTest, AnotherFontNeverSeesTheseWidths) {
  const std::u16string text = u"W\u6570";
  const LOGFONTW small = Log(u"MS UI Gothic", -12);
  const LOGFONTW large = Log(u"MS UI Gothic", -30);
  const LOGFONTW bold = Log(u"Times New Roman", -12, FW_BOLD);
  Select(small);
  const int first = Measure(text).cx;
  EXPECT_EQ(first, Uncached(small, text));
  // The font set rebuilt at another size: new fonts, maybe at the old handles' addresses.
  SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  for (HFONT f : fonts_) DeleteObject(f);
  fonts_.clear();
  Select(large);
  EXPECT_EQ(Measure(text).cx, Uncached(large, text));
  EXPECT_GT(Measure(text).cx, first);
  Select(bold);
  EXPECT_EQ(Measure(text).cx, Uncached(bold, text));
  // Back to the first inputs: the same widths as before.
  Select(small);
  EXPECT_EQ(Measure(text).cx, first);
}

// Measuring a one-line text takes a shortcut past the line breaking; it gives what the
// breaking gives for a line that does not wrap.
TEST_F(ResolvedFontTest, CalcRectOfOneLineIsWhatWrappingGives) {
  Select(Log(u"MS UI Gothic", -16));
  struct Case {
    const char16_t* text;
    UINT format;
  };
  const Case cases[] = {
      {u"x", DT_NOPREFIX}, {u"\u6570", DT_NOPREFIX}, {u"\U0001D465", DT_NOPREFIX},
      {u"alpha beta", 0},  {u"a\tb", DT_EXPANDTABS}, {u"a&b", DT_NOPREFIX},
      {u"a&b", 0},         {u"two\nlines", 0},       {u"one\nline", DT_SINGLELINE},
  };
  for (const Case& c : cases) {
    DRAWTEXTPARAMS params{};
    params.cbSize = sizeof(params);
    params.iLeftMargin = 3;
    params.iRightMargin = 5;
    params.iTabLength = 4;
    RECT quick{10, 20, 10, 20};
    const int quickHeight = DrawTextExW(dc_, c.text, -1, &quick, DT_CALCRECT | c.format, &params);
    const UINT quickDrawn = params.uiLengthDrawn;
    RECT wrapped{10, 20, 100000, 20};
    const int wrappedHeight = DrawTextExW(dc_, c.text, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK | c.format, &params);
    EXPECT_EQ(quickHeight, wrappedHeight) << std::u16string(c.text).size();
    EXPECT_EQ(quick.right, wrapped.right) << std::u16string(c.text).size();
    EXPECT_EQ(quick.bottom, wrapped.bottom);
    EXPECT_EQ(quickDrawn, params.uiLengthDrawn);
  }
}

}  // namespace

namespace {

// Text drawn through the device context on pixels shows exactly what Qt's own text
// drawing shows with the resolved font at the same pen: the kept glyphs of short texts
// carry their fallback fonts, positions and sub-pixel places, and what cannot be kept
// (right-to-left, control characters, long texts, decorated fonts) goes through Qt.
TEST_F(ResolvedFontTest, DrawnTextShowsWhatQtDrawsAtThePen) {
  struct Font {
    LOGFONTW lf;
    bool underline;
  };
  std::vector<Font> fonts = {{Log(u"MS UI Gothic", -16), false},
                             {Log(u"MS Mincho", -21, FW_BOLD), false},
                             {Log(u"Times New Roman", -13, FW_NORMAL, true), false},
                             {Log(u"Cambria Math", -33), false},
                             {Log(u"MS UI Gothic", -16), true}};
  fonts.back().lf.lfUnderline = 1;
  const std::vector<std::u16string> texts = {u"a",
                                             u"W",
                                             u"\u3042",
                                             u"\u6570\u5b66",
                                             u"\U0001D465",
                                             u"\U0001F44D\U0001F3FD",
                                             u"e\u0301",
                                             u"ffi",
                                             u"AV",
                                             u"\u05D0\u05D1",
                                             u"sin x",
                                             u"a\tb",
                                             u" x ",
                                             u"The quadratic formula gives both roots",
                                             u"\u00B1",
                                             u"\u221A",
                                             u"\u2211\u222B",
                                             u"\u3000\u300C\u300D"};
  EnsureGuiApp();
  for (const Font& font : fonts) {
    for (const std::u16string& text : texts) {
      for (int x : {3, 17}) {
        Canvas drawn(220, 60);
        HFONT f = CreateFontIndirectW(&font.lf);
        HGDIOBJ previous = SelectObject(drawn.dc(), f);
        SetBkMode(drawn.dc(), TRANSPARENT);
        SetTextColor(drawn.dc(), RGB(20, 40, 200));
        // Twice: the second time the text's glyphs are kept ones.
        for (int round = 0; round < 2; ++round) {
          drawn.image().fill(Qt::white);
          ASSERT_TRUE(ExtTextOutW(drawn.dc(), x, 9, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr));
        }
        SelectObject(drawn.dc(), previous);
        DeleteObject(f);

        QImage expected(220, 60, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
          const QFont qfont = GdiResolveFont(font.lf);
          QPainter p(&expected);
          p.setFont(qfont);
          p.setPen(QColor(20, 40, 200));
          p.drawText(QPoint(x, 9 + QFontMetrics(qfont).ascent()), QString::fromStdU16String(text));
        }
        EXPECT_TRUE(drawn.image() == expected)
            << "text of " << text.size() << " units, first U+" << std::hex << static_cast<int>(text[0]) << ", height "
            << std::dec << font.lf.lfHeight << (font.underline ? " underlined" : "") << ", pen at " << x;
      }
    }
  }
}

}  // namespace
