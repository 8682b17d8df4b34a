// Arbitrary bytes parsed as markup and, when they load, given to an edit control as a
// document (QLM_LOADDOCUMENT), written back into a fresh document (QLM_SAVEDOCUMENT)
// and handed out as a range document of the whole (QLM_GETRANGEDOCUMENT, kind 0).
// Must hold: no crash, leak or hang; no failure escapes the control's window procedure
// (its failure box is never asked for); a document that loaded can be written, and the
// whole-document range holds the body that the write wrote; and what was written,
// loaded again and written again, is written the same (a fixed point: nothing is lost
// or changed by a second round). SAYVANE_FUZZ_FIXED_POINT=0 in the environment turns
// that last check off, to look for other faults past a known one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/win/MessageQueue.h"
#include "platform/xml/Document.h"
#include "tests/fuzz/editctl/window/FuzzControl.h"

namespace {

HWND control = nullptr;

bool CheckFixedPoint() {
  static const bool on = [] {
    const char* setting = std::getenv("SAYVANE_FUZZ_FIXED_POINT");
    return setting == nullptr || std::string_view(setting) != "0";
  }();
  return on;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  control = fuzzcontrol::CreateControl(argc, argv, "fuzz-document-io");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  xml::Document doc;
  if (!doc.loadXML(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  const xml::Node node = doc.asNode();
  const LRESULT loaded = SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
  xml::Document written;
  const LRESULT saved = SendMessageW(control, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&written));
  if (loaded != 0 && saved == 0) {
    std::fprintf(stderr, "a loaded document could not be written\n");
    std::abort();
  }
  xml::Document range;
  if (SendMessageW(control, QLM_GETRANGEDOCUMENT, MAKEWPARAM(0, 0), reinterpret_cast<LPARAM>(&range)) != 0 &&
      saved != 0) {
    // The whole-document range is the same write.
    const std::string_view body("/OrvaneDocument/body");
    if (range.selectSingleNode(body).xml() != written.selectSingleNode(body).xml()) {
      std::fprintf(stderr, "the whole-document range differs from the written body\n");
      std::abort();
    }
  }
  if (saved != 0 && CheckFixedPoint()) {
    // Loading changes the document it is given (reading rubies become spans): the first
    // write is kept as text before it is loaded again.
    const std::u16string first = written.xml();
    const xml::Node writtenNode = written.asNode();
    xml::Document again;
    if (SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&writtenNode)) == 0 ||
        SendMessageW(control, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&again)) == 0) {
      std::fprintf(stderr, "a written document could not be loaded and written again\n");
      std::abort();
    }
    if (const std::u16string second = again.xml(); second != first) {
      std::fprintf(stderr, "write, load, write is not a fixed point\nfirst:  %s\nsecond: %s\n",
                   text::Utf16ToUtf8(first).c_str(), text::Utf16ToUtf8(second).c_str());
      std::abort();
    }
  }
  return 0;
}
