// Arbitrary strings committed by the input method into a document of text, a formula and
// a tab table, through the control's IME messages. The input is UTF-16 (two bytes a unit,
// little-endian; surrogates need not pair); a zero unit ends one commit and starts the
// next, and the commits go in the input modes in turn (text, math, text with TeX, math
// with TeX, superscript, subscript). At the end every step is undone. Must hold: no
// crash, leak or hang; no failure escapes the window procedure; the node model is valid
// after each commit and after the undo.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/Ime.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/xml/Document.h"
#include "tests/fuzz/editctl/window/FuzzControl.h"
#include "tests/support/ModelInvariants.h"

namespace {

HWND control = nullptr;

constexpr std::string_view kDocument =
    "<OrvaneDocument><head/><body><p>ab cd</p><p>x <mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink>"
    "</munit><munit>+</munit></mblock> y<span silent=\"1\">\xE3\x80\x80</span>z</p><p>t<table row_num=\"1\" "
    "column_num=\"2\" use_marray_data=\"1\"><cell row=\"1\" col=\"1\" row_num=\"1\" column_num=\"1\"><p>1</p></cell>"
    "<cell row=\"1\" col=\"2\" row_num=\"1\" column_num=\"1\"><p>22</p></cell></table>u</p></body></OrvaneDocument>";

constexpr int kModes[] = {IM_TEXT, IM_MATH, IM_TEXTTEX, IM_OTHER, IM_SUPERSCRIPT, IM_SUBSCRIPT};

void Check(const char* when) {
  if (const std::string fault = test_support::CheckModel(*GetEditControl(control)); !fault.empty()) {
    std::fprintf(stderr, "the model is not valid %s:\n%s", when, fault.c_str());
    std::abort();
  }
}

void Commit(const std::u16string& text, std::size_t index) {
  SendMessageW(control, QLM_SETINPUTMODE, static_cast<WPARAM>(kModes[index % std::size(kModes)]), 0);
  win::SetImeResultString(control, text);
  SendMessageW(control, WM_IME_STARTCOMPOSITION, 0, 0);
  SendMessageW(control, WM_IME_COMPOSITION, text.back(), static_cast<LPARAM>(GCS_RESULTSTR));
  SendMessageW(control, WM_IME_ENDCOMPOSITION, 0, 0);
  win::DispatchWaitingMessages();
  Check("after a commit");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  control = fuzzcontrol::CreateControl(argc, argv, "fuzz-ime-commit");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;
  xml::Document doc;
  if (!doc.loadXML(kDocument)) std::abort();
  const xml::Node node = doc.asNode();
  if (SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)) == 0) std::abort();
  std::u16string text;
  std::size_t commits = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit != 0) {
      text += unit;
      continue;
    }
    if (!text.empty()) Commit(text, commits++);
    text.clear();
  }
  if (!text.empty()) Commit(text, commits++);
  while (SendMessageW(control, EM_UNDO, 0, 0) != FALSE) {
  }
  Check("after undoing every step");
  return 0;
}
