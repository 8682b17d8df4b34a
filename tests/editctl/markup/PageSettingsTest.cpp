// Page settings: the reset values, the page geometry in pixels, the paper table, the
// printer list and the frame drawing.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "editctl/markup/PageSettings.h"
#include "editctl/markup/PrinterList.h"
#include "editctl/window/EditCtrl.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"

namespace {

std::unique_ptr<CEditCtrl> MakeControl(LONG style = 0) {
  CREATESTRUCTW create;
  create.style = style;
  return std::make_unique<CEditCtrl>(nullptr, &create);
}

CPrinterList TwoPrinters() { return CPrinterList({{"Office", "USB001", false, {}}, {"Lab", "LPT1", true, {}}}); }

class PageSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { FreePrinterList(); }
};

TEST_F(PageSettingsTest, NewRecordIsEmptyUntilTheControlResetsIt) {
  CPageSettings empty;
  EXPECT_TRUE(empty.title.empty());
  EXPECT_EQ(empty.titleFontSize, 0);
  EXPECT_EQ(empty.paper.name, nullptr);
  EXPECT_FALSE(empty.pageNumbers);
  EXPECT_EQ(empty.GetOwner(), nullptr);

  SetPrinterList(TwoPrinters());
  auto control = MakeControl();
  const CPageSettings& s = control->pageSettings;
  EXPECT_EQ(s.GetOwner(), control.get());
  EXPECT_EQ(s.paper, kPaperTable[1]);
  EXPECT_EQ(s.paper.width, 2100);
  EXPECT_EQ(s.paper.height, 2970);
  EXPECT_EQ(s.titleFontSize, 4);
  EXPECT_EQ(s.margins.left, 15);
  EXPECT_EQ(s.margins.top, 15);
  EXPECT_EQ(s.margins.right, 15);
  EXPECT_EQ(s.margins.bottom, 20);
  EXPECT_TRUE(s.pageNumbers);
  EXPECT_EQ(s.GetSplitMode(), kSplitNone);
  EXPECT_TRUE(s.title.empty());
  ASSERT_NE(s.printer, nullptr);
  EXPECT_EQ(s.printer->printerName, "Lab");  // the default printer
}

// The two switches reset their own fields only; paper and title size always.
TEST_F(PageSettingsTest, ResetSwitchesChooseWhatIsReset) {
  auto control = MakeControl();
  CPageSettings& s = control->pageSettings;
  auto dirty = [&s] {
    s.title = u"T";
    s.italic = s.bold = true;
    s.SetSplitMode(kSplitRightToLeft);
    s.pageNumbers = false;
    s.paper = kPaperTable[6];
    s.titleFontSize = 0;
    s.margins = RECT{1, 2, 3, 4};
  };
  dirty();
  control->ResetPageSetup(false, false);
  EXPECT_EQ(s.title, u"T");
  EXPECT_EQ(s.GetSplitMode(), kSplitRightToLeft);
  EXPECT_FALSE(s.pageNumbers);
  EXPECT_EQ(s.margins.bottom, 4);
  EXPECT_EQ(s.paper, kPaperTable[1]);
  EXPECT_EQ(s.titleFontSize, 4);

  dirty();
  control->ResetPageSetup(true, false);
  EXPECT_TRUE(s.title.empty());
  EXPECT_FALSE(s.italic || s.bold);
  EXPECT_EQ(s.GetSplitMode(), kSplitNone);
  EXPECT_TRUE(s.pageNumbers);
  EXPECT_EQ(s.margins.bottom, 4);
  EXPECT_EQ(s.printer, nullptr);  // no printers installed

  control->ResetPageSetup(false, true);
  EXPECT_EQ(s.margins.left, 15);
  EXPECT_EQ(s.margins.bottom, 20);
}

