/*
 * Tests a CFontSet: a grid of five size levels by four variants, where each cell holds the same
 * run of FontEntry objects, the code-table fonts first and six entries for the chosen face after
 * them. Name and scale are set first, CreateFonts then fills the grid for a device context, and
 * GetFontEntry, CharHeight and GetSpaceHeight read it by level and variant. The HFONT handles
 * belong to the set, so a rebuild or its destruction ends them. Each test gets its own recording
 * context and set, while the code table is shared by the whole process.
 */
#include "editctl/render/FontSet.h"

#include "platform/codetable/Glyphbank.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the name up to its first null, so tests compare text and not the array's address or its
// unused tail.
std::u16string Face(const LOGFONTW& lf) { return std::u16string(lf.lfFaceName); }

// A recording device context (96 dpi) for the life of a test.
class FontSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateRecordingDC();
    ASSERT_NE(dc_, nullptr);
    n_ = CodeLogFontCount();
    ASSERT_GT(n_, 1);  // the space heights read entry 1, a code font
    fonts_.SetFaceName("MS UI Gothic");
  }
  // The context goes before fonts_, which dies with the fixture, so a test should not leave one of
  // the set's fonts selected.
  void TearDown() override { DeleteDC(dc_); }

  // Measures a space in the entry's own font, as an independent check on the heights the set
  // reports. The former font is selected back because a GDI font should not be deleted while a
  // context holds it, and a later CreateFonts deletes these.
  int SpaceHeightIn(FontEntry* entry) {
    HGDIOBJ old = entry->SelectInto(dc_);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc_, u" ", 1, &size));
    SelectObject(dc_, old);
    return size.cy;
  }

  HDC dc_ = nullptr;
  int n_ = 0;
  CFontSet fonts_;
};

TEST_F(FontSetTest, SizesAt96DpiByLevelAndVariant) {
  // The two -1 sizes leave the other variants to be derived from 12 points. At 96 dpi a point is
  // 4/3 pixel, so 7 points make 9.33, kept as 9.
  fonts_.CreateFonts(dc_, 12, -1, -1, false);
  EXPECT_EQ(fonts_.PointSize(), 12);
  EXPECT_EQ(fonts_.PixelHeight(), 16);
  EXPECT_EQ(fonts_.GapUnit(), 2);
  EXPECT_EQ(fonts_.EntryCount(), n_ + CFontSet::kFaceEntryCount);
  // Variants 16, 24 (18 pt), 12 (9 pt), 9 (7 pt) pixels; levels add -2, -1, 0, +2, +5
  // steps of two points (3 pixels).
  const int expected[CFontSet::kLevelCount][CFontSet::kVariantCount] = {
      {10, 18, 6, 3}, {13, 21, 9, 6}, {16, 24, 12, 9}, {22, 30, 18, 15}, {31, 39, 27, 24}};
  for (int level = 0; level < CFontSet::kLevelCount; ++level) {
    for (int variant = 0; variant < CFontSet::kVariantCount; ++variant) {
      SCOPED_TRACE("level " + std::to_string(level) + " variant " + std::to_string(variant));
      EXPECT_EQ(fonts_.CharHeight(level, variant), expected[level][variant]);
      for (int k = 0; k < fonts_.EntryCount(); ++k) {
        FontEntry* e = fonts_.GetFontEntry(level, variant, k);
        ASSERT_NE(e, nullptr);
        // A negative lfHeight asks for the character height without internal leading, and a zero
        // lfWidth leaves the face its own proportions.
        EXPECT_EQ(e->LogFont().lfHeight, -expected[level][variant]) << "entry " << k;
        EXPECT_EQ(e->LogFont().lfWidth, 0);
      }
    }
  }
}

