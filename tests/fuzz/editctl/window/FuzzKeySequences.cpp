// Arbitrary key sequences typed into a document of text, a formula and a tab table,
// through the control's key messages. Each byte is one key: its low six bits choose the
// key of the shared key vocabulary, bit 6 holds Shift, bit 7 Ctrl. Must hold: no crash,
// leak or hang; no failure escapes the window procedure; after the sequence the node
// model is valid (parents, indexes, flat lists, line ends, caret and anchor).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/xml/Document.h"
#include "tests/fuzz/editctl/window/FuzzControl.h"
#include "tests/support/KeySequences.h"
#include "tests/support/ModelInvariants.h"

namespace {

HWND control = nullptr;

constexpr std::string_view kDocument =
    "<OrvaneDocument><head/><body><p>ab cd</p><p>x <mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink>"
    "</munit><munit>+</munit><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
    "<mlink type=\"under\"><munit>n</munit></mlink></munit></mblock> y</p><p>t<table row_num=\"2\" column_num=\"2\" "
    "use_marray_data=\"1\"><cell row=\"1\" col=\"1\" row_num=\"1\" column_num=\"1\"><p>1</p></cell>"
    "<cell row=\"1\" col=\"2\" row_num=\"1\" column_num=\"1\"><p>22</p></cell>"
    "<cell row=\"2\" col=\"1\" row_num=\"1\" column_num=\"1\"><p>333</p></cell>"
    "<cell row=\"2\" col=\"2\" row_num=\"1\" column_num=\"1\"><p>4</p></cell></table>u</p></body></OrvaneDocument>";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  control = fuzzcontrol::CreateControl(argc, argv, "fuzz-key-sequences");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 512) return 0;
  xml::Document doc;
  if (!doc.loadXML(kDocument)) std::abort();
  const xml::Node node = doc.asNode();
  if (SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)) == 0) std::abort();
  const auto& keys = test_support::KeyVocabulary();
  const bool trace = std::getenv("FUZZ_TRACE") != nullptr;
  for (std::size_t i = 0; i < size; ++i) {
    const test_support::KeyStroke& key = keys[(data[i] & 0x3F) % keys.size()];
    const bool shift = (data[i] & 0x40) != 0;
    const bool ctrl = (data[i] & 0x80) != 0;
    if (trace) std::fprintf(stderr, "%s ", test_support::KeyName(key, shift, ctrl).c_str());
    test_support::Press(control, key, shift, ctrl);
  }
  if (const std::string fault = test_support::CheckModel(*GetEditControl(control)); !fault.empty()) {
    std::fprintf(stderr, "\nthe model is not valid:\n%s", fault.c_str());
    std::abort();
  }
  return 0;
}
