// Arbitrary bytes as a picture: through the image kit (sniffed, decoded, drawn as a
// raster when a vector), then as the embedded Base64 of an `img` element and as a data
// URL in its `src`, read by the picture reader and written back. Nothing may crash,
// leak or hang; the bytes must come back unchanged (a picture never loses its bytes),
// and a second read and write must give the same element.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "editctl/base/Base64.h"
#include "editctl/render/PictureData.h"
#include "editctl/render/PictureMarkup.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/xml/Document.h"

namespace {

// No box is expected from bytes alone: any is a finding.
class AbortingPresenter : public ui::MessageBoxPresenter {
 public:
  ui::MessageBoxAnswer Present(const ui::MessageBoxRequest& request) override {
    std::fprintf(stderr, "message box: %s\n", text::Utf16ToUtf8(request.text).c_str());
    std::abort();
  }
};

void SetUpOnce() {
  static int argc = 1;
  static char name[] = "fuzz_picture_markup";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* application = new QGuiApplication(argc, argv);  // lives for the run
  (void)application;
  static AbortingPresenter presenter;
  static ui::ScopedMessageBoxPresenter scope(presenter);
}

// Reads the element, writes it back, reads and writes again: the bytes kept, the two
// writes the same.
void RoundTrip(const xml::Document& doc, const xml::Node& img, const std::vector<std::uint8_t>& bytes) {
  CPictureData picture;
  if (!picture.ReadXml(img, false)) std::abort();  // bytes are there: a picture always results
  if (picture.m_data != bytes) std::abort();
  xml::Node first;
  if (WritePictureXml(picture, first, doc, 0, true) != 0) std::abort();
  CPictureData again;
  if (!again.ReadXml(first, false)) std::abort();
  xml::Node second;
  if (WritePictureXml(again, second, doc, 0, true) != 0 || second.xml() != first.xml()) {
    std::fprintf(stderr, "first:  %s\nsecond: %s\n", text::Utf16ToUtf8(first.xml()).c_str(), text::Utf16ToUtf8(second.xml()).c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 64 * 1024) return 0;
  SetUpOnce();
  const std::vector<std::uint8_t> bytes(data, data + size);
  IKFileInfo info;
  if (IKFileTypeMem(bytes, &info)) {
    IKImagePtr image(IKFileLoadMem(bytes));
    if (image && info.type == IK_TYPE_EMF) IKImagePtr(IKVectorToRaster(image.get(), 24, 255, 255, 255));
  }

  std::string base64 = Base64EncodeA(bytes, 80);
  std::erase(base64, '\r');
  xml::Document doc;
  if (!doc.loadXML(std::string_view("<p><img>" + base64 + "</img><img src=\"data:image/png;base64," + base64 +
                                    "\"/></p>"))) {
    std::abort();
  }
  for (const xml::Node& img : doc.selectNodes(std::string_view("/p/img"))) RoundTrip(doc, img, bytes);
  return 0;
}
