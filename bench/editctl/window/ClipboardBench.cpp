// Copy and paste of a 1,000-line selection (the keystroke document: text lines in two
// languages, every third with a formula), through the window messages and the system
// clipboard:
//  - WM_COPY of the whole document selected;
//  - WM_PASTE of that document as markup ("OML Data Format Unicode") into an empty
//    control, taken back (untimed) by undo, so every paste meets the same document;
//  - WM_PASTE of 1,000 lines of plain text, literal and read as TeX.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/support/KeystrokeDocument.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/library/QuorletLibrary.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/text/Encoding.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"
#include "texinterp/TexInterpreterLibrary.h"

namespace {

using benchsupport::KeystrokeDocument;

constexpr int kLines = 1000;

void SelectAll(KeystrokeDocument& d) {
  CEditCtrl& c = d.control();
  c.lines.RebuildAllFlatNodes();
  CLineBlock* last = c.lines.GetItem(c.lines.GetCount() - 1);
  c.SetSelection(last->GetFlatNode(last->GetFlatCount() - 1), c.GetNodeAt(0, 0), 0, 1);
}

std::string Utf16Block(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2 + 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  bytes.append(2, '\0');
  return bytes;
}

bool Publish(UINT format, std::string block) {
  if (OpenClipboard(nullptr) == FALSE) return false;
  EmptyClipboard();
  const bool set = SetClipboardBytes(format, std::move(block)) != FALSE;
  return CloseClipboard() != FALSE && set;
}

// An empty control of its own to paste into.
class PasteTarget {
 public:
  PasteTarget() {
    window_ = CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                              nullptr);
  }
  ~PasteTarget() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  PasteTarget(const PasteTarget&) = delete;
  PasteTarget& operator=(const PasteTarget&) = delete;
  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

void PasteLoop(benchmark::State& state, PasteTarget& target) {
  for (auto _ : state) {
    if (SendMessageW(target.window(), WM_PASTE, 0, 0) == 0) {
      state.SkipWithError("nothing was pasted");
      return;
    }
    state.PauseTiming();
    SendMessageW(target.window(), EM_UNDO, 0, 0);
    state.ResumeTiming();
  }
  state.counters["lines"] = kLines;
}

void BM_CopyThousandLines(benchmark::State& state) {
  KeystrokeDocument& d = KeystrokeDocument::Of(kLines);
  // The copy writes its document from the shipped template.
  const std::filesystem::path templates = std::filesystem::temp_directory_path() / "sayvane-bench-clipboard-templates";
  std::filesystem::create_directories(templates);
  if (!WriteTemplateFiles(templates, false)) {
    state.SkipWithError("templates not written");
    return;
  }
  SetTemplateFolder(templates);
  if (!d.ok()) {
    state.SkipWithError("document not ready");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    SelectAll(d);
    state.ResumeTiming();
    if (SendMessageW(d.window(), WM_COPY, 0, 0) == 0) {
      state.SkipWithError("nothing was copied");
      return;
    }
  }
  state.counters["lines"] = kLines;
}
BENCHMARK(BM_CopyThousandLines)->Unit(benchmark::kMillisecond);

void BM_PasteMarkupThousandLines(benchmark::State& state) {
  KeystrokeDocument& d = KeystrokeDocument::Of(kLines);
  xml::Document saved;
  if (!d.ok() || SendMessageW(d.window(), QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&saved)) == 0 ||
      !Publish(RegisterClipboardFormatW(kOmlDataFormatUnicodeName), Utf16Block(saved.asNode().xml()))) {
    state.SkipWithError("clipboard not ready");
    return;
  }
  PasteTarget target;
  PasteLoop(state, target);
}
BENCHMARK(BM_PasteMarkupThousandLines)->Unit(benchmark::kMillisecond);

// arg 0: literal (the TeX reading off); 1: read as TeX.
void BM_PasteTextThousandLines(benchmark::State& state) {
  std::u16string text;
  for (int i = 0; i < kLines; ++i) text += u"line " + text::Utf8ToUtf16(std::to_string(i)) + u" of x^2 + y_1 text\r\n";
  if (!Publish(CF_UNICODETEXT, Utf16Block(text))) {
    state.SkipWithError("clipboard not ready");
    return;
  }
  static const bool texStarted = [] {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "sayvane-bench-clipboard-tex";
    std::filesystem::create_directories(folder);
    return QXMLInterpreterAttachAt(folder);
  }();
  if (!texStarted) {
    state.SkipWithError("TeX interpreter not started");
    return;
  }
  const int previous = Qlt_GetUseTexInterpreter();
  Qlt_SetUseTexInterpreter(static_cast<int>(state.range(0)));
  PasteTarget target;
  PasteLoop(state, target);
  Qlt_SetUseTexInterpreter(previous);
}
BENCHMARK(BM_PasteTextThousandLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
