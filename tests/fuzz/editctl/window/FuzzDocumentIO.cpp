// Arbitrary bytes parsed as markup and, when they load, given to an edit control as a
// document (QLM_LOADDOCUMENT), written back into a fresh document (QLM_SAVEDOCUMENT)
// and handed out as a range document of the whole (QLM_GETRANGEDOCUMENT, kind 0).
// Must hold: no crash, leak or hang; no failure escapes the control's window procedure
// (its failure box is never asked for); a document that loaded can be written, and the
// whole-document range holds the body that the write wrote.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "editctl/window/PrivateMessages.h"
#include "platform/win/MessageQueue.h"
#include "platform/xml/Document.h"
#include "tests/fuzz/editctl/window/FuzzControl.h"

namespace {
HWND control = nullptr;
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
  return 0;
}
