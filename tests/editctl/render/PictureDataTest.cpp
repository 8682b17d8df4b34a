// The picture of a picture node: its sizes, copies and equality, files loaded and
// written, colour conversions with their undo copy, and drawing into a white canvas
// (images with alpha, placeholders, drawings of our own and the animation mark), also
// through the holder's drawing bridge.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editctl/base/OmlTemplates.h"
#include "editctl/render/PictureData.h"
#include "editctl/window/EditBase.h"
#include "editctl/window/HolderDrawing.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/imagekit/ImageKitQt.h"
#include "platform/xml/Document.h"
#include "tests/support/WhiteCanvas.h"

namespace {

namespace fs = std::filesystem;
using test_support::WhiteCanvas;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// A picture of a solid colour with its bytes, as a loaded PNG would be.
std::unique_ptr<CPictureData> SolidPicture(int width, int height, QRgb colour) {
  QImage q(width, height, QImage::Format_ARGB32);
  q.fill(colour);
  auto picture = std::make_unique<CPictureData>();
  picture->m_image.reset(IKImageFromQImage(q));
  IKPngFileSaveMem(picture->m_image.get(), &picture->m_data);
  picture->m_nKind = kPictureKindPng;
  picture->m_nOrgWidth = picture->m_nBoundsWidth = width;
  picture->m_nOrgHeight = picture->m_nBoundsHeight = height;
  picture->SetDisplaySize(width, height, false);
  return picture;
}

fs::path Scratch(const std::string& name) {
  const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "picture-data";
  fs::create_directories(folder);
  return folder / name;
}

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RecordingHost : public IPictureHost {
 public:
  HWND PictureOwnerWindow() const override { return nullptr; }
  void PictureChanged(CPictureData& picture, std::unique_ptr<CPictureData> before) override {
    changed = &picture;
    previous = std::move(before);
  }
  CPictureData* changed = nullptr;
  std::unique_ptr<CPictureData> previous;
};

// ---- sizes and helpers ----

TEST(PictureDataSizes, DisplaySizeFollowsTheOriginalRatioAsAsked) {
  struct Case {
    int orgW, orgH, w, h;
    bool snap;
    int wantW, wantH;
    bool aspect;
  };
  const Case cases[] = {
      {640, 480, 0, 0, false, 200, 150, true},   {120, 90, 0, 0, false, 120, 90, true},
      {640, 480, 300, 0, false, 300, 225, true}, {640, 480, 0, 225, false, 300, 225, true},
      {640, 480, 300, 228, true, 300, 225, true}, {640, 480, 300, 100, true, 300, 100, false},
      {640, 480, 300, 228, false, 300, 228, false},
      {0, 0, 0, 0, false, 0, 0, true},  // no known size: no box, and no division by zero
  };
  for (const Case& c : cases) {
    CPictureData p;
    p.m_nOrgWidth = p.m_nBoundsWidth = c.orgW;
    p.m_nOrgHeight = p.m_nBoundsHeight = c.orgH;
    p.m_frames.Add(std::make_unique<CPictureData>());
    EXPECT_TRUE(p.SetDisplaySize(c.w, c.h, c.snap));
    EXPECT_EQ(p.m_nWidth, c.wantW) << c.orgW << " " << c.w << "x" << c.h;
    EXPECT_EQ(p.m_nHeight, c.wantH) << c.orgW << " " << c.w << "x" << c.h;
    EXPECT_EQ(p.m_bKeepAspect, c.aspect) << c.orgW << " " << c.w << "x" << c.h;
    EXPECT_EQ(p.m_frames.GetAt(0)->m_nWidth, c.wantW);
    EXPECT_EQ(p.m_frames.GetAt(0)->m_bKeepAspect, c.aspect);
  }
}

TEST(PictureDataSizes, MetricSizesGoBackToTheDisplaySizeInBothScales) {
  const int version = Qlt_GetCurrentOmlVersion();
  for (const int v : {250, 260}) {
    Qlt_SetCurrentOmlVersion(v);
    for (const bool thousandths : {false, true}) {
      CPictureData p;
      p.m_nOrgWidth = 640;
      p.m_nOrgHeight = 480;
      p.SetDisplaySize(333, 97, false);
      int metric[2] = {};
      ASSERT_TRUE(p.GetSizeMetric(metric, thousandths));
      EXPECT_FALSE(p.GetSizeMetric(nullptr, thousandths));
      p.SetSizeMetric(metric[0], metric[1], thousandths);
      EXPECT_EQ(p.m_nWidth, 333) << v << thousandths;
      EXPECT_EQ(p.m_nHeight, 97) << v << thousandths;
    }
  }
  Qlt_SetCurrentOmlVersion(version);
}

TEST(PictureDataHelpers, NumbersWithUnitAndBase64) {
  EXPECT_EQ(FormatNumberWithUnit(0, "mm"), "0mm");
  EXPECT_EQ(FormatNumberWithUnit(12.5, "mm"), "12.5mm");
  EXPECT_EQ(FormatNumberWithUnit(10, "mm"), "10mm");
  EXPECT_EQ(FormatNumberWithUnit(0.0000001, "mm"), "0mm");
  EXPECT_EQ(FormatNumberWithUnit(-2.25, "mm"), "-2.25mm");
  EXPECT_EQ(FormatNumberWithUnit(1.0 / 3, ""), "0.33333");

  EXPECT_EQ(GlobalMemoryToBase64({}, u"data:"), u"");
  const std::vector<std::uint8_t> bytes(120, 0xFF);  // long enough for a line break, if there were one
  const std::u16string text = GlobalMemoryToBase64(bytes, u"data:image/png;base64,");
  EXPECT_EQ(text.rfind(u"data:image/png;base64,/////", 0), 0u);
  EXPECT_EQ(text.find(u'\n'), std::u16string::npos);
  EXPECT_EQ(text.size(), 22u + 160u);
}

// ---- copies and equality ----

TEST(PictureDataCopies, EqualityCoversWhatAUserChangesAndIgnoresNameCase) {
  auto a = SolidPicture(8, 6, kRed);
  a->m_pszFileName = "Photo.PNG";
  a->m_bstrTitle = u"A red square";
  CPictureData b(*a);
  b.m_pszFileName = "photo.png";
  EXPECT_TRUE(a->Equals(b));
  b.m_bstrAlt = u"red";  // a text edit is a change: undo must record it
  EXPECT_TRUE(a->DiffersFrom(b));
  b.m_bstrAlt.clear();
  b.m_nAlign = kAlignBottom;
  EXPECT_TRUE(a->DiffersFrom(b));
}

TEST(PictureDataCopies, AssignCopiesFramesAndLayersAndAnEmptySourceClearsThem) {
  auto animated = SolidPicture(4, 4, kRed);
  animated->m_frames.Add(SolidPicture(4, 4, kBlue));
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<img><layer name=\"a\"/></img>")));
  animated->m_layers.push_back(doc.documentElement().firstChild());

  CPictureData copy(*animated);
  EXPECT_EQ(copy.m_frames.GetCount(), 1);
  EXPECT_EQ(copy.m_layers.size(), 1u);
  EXPECT_NE(copy.m_image.get(), animated->m_image.get());
  EXPECT_TRUE(copy.Equals(*animated));

  copy.Assign(CPictureData());
  EXPECT_FALSE(copy.HasImage());
  EXPECT_FALSE(copy.IsAnimation());
  EXPECT_FALSE(copy.IsMultiLayer());
  EXPECT_EQ(copy.m_nKind, kPictureKindNone);
}