TEST_F(PageSettingsTest, PixelGeometryRoundsHalfAwayFromZero) {
  const struct {
    int row;
    int dpi;
    RECT margins;
    RECT paper;
    RECT printable;
  } cases[] = {
      {1, 96, {15, 15, 15, 20}, {0, 0, 794, 1123}, {57, 57, 737, 1047}},
      {5, 96, {15, 15, 15, 20}, {0, 0, 1123, 794}, {57, 57, 1066, 718}},
      {1, 120, {0, 0, 0, 0}, {0, 0, 992, 1403}, {0, 0, 992, 1403}},
  };
  for (const auto& c : cases) {
    CPageSettings s;
    s.paper = kPaperTable[static_cast<std::size_t>(c.row)];
    s.margins = c.margins;
    ASSERT_TRUE(s.ComputePixelGeometry(c.dpi, c.dpi));
    EXPECT_EQ(s.paperRect.right, c.paper.right) << c.row << "@" << c.dpi;
    EXPECT_EQ(s.paperRect.bottom, c.paper.bottom) << c.row << "@" << c.dpi;
    EXPECT_EQ(s.printableRect.left, c.printable.left) << c.row << "@" << c.dpi;
    EXPECT_EQ(s.printableRect.top, c.printable.top) << c.row << "@" << c.dpi;
    EXPECT_EQ(s.printableRect.right, c.printable.right) << c.row << "@" << c.dpi;
    EXPECT_EQ(s.printableRect.bottom, c.printable.bottom) << c.row << "@" << c.dpi;
  }
  // The screen is 96 dpi.
  CPageSettings screen;
  screen.paper = kPaperTable[1];
  screen.margins = kDefaultPageMargins;
  ASSERT_TRUE(screen.ComputePixelGeometry());
  EXPECT_EQ(screen.paperRect.right, 794);
  EXPECT_EQ(screen.printableRect.bottom, 1047);
}

// Margins typed in the page setup dialog are not range checked: any of them gives a
// defined geometry whose values subtract without overflow.
TEST_F(PageSettingsTest, PixelGeometryOfHugeMarginsStaysDefined) {
  for (const RECT margins : {RECT{0, 0, 568188408, 0}, RECT{INT_MAX, INT_MAX, INT_MAX, INT_MAX}}) {
    CPageSettings s;
    s.paper = kPaperTable[1];
    s.margins = margins;
    ASSERT_TRUE(s.ComputePixelGeometry(96, 96));
    EXPECT_EQ(s.paperRect.right, 794);
    for (int value : {s.printableRect.left, s.printableRect.top, s.printableRect.right, s.printableRect.bottom}) {
      EXPECT_LE(value, kMaxPagePixels);
      EXPECT_GE(value, -kMaxPagePixels);
    }
    EXPECT_LT(s.printableRect.right, s.printableRect.left);
  }
}

TEST_F(PageSettingsTest, PaperRowsAreFoundByNameAndOrientation) {
  EXPECT_EQ(FindPaperRow(u"A4", kPaperPortrait), 1);
  EXPECT_EQ(FindPaperRow(u"A4", kPaperLandscape), 5);
  EXPECT_EQ(FindPaperRow(u"B4", kPaperLandscape), 4);
  EXPECT_EQ(FindPaperRow(u"a4", kPaperPortrait), -1);
  EXPECT_EQ(FindPaperRow(u"Letter", kPaperPortrait), -1);
  EXPECT_EQ(FindPaperRow(u"A4", 0), -1);
}

TEST_F(PageSettingsTest, TwoColumnsOnlyWithThePageFrameShown) {
  auto framed = MakeControl();
  auto plain = MakeControl(QLS_NOPAGEFRAME);
  for (CEditCtrl* c : {framed.get(), plain.get()}) {
    EXPECT_FALSE(c->pageSettings.IsTwoColumn());
    EXPECT_TRUE(c->pageSettings.SetSplitMode(kSplitTwoColumns));
    EXPECT_FALSE(c->pageSettings.SetSplitMode(kSplitTwoColumns));
  }
  EXPECT_TRUE(framed->pageSettings.IsTwoColumn());
  EXPECT_FALSE(plain->pageSettings.IsTwoColumn());
}