TEST_F(FontSetTest, ScaleZoomsPointSizesButNotLevelSteps) {
  // The scale is set before CreateFonts, which applies it. A level step stays at 3 pixels, so
  // level 0 is 24 - 6 = 18; scaled steps would give 24 - 9 = 15.
  fonts_.SetScalePercent(150);
  fonts_.CreateFonts(dc_, 12);
  EXPECT_EQ(fonts_.PointSize(), 12);     // the unscaled size is kept
  EXPECT_EQ(fonts_.PixelHeight(), 24);   // 18 pt
  EXPECT_EQ(fonts_.GapUnit(), 2);        // 2.4 rounded
  EXPECT_EQ(fonts_.CharHeight(2, 0), 24);
  EXPECT_EQ(fonts_.CharHeight(0, 0), 24 - 2 * 3);
  EXPECT_EQ(fonts_.CharHeight(4, 0), 24 + 5 * 3);
  EXPECT_EQ(fonts_.CharHeight(2, 1), 36);  // 27 pt

  // A scale outside the limits is pulled to the nearest one, not refused.
  fonts_.SetScalePercent(0);
  EXPECT_EQ(fonts_.ScalePercent(), CFontSet::kMinScalePercent);
  fonts_.SetScalePercent(5000);
  EXPECT_EQ(fonts_.ScalePercent(), CFontSet::kMaxScalePercent);
}

TEST_F(FontSetTest, GivenLargeAndSmallSizes) {
  fonts_.CreateFonts(dc_, 12, 30, 6);
  EXPECT_EQ(fonts_.CharHeight(2, 1), 40);  // 30 pt
  EXPECT_EQ(fonts_.CharHeight(2, 2), 8);   // 6 pt for both small variants
  EXPECT_EQ(fonts_.CharHeight(2, 3), 8);
}

TEST_F(FontSetTest, EntriesByFontIndex) {
  fonts_.CreateFonts(dc_, 12);
  // Below n_ the entry index is the code table's own index, so entry k must carry that font's
  // face, weight and slant.
  for (int k = 0; k < n_; ++k) {
    const tagCODELOGFONT* code = CodeLogFont(k);
    ASSERT_NE(code, nullptr);
    const LOGFONTW& lf = fonts_.GetFontEntry(2, 0, k)->LogFont();
    EXPECT_EQ(Face(lf), std::u16string(code->lfFaceName)) << k;
    EXPECT_EQ(lf.lfWeight, code->lfWeight) << k;
    EXPECT_EQ(lf.lfItalic, code->lfItalic) << k;
  }
  struct Style {
    LONG weight;
    BYTE italic;
  };
  // Entries n_ to n_ + 4 are regular, bold, italic, bold italic and regular again.
  const Style styles[] = {{400, 0}, {700, 0}, {400, 1}, {700, 1}, {400, 0}};
  for (int s = 0; s < 5; ++s) {
    const LOGFONTW& lf = fonts_.GetFontEntry(2, 0, n_ + s)->LogFont();
    EXPECT_EQ(Face(lf), u"Noto Sans CJK JP") << s;  // stands for "MS UI Gothic"
    EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET) << s;
    EXPECT_EQ(lf.lfWeight, styles[s].weight) << s;
    EXPECT_EQ(lf.lfItalic, styles[s].italic) << s;
  }
  // The sixth entry borrows the face of the stock fixed font but takes its height from the cell,
  // like the others.
  LOGFONTW fixed;
  ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FIXED_FONT), sizeof fixed, &fixed), int(sizeof fixed));
  LOGFONTW last;
  fonts_.GetFontEntry(2, 0, n_ + 5)->CopyLogFont(&last);
  EXPECT_EQ(Face(last), Face(fixed));
  EXPECT_EQ(last.lfHeight, -16);
  EXPECT_EQ(fonts_.FaceName(), "MS UI Gothic");  // the set keeps the document's name
}

TEST_F(FontSetTest, BoldFlagMakesEveryEntryBold) {
  fonts_.CreateFonts(dc_, 12, -1, -1, true);
  EXPECT_TRUE(fonts_.IsBold());
  for (int k = 0; k < fonts_.EntryCount(); ++k)
    EXPECT_EQ(fonts_.GetFontEntry(1, 2, k)->LogFont().lfWeight, FW_BOLD) << k;
}

TEST_F(FontSetTest, PrivateCodeFacesTakeTheDefaultCharacterSet) {
  fonts_.SetFaceName("Orvane Font 3");
  fonts_.CreateFonts(dc_, 12);
  const LOGFONTW& lf = fonts_.GetFontEntry(2, 0, n_)->LogFont();
  EXPECT_EQ(Face(lf), u"Orvane Font 3");
  EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
  // The entries are checked after another CreateFonts, since that call is what builds them from
  // the name.
  fonts_.SetFaceName("Times New Roman");
  fonts_.CreateFonts(dc_, 12);
  EXPECT_EQ(Face(fonts_.GetFontEntry(2, 0, n_)->LogFont()), u"STIXGeneral");
  EXPECT_EQ(fonts_.GetFontEntry(2, 0, n_)->LogFont().lfCharSet, ANSI_CHARSET);
}