// ---- files ----

TEST(PictureDataFiles, WrittenFilesLoadBackAndAFailedLoadChangesNothing) {
  auto source = SolidPicture(12, 7, kBlue);
  struct Case {
    int kind;
    const char* name;
  };
  for (const Case& c : {Case{kPictureKindPng, "blue.png"}, Case{kPictureKindJpeg, "blue.jpg"},
                        Case{kPictureKindBmp, "blue.bmp"}}) {
    const fs::path path = Scratch(c.name);
    ASSERT_TRUE(SaveImageByType(source->m_image.get(), c.kind, path.string())) << c.name;
    CPictureData p;
    p.m_nAlign = kAlignRight;
    ASSERT_TRUE(p.LoadFromFile(path.string())) << c.name;
    EXPECT_EQ(p.m_nKind, c.kind);
    EXPECT_EQ(p.m_pszFileName, c.name);
    EXPECT_EQ(p.m_data, FileBytes(path));
    EXPECT_EQ(p.m_nOrgWidth, 12);
    EXPECT_EQ(p.m_nBoundsHeight, 7);
    EXPECT_EQ(p.m_nAlign, kAlignRight);
    EXPECT_TRUE(p.m_bKeepAspect);
    EXPECT_TRUE(p.IsRasterImage());
  }
  EXPECT_FALSE(SaveImageByType(source->m_image.get(), kPictureKindGif, Scratch("blue.gif").string()));

  // A PNG cut after its header is known by its header but cannot be decoded.
  std::vector<std::uint8_t> cut = FileBytes(Scratch("blue.png"));
  cut.resize(40);
  const fs::path broken = Scratch("broken.png");
  std::ofstream(broken, std::ios::binary).write(reinterpret_cast<const char*>(cut.data()), 40);
  auto kept = SolidPicture(3, 3, kRed);
  kept->m_pszFileName = "kept.png";
  const CPictureData before(*kept);
  EXPECT_FALSE(kept->LoadFromFile(broken.string()));
  EXPECT_FALSE(kept->LoadFromFile(Scratch("missing.png").string()));
  EXPECT_TRUE(kept->Equals(before));
  EXPECT_TRUE(kept->HasImage());
}