TEST_F(PageSettingsTest, PrinterFoundOnlyByNameAndPortTogether) {
  const CPrinterList list = TwoPrinters();
  ASSERT_EQ(list.GetCount(), 2);
  ASSERT_NE(list.Find("Office", "USB001"), nullptr);
  EXPECT_EQ(list.Find("Office", "USB001"), list.GetItem(0));
  EXPECT_EQ(list.Find("Office", "LPT1"), nullptr);
  EXPECT_EQ(list.Find("office", "USB001"), nullptr);
  EXPECT_EQ(list.Find("", ""), nullptr);
  EXPECT_EQ(list.GetItem(2), nullptr);
  EXPECT_EQ(list.GetItem(-1), nullptr);
  EXPECT_EQ(list.FindDefaultPrinter(), list.GetItem(1));
  EXPECT_EQ(CPrinterList({{"A", "", false, {}}}).FindDefaultPrinter(), nullptr);
  EXPECT_EQ(CPrinterList().FindDefaultPrinter(), nullptr);
}

// A control's printer outlives a replaced library list.
TEST_F(PageSettingsTest, ChosenPrinterSurvivesTheListBeingFreed) {
  SetPrinterList(TwoPrinters());
  auto control = MakeControl();
  ASSERT_NE(control->pageSettings.printer, nullptr);
  FreePrinterList();
  EXPECT_EQ(LibraryPrinterList().GetCount(), 0);
  EXPECT_EQ(control->pageSettings.printer->printerName, "Lab");
}

// Whatever the machine has installed, the system list is well formed.
TEST_F(PageSettingsTest, SystemPrinterListBuilds) {
  BuildPrinterList();
  const CPrinterList& list = LibraryPrinterList();
  int defaults = 0;
  for (int i = 0; i < list.GetCount(); ++i) {
    EXPECT_FALSE(list.GetItem(i)->printerName.empty());
    defaults += list.GetItem(i)->isDefault ? 1 : 0;
  }
  EXPECT_LE(defaults, 1);
  EXPECT_EQ(list.FindDefaultPrinter() != nullptr, defaults == 1);
}

TEST_F(PageSettingsTest, FrameRectIsAClosedPolylineWithThePenRestored) {
  HDC dc = CreateRecordingDC(100, 100);
  ASSERT_NE(dc, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ before = GetCurrentObject(dc, OBJ_PEN);
  DrawFrameRect(dc, RECT{2, 3, 20, 30}, pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), before);
  const std::vector<GdiRecord>* records = GdiRecordsOf(dc);
  ASSERT_NE(records, nullptr);
  ASSERT_EQ(records->size(), 1u);
  const GdiRecord& r = records->front();
  EXPECT_EQ(r.call, "Polyline");
  ASSERT_EQ(r.points.size(), 5u);
  const POINT expected[5] = {{2, 3}, {20, 3}, {20, 30}, {2, 30}, {2, 3}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(r.points[static_cast<std::size_t>(i)].x, expected[i].x) << i;
    EXPECT_EQ(r.points[static_cast<std::size_t>(i)].y, expected[i].y) << i;
  }
  EXPECT_EQ(r.pen.lopnColor, RGB(255, 0, 0));
  DeleteDC(dc);
  DeleteObject(pen);
}

TEST_F(PageSettingsTest, PageTitleControlSwitchKeepsTheLowByte) {
  EXPECT_TRUE(Qlt_IsPageTitleControl());
  EXPECT_FALSE(Qlt_ShowPageTitleControl(0x100));
  EXPECT_FALSE(Qlt_IsPageTitleControl());
  EXPECT_TRUE(Qlt_ShowPageTitleControl(0x101));
  EXPECT_TRUE(Qlt_IsPageTitleControl());
}

}  // namespace