// Valid indexes run from 0 to n_ + 5. Outside them, or before the first CreateFonts, the entry is
// null and the space height 0, so a caller must be ready for null.
TEST_F(FontSetTest, IndexOutOfRangeIsNull) {
  EXPECT_EQ(fonts_.GetFontEntry(2, 0, 0), nullptr);  // nothing built yet
  EXPECT_EQ(fonts_.GetSpaceHeight(2, 0, 0), 0);
  fonts_.CreateFonts(dc_, 12);
  EXPECT_EQ(fonts_.GetFontEntry(2, 0, -1), nullptr);
  EXPECT_EQ(fonts_.GetFontEntry(2, 0, n_ + 6), nullptr);
  EXPECT_EQ(fonts_.GetFontEntry(2, 0, INT_MIN), nullptr);
  EXPECT_NE(fonts_.GetFontEntry(2, 0, n_ + 5), nullptr);
}

// A line's font-size step comes from documents ("14pt" read as 14, or anything
// else): every level and variant must land on one of the 20 cells.
TEST_F(FontSetTest, LevelAndVariantOutOfRangeAreClamped) {
  fonts_.CreateFonts(dc_, 12);
  struct Case {
    int level, variant, cellLevel, cellVariant;
  };
  // Step 0 is level 2, so an unclamped step of 14 would be level 16, the first case here.
  const Case cases[] = {{16, 0, 4, 0},      {5, 1, 4, 1},       {-1, 0, 0, 0},
                        {INT_MIN, 2, 0, 2}, {INT_MAX, 3, 4, 3}, {2, 4, 2, 3},
                        {2, -1, 2, 0},      {3, INT_MAX, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "," + std::to_string(c.variant));
    // Comparing addresses proves that the same cell is reached, not merely one of equal size.
    EXPECT_EQ(fonts_.GetFontEntry(c.level, c.variant, n_),
              fonts_.GetFontEntry(c.cellLevel, c.cellVariant, n_));
    EXPECT_EQ(fonts_.GetSpaceHeight(c.level, c.variant, 0),
              fonts_.GetSpaceHeight(c.cellLevel, c.cellVariant, 0));
  }
  EXPECT_EQ(CFontSet::LevelOfStep(14), 4);
  EXPECT_EQ(CFontSet::LevelOfStep(-2), 0);
  EXPECT_EQ(CFontSet::LevelOfStep(0), 2);
  EXPECT_EQ(CFontSet::LevelOfStep(-7), 0);
  // Adding 2 to this step before limiting it would overflow an int.
  EXPECT_EQ(CFontSet::LevelOfStep(INT_MAX), 4);
}

TEST_F(FontSetTest, PointSizeAndResolutionGuards) {
  struct Case {
    int given, kept;
  };
  // A negative size counts by its amount. INT_MIN has no positive int counterpart, yet must still
  // end at the maximum.
  const Case cases[] = {{-12, 12}, {0, CFontSet::kMinPointSize},
                        {INT_MIN, CFontSet::kMaxPointSize}, {INT_MAX, CFontSet::kMaxPointSize}};
  for (const Case& c : cases) {
    fonts_.CreateFonts(dc_, c.given, INT_MAX, INT_MAX);
    EXPECT_EQ(fonts_.PointSize(), c.kept) << c.given;
    // Level 0 loses two steps and so is the first to sink towards zero, and an lfHeight of 0 would
    // mean GDI's default height.
    EXPECT_GT(fonts_.CharHeight(0, 0), 0) << c.given;
  }
  // A device context that reports no resolution counts as 96 dpi.
  fonts_.CreateFonts(nullptr, 12);
  EXPECT_EQ(fonts_.PixelHeight(), 16);
  EXPECT_EQ(fonts_.CharHeight(4, 0), 31);
}