// ---- conversions ----

TEST(PictureDataConversions, GrayscaleConvertsEveryFrameKeepsNameTextsLayersAndHandsOverTheOldPicture) {
  auto picture = SolidPicture(6, 4, kRed);
  picture->m_pszFileName = "red.jpg";
  picture->m_bstrTitle = u"Red";
  picture->m_nImageIndex = 3;
  picture->m_nAlign = kAlignLeft;
  picture->SetDisplaySize(60, 0, false);
  picture->m_frames.Add(SolidPicture(6, 4, kBlue));
  picture->m_frames.Add(SolidPicture(6, 4, kRed));
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<img><layer/></img>")));
  picture->m_layers.push_back(doc.documentElement().firstChild());

  RecordingHost host;
  ASSERT_TRUE(picture->ConvertToGrayscale(&host));
  EXPECT_EQ(host.changed, picture.get());
  ASSERT_NE(host.previous, nullptr);
  EXPECT_EQ(host.previous->m_frames.GetCount(), 2);
  EXPECT_EQ(IKQImage(host.previous->m_frames.GetAt(0)->m_image.get())->pixel(0, 0), kBlue);

  EXPECT_EQ(picture->m_pszFileName, "red.jpg");
  EXPECT_EQ(picture->m_bstrTitle, u"Red");
  EXPECT_EQ(picture->m_nImageIndex, 3);
  EXPECT_EQ(picture->m_nAlign, kAlignLeft);
  EXPECT_EQ(picture->m_nWidth, 60);
  EXPECT_EQ(picture->m_nHeight, 40);
  EXPECT_EQ(picture->m_layers.size(), 1u);
  EXPECT_EQ(picture->m_nKind, kPictureKindPng);
  EXPECT_NE(IKImagePtr(IKFileLoadMem(picture->m_data)), nullptr);  // the bytes are the new image
  for (const CPictureData* p : {picture.get(), picture->m_frames.GetAt(0), picture->m_frames.GetAt(1)}) {
    const QRgb c = IKQImage(p->m_image.get())->pixel(0, 0);
    EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
    EXPECT_NE(c, qRgb(0, 0, 0));
  }
}

