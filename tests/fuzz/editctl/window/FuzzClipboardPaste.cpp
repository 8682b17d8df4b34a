// Arbitrary bytes on the clipboard in one of the formats the control pastes, then
// WM_PASTE, undo and redo. The first byte chooses the format (and, bit 7, whether
// ordinary text is read as TeX); the rest is the block exactly as another program
// might leave it: no NUL, half a UTF-16 unit, broken markup, a picture that is none.
// Must hold: no crash, leak, hang or read past the block (the sanitizers watch the
// reads); a paste that made an undo record is undone back to the document as it was
// and redone to what the paste left.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "editctl/base/LibraryModes.h"
#include "editctl/library/QuorletLibrary.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/xml/Document.h"
#include "tests/fuzz/editctl/window/FuzzControl.h"
#include "texinterp/TexInterpreterLibrary.h"

namespace {

HWND control = nullptr;

constexpr std::string_view kDocument =
    "<OrvaneDocument><head/><body><p>ab<mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit>"
    "</mblock>cd</p><p>e</p></body></OrvaneDocument>";

// The paste's error boxes (a markup block that does not parse, a picture that is none)
// are the expected answer to bad data: each is dismissed.
class DismissingPresenter : public ui::MessageBoxPresenter {
 public:
  ui::MessageBoxAnswer Present(const ui::MessageBoxRequest&) override { return {IDOK, false, false}; }
};

std::string Body() { return fuzzcontrol::Body(control); }
using fuzzcontrol::Fail;

// The formats by the first byte: "Csv" comes with text, as spreadsheets offer it.
void Publish(std::uint8_t choice, std::string block) {
  const UINT formats[] = {RegisterClipboardFormatW(kCsvFormatName), RegisterClipboardFormatW(kOmlDataFormatUnicodeName),
                          RegisterClipboardFormatW(kOmlDataFormatName), CF_UNICODETEXT, CF_TEXT, CF_BITMAP,
                          CF_ENHMETAFILE};
  const UINT format = formats[(choice & 0x7F) % std::size(formats)];
  if (OpenClipboard(nullptr) == FALSE) std::abort();
  EmptyClipboard();
  if (format == formats[0]) SetClipboardBytes(CF_TEXT, "text");
  SetClipboardBytes(format, std::move(block));
  CloseClipboard();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  control = fuzzcontrol::CreateControl(argc, argv, "fuzz-clipboard-paste");
  static DismissingPresenter presenter;
  static ui::ScopedMessageBoxPresenter scope(presenter);
  const std::filesystem::path tex = std::filesystem::temp_directory_path() / "sayvane-fuzz-clipboard-paste-tex";
  std::filesystem::create_directories(tex);
  if (!QXMLInterpreterAttachAt(tex)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 16 * 1024) return 0;
  Qlt_SetUseTexInterpreter((data[0] & 0x80) != 0 ? 1 : 0);
  Publish(data[0], std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

  xml::Document doc;
  if (!doc.loadXML(kDocument)) std::abort();
  const xml::Node node = doc.asNode();
  if (SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)) == 0) std::abort();
  CEditCtrl* c = GetEditControl(control);
  const std::string before = Body();
  const int records = c->undoManager.UndoRecords().Count();
  const LRESULT pasted = SendMessageW(control, WM_PASTE, 0, 0);
  const bool recorded = c->undoManager.UndoRecords().Count() != records;
  if ((pasted != 0) != recorded) Fail("the paste's answer disagrees with its undo record", before, Body());
  if (!recorded) {
    if (const std::string now = Body(); now != before) Fail("a paste that reported nothing changed the document", before, now);
    return 0;
  }
  const std::string after = Body();
  if (SendMessageW(control, EM_UNDO, 0, 0) == 0) Fail("undo refused", before, after);
  if (const std::string undone = Body(); undone != before) Fail("undo did not restore the document", before, undone);
  if (SendMessageW(control, QLM_REDO, 0, 0) == 0) Fail("redo refused", after, before);
  if (const std::string redone = Body(); redone != after) Fail("redo did not repeat the paste", after, redone);
  return 0;
}