// The third argument is a choice and not an entry index: 0 gives the space height of entry 1,
// non-zero that of entry 0.
TEST_F(FontSetTest, SpaceHeightsOfEntriesOneAndZero) {
  fonts_.CreateFonts(dc_, 12);
  for (int level : {0, 2, 4}) {
    int math = fonts_.GetSpaceHeight(level, 0, 0);
    int first = fonts_.GetSpaceHeight(level, 0, 1);
    EXPECT_GT(math, 0);
    EXPECT_EQ(math, SpaceHeightIn(fonts_.GetFontEntry(level, 0, 1)));
    EXPECT_EQ(first, SpaceHeightIn(fonts_.GetFontEntry(level, 0, 0)));
    EXPECT_EQ(fonts_.GetSpaceHeight(level, 0, 7), first);  // any non-zero value
  }
  EXPECT_LT(fonts_.GetSpaceHeight(0, 0, 0), fonts_.GetSpaceHeight(4, 0, 0));
}

TEST_F(FontSetTest, FontsAreMadeOnceWithTheirHeightAdjustment) {
  fonts_.CreateFonts(dc_, 12);
  FontEntry* base = fonts_.GetFontEntry(2, 0, 0);
  FontEntry* face = fonts_.GetFontEntry(2, 0, n_);
  HFONT font = face->GetFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(face->GetFont(), font);
  // The adjustment is the entry's space height less that of entry 0 in the same cell, which is why
  // entry 0 itself has 0.
  EXPECT_EQ(face->GetHeightAdjust(), SpaceHeightIn(face) - SpaceHeightIn(base));
  FontEntry* sans = fonts_.GetFontEntry(2, 0, 3);  // DejaVu Sans: a cell of another height than STIX's
  sans->GetFont();
  EXPECT_EQ(sans->GetHeightAdjust(), SpaceHeightIn(sans) - SpaceHeightIn(base));
  EXPECT_NE(sans->GetHeightAdjust(), 0);
  EXPECT_EQ(base->GetHeightAdjust(), 0);

  LOGFONTW made;
  ASSERT_EQ(GetObjectW(font, sizeof made, &made), int(sizeof made));
  EXPECT_EQ(Face(made), u"Noto Sans CJK JP");
  EXPECT_EQ(made.lfHeight, -16);

  HGDIOBJ old = face->SelectInto(dc_);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), font);
  SelectObject(dc_, old);
}

TEST_F(FontSetTest, RebuildLeavesNoEarlierFontAlive) {
  fonts_.CreateFonts(dc_, 12);
  std::vector<HFONT> made;
  // Takes a handle from every entry of all 20 cells, so a font that the rebuild overlooks anywhere
  // shows up below.
  for (int level = 0; level < CFontSet::kLevelCount; ++level)
    for (int variant = 0; variant < CFontSet::kVariantCount; ++variant)
      for (int k = 0; k < fonts_.EntryCount(); ++k)
        made.push_back(fonts_.GetFontEntry(level, variant, k)->GetFont());
  for (HFONT f : made) ASSERT_EQ(GetObjectType(f), OBJ_FONT);

  fonts_.CreateFonts(dc_, 14);
  // GetObjectType gives 0 for a dead handle. The check holds only if the rebuild is not handed an
  // old handle value again.
  for (HFONT f : made) {
    EXPECT_EQ(GetObjectType(f), 0u);
    EXPECT_FALSE(DeleteObject(f));
  }

  // Destroying the set deletes its fonts as well.
  auto owned = std::make_unique<CFontSet>();
  owned->CreateFonts(dc_, 12);
  HFONT last = owned->GetFontEntry(4, 3, n_ + 5)->GetFont();
  ASSERT_EQ(GetObjectType(last), OBJ_FONT);
  owned.reset();
  EXPECT_EQ(GetObjectType(last), 0u);
}

// With the table gone the run of code fonts is empty and n_ no longer applies: entry 0 is the
// regular face and entry 1 the bold one.
TEST_F(FontSetTest, WithoutCodeTableTheFaceEntriesComeFirst) {
  GlyphbankPack_Terminate();
  fonts_.CreateFonts(dc_, 12);
  EXPECT_EQ(fonts_.EntryCount(), CFontSet::kFaceEntryCount);
  EXPECT_EQ(Face(fonts_.GetFontEntry(2, 0, 0)->LogFont()), u"Noto Sans CJK JP");
  EXPECT_EQ(fonts_.GetFontEntry(2, 0, 1)->LogFont().lfWeight, FW_BOLD);
  EXPECT_GT(fonts_.GetSpaceHeight(2, 0, 0), 0);
  // Later tests need the table back, because SetUp stops unless CodeLogFontCount is above 1.
  ASSERT_EQ(GlyphbankPack_Initialize(), 1);
}

}  // namespace
