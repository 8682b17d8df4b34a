// A document of 50 embedded pictures of 1,000 x 1,000 pixels (PNG, about a megapixel
// each, with a gradient so that the bytes are not trivially small) through an edit
// control's messages: loaded (QLM_LOADDOCUMENT, every picture decoded), written into a
// fresh document (QLM_SAVEDOCUMENT, every picture's bytes encoded as Base64), and both.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editctl/base/Base64.h"
#include "editctl/render/PictureMarkup.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace {

constexpr int kPictures = 50;
constexpr int kSide = 1000;

// A 24-bit picture with a shade that changes across it, as PNG.
std::vector<std::uint8_t> GradientPng(int seed) {
  IKImagePtr image(IKCreateImage(kSide, kSide, IK_FORMAT_RGB24));
  // Grey levels pasted in bands: enough structure for a PNG of realistic size.
  for (int band = 0; band < 16; ++band) {
    IKImagePtr strip(IKCreateImage(kSide, kSide / 16, IK_FORMAT_RGB24));
    IKImagePtr shaded(IKRGBRev(strip.get(), (band + seed) % 2 == 0, band % 3 == 0, band % 5 == 0));
    IKPasteImage(image.get(), shaded.get(), POINT{kSide / 2, band * (kSide / 16) + kSide / 32});
  }
  std::vector<std::uint8_t> bytes;
  IKPngFileSaveMem(image.get(), &bytes);
  return bytes;
}

struct Setup {
  HWND control = nullptr;
  xml::Document source;
  std::size_t bytes = 0;

  Setup() {
    InstallPictureMarkupHooks();
    if (!RegisterEditControlClass()) return;
    control = CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr,
                              nullptr);
    std::string body;
    for (int i = 0; i < kPictures; ++i) {
      std::string text = Base64EncodeA(GradientPng(i), 80);
      std::erase(text, '\r');
      body += "<p>Picture " + std::to_string(i) + " <img filename=\"p" + std::to_string(i) +
              ".png\" width=\"100mm\" height=\"100mm\" alt=\"a picture\">" + text + "</img></p>\n";
    }
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head/>"
                                 "<body fontsize=\"12pt\">\n" + body + "</body></OrvaneDocument>\n";
    bytes = document.size();
    source.loadXML(std::string_view(document));
  }
  bool Load() const {
    const xml::Node node = source.asNode();
    return SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)) == 1;
  }
  bool Write() const {
    xml::Document out;
    return SendMessageW(control, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out)) == 1;
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void BM_LoadPictureDocument(benchmark::State& state) {
  const Setup& s = TheSetup();
  for (auto _ : state) {
    if (!s.Load()) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
}
BENCHMARK(BM_LoadPictureDocument)->Unit(benchmark::kMillisecond);

void BM_WritePictureDocument(benchmark::State& state) {
  const Setup& s = TheSetup();
  if (!s.Load()) state.SkipWithError("load failed");
  for (auto _ : state) {
    if (!s.Write()) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
}
BENCHMARK(BM_WritePictureDocument)->Unit(benchmark::kMillisecond);

void BM_LoadAndWritePictureDocument(benchmark::State& state) {
  const Setup& s = TheSetup();
  for (auto _ : state) {
    if (!s.Load() || !s.Write()) state.SkipWithError("load or write failed");
  }
}
BENCHMARK(BM_LoadAndWritePictureDocument)->Unit(benchmark::kMillisecond);

}  // namespace