TEST(PictureDataConversions, MonochromeAsksForItsSettingsAndAFailureLeavesThePictureAsItWas) {
  QImage ramp(4, 1, QImage::Format_RGB32);
  for (int x = 0; x < 4; ++x) ramp.setPixel(x, 0, qRgb(x * 60 + 20, x * 60 + 20, x * 60 + 20));  // 20, 80, 140, 200
  CPictureData picture;
  picture.m_image.reset(IKImageFromQImage(ramp));
  picture.m_nKind = kPictureKindPng;

  bool asked = false;
  SetMonochromeSettingsAsker([&](HWND, bool* dither, int* level) {
    asked = true;
    *dither = false;
    *level = 150;
    return true;
  });
  ASSERT_TRUE(picture.ConvertToMonochrome(nullptr, false, -1));  // level -1 asks too
  EXPECT_TRUE(asked);
  const QImage* bw = IKQImage(picture.m_image.get());
  EXPECT_EQ(qGray(bw->pixel(2, 0)), 0);  // 140 is below 150
  EXPECT_EQ(qGray(bw->pixel(3, 0)), 255);

  SetMonochromeSettingsAsker([](HWND, bool*, int*) { return false; });  // Cancel
  const CPictureData before(picture);
  RecordingHost host;
  EXPECT_FALSE(picture.ConvertToMonochrome(&host, true, 128));
  EXPECT_TRUE(picture.Equals(before));
  EXPECT_EQ(host.previous, nullptr);
  SetMonochromeSettingsAsker(nullptr);

  // No raster image to convert: a kept reference, a drawing of our own.
  CPictureData reference;
  reference.m_keptSource = u"../outside.png";
  EXPECT_FALSE(reference.ConvertToGrayscale(&host));
  EXPECT_FALSE(reference.ConvertToMonochrome(&host, false, 128));
  EXPECT_EQ(reference.m_keptSource, u"../outside.png");
  EXPECT_EQ(host.previous, nullptr);
}

TEST(PictureDataConversions, ReplaceImageRefusesItsOwnImageAndNull) {
  auto picture = SolidPicture(2, 2, kRed);
  EXPECT_FALSE(picture->ReplaceImage(nullptr));
  EXPECT_FALSE(picture->ReplaceImage(picture->m_image.get()));
}

// ---- drawing ----

TEST(PictureDataDrawing, RasterImageFillsItsBoxAndTransparencyShowsWhatIsBehind) {
  QImage half(10, 10, QImage::Format_ARGB32);
  half.fill(Qt::transparent);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 5; ++x) half.setPixel(x, y, kRed);
  }
  CPictureData picture;
  picture.m_image.reset(IKImageFromQImage(half));
  picture.m_nKind = kPictureKindPng;
  WhiteCanvas canvas(80, 60);
  picture.Draw({}, canvas.dc(), RECT{10, 10, 50, 50}, false, RGB(255, 255, 255));  // stretched 4 times
  EXPECT_EQ(canvas.image().pixel(12, 30), kRed);
  EXPECT_EQ(canvas.image().pixel(27, 30), kRed);
  EXPECT_FALSE(canvas.Inked(40, 30));  // transparent half
  EXPECT_FALSE(canvas.Inked(55, 30));  // outside the box
  EXPECT_FALSE(canvas.Inked(30, 5));
}

