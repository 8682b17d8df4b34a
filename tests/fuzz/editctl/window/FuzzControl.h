// What the edit-control fuzz targets share: the application object and code table the
// control needs, a message-box presenter that turns any box into a finding, and one
// control window for the whole run.
#pragma once

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "editctl/base/OmlTemplates.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace fuzzcontrol {

// Every box the library asks for is a finding: the only one these targets can show is
// the control's report of a failure that escaped a handler.
class AbortingPresenter : public ui::MessageBoxPresenter {
 public:
  ui::MessageBoxAnswer Present(const ui::MessageBoxRequest& request) override {
    std::fprintf(stderr, "message box: %s\n%s\n", text::Utf16ToUtf8(request.caption).c_str(),
                 text::Utf16ToUtf8(request.text).c_str());
    std::abort();
  }
};

// Sets up the process once and returns the control (destroyed at exit, before the
// window system's own teardown, so that the leak check does not count it).
inline HWND CreateControl(int* argc, char*** argv, const std::string& name, DWORD style = 0) {
  static QGuiApplication* application = new QGuiApplication(*argc, *argv);  // lives for the run
  (void)application;
  static AbortingPresenter presenter;
  static ui::ScopedMessageBoxPresenter scope(presenter);
  if (GlyphbankPack_Initialize() != 1) {
    std::fprintf(stderr, "code table: %s\n", GlyphbankPack_LastError());
    std::abort();
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("sayvane-" + name);
  std::filesystem::create_directories(folder);
  if (!WriteTemplateFiles(folder, false)) std::abort();
  SetTemplateFolder(folder);
  if (!RegisterEditControlClass()) std::abort();
  static HWND control = nullptr;
  control = CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE | style, 0, 0, 300, 200, nullptr, nullptr,
                            nullptr, nullptr);
  if (control == nullptr) std::abort();
  std::atexit([] { DestroyWindow(control); });
  return control;
}

// The control's document body as written markup; aborts when it cannot be written.
inline std::string Body(HWND control) {
  xml::Document out;
  if (SendMessageW(control, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out)) == 0) {
    std::fprintf(stderr, "the document could not be written\n");
    std::abort();
  }
  return text::Utf16ToUtf8(out.selectSingleNode(std::string_view("/OrvaneDocument/body")).xml());
}

[[noreturn]] inline void Fail(const char* what, const std::string& expected, const std::string& actual) {
  std::fprintf(stderr, "%s\nexpected: %s\nactual:   %s\n", what, expected.c_str(), actual.c_str());
  std::abort();
}

}  // namespace fuzzcontrol
