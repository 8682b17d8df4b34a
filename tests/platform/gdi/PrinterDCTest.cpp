// The printer DC on a PDF file: the paper in device pixels at the job's resolution, pages
// written as asked, and a cancelled or failed job that leaves an earlier file whole.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PrinterDC.h"
#include "tests/platform/gdi/GdiTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PdfFiles.h"

namespace {

namespace fs = std::filesystem;

class PrinterDCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    folder_ = fs::temp_directory_path() / ("printer-dc-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  HDC PdfDC(const std::string& name, int width = 2100, int height = 2970) {
    gdi::PrinterTarget target;
    target.pdfFile = (folder_ / name).string();
    target.paperWidth = width;
    target.paperHeight = height;
    return gdi::CreatePrinterDC(target);
  }

  // Two pages, each with a line of text and a frame.
  static void WriteTwoPages(HDC dc) {
    DOCINFOW info;
    info.lpszDocName = u"test job";
    ASSERT_GT(StartDocW(dc, &info), 0);
    for (const char16_t* text : {u"page one", u"page two"}) {
      ASSERT_GT(StartPage(dc), 0);
      TextOutW(dc, 600, 600, text, static_cast<int>(std::char_traits<char16_t>::length(text)));
      Rectangle(dc, 500, 500, 3000, 1000);
      ASSERT_GT(EndPage(dc), 0);
    }
  }

  fs::path folder_;
};

TEST_F(PrinterDCTest, TheDeviceIsTheWholePaperAtTheJobsResolution) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{2100, 2970}, Case{2970, 2100}, Case{2500, 3540}}) {
    HDC dc = PdfDC("size.pdf", c.width, c.height);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    // tenths of a millimetre to pixels at 600 per inch, within a pixel of rounding
    EXPECT_NEAR(GetDeviceCaps(dc, HORZRES), c.width * 600 / 254, 6) << c.width;
    EXPECT_NEAR(GetDeviceCaps(dc, VERTRES), c.height * 600 / 254, 6) << c.height;
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, PHYSICALWIDTH));
    DeleteDC(dc);
  }
  EXPECT_EQ(PdfDC("empty.pdf", 0, 2970), nullptr);
}

TEST_F(PrinterDCTest, AJobWritesItsPagesWithTheirText) {
  HDC dc = PdfDC("job.pdf");
  ASSERT_NE(dc, nullptr);
  WriteTwoPages(dc);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_EQ(test_support::PdfPageCount(folder_ / "job.pdf"), 2);
  const std::string text =
      test_support::CommandOutput("pdftotext '" + (folder_ / "job.pdf").string() + "' - 2>/dev/null");
  EXPECT_NE(text.find("page one"), std::string::npos) << text;
  EXPECT_NE(text.find("page two"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(folder_ / "job.pdf.part"));
}

// A recorded picture (a table's grid is one) lands in its box on paper, at the box's size:
// the page rendered at 100 pixels an inch has ink inside the box and none outside.
TEST_F(PrinterDCTest, APictureIsPlayedIntoItsBox) {
  const RECT frame{0, 0, 5000, 3000};  // hundredths of a millimetre
  HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  Rectangle(recorder, 0, 0, 150, 90);
  MoveToEx(recorder, 75, 0, nullptr);
  LineTo(recorder, 75, 90);
  HENHMETAFILE picture = CloseEnhMetaFile(recorder);
  HDC dc = PdfDC("picture.pdf");
  ASSERT_NE(dc, nullptr);
  DOCINFOW info;
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  const RECT box{600, 600, 1800, 1320};  // one inch from the corner, two inches by 1.2
  PlayEnhMetaFile(dc, picture, &box);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  DeleteEnhMetaFile(picture);
  const fs::path pgm = folder_ / "picture";
  test_support::CommandOutput("pdftoppm -r 100 -gray -f 1 -l 1 '" + (folder_ / "picture.pdf").string() + "' '" +
                              pgm.string() + "'");
  const std::string image = test_support::ReadBytes(folder_ / "picture-1.pgm");
  ASSERT_FALSE(image.empty());
  // P5 <width> <height> 255 <pixels>
  std::istringstream header(image);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  header >> magic >> width >> height >> maximum;
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  int inside = 0, outside = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (static_cast<unsigned char>(image[start + static_cast<std::size_t>(y * width + x)]) > 128) continue;
      const bool in = x >= 98 && x <= 302 && y >= 98 && y <= 222;  // the box at 100 dpi, a pixel to spare
      (in ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 100);  // the frame and the middle line
  EXPECT_EQ(outside, 0);
}

// An aborted job, and a DC deleted in the middle of one, leave the earlier file as it was.
TEST_F(PrinterDCTest, AnAbortedJobLeavesTheEarlierFileWhole) {
  const fs::path target = folder_ / "kept.pdf";
  std::ofstream(target, std::ios::binary) << "earlier";
  for (const bool deleteInstead : {false, true}) {
    HDC dc = PdfDC("kept.pdf");
    ASSERT_NE(dc, nullptr);
    WriteTwoPages(dc);
    if (!deleteInstead) {
      EXPECT_GT(AbortDoc(dc), 0);
    }
    DeleteDC(dc);
    EXPECT_EQ(test_support::ReadBytes(target), "earlier");
    EXPECT_FALSE(fs::exists(folder_ / "kept.pdf.part"));
  }
}

TEST_F(PrinterDCTest, FailuresAreReported) {
  // A folder that does not exist: the job cannot start.
  gdi::PrinterTarget missing;
  missing.pdfFile = (folder_ / "no-such-folder" / "x.pdf").string();
  HDC dc = gdi::CreatePrinterDC(missing);
  ASSERT_NE(dc, nullptr);
  DOCINFOW info;
  EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
  EXPECT_EQ(gdi::LastPrintFailure(dc), gdi::PrintFailure::CannotStart);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  DeleteDC(dc);

  // The target is a folder: the job is written but cannot be put in place.
  fs::create_directories(folder_ / "taken.pdf");
  dc = PdfDC("taken.pdf");
  ASSERT_NE(dc, nullptr);
  WriteTwoPages(dc);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(gdi::LastPrintFailure(dc), gdi::PrintFailure::CannotFinish);
  EXPECT_TRUE(fs::is_directory(folder_ / "taken.pdf"));
  EXPECT_FALSE(fs::exists(folder_ / "taken.pdf.part"));
  DeleteDC(dc);

  // A queue the print system does not know, and job calls on a DC that is no printer.
  gdi::PrinterTarget unknown;
  unknown.printerName = "no-such-printer-queue";
  EXPECT_EQ(gdi::CreatePrinterDC(unknown), nullptr);
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(StartDocW(memory, &info), SP_ERROR);
  EXPECT_EQ(EndDoc(memory), SP_ERROR);
  DeleteDC(memory);
}

}  // namespace