TEST(PictureDataDrawing, APictureWithoutImageIsAFramedPlaceholder) {
  CPictureData picture;
  picture.m_data = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
  picture.m_pszFileName = "unknown.xyz";
  WhiteCanvas canvas(120, 60);
  picture.Draw({}, canvas.dc(), RECT{10, 10, 110, 50}, false, RGB(255, 255, 255));
  EXPECT_TRUE(canvas.Inked(10, 30));   // left edge of the frame
  EXPECT_TRUE(canvas.Inked(109, 30));  // right edge
  EXPECT_FALSE(canvas.Inked(9, 30));
  int inkInside = 0;
  for (int x = 12; x < 108; ++x) {
    for (int y = 12; y < 48; ++y) inkInside += canvas.Inked(x, y) ? 1 : 0;
  }
  EXPECT_GT(inkInside, 20);  // the file name
}

TEST(PictureDataDrawing, AnimationShowsItsMarkAndTheFrameTheHolderNames) {
  auto animated = SolidPicture(40, 40, kRed);
  animated->m_frames.Add(SolidPicture(40, 40, kBlue));
  const RECT box{20, 20, 60, 60};
  WhiteCanvas picture(80, 80);
  animated->Draw({}, picture.dc(), box, false, RGB(255, 255, 255));
  EXPECT_EQ(picture.image().pixel(50, 50), kRed);
  EXPECT_NE(picture.image().pixel(20, 22), kRed);  // the mark's dark strip at the corner
  EXPECT_EQ(picture.image().pixel(37, 22), kRed);  // the mark is 16 pixels wide

  // Through the holder's drawing bridge, as the renderer draws a picture node.
  CEditBase holder(0, 0);
  holder.pictureInHand = animated.get();
  holder.pictureInHandFrame = 1;
  const RenderHolder render = RenderHolderFor(holder);
  ASSERT_TRUE(render.drawPicture);
  WhiteCanvas frame(80, 80);
  render.drawPicture(*animated, frame.dc(), box, false, RGB(255, 255, 255));
  EXPECT_EQ(frame.image().pixel(50, 50), kBlue);
  EXPECT_EQ(frame.image().pixel(20, 22), picture.image().pixel(20, 22));  // the same mark

  holder.pictureInHandFrame = 2;  // no such frame: the picture itself
  WhiteCanvas outOfRange(80, 80);
  render.drawPicture(*animated, outOfRange.dc(), box, false, RGB(255, 255, 255));
  EXPECT_EQ(outOfRange.image().pixel(50, 50), kRed);
}

TEST(PictureDataDrawing, ADrawingOfOurOwnReplacesTheImageAndIsPlayedIntoItsBox) {
  HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  {
    const gdi::ScopedObject brush(recorder, CreateSolidBrush(RGB(0, 0, 255)));
    const gdi::ScopedSelect noPen(recorder, GetStockObject(NULL_PEN));
    Rectangle(recorder, 0, 0, 101, 101);
  }
  HENHMETAFILE drawing = CloseEnhMetaFile(recorder);
  ASSERT_NE(drawing, nullptr);

  auto picture = SolidPicture(30, 20, kRed);
  picture->m_bstrAlt = u"a chart";
  picture->SetDisplaySize(30, 20, false);
  ASSERT_TRUE(picture->ReplaceWithEnhMetaFile(drawing));
  EXPECT_NE(picture->m_hMetafile, drawing);  // a copy: the handle stays the caller's
  DeleteEnhMetaFile(drawing);
  EXPECT_EQ(picture->m_nKind, kPictureKindEmf);
  EXPECT_FALSE(picture->IsRasterImage());
  EXPECT_EQ(picture->m_nOrgWidth, 30);
  EXPECT_EQ(picture->m_nWidth, 30);
  EXPECT_EQ(picture->m_bstrAlt, u"a chart");

  WhiteCanvas canvas(60, 60);
  picture->Draw({}, canvas.dc(), RECT{10, 10, 40, 30}, false, RGB(255, 255, 255));
  EXPECT_EQ(canvas.image().pixel(20, 20), kBlue);
  EXPECT_FALSE(canvas.Inked(45, 20));
  EXPECT_FALSE(canvas.Inked(20, 35));
  EXPECT_FALSE(picture->ReplaceWithEnhMetaFile(nullptr));
}

}  // namespace
