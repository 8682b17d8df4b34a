// Arbitrary markup inserted into a document through QLM_INSERTMARKUP, as a paste
// brings it, or the selection deleted, then undone and redone. The first three bytes
// choose the edit (bit 7: delete the selection; else the insertion mode) and the
// selection (caret and anchor in the first two lines); the rest is the fragment. Must hold: no crash, leak or hang; no failure escapes the window
// procedure; an insertion that made an undo record is undone back to the document
// as it was and redone to the document as the insertion left it (compared as
// written markup).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/xml/Document.h"
#include "tests/fuzz/editctl/window/FuzzControl.h"

namespace {

HWND control = nullptr;

constexpr std::string_view kDocument =
    "<OrvaneDocument><head/><body><p>ab<mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit>"
    "<munit>+</munit><munit>y</munit></mblock>cd</p><p style=\"ExGroupStart\">e<tex>f</tex></p>"
    "<p style=\"ExGroupEnd\">g</p></body></OrvaneDocument>";

std::string Body() { return fuzzcontrol::Body(control); }
using fuzzcontrol::Fail;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  control = fuzzcontrol::CreateControl(argc, argv, "fuzz-insert-markup");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > 16 * 1024) return 0;
  const bool deletion = (data[0] & 0x80) != 0;
  xml::Document fragmentDoc;
  fragmentDoc.setPreserveWhiteSpace(true);
  if (!deletion && !fragmentDoc.loadXML(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3))) {
    return 0;
  }

  xml::Document doc;
  if (!doc.loadXML(kDocument)) std::abort();
  const xml::Node node = doc.asNode();
  if (SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)) == 0) std::abort();
  CEditCtrl* c = GetEditControl(control);
  c->lines.RebuildAllFlatNodes();
  auto nodeAt = [c](std::uint8_t choice) {
    CLineBlock* line = c->lines.GetItem(choice & 1);
    const int count = line->GetFlatCount();
    return line->GetFlatNode((choice >> 1) % count);
  };
  c->SetSelection(nodeAt(data[1]), nodeAt(data[2]), 0, 1);
  if (std::getenv("FUZZ_TRACE") != nullptr) {
    std::fprintf(stderr, "caret %d:%d anchor %d:%d\n", data[1] & 1, c->caretNode->flatIndex, data[2] & 1,
                 c->anchorNode->flatIndex);
  }
  const std::string before = Body();

  const xml::Node fragment = fragmentDoc.documentElement();
  const int records = c->undoManager.UndoRecords().Count();
  if (deletion) {
    c->Delete(false, true, false);
  } else {
    SendMessageW(control, QLM_INSERTMARKUP, data[0] % 4, reinterpret_cast<LPARAM>(&fragment));
  }
  if (c->undoManager.UndoRecords().Count() == records) return 0;
  const std::string after = Body();
  if (SendMessageW(control, EM_UNDO, 0, 0) == 0) Fail("undo refused", before, after);
  if (const std::string undone = Body(); undone != before) {
    std::fprintf(stderr, "inserted:\n%s\n", after.c_str());
    Fail("undo did not restore the document", before, undone);
  }
  if (SendMessageW(control, QLM_REDO, 0, 0) == 0) Fail("redo refused", after, before);
  if (const std::string redone = Body(); redone != after) Fail("redo did not repeat the insertion", after, redone);
  return 0;
}
