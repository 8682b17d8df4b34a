// Arbitrary bytes parsed as markup and, when they load, given to an edit control as a
// document (QLM_LOADDOCUMENT), written back into a fresh document (QLM_SAVEDOCUMENT)
// and handed out as a range document of the whole (QLM_GETRANGEDOCUMENT, kind 0).
// Must hold: no crash, leak or hang; no failure escapes the control's window procedure
// (its failure box is never asked for); a document that loaded can be written, and the
// whole-document range holds the body that the write wrote.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "editctl/frame/OmlTemplates.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace {

// Every box the library asks for is a finding: the only one a load, write or range can
// show is the control's report of a failure that escaped a handler.
class AbortingPresenter : public ui::MessageBoxPresenter {
 public:
  ui::MessageBoxAnswer Present(const ui::MessageBoxRequest& request) override {
    std::fprintf(stderr, "message box: %s\n%s\n", text::Utf16ToUtf8(request.caption).c_str(),
                 text::Utf16ToUtf8(request.text).c_str());
    std::abort();
  }
};

HWND control = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Fonts need the application object for the whole run; it is never destroyed.
  static QGuiApplication* application = new QGuiApplication(*argc, *argv);
  (void)application;
  static AbortingPresenter presenter;
  static ui::ScopedMessageBoxPresenter scope(presenter);
  if (GlyphbankPack_Initialize() != 1) {
    std::fprintf(stderr, "code table: %s\n", GlyphbankPack_LastError());
    std::abort();
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "sayvane-fuzz-document-io";
  std::filesystem::create_directories(folder);
  if (!WriteTemplateFiles(folder, false)) std::abort();
  SetTemplateFolder(folder);
  if (!RegisterEditControlClass()) std::abort();
  control = CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                            nullptr);
  if (control == nullptr) std::abort();
  // The control goes before the window system's own teardown, so that the leak check at
  // exit does not count it.
  std::atexit([] { DestroyWindow(control); });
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
